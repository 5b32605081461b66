/*
 * Runs the five design limit checks and turns each into a Verifica: a calc function returning a
 * reason marks its check broken with that message, and otherwise the check holds with an empty
 * one.
 */
#include "report/offerdata.h"

namespace solvan::report {

std::vector<Verifica> verificheLimiti(const calc::LimitInputs& in) {
    auto check = [](const QString& name, const std::optional<QString>& broken) {
        return Verifica{name, broken.has_value(), broken.value_or(QString())};
    };
    // Every check runs, whatever the earlier ones found.
    return {
        check(QStringLiteral("Superficie disponibile"), calc::S_OverMq(in.txtArea, in.txtTotalMq)),
        check(QStringLiteral("Potenza impegnata"), calc::S_OverPi(in.txtPtzaImp, in.txtPotenzaTot)),
        check(QStringLiteral("Squilibrio tra le fasi (5 kW)"), calc::S_Over5k(in.gPotenzaFase)),
        check(QStringLiteral("Potenza massima per il contributo (20 kWp)"),
              calc::S_Over20k(in.txtPotenzaTot)),
        check(QStringLiteral("Consumo annuo"), calc::S_OverEnergia(in.txtConsumo, in.txtEnergiaI)),
    };
}

}  // namespace solvan::report
