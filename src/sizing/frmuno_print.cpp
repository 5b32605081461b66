// The sizing window's way to the composition detail, and its printing and PDF export.
#include "sizing/frmuno.h"

#include "detail/frmlistino.h"
#include "shell/printing.h"
#include "shell/sharedstate.h"

#include <QDate>

namespace solvan::ui {

// The two windows hand over to each other: both are application-modal windows shown with
// show(), so hiding one and showing the other keeps the main window blocked throughout and
// nests no event loop. The detail reads the kit figures at its activation.
void frmUno::CmdDettagli_Click() {
    hide();
    frmListino::instance()->show();
}

void frmUno::cmdPrint_Click() {
    printWindow(this);
}

void frmUno::cmdPdf_Click() {
    exportWindowPdf(this, suggestedPdfName(QStringLiteral("Analisi tecnica"), glb::gLocalita,
                                           QDate::currentDate()));
}

}  // namespace solvan::ui
