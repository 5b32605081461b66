// A plausible offer: a 9 kWp plant on three phases in Rome for ROSSI MARIO, the customer and
// the site written by hand, the figures computed from a design by the program's own
// calculations. Shared by the report's tests and its benchmark.
#pragma once

#include "report/offerdata.h"
#include "report/offerdesign.h"

namespace solvan::report::fixture {

// The design as the sizing window holds it: three phases with one kit of 14 modules of 215 W
// each (3010 W, two strings, one inverter).
inline calc::DesignInput design() {
    calc::DesignInput in;
    in.irradiation.lblLatitudine = QStringLiteral("41.8931");
    in.irradiation.txtTilt = QStringLiteral("30");
    in.irradiation.txtAzimut = QStringLiteral("0");
    in.irradiation.gAlbedo = 0.2f;
    in.irradiation.lblKwh = {
        QStringLiteral("2.03"), QStringLiteral("2.83"), QStringLiteral("4.03"),
        QStringLiteral("5.14"), QStringLiteral("6.11"), QStringLiteral("6.69"),
        QStringLiteral("6.92"), QStringLiteral("5.97"), QStringLiteral("4.61"),
        QStringLiteral("3.31"), QStringLiteral("2.22"), QStringLiteral("1.78")};
    calc::KitRow kit;
    kit.nomeKit = QStringLiteral("KIT 3 kWp policristallino 14x215");
    kit.PotenzaKit = QStringLiteral("3010");
    kit.AreaI = QStringLiteral("17.9");
    kit.Nstringe = QStringLiteral("2");
    kit.TipoM = QStringLiteral("policristallino");
    kit.SizeM = QStringLiteral("1580x808");
    kit.NmoduliStringa = QStringLiteral("7");
    kit.NmoduliTot = QStringLiteral("14");
    kit.StringaTensione = QStringLiteral("203");
    kit.Inverter = QStringLiteral("INV 3000 TL");
    kit.PrezzoInverter = QStringLiteral("1900");
    kit.DescStruTER = QStringLiteral("Struttura per terrazzo 14 moduli");
    kit.PrezzoStruTerrazzo = QStringLiteral("1500");
    kit.DescStruFAL = QStringLiteral("Struttura per tetto a falda 14 moduli");
    kit.PrezzoStruFalda = QStringLiteral("1200");
    kit.PrezzoTerrazzo = QStringLiteral("12800");
    kit.PrezzoFalda = QStringLiteral("12500");
    for (calc::KitChoice& k : in.kits) {
        k.listPosition = 1;
        k.txtLinea = QStringLiteral("1");
        k.kit = kit;
    }
    in.txtArea = QStringLiteral("80");
    in.txtPtzaImp = QStringLiteral("10");
    in.txtConsumo = QStringLiteral("4500");  // below the plant's energy: a broken limit

    return in;
}

inline OfferData rossiMario(const calc::DesignInput& in = design()) {
    OfferData o;
    o.azienda = {QStringLiteral("Sole Nostro Impianti S.r.l."),
                 QStringLiteral("Via dei Pini 12\n00142 Roma (RM)"),
                 QStringLiteral("01234567890"),
                 QStringLiteral("06 1234567"),
                 QStringLiteral("offerte@solenostro.example"),
                 {}};
    o.numero = QStringLiteral("42");
    o.data = QDate(2026, 12, 12);
    o.cliente = QStringLiteral("ROSSI MARIO");
    o.note = QStringLiteral("Tetto a falda esposto a sud, accesso dal cortile interno.");

    o.localita = QStringLiteral("Roma (RM)");
    o.longitudine = 12.4828;
    o.altitudine = 21;
    o.provenienza = QStringLiteral(
        "Medie mensili dell'irraggiamento globale orizzontale della "
        "stazione più vicina");
    o.superficie = QStringLiteral("Erba");

    const calc::DesignResult r = calc::recomputeDesign(in);
    fillFromDesign(o, in, r);
    // Modules 42 · 632 = 26544, inverters 3 · 1900, structures 3 · 1200 or 3 · 1500:
    // 35.844 € for the pitched roof, 36.744 € for the terrace.
    fillFinance(o, r.state, finance::Parameters{}, o.consumo);
    return o;
}

}  // namespace solvan::report::fixture
