/*
 * Estimates yearly self-consumption and self-sufficiency by simulating representative days.
 * stimaAutoconsumo validates the input with check, builds the scaled load and the calendar, and
 * derives each month's mean solar shape and ten clearness classes. Each day type and class becomes
 * one 24-hour day that is passed to giornata. The resulting flows are added, each weighted N/10,
 * into a balance without a battery and, when a battery is given, into one with it. closeYear
 * totals the months and computes the shares, and ssrQuoilin caps the simulated self-sufficiency to
 * give the cautious figure.
 */
#include "selfconsumption/calc/selfconsumption.h"

#include "core/runerror.h"
#include "core/vectorstate.h"
#include "selfconsumption/calc/solarshape.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace solvan::selfconsumption {

namespace {

[[noreturn]] void refuse(const QString& message) {
    throw RunError(err::InvalidCall, message);
}

QString number(double v) {
    // Uses the C locale with six significant digits, so the numbers in the messages use '.'
    // whatever the user's locale.
    return QLocale::c().toString(v, 'g', 6);
}

void checkRange(double v, double lo, double hi, const QString& what, const QString& unit) {
    // NaN fails isfinite. Both bounds are allowed, so a tilt of exactly 90 passes.
    if (!std::isfinite(v) || v < lo || v > hi) {
        refuse(QStringLiteral("%1: il valore deve essere compreso fra %2 e %3 %4 (ora: %5).")
                   .arg(what, number(lo), number(hi), unit, number(v)));
    }
}

void check(const Ingresso& in) {
    for (int m = 0; m < 12; ++m) {
        const double e = in.energiaMese[m];
        const double h = in.irraOrizzontale[m];
        if (!std::isfinite(e) || e < 0) {
            refuse(QStringLiteral("L'energia prodotta nel mese %1 deve essere un numero di kWh "
                                  "non negativo.")
                       .arg(m + 1));
        }
        if (!std::isfinite(h) || h < 0 || h > 12) {
            refuse(QStringLiteral("L'irraggiamento orizzontale del mese %1 deve essere compreso "
                                  "fra 0 e 12 kWh/m² al giorno.")
                       .arg(m + 1));
        }
    }
    checkRange(in.latitudine, -66, 66, QStringLiteral("Latitudine"), QStringLiteral("gradi"));
    checkRange(in.longitudine, -180, 180, QStringLiteral("Longitudine"), QStringLiteral("gradi"));
    checkRange(in.tilt, 0, 90, QStringLiteral("Inclinazione"), QStringLiteral("gradi"));
    checkRange(in.azimut, -180, 180, QStringLiteral("Azimut"), QStringLiteral("gradi"));
    checkRange(in.albedo, 0, 1, QStringLiteral("Albedo"), QString());
    if (!std::isfinite(in.consumoAnnuo) || in.consumoAnnuo < 0) {
        refuse(QStringLiteral("Il consumo annuo deve essere un numero di kWh non negativo."));
    }
    if (in.anno < 1900 || in.anno > 2200) {
        refuse(QStringLiteral("Anno del calendario fuori dall'intervallo 1900-2200 (ora: %1).")
                   .arg(in.anno));
    }
    if (in.batteria) {
        const Batteria& b = *in.batteria;
        checkRange(b.capacitaKwh, 0, 1000, QStringLiteral("Capacità utile della batteria"),
                   QStringLiteral("kWh"));
        checkRange(b.potenzaKw, 0, 1000, QStringLiteral("Potenza della batteria"),
                   QStringLiteral("kW"));
        // rendimento must be above 0 because giornata divides by it and by its square root.
        if (!std::isfinite(b.rendimento) || b.rendimento <= 0 || b.rendimento > 1) {
            refuse(
                QStringLiteral("Il rendimento della batteria deve essere maggiore di 0 e al "
                               "massimo 100 %."));
        }
    }
}

void add(Flussi& to, const Flussi& f, double peso) {
    to.produzione += peso * f.produzione;
    to.autoconsumata += peso * f.autoconsumata;
    to.immessa += peso * f.immessa;
    to.prelevata += peso * f.prelevata;
    to.perdite += peso * f.perdite;
    to.consumo += peso * f.consumo;
}

void closeYear(Bilancio& b) {
    // The year is rebuilt from the months on each call. scr is 0 without production and ssr is 0
    // without consumption, which avoids dividing by zero.
    b.anno = {};
    for (const Flussi& f : b.mesi) {
        add(b.anno, f, 1.0);
    }
    b.scr = b.anno.produzione > 0 ? b.anno.autoconsumata / b.anno.produzione : 0;
    b.ssr = b.anno.consumo > 0 ? 1 - b.anno.prelevata / b.anno.consumo : 0;
}

}  // namespace

Giornata giornata(const std::array<double, 24>& pv, const std::array<double, 24>& carico,
                  const Batteria* batteria) {
    Giornata g;
    double S = 0, D = 0;  // surplus and deficit, each hour capped at the battery's power
    // Without a battery pb is 0, so S and D stay 0 and only the grid figures are filled in.
    const double pb = batteria ? batteria->potenzaKw : 0;  // kWh in one hour
    for (int h = 0; h < 24; ++h) {
        const double s = pv[h] - carico[h];
        g.produzione += pv[h];
        g.consumo += carico[h];
        if (s > 0) {
            g.immessa += s;
            S += std::min(s, pb);
        } else {
            // Here s ≤ 0, so this adds the deficit; an hour with s = 0 adds nothing.
            g.prelevata -= s;
            D += std::min(-s, pb);
        }
    }
    // A battery with zero capacity leaves the day exactly as without one.
    if (batteria && batteria->capacitaKwh > 0) {
        const double eta = batteria->rendimento;
        // Charge is capped by the capped surplus, by the capacity seen through η_c = √η, and by
        // what the deficit can absorb after losses. Example: S = 5, C_u = 4, η = 0.81, D = 3 gives
        // min(5, 4/0.9 = 4.44, 3/0.81 = 3.70) = 3.70, so erogata = 3.0 and the losses are 0.70.
        g.carica = std::min({S, batteria->capacitaKwh / std::sqrt(eta), D / eta});
        g.erogata = eta * g.carica;
        g.immessa -= g.carica;
        g.prelevata -= g.erogata;
    }
    return g;
}

double ssrQuoilin(double rPv, double rBat) {
    // The published 16 coefficients; the fit works in percent.
    static constexpr std::array<double, 16> a{32.60336587, 38.22038589, 0.85403284, 1.01873506,
                                              13.26810645, 2.0917934,   -4.7601832, 24.58864616,
                                              8.99814429,  1.74242786,  1.37884009, 1.22066461,
                                              34.31965513, 1.45866917,  0.37348925, 15.02694745};
    // The test is written as !(rPv > 0) so that NaN, zero and negative ratios all return 0.
    if (!(rPv > 0)) {
        return 0;
    }
    rBat = std::max(0.0, rBat);
    const double tb = std::tanh(rBat);
    // Fitted at r_bat = 0 and carried to small batteries…
    const double piccola =
        (a[4] * std::tanh(a[5] * rPv) + a[6] * rPv + a[7] * std::sqrt(rPv)) * (1 + a[14] * tb) +
        a[15] * tb;
    // …and the fit for batteries, with its own branch below and above r_PV = 1.
    const double base = a[0] + a[1] * std::tanh(a[2] * rBat) + a[3] * rBat;
    const double grande =
        rPv < 1 ? (base + a[12] * std::tanh(a[13] * (1 - rPv))) * rPv
                : base + (a[8] + a[9] * rBat) * std::tanh(a[10] * (rPv - 1)) + a[11] * (rPv - 1);
    // The two are blended linearly up to 0.4 kWh/MWh, where the battery fit takes over.
    const double w = std::min(rBat, 0.4) / 0.4;
    return std::clamp(w * grande + (1 - w) * piccola, 0.0, 100.0) / 100.0;
}

Stima stimaAutoconsumo(const Ingresso& in) {
    cpu::releaseUpperVectorState();
    // check throws before anything is built, so an invalid input never reaches caricoOrario or
    // giornoMedio.
    check(in);
    Stima stima;
    if (in.consumoAnnuo <= 0) {
        stima.motivo = QStringLiteral(
            "Manca il consumo annuo del cliente: senza di esso l'autoconsumo non si può stimare.");
        return stima;
    }
    // Without a plant there is nothing to self-consume: no share at all, rather than 0 %.
    if (std::all_of(in.energiaMese.begin(), in.energiaMese.end(),
                    [](double e) { return e <= 0; })) {
        stima.motivo = QStringLiteral(
            "L'impianto non produce energia (nessun kit scelto): non c'è autoconsumo da stimare.");
        return stima;
    }
    const Batteria* batteria = in.batteria ? &*in.batteria : nullptr;
    const CaricoOrario L = caricoOrario(in.classe, in.anno, in.consumoAnnuo);
    const GiorniPerTipo N = giorniPerTipo(in.anno);
    const Piano piano{in.latitudine, in.longitudine, in.tilt, in.azimut, in.albedo};

    Bilancio senza, con;
    for (int m = 0; m < 12; ++m) {
        const double giorni = N[m][0] + N[m][1] + N[m][2];
        const GiornoMedio g = giornoMedio(piano, in.anno, m + 1, in.irraOrizzontale[m]);
        // A month whose sky leaves no trace on the plane would lose its energy in the shape:
        // refuse rather than drop it.
        if (in.energiaMese[m] > 0 && g.iT <= 0) {
            refuse(QStringLiteral("Il piano dei moduli non riceve luce nel mese %1: "
                                  "l'autoconsumo non si può stimare.")
                       .arg(m + 1));
        }
        const ClassiChiarezza c = classiChiarezza(g.Kt);
        // giorni is the month's full day count, so media·giorni gives back energiaMese[m].
        const double media = in.energiaMese[m] / giorni;  // kWh on the month's mean day
        for (int t = 0; t < 3; ++t) {
            if (N[m][t] == 0) {
                continue;
            }
            // The ten classes are equally likely, so each stands for a tenth of the month's days
            // of type t. A day type that is absent from the month was skipped above.
            const double peso = N[m][t] / 10.0;
            for (int i = 0; i < 10; ++i) {
                std::array<double, 24> pv;
                // Each K[i] is divided by the mean of the classes, so the ten factors average 1.
                // Since g.s sums to 1, the month keeps its energy. A zero mean falls back to a
                // factor of 1.
                const double fattore = c.mediaK > 0 ? c.K[i] / c.mediaK : 1.0;
                for (int h = 0; h < 24; ++h) {
                    pv[h] = fattore * media * g.s[h];
                }
                const Giornata d = giornata(pv, L[m][t], batteria);
                Flussi f;
                f.produzione = d.produzione;
                f.consumo = d.consumo;
                // The balance without a battery comes from the same day with the battery undone:
                // its charge goes back to export and its delivery goes back to import.
                f.immessa = d.immessa + d.carica;  // without the battery, all surplus leaves
                f.prelevata = d.prelevata + d.erogata;
                f.autoconsumata = f.produzione - f.immessa;
                add(senza.mesi[m], f, peso);
                if (batteria) {
                    f.immessa = d.immessa;
                    f.prelevata = d.prelevata;
                    f.autoconsumata = f.produzione - f.immessa;
                    // Only this balance has battery losses; in the one without a battery, perdite
                    // stays 0.
                    f.perdite = d.carica - d.erogata;
                    add(con.mesi[m], f, peso);
                }
            }
        }
    }
    closeYear(senza);
    stima.senza = senza;
    // rPv is kWh produced per kWh consumed, using the simulated yearly production.
    const double rPv = senza.anno.produzione / in.consumoAnnuo;
    // The cautious share is never above the simulated one.
    stima.prudente.ssrSenza = std::min(ssrQuoilin(rPv, 0), senza.ssr);
    if (batteria) {
        closeYear(con);
        stima.conBatteria = con;
        // Capacity per MWh of consumption: 10 kWh for a 2,700 kWh home gives 10 / 2.7 ≈ 3.70.
        const double rBat = batteria->capacitaKwh / (in.consumoAnnuo / 1000.0);
        stima.prudente.ssrConBatteria = std::min(ssrQuoilin(rPv, rBat), con.ssr);
    }
    stima.disponibile = true;
    return stima;
}

}  // namespace solvan::selfconsumption
