// Printing a window and saving it as a PDF page.
//
// The page is the window's own picture: there is no separate report layout. The window is
// rendered once to an image at twice its screen size (about 190 dpi on a 96 dpi screen),
// and that image is drawn on the page scaled to fit, its proportions kept, centred across the
// page and set against the top margin. Drawing a ready image keeps a page small and fast
// whatever the printer's resolution; rendering the widgets straight onto a 600 dpi printer
// would rasterise them at page resolution (over a gigabyte of memory for one page).
//
//   printWindow       the "&Stampa" command: orientation question, default printer, message
//                     "Impossibile stampare. Controllare la stampante." on any failure
//   exportWindowPdf   the "Esporta PDF..." command: save dialog, then writeWindowPdf
//
// Printing never changes the printer's settings (orientation included); the question asks
// the designer to set landscape on the printer. The PDF file is the program's own, so it is
// always an A4 landscape page.
#pragma once

#include <QImage>
#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>

class QDate;
class QPagedPaintDevice;
class QWidget;

namespace solvan::ui {

// The question asked before printing.
QString printQuestionText();
// The message of a failed print.
QString printFailureText();

// The window's picture as printed: rendered at `scale` times its size, on white, with the
// device pixel ratio set so that its logical size is the window's size.
QImage windowImage(QWidget* window, qreal scale = 2.0);

// Draws `image` on one page of `device`, scaled to the page's paintable area with its
// proportions kept. False when the painter could not start on the device.
bool paintPage(QPagedPaintDevice* device, const QImage& image);

// Prints the window on `printer` (one page); false on any failure of the printer.
bool printWindowOn(QWidget* window, QPrinter& printer);

// Where printWindow prints: the default printer of the system, or nullptr when there is none.
using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
std::unique_ptr<QPrinter> defaultPrinter();

// The "&Stampa" command of a window. Asks printQuestionText() (Yes/No, no icon); on No nothing
// more happens; on Yes prints the window on the printer `source` gives, showing
// printFailureText() when there is no printer or printing fails. Returns true when a page was
// printed.
bool printWindow(QWidget* window, const PrinterSource& source = defaultPrinter);

// Writes the window's page as a one-page A4 landscape PDF at `path`. The file is written under
// a temporary name beside it and renamed into place only when complete, so a failure leaves
// neither a partial file nor a changed old one. Returns an empty text on success, else the
// reason (in Italian, for the message).
QString writeWindowPdf(QWidget* window, const QString& path);

// The file name proposed for a window's PDF: "<what> - <locality> - <yyyy-MM-dd>.pdf", with
// characters that file systems refuse replaced by "-".
QString suggestedPdfName(const QString& what, const QString& locality, const QDate& date);

// The "Esporta PDF..." command: asks for the file (suggestedName in the documents folder,
// ".pdf" added when missing) and writes it; a failure is shown in a message naming the file
// and the reason. Returns the path written, empty when cancelled or failed.
QString exportWindowPdf(QWidget* window, const QString& suggestedName);

}  // namespace solvan::ui
