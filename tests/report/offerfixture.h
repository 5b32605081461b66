// A plausible offer written by hand: a 9 kWp plant on three phases in Rome for ROSSI MARIO,
// the irradiation and the cash flows computed by the program's own calculations. Shared by
// the report's tests and its benchmark.
#pragma once

#include "finance/calc/finance.h"
#include "report/offerdata.h"
#include "sizing/calc/irradiation.h"

#include <cmath>

namespace solvan::report::fixture {

inline OfferData rossiMario() {
    OfferData o;
    o.azienda = {QStringLiteral("Sole Nostro Impianti S.r.l."),
                 QStringLiteral("Via dei Pini 12\n00142 Roma (RM)"), QStringLiteral("01234567890"),
                 QStringLiteral("06 1234567"), QStringLiteral("offerte@solenostro.example"), {}};
    o.numero = QStringLiteral("42");
    o.data = QDate(2026, 12, 12);
    o.cliente = QStringLiteral("ROSSI MARIO");
    o.note = QStringLiteral("Tetto a falda esposto a sud, accesso dal cortile interno.");
    o.consumo = 4500;
    o.potenzaImpegnata = 10;
    o.superficieDisponibile = 80;

    o.localita = QStringLiteral("Roma (RM)");
    o.latitudine = 41.8931;
    o.longitudine = 12.4828;
    o.altitudine = 21;
    o.provenienza = QStringLiteral("Medie mensili dell'irraggiamento globale orizzontale della "
                                   "stazione più vicina");
    o.albedo = 0.2;
    o.superficie = QStringLiteral("Erba");
    o.tilt = 30;
    o.azimut = 0;

    const std::array<float, 12> H{2.03f, 2.83f, 4.03f, 5.14f, 6.11f, 6.69f,
                                  6.92f, 5.97f, 4.61f, 3.31f, 2.22f, 1.78f};
    const std::array<float, 12> Ht = calc::F_IrraAnno(o.latitudine, o.tilt, o.azimut, 0.2f, H);
    for (int m = 0; m < 12; ++m) {
        o.irrOrizzontale[m] = H[m];
        o.irrInclinata[m] = Ht[m];
        o.sommaOrizzontale += H[m] * calc::kGiorniMese[m];
        o.sommaInclinata += Ht[m] * calc::kGiorniMese[m];
    }
    o.mediaOrizzontale = o.sommaOrizzontale / 365;
    o.mediaInclinata = o.sommaInclinata / 365;
    o.oreEquivalenti = calc::F_OreEquivalenti(float(o.mediaInclinata));

    o.spaziatura = {QStringLiteral("1580x808-policristallino"), 1.58, 0.79, 3.10, 1.96, 24.66};

    // Three equal phases: 14 modules of 215 W, two strings, one inverter each.
    for (int i = 0; i < 3; ++i) {
        o.fasi[i] = {QStringLiteral("KIT 3 kWp policristallino 14x215"), 1, 14, 2, 1, 3010, 17.9,
                     0};
    }
    o.potenzaTotale = 9.03;
    o.areaTotale = 53.7;
    o.moduliTotali = 42;
    o.stringheTotali = 6;
    o.inverterTotali = 3;
    // E = 0.75 · P · Ht(year), to one decimal as the sizing shows it.
    o.energiaAnnua = std::round(0.75 * o.potenzaTotale * o.sommaInclinata * 10) / 10;
    for (int i = 0; i < 3; ++i) {
        o.fasi[i].energia = std::round(o.energiaAnnua / 3 * 10) / 10;
    }

    Composizione& k = o.composizione;
    for (PrezziFase& f : k.fasi) {
        f = {14 * 632.0, 1900, 1200, 1500, 12500, 12800};
    }
    k.totale = {3 * 14 * 632.0, 5700, 3600, 4500, 37500, 38400};
    k.totaleFalda = 3 * 14 * 632.0 + 5700 + 3600;       // 35.844
    k.totaleTerrazzo = 3 * 14 * 632.0 + 5700 + 4500;    // 36.744
    k.scelto = finance::Tetto::Falda;

    calc::LimitInputs limits;
    limits.txtArea = QStringLiteral("80");
    limits.txtTotalMq = QStringLiteral("53.7");
    limits.txtPtzaImp = QStringLiteral("10");
    limits.txtPotenzaTot = QStringLiteral("9.03");
    limits.txtConsumo = QStringLiteral("4500");
    limits.txtEnergiaI = QString::number(o.energiaAnnua);
    limits.gPotenzaFase = {3010, 3010, 3010, 0};
    o.verifiche = verificheLimiti(limits);  // the consumption is below the energy: broken

    finance::Parameters p;
    const finance::PlantFigures plant{*k.totaleFalda, *k.totaleTerrazzo, k.totale.inverter,
                                      o.energiaAnnua, o.consumo};
    o.finanza = Finanza{p, finance::analyse(p, plant)};

    o.crediti = QStringLiteral("Irraggiamento: medie mensili delle stazioni di misura; comuni e "
                               "coordinate: elenco ufficiale dei comuni italiani.");
    return o;
}

}  // namespace solvan::report::fixture
