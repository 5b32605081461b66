/*
 * Turns a computed sizing design into the self-consumption input and runs the estimate.
 * ingressoDelProgetto reads the site fields through num::leadingNumber and shares the design's
 * yearly energy over the months. stimaDelProgetto passes that input to stimaAutoconsumo and turns
 * a RunError into an estimate with disponibile false.
 */
#include "selfconsumption/calc/designestimate.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "sizing/calc/irradiation.h"

#include <QDate>

namespace solvan::selfconsumption {

Ingresso ingressoDelProgetto(const calc::DesignInput& input, const calc::DesignResult& result,
                             double longitudine, const std::optional<Batteria>& batteria,
                             int anno) {
    Ingresso in;
    const calc::IrraInput& site = input.irradiation;
    // plane becomes the denominator Σ Ht[m]·days[m]. For example, a month that holds a tenth of it
    // receives a tenth of gEnergiaTot.
    double plane = 0;
    for (int m = 0; m < 12; ++m) {
        plane += double(result.irradiation.Ht[m]) * calc::kGiorniMese[m];
        in.irraOrizzontale[m] = num::leadingNumber(site.lblKwh[m]);
    }
    const double energy = result.state.gEnergiaTot;
    for (int m = 0; m < 12; ++m) {
        // With no irradiation on the plane, every month gets 0, which stimaAutoconsumo then
        // reports as a plant that produces nothing.
        in.energiaMese[m] =
            plane > 0 ? energy * double(result.irradiation.Ht[m]) * calc::kGiorniMese[m] / plane
                      : 0.0;
    }
    in.latitudine = num::leadingNumber(site.lblLatitudine);
    in.longitudine = longitudine;
    in.tilt = num::leadingNumber(site.txtTilt);
    in.azimut = num::leadingNumber(site.txtAzimut);
    in.albedo = double(site.gAlbedo);
    in.consumoAnnuo = num::leadingNumber(input.txtConsumo);
    in.classe = classeContratto(num::leadingNumber(input.txtPtzaImp));
    in.anno = anno;
    in.batteria = batteria;
    return in;
}

Stima stimaDelProgetto(const calc::DesignInput& input, const calc::DesignResult& result,
                       double longitudine, const std::optional<Batteria>& batteria, int anno) {
    try {
        return stimaAutoconsumo(ingressoDelProgetto(input, result, longitudine, batteria, anno));
    } catch (const RunError& e) {
        // Only RunError is caught. Its description becomes motivo, and the figures stay at their
        // zero defaults.
        Stima none;
        none.motivo = e.description();
        return none;
    }
}

int annoCorrente() {
    return QDate::currentDate().year();
}

}  // namespace solvan::selfconsumption
