#include "finance/calc/plantfigures.h"

#include "core/runerror.h"
#include "detail/calc/prices.h"

namespace solvan::finance {

PlantFigures plantFigures(const calc::PlantState& plant, double consumo,
                          const calc::PriceParameters& parameters) {
    const calc::DetailPrices prices = calc::F_PrezziDettaglio(plant, parameters);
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
    f.autoconsumoStimatoSenza = stima.senza.scr;
    f.autoconsumoStimato = stima.conBatteria ? stima.conBatteria->scr : stima.senza.scr;
    f.motivoStima.clear();
}

}  // namespace solvan::finance
