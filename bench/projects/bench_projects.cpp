// Projects with 10,000 rows stored, offscreen.
//
//   BM_OpenDialog       the open dialog loaded (10,000 names listed, the first picked) and shown
//   BM_SaveProject      OK in the save dialog: both duplicate checks and the committed insert
//   BM_OpenAndResume    a project picked in the open dialog and resumed by the sizing window,
//                       loaded afresh, to its complete design
#include "data/database.h"
#include "data/dialogs/dlgapri.h"
#include "data/dialogs/dlgsalva.h"
#include "data/referencebuild.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace solvan;

namespace {

constexpr int kProjects = 10000;

void BM_OpenDialog(benchmark::State& state) {
    for (auto _ : state) {
        ui::DlgApri dialog;
        dialog.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.listNomePro()->count());
    }
}
BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SaveProject(benchmark::State& state) {
    glb::gLuogo = QStringLiteral("Ancona");
    glb::gIDLuogo = 2;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::DlgSalva dialog;
        dialog.findChild<QLineEdit*>(QStringLiteral("txtnomePro"))
            ->setText(QStringLiteral("NUOVO %1").arg(++n));
        state.ResumeTiming();
        dialog.OKButton_Click();
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenAndResume(benchmark::State& state) {
    for (auto _ : state) {
        {
            ui::DlgApri dialog;
            dialog.listNomePro()->setCurrentIndex(kProjects / 2);
            dialog.OKButton_Click();
        }
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        QApplication::processEvents();
        state.PauseTiming();
        ui::frmUno::unload();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndResume)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::openReferenceSession(dir, 99);
    // 10,000 copies of the sample project under their own names, in one transaction.
    {
        QSqlDatabase db = glb::gDb->sql();
        bench::fillProjects(db, kProjects);
    }
    ui::setMessageHandler([](const ui::MessageRequest& m) {
        return m.buttons == ui::MsgButtons::YesNo ? ui::MsgResult::Yes : ui::MsgResult::Ok;
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glb::gDb.reset();
    return 0;
}
