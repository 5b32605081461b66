// solvan-calc --batch on the full reference database (the comuni).
//
//   BM_BatchLine/M        one line to its result in this process, on one thread, for the
//                         mix M of designs below
//   BM_BatchProcess/M     `solvan-calc --batch` end to end as a process, 200,000 lines of mix
//                         M, results to /dev/null; the counter designs_per_s is the
//                         throughput, start-up included
//   BM_BatchMemory/N      the same with N lines (1,000 and 1,000,000) of mix 1: the counter
//                         peak_MB is the process's peak resident memory (/usr/bin/time)
//
// The mixes, seeded: any comune, tilt 0-90, azimuth -180..180, a third with VAT 22 %, and
//   M = 0  no kit, so no financial analysis, no consumption
//   M = 1  a kit on L1 (and on L2 in half of the designs), no consumption: the analysis
//          without a self-consumption estimate
//   M = 2  as 1, each with a consumption, a contracted power (3, 4.5 or 6 kW) and in three
//          designs of four a battery of the catalogue: the estimate of every design, with and
//          without its battery, and the analysis that uses it
#include "benchsupport.h"
#include "data/batteries.h"
#include "data/referencetables.h"
#include "selfconsumption/calc/designestimate.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "tools/calc/batch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace solvan;

namespace {

QTemporaryDir* sandbox = nullptr;
constexpr std::int32_t kKey = 4242;
std::optional<tools::BatchTables> tables;

QString dbPath() {
    return sandbox->filePath(QStringLiteral("solvan.db"));
}

// `n` design lines of mix `mix` from `seed`.
std::vector<std::string> designLines(int n, int mix, quint32 seed = 15) {
    QRandomGenerator random(seed);
    std::vector<std::string> lines;
    lines.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        std::string line = "{\"localita\": " + std::to_string(random.bounded(1, 7895)) +
                           ", \"tilt\": " + std::to_string(random.bounded(0, 91)) +
                           ", \"azimut\": " + std::to_string(random.bounded(-180, 181));
        const bool second = random.bounded(2) == 0;
        const int kit1 = random.bounded(2, 10);
        const int qta1 = random.bounded(1, 4);
        const int kit2 = random.bounded(2, 10);
        if (mix > 0) {
            line += ", \"kit\": {\"L1\": [" + std::to_string(kit1) + ", " + std::to_string(qta1) +
                    "]" + (second ? ", \"L2\": [" + std::to_string(kit2) + ", 1]" : "") + "}";
        }
        if (random.bounded(3) == 0) {
            line += ", \"finanza\": {\"iva\": 22}";
        }
        const int consumption = random.bounded(1000, 9000);
        const char* power = std::array{"3", "4.5", "6"}[random.bounded(3)];
        const int battery = random.bounded(4);
        if (mix == 2) {
            line += ", \"consumo\": " + std::to_string(consumption) +
                    ", \"potenza_impegnata\": " + power +
                    ", \"batteria\": " + std::to_string(battery);
        }
        lines.push_back(line + "}");
    }
    return lines;
}

QString writeLines(int n, int mix) {
    const QString path = sandbox->filePath(QStringLiteral("righe-%1-%2.jsonl").arg(n).arg(mix));
    if (QFile::exists(path)) {
        return path;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    // Written in blocks: the million lines are never all in memory.
    constexpr int kBlock = 100000;
    for (int done = 0; done < n; done += kBlock) {
        std::string text;
        for (const std::string& line :
             designLines(std::min(kBlock, n - done), mix, quint32(15 + done))) {
            text += line;
            text += '\n';
        }
        file.write(text.data(), qint64(text.size()));
    }
    return path;
}

void BM_BatchLine(benchmark::State& state) {
    const std::vector<std::string> lines = designLines(4096, int(state.range(0)));
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        tools::batchLine(lines[i % lines.size()], std::int64_t(i + 1), *tables, out);
        benchmark::DoNotOptimize(out.data());
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(i));
}
BENCHMARK(BM_BatchLine)
    ->Arg(2)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Runs solvan-calc --batch on `input`; its wall time, and its peak memory in MB when
// `peakMB` is given.
bool runBatch(const QString& input, double* peakMB = nullptr) {
    QProcess p;
    p.setStandardInputFile(input);
    p.setStandardOutputFile(QProcess::nullDevice());
    QStringList args{QStringLiteral("--db"), dbPath(), QStringLiteral("--key"),
                     QString::number(kKey), QStringLiteral("--batch")};
    if (peakMB != nullptr) {
        args.prepend(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"));
        args.prepend(QStringLiteral("%M"));
        args.prepend(QStringLiteral("-f"));
        p.start(QStringLiteral("/usr/bin/time"), args);
    } else {
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"), args);
    }
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        return false;
    }
    if (peakMB != nullptr) {
        const QList<QByteArray> err = p.readAllStandardError().trimmed().split('\n');
        *peakMB = err.last().trimmed().toDouble() / 1024.0;
    }
    return true;
}

void BM_BatchProcess(benchmark::State& state) {
    constexpr int kLines = 200000;
    const QString input = writeLines(kLines, int(state.range(0)));
    glb::gDb.reset();  // the tool opens the file itself
    for (auto _ : state) {
        if (!runBatch(input)) {
            state.SkipWithError("solvan-calc --batch failed");
            break;
        }
    }
    state.counters["designs_per_s"] = benchmark::Counter(
        double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchProcess)
    ->Arg(2)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

void BM_BatchMemory(benchmark::State& state) {
    const QString input = writeLines(int(state.range(0)), 1);
    glb::gDb.reset();
    double peak = 0;
    for (auto _ : state) {
        if (!runBatch(input, &peak)) {
            state.SkipWithError("solvan-calc --batch failed");
            break;
        }
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_BatchMemory)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    sandbox = &dir;
    bench::openReferenceSession(dir, kKey);
    tables.emplace(data::ReferenceTables(glb::gDb->sql(), glb::gKeyPublic),
                   tools::freshWindow(ui::frmUno::instance()->controls()), glb::gParametri,
                   data::readBatteries(glb::gDb->sql()), selfconsumption::annoCorrente());
    ui::frmUno::unload();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tables.reset();
    glb::gDb.reset();
    return 0;
}
