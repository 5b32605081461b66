// Prices of the composition detail: the module prices, the two grand totals and the price
// texts of every field of the window.
#pragma once

#include "sizing/calc/plantstate.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace solvan::calc {

// List price of one photovoltaic module, euro.
inline constexpr std::int32_t kPrezzoModulo = 632;
// Performance ratio of the yearly energy, whole percent: what reaches the grid of what the
// modules' rated power would give under the tilted plane's irradiation (wiring, inverter,
// heat and dirt losses).
inline constexpr int kRendimentoPR = 75;

// The figures the designer may change in the archive (Prezzi e parametri): the module price
// per piece and the performance ratio. The defaults are the program's long-standing figures.
// The ratio stays a whole percent so that the energy keeps its order of operations (75 · k /
// 100) and its roundings.
struct PriceParameters {
    std::int32_t modulePrice = kPrezzoModulo;  // euro per module
    int performanceRatio = kRendimentoPR;      // percent, 50-95
};

// One price field: the text to write, or nothing and the run-time error number when the
// sum it shows left the 32-bit range (the field then keeps its previous text and the
// window reports the error).
struct PriceField {
    std::optional<QString> text;
    int error = 0;
};

// The figures of the detail's prices, without their texts: what the plant keeps and what the
// offer and the financial analysis price.
struct PriceTotals {
    // Shared values to store. gPrezzoModTot keeps its previous value when its sum fails.
    PerPhase<std::int32_t> gPrezzoModFase{};
    std::int32_t gPrezzoModTot = 0;
    // Grand totals: modules + inverters + flat-roof (terrace) or pitched-roof structures.
    std::optional<std::int32_t> totaleTerrazzo;
    std::optional<std::int32_t> totaleFalda;
    // The run-time error of a sum that left the 32-bit range, 0 when it did not.
    int erroreModTot = 0;
    int erroreTerrazzo = 0;
    int erroreFalda = 0;

    void applyTo(PlantState& state) const {
        state.gPrezzoModFase = gPrezzoModFase;
        state.gPrezzoModTot = gPrezzoModTot;
    }
};

struct DetailPrices : PriceTotals {
    // Texts in the format "#0 €", per phase and in total.
    std::array<PriceField, 3> txtPrzMod;
    PriceField txtPrzModTOT;
    std::array<PriceField, 3> txtPrzInv;
    PriceField txtPrzInvTOT;
    std::array<PriceField, 3> txtPrzStruTER;
    PriceField txtSumStruPzT;
    std::array<PriceField, 3> txtPrzStruFAL;
    PriceField txtSumStruPzF;
    std::array<PriceField, 3> txtPzTerrazzo;
    PriceField txtSumPzTerrazzo;  // the kits' list prices added up
    PriceField txtTOTPzTerrazzo;  // grand total: modules + inverters + structures
    std::array<PriceField, 3> txtPzFalda;
    PriceField txtSumPzFalda;
    PriceField txtTOTPzFalda;
};

// Whole euros as the detail window shows them: "#0 €" (632 -> "632 €", 0 -> "0 €").
QString F_TestoPrezzo(std::int32_t euro);

// The detail's status line: "Prezzi in euro; moduli fotovoltaici a 632 € cadauno.", with the
// module price actually used.
QString moduleCaption(std::int32_t modulePrice);

// The prices of the composition detail from the plant's shared values:
//
//     module price of a phase  = modules · module price (632 euro by default; 32-bit)
//     module total             = Σ of the three phases
//     list total, flat roof    = module total + inverter total + flat-roof structure total
//     list total, pitched roof = module total + inverter total + pitched-roof structure total
//
// Every sum is a 32-bit integer sum. One that leaves the range fails only its own field
// (error 6, the field keeps its text); the other fields are still filled, and the grand
// totals then use the module total as it stood before. The per-phase kit list prices
// (gPrezzoTerFase, gPrezzoFalFase) are shown as they are: the grand totals are component
// sums, not their sum.
DetailPrices F_PrezziDettaglio(const PlantState& state, const PriceParameters& parameters = {});

// The same figures without the texts: what every change of the design needs (the texts are
// written only where the detail is shown).
PriceTotals F_TotaliPrezzi(const PlantState& state, const PriceParameters& parameters = {});

}  // namespace solvan::calc
