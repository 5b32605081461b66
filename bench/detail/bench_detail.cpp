// The composition detail and its page, offscreen, on the full reference database with a kit
// on every phase.
//
//   BM_ActivateDetail  "&Dettagli" in the sizing window: the sizing window hides, the detail
//                      shows and refills every field (OK back to the sizing window is not
//                      timed)
//   BM_ExportPdf       the detail's page written as a PDF file (render, compose, write,
//                      rename); counter file_kB is the file's size
//   BM_PrintPage       the page sent to a 1200 dpi printer (a PDF printer stands in for it);
//                      counter rss_MB is this process's resident memory afterwards
#include "data/database.h"
#include "data/referencebuild.h"
#include "detail/frmlistino.h"
#include "shell/printing.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

using namespace solvan;

namespace {

QTemporaryDir* sandbox = nullptr;
constexpr std::int32_t kKey = 4242;



// The sizing window with a kit on each phase, shown.
ui::frmUno* sizingWithKits() {
    ui::frmUno* w = ui::frmUno::instance();
    w->show();
    const ui::frmUno::Controls& c = w->controls();
    c.cboCitta->setCurrentIndex(50);
    c.cboKitFase[0]->setCurrentIndex(5);
    c.cboKitFase[1]->setCurrentIndex(8);
    c.txtLinea[1]->setText(QStringLiteral("2"));
    c.cboKitFase[2]->setCurrentIndex(10);
    QApplication::processEvents();
    return w;
}

// The detail shown once, as the designer sees it.
ui::frmListino* shownDetail() {
    sizingWithKits()->controls().CmdDettagli->click();
    QApplication::processEvents();
    return ui::frmListino::loaded();
}

void unloadBoth() {
    ui::frmListino::unload();
    ui::frmUno::unload();
    QApplication::processEvents();
}

void BM_ActivateDetail(benchmark::State& state) {
    ui::frmUno* sizing = sizingWithKits();
    // The first opening also builds the window; the activations after it are what repeats.
    sizing->controls().CmdDettagli->click();
    ui::frmListino::loaded()->controls().cmdOK->click();
    QApplication::processEvents();
    for (auto _ : state) {
        sizing->controls().CmdDettagli->click();
        QApplication::processEvents();
        state.PauseTiming();
        ui::frmListino::loaded()->controls().cmdOK->click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    unloadBoth();
}
BENCHMARK(BM_ActivateDetail)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ExportPdf(benchmark::State& state) {
    ui::frmListino* detail = shownDetail();
    const QString path = sandbox->filePath(QStringLiteral("detail.pdf"));
    for (auto _ : state) {
        const QString failure = ui::writeWindowPdf(detail, path);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            break;
        }
    }
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1024.0;
    unloadBoth();
}
BENCHMARK(BM_ExportPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PrintPage(benchmark::State& state) {
    ui::frmListino* detail = shownDetail();
    const QString path = sandbox->filePath(QStringLiteral("printed.pdf"));
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (!ui::printWindowOn(detail, printer)) {
            state.SkipWithError("printing failed");
            break;
        }
    }
    state.counters["rss_MB"] = bench::residentMegabytes();
    unloadBoth();
}
BENCHMARK(BM_PrintPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    sandbox = &dir;
    bench::openReferenceSession(dir, kKey);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glb::gDb.reset();
    return 0;
}
