// Making the offer document of the fixture project (a 9 kWp plant on three phases with its
// financial analysis): composing every page and writing the PDF to memory. Target: 500 ms.
#include "offerfixture.h"
#include "report/offerreport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace solvan;

namespace {

void BM_OfferPdf(benchmark::State& state) {
    const report::OfferData offer = report::fixture::rossiMario();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        benchmark::DoNotOptimize(report::renderOffer(offer, writer));
    }
}
BENCHMARK(BM_OfferPdf)->Unit(benchmark::kMillisecond);

// The same through the file, as the headless tool writes it (temporary file and rename).
void BM_WriteOfferPdf(benchmark::State& state) {
    const report::OfferData offer = report::fixture::rossiMario();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("offerta.pdf"));
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(report::writeOfferPdf(offer, path, &error));
    }
}
BENCHMARK(BM_WriteOfferPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
