// The figures of a sized plant that the financial analysis needs, taken from the plant state
// the sizing window leaves (the same the composition detail prices).
#pragma once

#include "detail/calc/prices.h"
#include "finance/calc/finance.h"
#include "selfconsumption/calc/selfconsumption.h"
#include "sizing/calc/plantstate.h"

namespace solvan::finance {

// Grand totals of either roof type and the inverters as the composition detail prices them,
// the yearly energy, and the customer's consumption in kWh (0 when unknown). A total the
// detail cannot form (out of range) raises the detail's RunError.
// `parameters`: the module price of the archive.
PlantFigures plantFigures(const calc::PlantState& plant, double consumo,
                          const calc::PriceParameters& parameters = {});

// The battery's price (€ before VAT, 0 for none) and the shares of the self-consumption
// estimate: with the battery (of the balance with it, or without when the estimate has none)
// and without; with no estimate, none and the estimate's reason. The share is the plant's
// energy used at home net of the battery's losses, (autoconsumata − perdite) / produzione:
// the energy that is no longer bought. Without a battery it equals scr.
void applyEstimate(PlantFigures& figures, double prezzoBatteria,
                   const selfconsumption::Stima& stima);

}  // namespace solvan::finance
