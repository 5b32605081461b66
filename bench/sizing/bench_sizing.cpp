// The sizing window on the full reference database, offscreen.
//
//   BM_OpenSizingWindow  loading the window to its first complete design (lists filled,
//                        first locality, surface and kits computed) and showing it
//   BM_UpDownStep        one step of the tilt arrows: full recompute, captions and chart
//   BM_SolvanCalcJson    `solvan-calc --json` end to end, as a process
//   BM_SolvanCalcPassi   `solvan-calc --passi` with a script of 1,000 mixed actions (typing,
//                        lists, arrows), end to end, as a process
// The counter rss_MB of BM_OpenSizingWindow is this process's resident memory with the window
// open.
#include "benchsupport.h"
#include "data/database.h"
#include "data/referencebuild.h"
#include "shell/controls/updown.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

using namespace solvan;

namespace {

QTemporaryDir* sandbox = nullptr;
constexpr std::int32_t kKey = 4242;

QString dbPath() {
    return sandbox->filePath(QStringLiteral("solvan.db"));
}

void BM_OpenSizingWindow(benchmark::State& state) {
    for (auto _ : state) {
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["rss_MB"] = bench::residentMegabytes();
        ui::frmUno::unload();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSizingWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UpDownStep(benchmark::State& state) {
    ui::frmUno* w = ui::frmUno::instance();
    w->show();
    QApplication::processEvents();
    const ui::frmUno::Controls& c = w->controls();
    bool up = true;
    for (auto _ : state) {
        // Between 30 and 31 degrees, so that every step changes the text.
        up ? c.UpDown2->stepUp() : c.UpDown2->stepDown();
        up = !up;
        QApplication::processEvents();
    }
    ui::frmUno::unload();
}
BENCHMARK(BM_UpDownStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same step on a household's design: a kit, a consumption and a 10 kWh battery, so that the
// step also estimates the self-consumption.
void BM_UpDownStepHousehold(benchmark::State& state) {
    ui::frmUno* w = ui::frmUno::instance();
    w->show();
    const ui::frmUno::Controls& c = w->controls();
    c.cboKitFase[0]->setCurrentIndex(5);
    c.txtPtzaImp->setText(QStringLiteral("6"));
    c.txtConsumo->setText(QStringLiteral("4000"));
    c.cboBatteria->setCurrentIndex(2);
    QApplication::processEvents();
    bool up = true;
    for (auto _ : state) {
        up ? c.UpDown2->stepUp() : c.UpDown2->stepDown();
        up = !up;
        QApplication::processEvents();
    }
    ui::frmUno::unload();
}
BENCHMARK(BM_UpDownStepHousehold)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SolvanCalcJson(benchmark::State& state) {
    // The tool opens the file itself: this process lets it go meanwhile.
    glb::gDb.reset();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                {QStringLiteral("--db"), dbPath(), QStringLiteral("--key"), QString::number(kKey),
                 QStringLiteral("--localita"), QStringLiteral("51"), QStringLiteral("--kit"),
                 QStringLiteral("L1=6:1"), QStringLiteral("--json")});
        p.waitForFinished();
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            break;
        }
    }
    glb::gDb = data::Database::openExclusive(dbPath());
}
BENCHMARK(BM_SolvanCalcJson)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SolvanCalcPassi(benchmark::State& state) {
    // A designer's busy hour: every kind of action, in a fixed rotation.
    const QStringList rotation{
        QStringLiteral("localita 12"),  QStringLiteral("kit L1 6"),
        QStringLiteral("qta L1 2"),     QStringLiteral("tilt 35"),
        QStringLiteral("su tilt"),      QStringLiteral("azimut -20"),
        QStringLiteral("giu azimut"),   QStringLiteral("kit L2 9"),
        QStringLiteral("superficie 3"), QStringLiteral("area 120"),
        QStringLiteral("consumo 4500"), QStringLiteral("potenza-impegnata 4,5"),
        QStringLiteral("kit L3 11"),    QStringLiteral("localita 51"),
        QStringLiteral("kit L2 1"),     QStringLiteral("qta L1")};
    QStringList script;
    for (int i = 0; i < 1000; ++i) {
        script << rotation[i % rotation.size()];
    }
    const QString path = sandbox->filePath(QStringLiteral("passi.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.join(u'\n').toUtf8()) < 0) {
        state.SkipWithError("cannot write the script");
        return;
    }
    file.close();
    glb::gDb.reset();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                {QStringLiteral("--db"), dbPath(), QStringLiteral("--key"), QString::number(kKey),
                 QStringLiteral("--passi"), path, QStringLiteral("--json")});
        p.waitForFinished();
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            break;
        }
    }
    glb::gDb = data::Database::openExclusive(dbPath());
}
BENCHMARK(BM_SolvanCalcPassi)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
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
