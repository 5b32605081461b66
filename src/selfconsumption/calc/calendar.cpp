/*
 * Classifies Italian calendar days and summer time from Gregorian dates. tipoGiorno tests for
 * Sunday first and then calls festivitaNazionale, which calls pasqua only for March and April
 * dates, to find Easter Monday. giorniPerTipo passes every day of a year through tipoGiorno to
 * count the types in each month. oraLegale brackets summer time between the last Sundays of March
 * and October that ultimaDomenica finds, and scartoUtc turns that into an hour offset.
 */
#include "selfconsumption/calc/calendar.h"

namespace solvan::selfconsumption {

namespace {

// The last Sunday of a month.
QDate ultimaDomenica(int anno, int mese) {
    const QDate last(anno, mese, QDate(anno, mese, 1).daysInMonth());
    // Sunday gives 7 % 7 = 0, so a month that ends on a Sunday returns that day. A month that ends
    // on a Tuesday (2) steps back two days.
    return last.addDays(-(last.dayOfWeek() % 7));  // dayOfWeek: Monday 1 … Sunday 7
}

}  // namespace

QDate pasqua(int anno) {
    const int a = anno % 19;
    const int b = anno / 100;
    const int c = anno % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mese = (h + l - 7 * m + 114) / 31;
    const int giorno = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(anno, mese, giorno);
}

bool festivitaNazionale(QDate d) {
    const int m = d.month();
    const int g = d.day();
    // Months that have only fixed holidays return inside the switch. All of March, and the April
    // days other than the 25th, fall through to the Easter Monday test.
    switch (m) {
        case 1:
            return g == 1 || g == 6;
        case 4:
            if (g == 25) {
                return true;
            }
            break;
        case 5:
            return g == 1;
        case 6:
            return g == 2;
        case 8:
            return g == 15;
        case 10:
            return g == 4 && d.year() >= 2026;
        case 11:
            return g == 1;
        case 12:
            return g == 8 || g == 25 || g == 26;
        default:
            break;
    }
    // Easter Monday falls between 23 March and 26 April.
    return (m == 3 || m == 4) && d == pasqua(d.year()).addDays(1);
}

TipoGiorno tipoGiorno(QDate d) {
    // The holiday test runs before the Saturday test, so a holiday that falls on a Saturday counts
    // as Festivo, not Sabato.
    if (d.dayOfWeek() == 7 || festivitaNazionale(d)) {
        return TipoGiorno::Festivo;
    }
    return d.dayOfWeek() == 6 ? TipoGiorno::Sabato : TipoGiorno::Feriale;
}

GiorniPerTipo giorniPerTipo(int anno) {
    GiorniPerTipo n{};
    // addDays past 31 December leaves the year and ends the loop, so 365 or 366 days are counted.
    // The enum value indexes the type column.
    for (QDate d(anno, 1, 1); d.year() == anno; d = d.addDays(1)) {
        ++n[d.month() - 1][int(tipoGiorno(d))];
    }
    return n;
}

bool oraLegale(QDate d, int oraUtc) {
    const QDate inizio = ultimaDomenica(d.year(), 3);
    const QDate fine = ultimaDomenica(d.year(), 10);
    // On the starting Sunday, UTC hour 0 is still winter time and hour 1 is summer time. On the
    // ending Sunday, hour 0 is still summer time and hour 1 is winter time.
    const bool dopoInizio = d > inizio || (d == inizio && oraUtc >= 1);
    const bool primaFine = d < fine || (d == fine && oraUtc < 1);
    return dopoInizio && primaFine;
}

int scartoUtc(QDate d, int oraUtc) {
    return oraLegale(d, oraUtc) ? 2 : 1;
}

}  // namespace solvan::selfconsumption
