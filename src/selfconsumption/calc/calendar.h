// The Italian calendar as the household load sees it: which days are working days, Saturdays,
// or Sundays and public holidays, and when the clocks run on summer time.
//
// Day types follow the load table: a public holiday counts as a Sunday whatever weekday it falls
// on (a holiday on a Saturday is a holiday). The national public holidays are
//   1 January, 6 January (Epifania), Easter Monday (Pasquetta), 25 April (Liberazione),
//   1 May, 2 June (Repubblica), 15 August (Ferragosto), 1 November (Ognissanti),
//   8 December (Immacolata), 25 and 26 December,
//   and, from 2026, 4 October (San Francesco d'Assisi, made a national holiday again from that
//   year).
// Easter Sunday is a Sunday anyway. Patron saints' days are local and left out: the load is a
// national average.
//
// Summer time (ora legale) runs from 01:00 UTC of the last Sunday of March to 01:00 UTC of the
// last Sunday of October: local clock time is UTC + 1 h in winter and UTC + 2 h in summer.
#pragma once

#include <QDate>

#include <array>

namespace solvan::selfconsumption {

// The three day types of the load table, in its order.
enum class TipoGiorno { Feriale = 0, Sabato = 1, Festivo = 2 };

// Easter Sunday of a Gregorian year (1583 … 9999), by the anonymous Gregorian algorithm
// (Meeus/Jones/Butcher). 2026: 5 April.
QDate pasqua(int anno);

// Is `d` one of the national public holidays above (Sundays not counted unless a holiday)?
bool festivitaNazionale(QDate d);

// The day type of `d`: Festivo for Sundays and public holidays, Sabato for other Saturdays,
// Feriale otherwise.
TipoGiorno tipoGiorno(QDate d);

// Days of each type in each month of a year: giorni[m][t], m = 0 … 11, t as TipoGiorno. The
// three counts of a month add up to its days (February 29 in leap years).
using GiorniPerTipo = std::array<std::array<int, 3>, 12>;
GiorniPerTipo giorniPerTipo(int anno);

// Is summer time in force at UTC hour `oraUtc` (0 … 23) of the UTC date `d`?
bool oraLegale(QDate d, int oraUtc);

// Local clock time minus UTC, hours, at UTC hour `oraUtc` of `d`: 1 or 2.
int scartoUtc(QDate d, int oraUtc);

}  // namespace solvan::selfconsumption
