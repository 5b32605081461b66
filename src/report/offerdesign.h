// Filling the offer from the design the sizing window holds.
//
// The technical figures come from the same run that fills the window (calc::recomputeDesign)
// and the texts it read, so the paper shows what the screen shows; the financial analysis is
// run here on the plant of that design with the parameters of the project. What the design
// does not know stays to the caller: the installer's data (settings), the offer number and
// date, the customer's name and notes, the locality's name, longitude, altitude and the
// provenance of its irradiation, the name of the ground surface, the data credits.
#pragma once

#include "report/offerdata.h"
#include "sizing/calc/design.h"

namespace solvan::report {

// Irradiation, angles, albedo, row spacing, phases, totals, prices and limit checks (these only
// when the plant has a power, as in the window). Captions are read as the window reads them
// (leading number; none counts as 0). The latitude comes from the irradiation's input.
void fillFromDesign(OfferData& offer, const calc::DesignInput& in, const calc::DesignResult& r);

// The financial analysis of `plant` (the state after the design, prices included) with the
// project's parameters and the customer's yearly consumption in kWh (0: unknown); also marks
// the parameters' roof type as the chosen one. When the analysis refuses (no energy, a
// parameter out of range) `finanza` is empty and `finanzaMessaggio` says why.
// The battery's price (€ before VAT, 0: none) and the offer's self-consumption estimate
// (`autoconsumo`, filled first) enter the analysis as they enter the analysis window's.
void fillFinance(OfferData& offer, const calc::PlantState& plant,
                 const finance::Parameters& parameters, double consumo,
                 const calc::PriceParameters& prices = {}, double prezzoBatteria = 0);

}  // namespace solvan::report
