/*
 * Adapts reference-table rows to the calculation types: kit columns are looked up by name, a
 * locality's texts are taken column by column (Hh1..Hh12 and WHh1..WHh12 for month i + 1), and a
 * catalogue battery is converted.
 */
#include "sizing/referencerows.h"

namespace solvan::ui {

calc::KitRow kitRow(const data::ReferenceRow& row) {
    return calc::kitRowFrom([&row](const char* name) { return row[QString::fromLatin1(name)]; });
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
    // Rendimento is stored as a percentage: 90 becomes 0.9.
    return {b.capacitaKwh, b.potenzaKw, b.rendimento / 100.0};
}

}  // namespace solvan::ui
