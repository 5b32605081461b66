// "Gli Archivi" and "Cartelle" on the shipped tables (7,894 comuni), with 10,000 projects for
// the copy.
//
//   BM_ReadArchive       every page read and descrambled (data::readArchive)
//   BM_OpenWindow        frmArchivi built, the locality table shown (must stay within 200 ms)
//   BM_SaveKitPage       one kit price changed, saveArchive: one transaction, check values
//                        rewritten (must stay within 100 ms)
//   BM_CopyArchive       a consistent copy through the backup routine, temporary file and
//                        rename (must stay within 1 s)
#include "archives/frmarchivi.h"
#include "benchsupport.h"
#include "data/archivecopy.h"
#include "data/archives.h"
#include "shell/sharedstate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace solvan;

namespace {

constexpr std::int32_t kKey = 4242;
constexpr int kProjects = 10000;
QTemporaryDir* folder = nullptr;

void addProjects() {
    {
        QSqlDatabase db = glb::gDb->sql();
        bench::fillProjects(db, kProjects);
    }
}

void BM_ReadArchive(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(data::readArchive(glb::gDb->sql(), kKey));
    }
}
BENCHMARK(BM_ReadArchive)->Unit(benchmark::kMillisecond);

void BM_OpenWindow(benchmark::State& state) {
    for (auto _ : state) {
        ui::frmArchivi w;
        w.tabs()->setCurrentIndex(3);
        w.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.table(data::ArchivePage::Localities)->model()->rowCount());
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

void BM_SaveKitPage(benchmark::State& state) {
    data::ArchivePages before = data::readArchive(glb::gDb->sql(), kKey);
    int price = 4000;
    for (auto _ : state) {
        data::ArchivePages after = before;
        after.kits[3].values[15] = QString::number(++price);
        data::saveArchive(*glb::gDb, kKey, before, after);
        state.PauseTiming();
        before = std::move(after);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveKitPage)->Unit(benchmark::kMillisecond);

void BM_CopyArchive(benchmark::State& state) {
    const QString target = folder->filePath(QStringLiteral("copia.db"));
    for (auto _ : state) {
        data::copyArchive(glb::gDb->sql(), target);
    }
    state.counters["MB"] = double(QFile(target).size()) / 1e6;
}
BENCHMARK(BM_CopyArchive)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    bench::openReferenceSession(dir, kKey);
    addProjects();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glb::resetAll();
    return 0;
}
