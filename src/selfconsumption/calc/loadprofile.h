// The hourly load of a household: the ARERA average day of its contract class, scaled to the
// customer's yearly consumption on the calendar of a given year.
//
//     L[m,t,h] = E_year · a[m,t,h] / Σ_m Σ_t N[m,t] · Σ_h a[m,t,h]
//
//   a[m,t,h]  kWh drawn by the average customer of the class in local clock hour h of a day of
//             type t (weekday, Saturday, Sunday or holiday) in month m (areratable.h)
//   N[m,t]    days of type t in month m of the year (calendar.h)
//   E_year    the customer's yearly consumption, kWh
//   L[m,t,h]  kWh drawn in that hour of such a day; Σ_m Σ_t N[m,t] Σ_h L[m,t,h] = E_year.
//
// Only the shape of the table is kept: a home that uses more than the class average is
// assumed to use it in the same proportions hour by hour.
#pragma once

#include "selfconsumption/calc/calendar.h"

#include <QString>

#include <array>

namespace solvan::selfconsumption {

// The two classes of contracted power that hold most Italian homes.
enum class ClasseContratto {
    Da1_5a3kW,  // "1.5-3 kW": contracts up to 3 kW (the usual 3 kW home)
    Da3a4_5kW,  // "3-4.5 kW": contracts above 3 kW
};

// The class of a contracted power in kW: up to 3 kW the 1.5-3 kW class (smaller contracts are
// rare and drawn the same way), above it the 3-4.5 kW class (the closest shape the table has
// for larger homes too).
ClasseContratto classeContratto(double potenzaImpegnataKw);

// The caption of a class: "1.5-3 kW", "3-4.5 kW".
QString nomeClasse(ClasseContratto classe);

// kWh per clock hour, [m][t][h]: m = 0 … 11, t as TipoGiorno, h = 0 … 23 (local clock time).
using CaricoOrario = std::array<std::array<std::array<double, 24>, 3>, 12>;

// The load of a customer of `classe` who uses `consumoAnnuo` kWh in year `anno`. A consumption
// that is negative or not a number raises RunError(err::InvalidCall); zero gives zero load.
CaricoOrario caricoOrario(ClasseContratto classe, int anno, double consumoAnnuo);

// The table as built in, kWh per hour of the average customer (for tests and checks).
const std::array<std::array<std::array<double, 24>, 3>, 12>& tabellaArera(ClasseContratto classe);

}  // namespace solvan::selfconsumption
