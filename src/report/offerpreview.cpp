/*
 * Assembles the offer of the current sizing window and shows it in a print preview that gains a
 * PDF export action. currentOffer first fills the fields the design cannot supply: company data,
 * number, date, customer, locality, surface name, provenance and credits. It then calls
 * fillFromDesign, stores the window's self-consumption estimate and battery, and only then calls
 * fillFinance, which reads that estimate. showOfferPreview builds the offer once inside
 * reportFailures. Both the preview's repaint and the PDF export draw from that single OfferData,
 * so they always show the same offer.
 */
#include "report/offerpreview.h"

#include "core/numbers.h"
#include "data/localitysource.h"
#include "data/referencetables.h"
#include "report/companydata.h"
#include "report/offerdesign.h"
#include "report/offerreport.h"
#include "shell/messages.h"
#include "shell/printing.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

namespace solvan::ui {

report::OfferData currentOffer() {
    frmUno* sizing = frmUno::current();
    const frmUno::Controls& c = sizing->controls();
    const auto [in, r] = sizing->currentDesign();

    report::OfferData offer;
    offer.azienda = loadCompanyData();
    // A project with ID 0 is numbered "bozza"; the number appears in the title line, in every
    // footer and in the PDF title.
    offer.numero = glb::gIDProgetto != 0 ? QString::number(glb::gIDProgetto) : QStringLiteral("bozza");
    offer.data = QDate::currentDate();
    offer.cliente = c.txtUtente->text();
    offer.note = c.txtNote->text();
    offer.localita = c.cboCitta->currentText();
    // Longitude and altitude are parsed from their captions like the other figures; latitude is
    // filled later by fillFromDesign.
    offer.longitudine = num::leadingNumber(c.lblLongitudine->text());
    offer.altitudine = num::leadingNumber(c.lblAslm->text());
    // The surface list shows "0.20 Valore standard ...": the name is what follows the albedo.
    const QString surface = c.cboAlbedo->currentText();
    // Takes everything after the first space; when there is no space, indexOf gives -1 and mid(0)
    // keeps the whole text.
    offer.superficie = surface.mid(surface.indexOf(QLatin1Char(' ')) + 1);
    const data::LocalitySource source =
        data::ReferenceTables(glb::gDb->sql(), glb::gKeyPublic).localitySource(glb::gIDCitta);
    offer.provenienza = data::provenanceLine(source);
    offer.crediti = QString::fromUtf8(data::kDataCredit) +
        QStringLiteral(" Albedo: UNI 8477-1. Prezzi dei kit: listino dell'installatore.");
    report::fillFromDesign(offer, in, r);
    // Must come after fillFromDesign and before fillFinance, which applies the estimate stored
    // here.
    offer.autoconsumo = sizing->currentEstimate();
    const std::optional<data::Battery> battery = sizing->currentBattery();
    // Without a battery the name stays empty and the price passed on is 0, which fillFinance takes
    // as no battery.
    offer.batteria = battery ? battery->nome : QString();
    // Consumption is parsed again from the window's field; a field without a number gives 0, the
    // value meaning unknown.
    report::fillFinance(offer, r.state, glb::gFinanza, num::leadingNumber(c.txtConsumo->text()),
                        glb::gParametri, battery ? battery->prezzo : 0.0);
    return offer;
}

void showOfferPreview(QWidget* parent) {
    report::OfferData offer;
    // When assembly fails, reportFailures returns false and no preview opens.
    if (!reportFailures([&] { offer = currentOffer(); })) {
        return;
    }
    // The layout set here is set again by renderOffer at every paint, with its own 15 mm margins.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("dlgAnteprimaOfferta"));
    preview.setWindowTitle(QStringLiteral("Offerta - ") + glb::projectDisplayName());
    // paintRequested fires at each redraw. The lambda holds offer by reference, which stays valid
    // because exec() below blocks until the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&offer](QPrinter* p) { report::renderOffer(offer, *p); });
    // "Esporta PDF..." beside the preview's own printing.
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(QIcon(QStringLiteral(":/images/pdf.svg")),
                                      QStringLiteral("Esporta PDF..."));
        pdf->setObjectName(QStringLiteral("cmdPdf"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&offer, &preview] {
            // The suggested path is the Documents folder plus a name built from "Offerta", the
            // locality and today's date.
            const QString suggested = QDir(QStandardPaths::writableLocation(
                                               QStandardPaths::DocumentsLocation))
                                          .filePath(suggestedPdfName(QStringLiteral("Offerta"),
                                                                     offer.localita,
                                                                     QDate::currentDate()));
            const QString path = QFileDialog::getSaveFileName(
                &preview, QStringLiteral("Esporta l'offerta in PDF"), suggested,
                QStringLiteral("Documenti PDF (*.pdf)"));
            // An empty path means the file dialog was cancelled.
            if (path.isEmpty()) {
                return;
            }
            QString error;
            // The offer is rendered again into a separate PDF device; on failure the composed
            // message appears in a critical box.
            if (!report::writeOfferPdf(offer, path, &error)) {
                MsgBox(error, MsgButtons::Ok, MsgIcon::Critical);
            }
        });
    }
    preview.resize(900, 1000);
    preview.exec();
}

}  // namespace solvan::ui
