#include "finance/calc/plantfigures.h"

#include "core/runerror.h"
#include "detail/calc/prices.h"

namespace solvan::finance {

PlantFigures plantFigures(const calc::PlantState& plant, double consumo,
                          const calc::PriceParameters& parameters) {
    const calc::PriceTotals prices = calc::F_TotaliPrezzi(plant, parameters);
    if (!prices.totaleFalda || !prices.totaleTerrazzo) {
        throw RunError(err::Overflow, QStringLiteral("Totale dell'impianto fuori intervallo."));
    }
    PlantFigures f;
    f.prezzoFalda = *prices.totaleFalda;
    f.prezzoTerrazzo = *prices.totaleTerrazzo;
    f.prezzoInverter = plant.gPrezzoInvTot;
    f.energia = plant.gEnergiaTot;
    f.consumo = consumo;
    return f;
}

void applyEstimate(PlantFigures& f, double prezzoBatteria, const selfconsumption::Stima& stima) {
    f.prezzoBatteria = prezzoBatteria;
    if (!stima.disponibile) {
        f.autoconsumoStimato.reset();
        f.autoconsumoStimatoSenza.reset();
        f.motivoStima = stima.motivo;
        return;
    }
    // What the analysis prices is the plant's energy that takes the place of energy bought:
    // through a battery, what it delivers, not what it stored. The difference, the battery's
    // round-trip losses (about 100 kWh a year for 10 kWh at 90 %), is neither bought nor sold.
    auto displaced = [](const selfconsumption::Bilancio& b) {
        return b.anno.produzione > 0 ? (b.anno.autoconsumata - b.anno.perdite) / b.anno.produzione
                                     : 0.0;
    };
    f.autoconsumoStimatoSenza = displaced(stima.senza);
    f.autoconsumoStimato = displaced(stima.conBatteria ? *stima.conBatteria : stima.senza);
    f.motivoStima.clear();
}

}  // namespace solvan::finance
