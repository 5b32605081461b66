#include "sizing/referencerows.h"

namespace solvan::ui {

calc::KitRow kitRow(const data::ReferenceRow& row) {
    calc::KitRow k;
    k.nomeKit = row[QStringLiteral("nomeKit")];
    k.PotenzaKit = row[QStringLiteral("PotenzaKit")];
    k.AreaI = row[QStringLiteral("AreaI")];
    k.Nstringe = row[QStringLiteral("Nstringe")];
    k.TipoM = row[QStringLiteral("TipoM")];
    k.SizeM = row[QStringLiteral("SizeM")];
    k.NmoduliStringa = row[QStringLiteral("NmoduliStringa")];
    k.NmoduliTot = row[QStringLiteral("NmoduliTot")];
    k.StringaTensione = row[QStringLiteral("StringaTensione")];
    k.Inverter = row[QStringLiteral("Inverter")];
    k.PrezzoInverter = row[QStringLiteral("PrezzoInverter")];
    k.DescStruTER = row[QStringLiteral("DescStruTER")];
    k.PrezzoStruTerrazzo = row[QStringLiteral("PrezzoStruTerrazzo")];
    k.DescStruFAL = row[QStringLiteral("DescStruFAL")];
    k.PrezzoStruFalda = row[QStringLiteral("PrezzoStruFalda")];
    k.PrezzoTerrazzo = row[QStringLiteral("PrezzoTerrazzo")];
    k.PrezzoFalda = row[QStringLiteral("PrezzoFalda")];
    return k;
}

calc::SiteTexts siteTexts(const data::ReferenceRow& row) {
    calc::SiteTexts s;
    s.cboCitta = row[QStringLiteral("Provincia")];
    s.lblAslm = row[QStringLiteral("Altitudine")];
    s.lblLatitudine = row[QStringLiteral("Latitudine")];
    for (int i = 0; i < 12; ++i) {
        s.lblMj[std::size_t(i)] = row[QStringLiteral("Hh") + QString::number(i + 1)];
        s.lblKwh[std::size_t(i)] = row[QStringLiteral("WHh") + QString::number(i + 1)];
    }
    return s;
}

selfconsumption::Batteria batteriaOf(const data::Battery& b) {
    return {b.capacitaKwh, b.potenzaKw, b.rendimento / 100.0};
}

}  // namespace solvan::ui
