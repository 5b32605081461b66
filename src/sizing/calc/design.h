// A whole design recomputed from the window's texts to the texts it shows.
//
// The sizing window runs this after every change the designer makes, whatever the change, so
// that every figure on screen (and in the composition detail, which reads the plant state
// left here) depends only on the inputs shown, never on the order of the edits. The chain:
// irradiation on the tilted plane, the kits of L1, L2 and L3, the row spacing with the module
// of the highest phase that has a kit, the energy yield, the limit checks (only when the
// plant has a power) and the price totals (the detail writes their texts). The same function serves
// the headless tool, the benchmarks and the tests.
#pragma once

#include "detail/calc/prices.h"
#include "sizing/calc/energy.h"
#include "sizing/calc/irradiation.h"
#include "sizing/calc/kitsizing.h"
#include "sizing/calc/limits.h"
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
    QString txtArea;             // available surface, m²
    QString txtPtzaImp;          // contracted power, kW
    QString txtConsumo;          // yearly consumption, kWh
    PriceParameters parameters;  // module price and performance ratio of the archive
};

struct DesignResult {
    IrraResult irradiation;
    std::array<KitResult, 3> kits;
    // The module the rows are spaced for: that of L3, else L2, else L1, whichever has a kit
    // first; both empty when no phase has one.
    QString txtSize;  // "size-type" of the module
    QString txtL;     // its length along the slope, m
    SpacingResult spacing;
    EnergyResult energy;
    std::optional<QString> warning;  // message of the first broken limit
    PriceTotals prices;
    PlantState state;  // the plant after the whole chain, prices included
};

// Starts from an empty plant. A fault anywhere raises its RunError and returns nothing.
DesignResult recomputeDesign(const DesignInput& in);

// The fields the limit checks read, from the inputs and the kit and energy runs of a design
// (the plant totals are those of the last kit run, which sums all three phases).
LimitInputs limitInputs(const DesignInput& in, const DesignResult& r);

}  // namespace solvan::calc
