// The ARERA hourly withdrawal of an average Italian household, built into the program from the
// national table by class (mean over the regions), for the two contract classes that hold most
// homes.
//
//   kAreraTable[c][m][t][h]  kWh drawn by one average customer in local clock hour h … h + 1
//                            (h = 0 … 23) of a day of type t (0 weekday, 1 Saturday,
//                            2 Sunday or holiday) in month m (0 = January), class c
//                            (0: 1.5-3 kW, 1: 3-4.5 kW).
//
// Only the shape matters to the estimate: the load is scaled to the customer's yearly
// consumption. The source is generated at build time from the shared data folder.
#pragma once

#include <array>

namespace solvan::selfconsumption::detail {

using AreraDay = std::array<double, 24>;
using AreraTable = std::array<std::array<std::array<AreraDay, 3>, 12>, 2>;

extern const AreraTable kAreraTable;

}  // namespace solvan::selfconsumption::detail
