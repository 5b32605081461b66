// The self-consumption estimate of a design as the sizing window computes it: the one place
// that turns a design into the method's input, for the sizing window, the financial analysis,
// the offer and solvan-calc alike.
//
//   energiaMese[m]    the plant's yearly energy E (kWh) shared out over the months like the
//                     irradiation of the plane: E · Ht[m] · days[m] / Σ Ht[k] · days[k]
//                     (the yearly energy is PR · P · Σ Ht · days, so each month's share is
//                     its irradiation's share)
//   irraOrizzontale   the locality's monthly mean daily horizontal irradiation, kWh/m²
//   latitudine, tilt, azimut, albedo   as the irradiation of the design read them
//   longitudine       the locality's, degrees east (the window's label)
//   consumoAnnuo      the customer's yearly consumption, kWh (0 when the field has none)
//   classe            from the contracted power, kW (classeContratto)
//   anno              the calendar year of the load (the current year)
#pragma once

#include "selfconsumption/calc/selfconsumption.h"
#include "sizing/calc/design.h"

#include <optional>

namespace solvan::selfconsumption {

Ingresso ingressoDelProgetto(const calc::DesignInput& input, const calc::DesignResult& result,
                             double longitudine, const std::optional<Batteria>& batteria, int anno);

// The estimate of a computed design with `batteria` (none: without one), as the sizing window
// shows it and solvan-calc prints it. A design the method cannot take gives no estimate
// (disponibile false) and the reason, never a fault.
Stima stimaDelProgetto(const calc::DesignInput& input, const calc::DesignResult& result,
                       double longitudine, const std::optional<Batteria>& batteria, int anno);

// The current calendar year (the load of the estimate follows its weekdays and holidays).
int annoCorrente();

}  // namespace solvan::selfconsumption
