#include "sizing/calc/energy.h"

#include "core/arith.h"
#include "core/numbers.h"

namespace solvan::calc {

namespace {

// The energy is stored as it is displayed with one decimal: formatted with "###.0" and the
// text read back (".5" for half a kWh, ".0" for none).
double roundedKWh(double e) {
    static constexpr num::NumberPattern kOneDecimal{u"###.0"};
    return num::displayedValue(arith::finite(e), kOneDecimal);
}

}  // namespace

EnergyResult S_CalcEnergia(QStringView txtPotenzaTot, const std::array<QString, 3>& txtPotenzaFase,
                           QStringView lblsumKwhIncl, const PlantState& state,
                           int performanceRatio) {
    EnergyResult res;
    const double P = arith::finite(num::leadingNumber(txtPotenzaTot));
    if (P == 0) {
        return res;
    }

    const double Ht = arith::finite(num::leadingNumber(lblsumKwhIncl));
    for (int i = 0; i < 3; ++i) {
        const double Sf = state.gAreaFase[i];
        if (Sf == 0) {
            continue;
        }
        const double Pf = arith::finite(num::leadingNumber(txtPotenzaFase[i]));
        const double k = arith::div(arith::div(Pf, 1000), Sf);  // kWp per m²
        const double kPr = arith::div(performanceRatio * k, 100);             // after the performance ratio
        const double e = arith::finite(Ht * kPr);               // kWh per m² of modules
        res.gEnergiaFase[i] = roundedKWh(e * Sf);
        res.txtEnerFase[i] = num::generalText(res.gEnergiaFase[i]);
    }

    const double S = state.gAreaTot;
    if (S != 0) {
        const double perM2 = arith::div(arith::finite(performanceRatio * arith::div(P, S)), 100);
        res.gEnergiaTot = roundedKWh(arith::finite(perM2 * Ht) * S);
        res.txtEnergiaI = num::generalText(res.gEnergiaTot);
    }
    res.runChecks = true;
    return res;
}

}  // namespace solvan::calc
