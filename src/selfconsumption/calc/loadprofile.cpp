/*
 * Maps the contracted power to a class and builds the scaled hourly load. caricoOrario first sums
 * the class table over the year's days of each type, using the counts from giorniPerTipo. It then
 * multiplies every hour of the table by the customer's consumption divided by that sum.
 */
#include "selfconsumption/calc/loadprofile.h"

#include "core/runerror.h"
#include "selfconsumption/calc/areratable.h"

#include <cmath>

namespace solvan::selfconsumption {

ClasseContratto classeContratto(double potenzaImpegnataKw) {
    // Exactly 3.0 kW stays in the 1.5-3 kW class; only a larger value moves to 3-4.5 kW.
    return potenzaImpegnataKw > 3.0 ? ClasseContratto::Da3a4_5kW : ClasseContratto::Da1_5a3kW;
}

QString nomeClasse(ClasseContratto classe) {
    return classe == ClasseContratto::Da1_5a3kW ? QStringLiteral("1.5-3 kW")
                                                : QStringLiteral("3-4.5 kW");
}

const std::array<std::array<std::array<double, 24>, 3>, 12>& tabellaArera(ClasseContratto classe) {
    return detail::kAreraTable[classe == ClasseContratto::Da1_5a3kW ? 0 : 1];
}

CaricoOrario caricoOrario(ClasseContratto classe, int anno, double consumoAnnuo) {
    if (!std::isfinite(consumoAnnuo) || consumoAnnuo < 0) {
        throw RunError(
            err::InvalidCall,
            QStringLiteral("Il consumo annuo deve essere un numero di kWh non negativo."));
    }
    const auto& a = tabellaArera(classe);
    const GiorniPerTipo n = giorniPerTipo(anno);
    double mediaAnno = 0;  // kWh the average customer draws in this year's calendar
    for (int m = 0; m < 12; ++m) {
        for (int t = 0; t < 3; ++t) {
            double giorno = 0;
            for (double v : a[m][t]) {
                giorno += v;
            }
            mediaAnno += n[m][t] * giorno;
        }
    }
    // Example: if the average customer's days add up to 2,000 kWh and the customer uses 3,000 kWh,
    // every hour is the table's value times 1.5. A consumption of zero gives zero load.
    const double scala = consumoAnnuo / mediaAnno;
    CaricoOrario L{};
    for (int m = 0; m < 12; ++m) {
        for (int t = 0; t < 3; ++t) {
            for (int h = 0; h < 24; ++h) {
                L[m][t][h] = a[m][t][h] * scala;
            }
        }
    }
    return L;
}

}  // namespace solvan::selfconsumption
