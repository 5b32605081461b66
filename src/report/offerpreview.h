// The offer of the current design, as the windows hold it: assembled from the sizing window
// (its design recomputed), the financial parameters of the current project, the customer's
// data and the installer's company data, then shown in a print preview with "Stampa" and
// "Esporta PDF...".
#pragma once

#include "report/offerdata.h"

class QWidget;

namespace solvan::ui {

// The offer of the design the sizing window shows (frmUno::current()).
report::OfferData currentOffer();

// The print preview of the current offer (A4 portrait).
void showOfferPreview(QWidget* parent);

}  // namespace solvan::ui
