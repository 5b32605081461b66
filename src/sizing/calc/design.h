// A whole design recomputed from the window's texts to the texts it shows.
//
// The windows call the procedures one at a time, as their change events fire. This function
// chains them once in the order of a complete first design, for tools, benchmarks and tests
// of the chain: irradiation on the tilted plane, the kits of L1, L2 and L3, the row spacing
// with the module of the last phase, the energy yield, the limit checks and the prices of
// the composition detail. (The window also runs the checks after each kit; only the last
// run decides what stays shown, so it is the only one here.)
#pragma once

#include "detail/calc/prices.h"
#include "sizing/calc/energy.h"
#include "sizing/calc/irradiation.h"
#include "sizing/calc/kitsizing.h"
#include "sizing/calc/plantstate.h"
#include "sizing/calc/rowspacing.h"

#include <QString>

#include <array>
#include <optional>

namespace solvan::calc {

// The kit of one phase as the window holds it.
struct KitChoice {
    int listPosition = 0;                    // selected position in the kit list
    QString txtLinea = QStringLiteral("1");  // number of kits
    KitRow kit;                              // the selected kit, descrambled
};

struct DesignInput {
    IrraInput irradiation;
    std::array<KitChoice, 3> kits;
    QString txtArea;     // available surface, m²
    QString txtPtzaImp;  // contracted power, kW
    QString txtConsumo;  // yearly consumption, kWh
};

struct DesignResult {
    IrraResult irradiation;
    std::array<KitResult, 3> kits;
    std::optional<SpacingResult> spacing;
    EnergyResult energy;
    std::optional<QString> warning;  // message of the first broken limit
    DetailPrices prices;
    PlantState state;  // the plant after the whole chain, prices included
};

// Starts from an empty plant. A fault anywhere raises its RunError and returns nothing.
DesignResult recomputeDesign(const DesignInput& in);

}  // namespace solvan::calc
