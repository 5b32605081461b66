#include "calcoutput.h"

#include "shell/controls/panelstatusbar.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

namespace solvan::tools {

namespace {

template <typename Widget, std::size_t N>
QJsonArray texts(const std::array<Widget*, N>& widgets) {
    QJsonArray a;
    for (Widget* w : widgets) {
        if constexpr (std::is_same_v<Widget, QComboBox>) {
            a.append(w->currentText());
        } else {
            a.append(w->text());
        }
    }
    return a;
}

const QStringList kMonths = {
    QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
    QStringLiteral("Aprile"),  QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
    QStringLiteral("Luglio"),  QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
    QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")};

QString cell(const QString& text, int width) {
    return text.rightJustified(width);
}

QJsonObject provenance(const data::LocalitySource& source) {
    QJsonArray stations;
    for (const auto& [name, km] : source.stazioni) {
        stations.append(QJsonObject{{QStringLiteral("nome"), name}, {QStringLiteral("km"), km}});
    }
    return {{QStringLiteral("fonte"), source.fonte}, {QStringLiteral("stazioni"), stations}};
}

}  // namespace

QString jsonReport(const ui::frmUno::Controls& c, const ui::frmListino::Controls& d,
                   const data::LocalitySource& source, const QJsonObject& extra) {
    QJsonObject o;
    o[QStringLiteral("cboCitta")] = c.cboCitta->currentText();
    o[QStringLiteral("provenienza")] = provenance(source);
    o[QStringLiteral("lblAslm")] = c.lblAslm->text();
    o[QStringLiteral("lblLatitudine")] = c.lblLatitudine->text();
    o[QStringLiteral("lblKwh")] = texts(c.lblKwh);
    o[QStringLiteral("lblMj")] = texts(c.lblMj);
    o[QStringLiteral("lblKwhIncl")] = texts(c.lblKwhIncl);
    o[QStringLiteral("lblKwSomma")] = c.lblKwSomma->text();
    o[QStringLiteral("lblKwhMedia")] = c.lblKwhMedia->text();
    o[QStringLiteral("lblMjSomma")] = c.lblMjSomma->text();
    o[QStringLiteral("lblMjMedia")] = c.lblMjMedia->text();
    o[QStringLiteral("lblsumKwhIncl")] = c.lblsumKwhIncl->text();
    o[QStringLiteral("lblmediaKwhIncl")] = c.lblmediaKwhIncl->text();
    o[QStringLiteral("lblOreEq")] = c.lblOreEq->text();
    o[QStringLiteral("txtalbedo")] = c.txtalbedo->text();
    o[QStringLiteral("txtTilt")] = c.txtTilt->text();
    o[QStringLiteral("txtAzimut")] = c.txtAzimut->text();
    o[QStringLiteral("txtAlfa")] = c.txtAlfa->text();
    o[QStringLiteral("txtA")] = c.txtA->text();
    o[QStringLiteral("txtD")] = c.txtD->text();
    o[QStringLiteral("txtD_L")] = c.txtD_L->text();
    o[QStringLiteral("txtL")] = c.txtL->text();
    o[QStringLiteral("txtSize")] = c.txtSize->text();
    o[QStringLiteral("cboKitFase")] = texts(c.cboKitFase);
    o[QStringLiteral("txtLinea")] = texts(c.txtLinea);
    o[QStringLiteral("txtPotenzaFase")] = texts(c.txtPotenzaFase);
    o[QStringLiteral("txtPotenzaTot")] = c.txtPotenzaTot->text();
    o[QStringLiteral("txtmq")] = texts(c.txtmq);
    o[QStringLiteral("txtTotalMq")] = c.txtTotalMq->text();
    o[QStringLiteral("txtStringeL")] = texts(c.txtStringeL);
    o[QStringLiteral("txtTotalStringe")] = c.txtTotalStringe->text();
    o[QStringLiteral("txtModStringaL")] = texts(c.txtModStringaL);
    o[QStringLiteral("txtModTotL")] = texts(c.txtModTotL);
    o[QStringLiteral("txtTotalModTot")] = c.txtTotalModTot->text();
    o[QStringLiteral("txtTensMPP")] = texts(c.txtTensMPP);
    o[QStringLiteral("txtQtaInv")] = texts(c.txtQtaInv);
    o[QStringLiteral("txtSumQtaInv")] = c.txtSumQtaInv->text();
    o[QStringLiteral("txtTipoInv")] = texts(c.txtTipoInv);
    o[QStringLiteral("txtTipoM")] = texts(c.txtTipoM);
    o[QStringLiteral("txtSizeM")] = texts(c.txtSizeM);
    o[QStringLiteral("txtEnerFase")] = texts(c.txtEnerFase);
    o[QStringLiteral("txtEnergiaI")] = c.txtEnergiaI->text();
    o[QStringLiteral("lblAttenzione")] = !c.lblAttenzione->isHidden();
    o[QStringLiteral("sbStatusBar")] = c.sbStatusBar->panelText(1);

    QJsonObject detail;
    detail[QStringLiteral("txtEnerFase")] = texts(d.txtEnerFase);
    detail[QStringLiteral("txtEnergiaI")] = d.txtEnergiaI->text();
    detail[QStringLiteral("txtPrzMod")] = texts(d.txtPrzMod);
    detail[QStringLiteral("txtPrzModTOT")] = d.txtPrzModTOT->text();
    detail[QStringLiteral("txtPrzInv")] = texts(d.txtPrzInv);
    detail[QStringLiteral("txtPrzInvTOT")] = d.txtPrzInvTOT->text();
    detail[QStringLiteral("txtPrzStruTER")] = texts(d.txtPrzStruTER);
    detail[QStringLiteral("txtSumStruPzT")] = d.txtSumStruPzT->text();
    detail[QStringLiteral("txtPrzStruFAL")] = texts(d.txtPrzStruFAL);
    detail[QStringLiteral("txtSumStruPzF")] = d.txtSumStruPzF->text();
    detail[QStringLiteral("txtPzTerrazzo")] = texts(d.txtPzTerrazzo);
    detail[QStringLiteral("txtTOTPzTerrazzo")] = d.txtTOTPzTerrazzo->text();
    detail[QStringLiteral("txtPzFalda")] = texts(d.txtPzFalda);
    detail[QStringLiteral("txtTOTPzFalda")] = d.txtTOTPzFalda->text();
    o[QStringLiteral("frmListino")] = detail;
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        o[it.key()] = it.value();
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

QString readableReport(const ui::frmUno::Controls& c, const ui::frmListino::Controls& d,
                       const data::LocalitySource& source) {
    QString r;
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
    line(QStringLiteral("%1 %2 %3 %4 %5 %6")
             .arg(QStringLiteral("Totale").leftJustified(7), QString().leftJustified(20),
                  cell(d.txtPrzModTOT->text(), 9), cell(d.txtPrzInvTOT->text(), 9),
                  cell(d.txtSumStruPzT->text(), 14), cell(d.txtSumStruPzF->text(), 11)));
    line(QStringLiteral("Prezzo di listino con struttura su terrazzo: %1")
             .arg(d.txtTOTPzTerrazzo->text()));
    line(QStringLiteral("Prezzo di listino con struttura su falda:    %1")
             .arg(d.txtTOTPzFalda->text()));
    line();
    if (!c.lblAttenzione->isHidden()) {
        line(QStringLiteral("ATTENZIONE! ") + c.sbStatusBar->panelText(1));
    } else {
        line(QStringLiteral("Nessun limite di progetto superato."));
    }
    return r;
}

}  // namespace solvan::tools
