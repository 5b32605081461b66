// Start-up of the program with the full reference database, offscreen.
//
//   BM_MainInProcess   Main() to the main window shown and painted, in a running application
//   BM_ProcessStartup  a real `solvan` process from exec to its log line "main window shown";
//                      the counter rss_MB is the process's resident memory once the window is up
#include "core/runerror.h"
#include "data/database.h"
#include "data/referencebuild.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"
#include "shell/startup.h"

#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>

using namespace solvan;

namespace {

// Set by main to its temporary directory, which outlives every benchmark; dbPath and install read
// it, so they may run only after main assigns it.
QTemporaryDir* sandbox = nullptr;

QString dbPath() {
    return sandbox->filePath(QStringLiteral("solvan.db"));
}

// Builds the reference database with key 4242, overwriting any earlier file, then points the
// native user-scope settings at the sandbox and writes the database path and key there, so both
// the in-process Main() and the child process (given XDG_CONFIG_HOME set to the same folder) read
// these values instead of the user's own.
void install() {
    data::BuildOptions options;
    options.target = dbPath();
    options.key = 4242;
    options.force = true;
    data::buildReferenceDatabase(data::loadReferenceData(), options);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sandbox->path());
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Norvesta"),
                QStringLiteral("Solvan/1.2"));
    s.setValue(QStringLiteral("DataBase/PathDbPrivate"), dbPath());
    s.setValue(QStringLiteral("DataBase/KeyPublic"), QStringLiteral("4242"));
    s.sync();
}


// A null window from Main() skips the benchmark with an error and ends the loop; otherwise the
// time covers Main(), one repaint and the events it posts.
void BM_MainInProcess(benchmark::State& state) {
    for (auto _ : state) {
        ui::MDIfrmMain* window = ui::Main();
        if (window == nullptr) {
            state.SkipWithError("start-up failed");
            break;
        }
        window->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        // Deleting the window and resetting the shared state stay outside the timing, and each
        // iteration's Main() starts from the reset state.
        delete window;
        glb::resetAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainInProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

// Uses manual time: only the span from starting the process to the log line counts, not the wait,
// the memory read or the kill.
void BM_ProcessStartup(benchmark::State& state) {
    double rss = 0;
    for (auto _ : state) {
        QProcess solvan;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SOLVAN_NONINTERACTIVE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("solvan.startup.info=true"));
        solvan.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        solvan.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan"), {});
        QByteArray log;
        // Polls standard error in waits of at most 5 ms until the line shows up or the process has
        // exited; exiting without it reports the collected log as the error.
        while (!log.contains("main window shown") && solvan.state() != QProcess::NotRunning) {
            solvan.waitForReadyRead(5);
            log += solvan.readAllStandardError();
        }
        if (!log.contains("main window shown")) {
            state.SkipWithError(log.constData());
            break;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        QThread::msleep(300);  // let the window paint before reading the memory
        // Overwritten every iteration, so the reported counter is the last run's memory.
        rss = bench::residentMegabytes(solvan.processId());
        solvan.kill();
        solvan.waitForFinished();
    }
    state.counters["rss_MB"] = rss;
}
BENCHMARK(BM_ProcessStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    sandbox = &dir;
    install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
