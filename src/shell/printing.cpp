/*
 * Turns a window into one printed or PDF page. windowImage renders the window once to an image,
 * paintPage scales that image onto any paged device, and printWindowOn and writeWindowPdf feed it
 * to a QPrinter or a QPdfWriter. printWindow and exportWindowPdf are the commands around these
 * steps: they ask the user, show the wait cursor while the page is made, and report a failure in a
 * message. The printer comes from a PrinterSource, so a caller can supply its own in place of
 * defaultPrinter.
 */
#include "shell/printing.h"

#include "shell/appinfo.h"
#include "shell/messages.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

namespace solvan::ui {

namespace {

// Restores the arrow however the command ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Runs however the scope is left, including through an exception caught in printWindow.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Margin of the PDF page, mm.
constexpr qreal kPdfMargin = 10.0;

}  // namespace

QString printQuestionText() {
    return QStringLiteral(
        "Impostare l'orientamento di stampa in modo orizzontale sulla stampante predefinita. "
        "Avvio la stampa?");
}

QString printFailureText() {
    return QStringLiteral("Impossibile stampare. Controllare la stampante.");
}

QImage windowImage(QWidget* window, qreal scale) {
    // A window that was never shown still needs its layout to place the controls.
    window->ensurePolished();
    if (window->layout() != nullptr) {
        window->layout()->activate();
    }
    const QSize size = window->size();
    // A 600 x 400 window at scale 2 gives 1200 x 800 pixels. With the device pixel ratio at 2, its
    // logical size is still 600 x 400.
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    // RGB32 has no transparency, so any area the widgets leave unpainted is white.
    image.fill(Qt::white);
    window->render(&image);
    return image;
}

bool paintPage(QPagedPaintDevice* device, const QImage& image) {
    QPainter painter;
    if (!painter.begin(device)) {
        return false;
    }
    // The painter's origin is the top left of the paintable area, in device pixels.
    const QSize area(device->width(), device->height());
    const QSize logical = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    // Logical 600 x 400 in a 4000 x 2000 area: the height limits the factor to 5, giving 3000 x
    // 2000, and the x offset is (4000-3000)/2 = 500.
    const QSize fitted = logical.scaled(area, Qt::KeepAspectRatio);
    const QRect target(QPoint((area.width() - fitted.width()) / 2, 0), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    // end() reports whether the device accepted the page.
    return painter.end();
}

bool printWindowOn(QWidget* window, QPrinter& printer) {
    if (!printer.isValid()) {
        return false;
    }
    printer.setDocName(window->windowTitle());
    const QImage image = windowImage(window);
    // The printer's state is checked after painting as well, so an error raised while printing
    // still gives false.
    return paintPage(&printer, image) && printer.printerState() != QPrinter::Error;
}

std::unique_ptr<QPrinter> defaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

bool printWindow(QWidget* window, const PrinterSource& source) {
    // Any answer but Yes stops here with no failure message; in an unattended run the answer is
    // No.
    if (MsgBox(printQuestionText(), MsgButtons::YesNo) != MsgResult::Yes) {
        return false;
    }
    bool printed = false;
    try {
        const WaitCursor wait;
        // An empty source, or a source that returns no printer, counts as a failed print.
        std::unique_ptr<QPrinter> printer = source ? source() : nullptr;
        printed = printer != nullptr && printWindowOn(window, *printer);
    } catch (const std::exception&) {
        printed = false;
    }
    if (!printed) {
        MsgBox(printFailureText());
    }
    return printed;
}

QString writeWindowPdf(QWidget* window, const QString& path) {
    const QImage image = windowImage(window);
    // QSaveFile writes to a temporary file beside `path` and renames it over `path` only in
    // commit(); until then an existing file is untouched.
    QSaveFile file(path);
    // When the file cannot be opened, QSaveFile's own reason is returned and nothing is written.
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(window->windowTitle());
        writer.setCreator(app::title() + QLatin1Char(' ') + app::fullVersion());
        // The page is 300 device pixels per inch, and paintPage fits the image into that pixel
        // area.
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(kPdfMargin, kPdfMargin, kPdfMargin, kPdfMargin),
                                         QPageLayout::Millimeter));
        painted = paintPage(&writer, image);
    }
    if (!painted) {
        file.cancelWriting();  // the temporary file goes with `file`
        return QStringLiteral("Impossibile comporre la pagina.");
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

QString suggestedPdfName(const QString& what, const QString& locality, const QDate& date) {
    // Refused: backslash, slash, colon, asterisk, question mark, double quote, angle brackets,
    // pipe and control characters. For example, what "Analisi 1/2" with locality "  Reggio
    // Emilia " gives "Analisi 1-2 - Reggio Emilia - <yyyy-MM-dd>.pdf". An empty locality drops its
    // part.
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QStringList parts{what};
    const QString place = locality.simplified();
    if (!place.isEmpty()) {
        parts << place;
    }
    parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    QString name = parts.join(QStringLiteral(" - ")) + QStringLiteral(".pdf");
    name.replace(refused, QStringLiteral("-"));
    return name;
}

QString exportWindowPdf(QWidget* window, const QString& suggestedName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the system has no usable documents folder, the home folder is used.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    QFileDialog dialog(window, QStringLiteral("Esporta PDF"), folder,
                       QStringLiteral("Documenti PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QDir(folder).filePath(suggestedName));
    // A cancelled dialog, or one that returns no file, gives an empty result and writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString path = dialog.selectedFiles().constFirst();
    QString reason;
    {
        // The wait cursor covers only the writing, not the time spent in the dialog.
        const WaitCursor wait;
        reason = writeWindowPdf(window, path);
    }
    if (!reason.isEmpty()) {
        MsgBox(QStringLiteral("Impossibile salvare il file PDF:\n%1\n\n%2")
                   .arg(QDir::toNativeSeparators(path), reason));
        return {};
    }
    return path;
}

}  // namespace solvan::ui
