/*
 * Formats a computed design in three forms. appendDesignJson writes compact JSON through
 * JsonWriter, keys in a fixed order, with the provenance text from provenanceJson inserted raw and
 * the self-consumption and finance parts written by their own writers. jsonReport parses that
 * compact text back into a QJsonObject, lays the extra keys over it and prints it indented.
 * readableReport instead reads the live controls of the sizing and price windows and lays out an
 * Italian plain-text report with right-aligned columns. The JSON forms need only captured texts,
 * whereas the readable form needs the widgets themselves.
 */
#include "calcoutput.h"

#include "shell/controls/panelstatusbar.h"
#include "tools/calc/financeoutput.h"
#include "tools/calc/jsonwriter.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

namespace solvan::tools {

namespace {

// One name per row of the irradiation table; index m matches lblMj[m], lblKwh[m] and
// lblKwhIncl[m], starting from January.
const QStringList kMonths = {
    QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
    QStringLiteral("Aprile"),  QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
    QStringLiteral("Luglio"),  QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
    QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")};

QString cell(const QString& text, int width) {
    // rightJustified does not truncate here, so a value longer than the width widens its row
    // instead of being cut.
    return text.rightJustified(width);
}

}  // namespace

// The writer lives in an inner block, so it has ended before `out` is returned. Each station
// becomes an object with "km" before "nome", in the order of source.stazioni.
std::string provenanceJson(const data::LocalitySource& source) {
    std::string out;
    {
        JsonWriter w(out);
        w.beginObject();
        w.field("fonte", source.fonte);
        w.key("stazioni");
        w.beginArray();
        for (const auto& [name, km] : source.stazioni) {
            w.beginObject();
            w.field("km", km);
            w.field("nome", name);
            w.endObject();
        }
        w.endArray();
        w.endObject();
    }
    return out;
}

void appendDesignJson(std::string& out, const calc::SizingTexts& c, const calc::DetailTexts& d,
                      std::string_view provenance, const std::optional<finance::Result>& analysis,
                      const selfconsumption::Stima& estimate) {
    // A price field with no text becomes an empty string; prices applies the same rule to the
    // three phases.
    auto price = [](const calc::PriceField& f) { return f.text.value_or(QString()); };
    auto prices = [&](const std::array<calc::PriceField, 3>& f) {
        return std::array<QString, 3>{price(f[0]), price(f[1]), price(f[2])};
    };
    // Keys in the order QJsonObject keeps them.
    JsonWriter w(out);
    // The order is that of the keys sorted by character code, upper case before lower, so
    // "txtTotalStringe" comes before "txtalbedo" and "lblOreEq" before "lblmediaKwhIncl";
    // jsonReport's reparse therefore leaves the order unchanged.
    w.beginObject();
    w.key("autoconsumo");
    writeSelfConsumptionJson(w, estimate);
    w.field("cboCitta", c.cboCitta);
    w.field("cboKitFase", c.cboKitFase);
    w.key("finanza");
    writeFinanceJson(w, analysis);
    w.key("frmListino");
    {
        const calc::DetailPrices& p = d.prices;
        // The nested price object follows the same sorted order.
        w.beginObject();
        w.field("txtEnerFase", d.txtEnerFase);
        w.field("txtEnergiaI", d.txtEnergiaI);
        w.field("txtPrzInv", prices(p.txtPrzInv));
        w.field("txtPrzInvTOT", price(p.txtPrzInvTOT));
        w.field("txtPrzMod", prices(p.txtPrzMod));
        w.field("txtPrzModTOT", price(p.txtPrzModTOT));
        w.field("txtPrzStruFAL", prices(p.txtPrzStruFAL));
        w.field("txtPrzStruTER", prices(p.txtPrzStruTER));
        w.field("txtPzFalda", prices(p.txtPzFalda));
        w.field("txtPzTerrazzo", prices(p.txtPzTerrazzo));
        w.field("txtSumStruPzF", price(p.txtSumStruPzF));
        w.field("txtSumStruPzT", price(p.txtSumStruPzT));
        w.field("txtTOTPzFalda", price(p.txtTOTPzFalda));
        w.field("txtTOTPzTerrazzo", price(p.txtTOTPzTerrazzo));
        w.endObject();
    }
    w.field("lblAslm", c.lblAslm);
    w.field("lblAttenzione", c.lblAttenzione);
    w.field("lblKwSomma", c.lblKwSomma);
    w.field("lblKwh", c.lblKwh);
    w.field("lblKwhIncl", c.lblKwhIncl);
    w.field("lblKwhMedia", c.lblKwhMedia);
    w.field("lblLatitudine", c.lblLatitudine);
    w.field("lblMj", c.lblMj);
    w.field("lblMjMedia", c.lblMjMedia);
    w.field("lblMjSomma", c.lblMjSomma);
    w.field("lblOreEq", c.lblOreEq);
    w.field("lblmediaKwhIncl", c.lblmediaKwhIncl);
    w.field("lblsumKwhIncl", c.lblsumKwhIncl);
    w.key("provenienza");
    // The provenance is copied verbatim, so it must already be one complete JSON value, such as
    // the output of provenanceJson.
    w.raw(provenance);
    w.field("sbStatusBar", c.sbStatusBar);
    w.field("txtA", c.txtA);
    w.field("txtAlfa", c.txtAlfa);
    w.field("txtAzimut", c.txtAzimut);
    w.field("txtD", c.txtD);
    w.field("txtD_L", c.txtD_L);
    w.field("txtEnerFase", c.txtEnerFase);
    w.field("txtEnergiaI", c.txtEnergiaI);
    w.field("txtL", c.txtL);
    w.field("txtLinea", c.txtLinea);
    w.field("txtModStringaL", c.txtModStringaL);
    w.field("txtModTotL", c.txtModTotL);
    w.field("txtPotenzaFase", c.txtPotenzaFase);
    w.field("txtPotenzaTot", c.txtPotenzaTot);
    w.field("txtQtaInv", c.txtQtaInv);
    w.field("txtSize", c.txtSize);
    w.field("txtSizeM", c.txtSizeM);
    w.field("txtStringeL", c.txtStringeL);
    w.field("txtSumQtaInv", c.txtSumQtaInv);
    w.field("txtTensMPP", c.txtTensMPP);
    w.field("txtTilt", c.txtTilt);
    w.field("txtTipoInv", c.txtTipoInv);
    w.field("txtTipoM", c.txtTipoM);
    w.field("txtTotalModTot", c.txtTotalModTot);
    w.field("txtTotalMq", c.txtTotalMq);
    w.field("txtTotalStringe", c.txtTotalStringe);
    w.field("txtalbedo", c.txtalbedo);
    w.field("txtmq", c.txtmq);
    w.endObject();
}

// Produces the same fields as the compact form, printed indented. Keys in `extra` replace keys of
// the same name and add the rest, and the result is re-sorted by QJsonObject.
QString jsonReport(const calc::SizingTexts& window, const calc::DetailTexts& detail,
                   const data::LocalitySource& source,
                   const std::optional<finance::Result>& analysis,
                   const selfconsumption::Stima& estimate, const QJsonObject& extra) {
    std::string compact;
    appendDesignJson(compact, window, detail, provenanceJson(source), analysis, estimate);
    // fromRawData does not copy, which is enough because `compact` outlives the parse.
    QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromRawData(compact.data(), qsizetype(compact.size())))
            .object();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        o[it.key()] = it.value();
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

QString readableReport(const ui::frmUno::Controls& c, const ui::frmListino::Controls& d,
                       const data::LocalitySource& source) {
    QString r;
    // Each call adds one line and its newline; with no argument it adds a blank line.
    auto line = [&r](const QString& s = {}) { r += s + QLatin1Char('\n'); };
    line(QStringLiteral("ANALISI TECNICA - DIMENSIONAMENTO IMPIANTO PV"));
    line();
    line(
        QStringLiteral("Località:        %1 (altezza s.l.m. %2 m, latitudine %3°, longitudine %4°)")
            .arg(c.cboCitta->currentText(), c.lblAslm->text(), c.lblLatitudine->text(),
                 c.lblLongitudine->text()));
    line(QStringLiteral("Provenienza:     %1").arg(data::provenanceLine(source)));
    line(QStringLiteral("Albedo:          %1 (coefficiente %2)")
             .arg(c.cboAlbedo->currentText(), c.txtalbedo->text()));
    line(QStringLiteral("Piano moduli:    tilt %1°, azimut %2°")
             .arg(c.txtTilt->text(), c.txtAzimut->text()));
    line();
    line(QStringLiteral("Irraggiamento medio giornaliero"));
    line(QStringLiteral("%1 %2 %3 %4")
             .arg(QStringLiteral("Mese").leftJustified(10), cell(QStringLiteral("Oriz. MJ/m²"), 12),
                  cell(QStringLiteral("Oriz. kWh/m²"), 13),
                  cell(QStringLiteral("Incl. kWh/m²"), 13)));
    // Twelve month rows, then the year's sums and means in the same four columns.
    for (int m = 0; m < 12; ++m) {
        line(QStringLiteral("%1 %2 %3 %4")
                 .arg(kMonths[m].leftJustified(10), cell(c.lblMj[m]->text(), 12),
                      cell(c.lblKwh[m]->text(), 13), cell(c.lblKwhIncl[m]->text(), 13)));
    }
    line(QStringLiteral("%1 %2 %3 %4")
             .arg(QStringLiteral("Anno").leftJustified(10), cell(c.lblMjSomma->text(), 12),
                  cell(c.lblKwSomma->text(), 13), cell(c.lblsumKwhIncl->text(), 13)));
    line(QStringLiteral("%1 %2 %3 %4")
             .arg(QStringLiteral("Media").leftJustified(10), cell(c.lblMjMedia->text(), 12),
                  cell(c.lblKwhMedia->text(), 13), cell(c.lblmediaKwhIncl->text(), 13)));
    line(QStringLiteral("Ore equivalenti medie giornaliere [h:min]:%1").arg(c.lblOreEq->text()));
    line();
    line(QStringLiteral("Distanza tra le file (mezzogiorno del solstizio d'inverno)"));
    line(QStringLiteral("  Modulo: %1   L %2 m   A %3 m   D %4 m   D/L %5   altezza solare %6°")
             .arg(c.txtSize->text(), c.txtL->text(), c.txtA->text(), c.txtD->text(),
                  c.txtD_L->text(), c.txtAlfa->text()));
    line();
    line(QStringLiteral("Impianto"));
    line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
             .arg(QStringLiteral("Fase").leftJustified(5), QStringLiteral("Kit").leftJustified(20),
                  cell(QStringLiteral("Q.tà"), 5), cell(QStringLiteral("Potenza W"), 10),
                  cell(QStringLiteral("Sup. mq"), 8), cell(QStringLiteral("Stringhe"), 8),
                  cell(QStringLiteral("Moduli"), 7), cell(QStringLiteral("Inverter"), 8),
                  cell(QStringLiteral("Energia kWh"), 12)));
    // One row for each phase, L1 to L3, whether or not the phase holds a kit.
    for (int i = 0; i < 3; ++i) {
        line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(QStringLiteral("L%1").arg(i + 1).leftJustified(5),
                      c.cboKitFase[i]->currentText().leftJustified(20),
                      cell(c.txtLinea[i]->text(), 5), cell(c.txtPotenzaFase[i]->text(), 10),
                      cell(c.txtmq[i]->text(), 8), cell(c.txtStringeL[i]->text(), 8),
                      cell(c.txtModTotL[i]->text(), 7), cell(c.txtQtaInv[i]->text(), 8),
                      cell(c.txtEnerFase[i]->text(), 12)));
    }
    line(QStringLiteral("Totale: potenza %1 kWp, superficie %2 mq, stringhe %3, moduli %4, "
                        "inverter %5")
             .arg(c.txtPotenzaTot->text(), c.txtTotalMq->text(), c.txtTotalStringe->text(),
                  c.txtTotalModTot->text(), c.txtSumQtaInv->text()));
    line(QStringLiteral("Energia annua prodotta: %1 kWh").arg(c.txtEnergiaI->text()));
    line();
    // The priced composition. The list prices per phase are those of the kits; the two grand
    // totals below are component sums (modules, inverters, structure), not their sum.
    line(QStringLiteral("Composizione e prezzi [€]"));
    line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
             .arg(QStringLiteral("Fase").leftJustified(7), QStringLiteral("Kit").leftJustified(20),
                  cell(QStringLiteral("Moduli"), 9), cell(QStringLiteral("Inverter"), 9),
                  cell(QStringLiteral("Str. terrazzo"), 14), cell(QStringLiteral("Str. falda"), 11),
                  cell(QStringLiteral("Listino terrazzo"), 17),
                  cell(QStringLiteral("Listino falda"), 14)));
    for (int i = 0; i < 3; ++i) {
        line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                 .arg(QStringLiteral("L%1").arg(i + 1).leftJustified(7),
                      d.lblcboKitFase[i]->text().leftJustified(20), cell(d.txtPrzMod[i]->text(), 9),
                      cell(d.txtPrzInv[i]->text(), 9), cell(d.txtPrzStruTER[i]->text(), 14),
                      cell(d.txtPrzStruFAL[i]->text(), 11), cell(d.txtPzTerrazzo[i]->text(), 17),
                      cell(d.txtPzFalda[i]->text(), 14)));
    }
    // The totals row has only the four component sums; the two list-price totals follow on lines
    // of their own.
    line(QStringLiteral("%1 %2 %3 %4 %5 %6")
             .arg(QStringLiteral("Totale").leftJustified(7), QString().leftJustified(20),
                  cell(d.txtPrzModTOT->text(), 9), cell(d.txtPrzInvTOT->text(), 9),
                  cell(d.txtSumStruPzT->text(), 14), cell(d.txtSumStruPzF->text(), 11)));
    line(QStringLiteral("Prezzo di listino con struttura su terrazzo: %1")
             .arg(d.txtTOTPzTerrazzo->text()));
    line(QStringLiteral("Prezzo di listino con struttura su falda:    %1")
             .arg(d.txtTOTPzFalda->text()));
    line();
    // isHidden is true only for a widget hidden explicitly, so the check works for a window that
    // was never shown; the warning text is the status bar's panel 1.
    if (!c.lblAttenzione->isHidden()) {
        line(QStringLiteral("ATTENZIONE! ") + c.sbStatusBar->panelText(1));
    } else {
        line(QStringLiteral("Nessun limite di progetto superato."));
    }
    return r;
}

}  // namespace solvan::tools
