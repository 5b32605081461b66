// The offer document handed to the customer: an A4 portrait paper of the current design.
//
// Everything on it is drawn, never photographed: text stays text (selectable, findable by
// pdftotext), the irradiation and cash-flow charts are lines and rectangles, the row-spacing
// sketch is the program's SVG drawn as vectors. Numbers are written in the Italian format
// (1.234,56 €; 3.096,5 kWh), whatever the program's own locale (which stays "C" for the
// windows' number reading).
//
// The flow: the sections are first cut into blocks that must stay whole (a heading with what
// follows it, one row of a table, a chart), the blocks are laid out onto pages (a table that
// runs over a page repeats its heading row), and only then is each page painted with its
// header (the installer's data and logo) and its footer ("Offerta n. … del …", "pagina n di
// m", the data credits): the page count is known before the first page is drawn.
//
// Font: DejaVu Sans (fonts-dejavu-core), embedded by Qt's PDF engine.
#pragma once

#include "report/offerdata.h"

#include <QPagedPaintDevice>
#include <QString>

namespace solvan::report {

// Numbers in the Italian format, as the offer writes them: "." groups the thousands, ","
// is the decimal separator, `decimals` fixed digits ("1.234,56", "-0,50", "3.096,5").
QString formatNumber(double value, int decimals);
// Euro amount: "1.234,56 €".
QString formatEuro(double value, int decimals = 2);

// Sets the device to A4 portrait and paints the whole offer on it, one page after the other
// (QPdfWriter, or the printer of a print preview). Returns the number of pages, 0 when the
// device could not be painted on.
int renderOffer(const OfferData& offer, QPagedPaintDevice& device);

// Writes the offer as a PDF file. The document goes to a temporary file in the same folder and
// replaces `path` only when complete, so a failure leaves no half-written file (and an older
// file of that name untouched). On failure returns false with an Italian sentence in `error`.
bool writeOfferPdf(const OfferData& offer, const QString& path, QString* error);

}  // namespace solvan::report
