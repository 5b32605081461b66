// Printing a window and exporting it as PDF, offscreen. A PDF printer stands in for the real
// one; pages are rendered back to images with pdftoppm and compared with the window.
#include "shell/appinfo.h"
#include "shell/printing.h"
#include "testsupport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace solvan;
using solvan::test::MessageRecorder;

namespace {

// A window easy to recognise on a page: red on the left, blue on the right, 2:1.
class Sample : public QWidget {
public:
    // Two equal labels with zero margins and zero spacing fill the fixed 600 x 300 size exactly,
    // so the window is half red and half blue at 2:1. The page checks look for that shape.
    Sample() {
        setWindowTitle(QStringLiteral("Campione"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Both panels show the same caption, so only the background colour tells left from right.
        for (const char* colour : {"#d02020", "#2040d0"}) {
            auto* panel = new QLabel(QStringLiteral("Totale 632 €"), this);
            panel->setAlignment(Qt::AlignCenter);
            panel->setStyleSheet(
                QStringLiteral("QLabel { background: %1; color: white; font-size: 28px; }")
                    .arg(QLatin1String(colour)));
            layout->addWidget(panel);
        }
        // A fixed size keeps every grab the same and sets the 2:1 proportion that
        // pageShowsTheWindow measures on the page.
        setFixedSize(600, 300);
    }
};

std::unique_ptr<QPrinter> pdfPrinter(const QString& path) {
    // The printer writes a PDF file to path instead of sending to a device. HighResolution renders
    // at the printer's resolution rather than the screen's.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// The first page of a PDF as an image (pdftoppm), null when it cannot be rendered.
QImage renderPage(const QString& pdf, int dpi = 50) {
    const QString out = pdf + QStringLiteral(".page");
    // With -singlefile, pdftoppm writes only the first page, to out plus ".png". -r sets dots per
    // inch, so at 50 dpi an A4 portrait page is about 413 x 585 pixels.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, out});
    // A program that cannot start, a run longer than 30 s or a non-zero exit code all give a null
    // image, which callers check with isNull().
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return {};
    }
    // Converted to RGB32 so inkBox can read each scanline as an array of QRgb.
    return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// pdfinfo's "Pages" and "Page size" lines.
QString pdfInfo(const QString& pdf) {
    QProcess p;
    // If pdfinfo cannot run, its output is empty and the function returns an empty string, which
    // fails any comparison.
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    QStringList lines;
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")) ||
            line.startsWith(QLatin1String("Page size:"))) {
            // simplified() collapses pdfinfo's column padding, so "Page size:      842 x 595 pts
            // (A4)" becomes "Page size: 842 x 595 pts (A4)".
            lines << line.simplified();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The part of a page that is not white paper.
QRect inkBox(const QImage& page) {
    // The page must be 32-bit RGB, as renderPage returns, because scanlines are reinterpreted as
    // QRgb. A pixel counts as ink when any channel is below 235, so near-white anti-aliasing is
    // ignored. The box is the union of such pixels and stays null on a blank page.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (qRed(line[x]) < 235 || qGreen(line[x]) < 235 || qBlue(line[x]) < 235) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Mean difference per channel (0..255) between the page's picture and the window scaled to it.
double differenceFromWindow(const QImage& page, QWidget* window) {
    // The page is cropped to its ink box and a fresh grab of the window is scaled to the same
    // size, ignoring proportions, so pixel (x, y) of both pictures covers the same spot of the
    // window.
    const QRect box = inkBox(page);
    const QImage picture = page.copy(box);
    const QImage expected =
        window->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    }
    // The sum holds three channel differences per pixel, so dividing by 3 times the pixel count
    // gives the mean per channel; e.g. an offset of 10 on every channel of every pixel yields
    // 10.0.
    return sum / (3.0 * picture.width() * picture.height());
}

bool isPdf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray data = f.readAll();
    // Needs the header at the very start and the %%EOF trailer after trailing whitespace is
    // trimmed. This tells a complete PDF from a partial write or from the placeholder text written
    // before the export.
    return data.startsWith("%PDF-") && data.trimmed().endsWith("%%EOF");
}

}  // namespace

// init() gives each case a fresh message recorder, a shown Sample window and a new temporary
// directory. cleanup() destroys all three, the directory last, and its files go with it.
class TestPrinting : public QObject {
    Q_OBJECT

    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<Sample> window_;
    std::unique_ptr<QTemporaryDir> dir_;

    // Every output file lives in the case's own temporary directory, so a case can also check that
    // nothing else was written there.
    QString path(const QString& name) const { return dir_->filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        // A QSKIP in initTestCase skips every case of the class, since pages could not be read
        // back without both poppler tools.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
            QSKIP("pdftoppm and pdfinfo (poppler-utils) are needed to read the pages back");
        }
    }
    void init() {
        messages_ = std::make_unique<MessageRecorder>();
        window_ = std::make_unique<Sample>();
        // The window is shown so that grab() renders it laid out at its fixed size.
        window_->show();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanup() {
        window_.reset();
        messages_.reset();
        dir_.reset();
    }

    // No: nothing printed, no printer even looked for, nothing more shown.
    void answerNoPrintsNothing() {
        int printersAsked = 0;
        // The printer factory is a callback that counts its calls. No answer is queued, so the
        // recorder answers the question No, and printWindow must return false without calling the
        // factory.
        const bool printed = ui::printWindow(window_.get(), [&] {
            ++printersAsked;
            return pdfPrinter(path(QStringLiteral("no.pdf")));
        });
        QVERIFY(!printed);
        QCOMPARE(printersAsked, 0);
        // Exactly one message: the Yes/No print question, with no icon and the application's
        // title.
        QCOMPARE(messages_->messages.size(), 1);
        const ui::MessageRequest& question = messages_->messages.first();
        QCOMPARE(question.text, ui::printQuestionText());
        QCOMPARE(question.buttons, ui::MsgButtons::YesNo);
        QCOMPARE(question.icon, ui::MsgIcon::None);
        QCOMPARE(question.title, app::title());
        // An empty directory shows that no PDF was created.
        QVERIFY(QDir(dir_->path()).isEmpty());
    }

    // Yes with no printer, or with a printer that cannot print: the message and nothing else.
    void failureShowsTheMessage_data() {
        // Two ways printing fails after Yes: the factory returns null, or it returns a PDF printer
        // whose output folder does not exist, so painting on it cannot begin.
        QTest::addColumn<bool>("printerExists");
        QTest::newRow("no printer") << false;
        QTest::newRow("printer error") << true;
    }
    void failureShowsTheMessage() {
        QFETCH(bool, printerExists);
        messages_->answers = {ui::MsgResult::Yes};
        // The window's picture is taken before printing, to show that a failed print leaves what
        // the window shows unchanged.
        const QImage before = window_->grab().toImage();
        const bool printed = ui::printWindow(window_.get(), [&]() -> std::unique_ptr<QPrinter> {
            if (!printerExists) {
                return nullptr;
            }
            // A printer whose output cannot be opened.
            return pdfPrinter(path(QStringLiteral("missing/folder/page.pdf")));
        });
        QVERIFY(!printed);
        // The question comes first, then the failure message, which has only an OK button.
        QCOMPARE(messages_->texts(),
                 (QStringList{ui::printQuestionText(),
                              QStringLiteral("Impossibile stampare. Controllare la stampante.")}));
        QCOMPARE(messages_->messages.last().buttons, ui::MsgButtons::Ok);
        QCOMPARE(messages_->messages.last().icon, ui::MsgIcon::None);
        QCOMPARE(messages_->messages.last().title, app::title());
        QCOMPARE(window_->grab().toImage(), before);
    }

    // The public command on a machine without printers.
    void noDefaultPrinter() {
        // Runs only where Qt reports no default printer. ui::defaultPrinter() must then give null,
        // and the printWindow overload without a factory must end with the failure text.
        if (!QPrinterInfo::defaultPrinter().isNull()) {
            QSKIP("this machine has a default printer");
        }
        QVERIFY(ui::defaultPrinter() == nullptr);
        messages_->answers = {ui::MsgResult::Yes};
        QVERIFY(!ui::printWindow(window_.get()));
        QCOMPARE(messages_->texts().last(), ui::printFailureText());
    }

    // The page is the window's picture, scaled to the page width with its proportions kept,
    // and the printer's own settings are left as they were.
    void pageShowsTheWindow() {
        const QString pdf = path(QStringLiteral("page.pdf"));
        // The printer is owned by the case and passed to printWindowOn directly, with no question
        // asked, so its page layout can be compared before and after.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const QPageLayout layout = printer.pageLayout();
        QVERIFY(ui::printWindowOn(window_.get(), printer));
        QCOMPARE(printer.pageLayout().orientation(), layout.orientation());
        QVERIFY(printer.pageLayout().isEquivalentTo(layout));
        // The first line of pdfinfo's output must be "Pages: 1". The full output is printed on
        // failure.
        QVERIFY2(pdfInfo(pdf).startsWith(QStringLiteral("Pages: 1")), qPrintable(pdfInfo(pdf)));

        const QImage page = renderPage(pdf);
        QVERIFY(!page.isNull());
        const QRect box = inkBox(page);
        // 2:1 like the window, across the paintable width of a portrait page.
        QVERIFY2(std::abs(double(box.width()) / box.height() - 2.0) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        // More than 85% of the rendered width: at 50 dpi an A4 portrait page is about 413 px wide,
        // so the picture must span over about 351 px, which only scaling to the page width
        // reaches.
        QVERIFY(box.width() > page.width() * 0.85);
        // Probes sit an eighth of the box in from each side and a third of its height above the
        // centre, away from the centred caption, so they read panel colour rather than white text.
        const QRgb left =
            page.pixel(box.left() + box.width() / 8, box.center().y() - box.height() / 3);
        const QRgb right =
            page.pixel(box.right() - box.width() / 8, box.center().y() - box.height() / 3);
        QVERIFY(qRed(left) > 150 && qBlue(left) < 100);
        QVERIFY(qBlue(right) > 150 && qRed(right) < 100);
        // The mean per-channel difference from the grabbed window must stay below 12 out of 255,
        // which leaves room for resampling and anti-aliasing.
        QVERIFY2(differenceFromWindow(page, window_.get()) < 12.0,
                 qPrintable(QString::number(differenceFromWindow(page, window_.get()))));
    }

    // Two prints in a row give the same page.
    void printingTwiceGivesIdenticalPages() {
        // One Yes is queued for each of the two print questions.
        messages_->answers = {ui::MsgResult::Yes, ui::MsgResult::Yes};
        QStringList files{path(QStringLiteral("first.pdf")), path(QStringLiteral("second.pdf"))};
        for (const QString& file : files) {
            // The factory lambda captures file by reference. It is called inside printWindow,
            // while file is still the current loop element.
            QVERIFY(ui::printWindow(window_.get(), [&] { return pdfPrinter(file); }));
        }
        QCOMPARE(messages_->messages.size(), 2);  // the two questions, no failure
        const QImage first = renderPage(files[0], 72);
        QVERIFY(!first.isNull());
        // Both pages are rendered at 72 dpi and compared pixel for pixel, so they must be
        // identical, not merely similar.
        QCOMPARE(renderPage(files[1], 72), first);
    }

    // The PDF file: one A4 landscape page with the window on it, written whole.
    void pdfExportWritesAValidFile() {
        const QString pdf = path(QStringLiteral("Dettaglio composizione.pdf"));
        // A file with unrelated content is put at the target first, so the case shows that the
        // export replaces it rather than leaving or appending to it.
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        old.close();

        // writeWindowPdf returns an empty string on success; any text is the reason it failed.
        QCOMPARE(ui::writeWindowPdf(window_.get(), pdf), QString());
        QVERIFY(isPdf(pdf));
        // 842 x 595 points is A4 with the long side across, i.e. landscape, unlike the portrait
        // page printWindowOn produced above.
        QCOMPARE(pdfInfo(pdf), QStringLiteral("Pages: 1\nPage size: 842 x 595 pts (A4)"));
        // Hidden files are listed too, so the case shows that no temporary or partial file is left
        // beside the PDF.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Dettaglio composizione.pdf")});
        const QImage page = renderPage(pdf);
        QVERIFY(differenceFromWindow(page, window_.get()) < 12.0);
        QVERIFY(messages_->messages.isEmpty());
    }

    // A file that cannot be written gives a reason and leaves no file, whole or partial.
    void pdfExportFailureLeavesNoFile() {
        // Two targets that cannot be written: a path whose folder does not exist, and an existing
        // directory named like a PDF.
        const QString missing = path(QStringLiteral("missing/page.pdf"));
        QVERIFY(!ui::writeWindowPdf(window_.get(), missing).isEmpty());
        QVERIFY(!QFile::exists(missing));

        const QString folder = path(QStringLiteral("folder.pdf"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(!ui::writeWindowPdf(window_.get(), folder).isEmpty());
        // The directory must survive the failed export and still be a directory.
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The save dialog proposes the name, adds ".pdf" and the file is written; a failure shows
    // the file and the reason.
    void exportCommandThroughTheDialog() {
        const QString chosen = path(QStringLiteral("offerta"));
        QString proposed;
        // Queues a zero-delay timer that fires once the save dialog's own event loop is running.
        // It records the file name the dialog proposes, selects file and accepts the dialog.
        auto answerDialog = [&](const QString& file) {
            QTimer::singleShot(0, [&proposed, file] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
                dialog->selectFile(file);
                // accept() is called through QDialog, the base where it is public.
                static_cast<QDialog*>(dialog)->accept();
            });
        };
        // The chosen name has no extension, so the returned path shows that ".pdf" was appended.
        answerDialog(chosen);
        QCOMPARE(ui::exportWindowPdf(window_.get(),
                                     QStringLiteral("Analisi tecnica - Roma - 2026-12-12.pdf")),
                 chosen + QStringLiteral(".pdf"));
        QCOMPARE(proposed, QStringLiteral("Analisi tecnica - Roma - 2026-12-12.pdf"));
        QVERIFY(isPdf(chosen + QStringLiteral(".pdf")));
        QVERIFY(messages_->messages.isEmpty());

        // This time the folder does not exist: the export returns an empty string and shows one
        // message naming the file along with the reason.
        answerDialog(path(QStringLiteral("missing/offerta.pdf")));
        QCOMPARE(ui::exportWindowPdf(window_.get(), QStringLiteral("x.pdf")), QString());
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY(messages_->messages.first().text.startsWith(
            QStringLiteral("Impossibile salvare il file PDF:")));
        QVERIFY(messages_->messages.first().text.contains(QStringLiteral("offerta.pdf")));
    }

    // Rows cover a locality, no locality (its part and separator are dropped), and characters
    // refused in file names: '/', ':' and '"' each become '-' while blanks and the accented letter
    // stay.
    void suggestedName_data() {
        QTest::addColumn<QString>("locality");
        QTest::addColumn<QString>("name");
        QTest::newRow("locality")
            << QStringLiteral("Roma (Ciampino)")
            << QStringLiteral("Dettaglio composizione - Roma (Ciampino) - 2026-03-07.pdf");
        QTest::newRow("none") << QString()
                              << QStringLiteral("Dettaglio composizione - 2026-03-07.pdf");
        QTest::newRow("refused characters")
            << QStringLiteral("Forlì/Cesena: \"centro\"")
            << QStringLiteral("Dettaglio composizione - Forlì-Cesena- -centro- - 2026-03-07.pdf");
    }
    void suggestedName() {
        QFETCH(QString, locality);
        QFETCH(QString, name);
        // A fixed QDate keeps the expected names the same on every run.
        QCOMPARE(ui::suggestedPdfName(QStringLiteral("Dettaglio composizione"), locality,
                                      QDate(2026, 3, 7)),
                 name);
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
