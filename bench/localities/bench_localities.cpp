// Speed of the locality building blocks, on the real reference files.
//
//   BM_ReadReferenceFiles  parse stations.csv (147 rows) and comuni.csv (7,894 rows) from memory
//   BM_DeriveAll           derive the 7,894 comuni from the stations (the table's climate part)
//   BM_BuildNameIndex      fold the 7,894 names into the search index
//   BM_Keystroke/<n>       one keystroke: the first n letters of "cortina d'ampezzo" typed
//   BM_SortItalian         the list's Italian order of the 7,894 names
//   BM_Import/<n>          import of sample n (0 monthly CSV, 1 monthly JSON, 2 TMY CSV,
//                          3 TMY JSON.gz, 4 TMY EPW.gz, 5 generic EPW.gz), from memory
// The database build must stay within 2 s and a keystroke within 30 ms.
#include "localities/derivation.h"
#include "localities/importers.h"
#include "localities/search.h"
#include "localities/sourcecsv.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdlib>

using namespace solvan::localities;

namespace {

QByteArray readAll(const char* path) {
    QFile f(QString::fromUtf8(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return f.readAll();
}

const QByteArray& stationsCsv() {
    static const QByteArray b = readAll(SOLVAN_SHARED_DATA "/stations.csv");
    return b;
}
const QByteArray& comuniCsv() {
    static const QByteArray b = readAll(SOLVAN_SHARED_DATA "/comuni.csv");
    return b;
}
const std::vector<Station>& stations() {
    static const auto s = parseStations(stationsCsv(), QStringLiteral("stations.csv"));
    return s;
}
const std::vector<Comune>& comuni() {
    static const auto c = parseComuni(comuniCsv(), QStringLiteral("comuni.csv"));
    return c;
}
const QStringList& names() {
    static const QStringList n = [] {
        QStringList out;
        for (const Comune& c : comuni()) {
            out.append(localityName(c.name, c.sigla));
        }
        return out;
    }();
    return n;
}

void BM_ReadReferenceFiles(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseStations(stationsCsv(), QStringLiteral("stations.csv")));
        benchmark::DoNotOptimize(parseComuni(comuniCsv(), QStringLiteral("comuni.csv")));
    }
}
BENCHMARK(BM_ReadReferenceFiles)->Unit(benchmark::kMillisecond);

void BM_DeriveAll(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(deriveLocalities(comuni(), stations()));
    }
}
BENCHMARK(BM_DeriveAll)->Unit(benchmark::kMillisecond);

void BM_BuildNameIndex(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(NameIndex(names()));
    }
}
BENCHMARK(BM_BuildNameIndex)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State& state) {
    const NameIndex index(names());
    const QString typed = QStringLiteral("cortina d'ampezzo").left(state.range(0));
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = index.find(typed).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_Keystroke)->Arg(1)->Arg(2)->Arg(4)->Arg(7)->Arg(17)->Unit(benchmark::kMicrosecond);

void BM_SortItalian(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(italianOrder(names()));
    }
}
BENCHMARK(BM_SortItalian)->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State& state) {
    static const char* const kSamples[] = {"Monthlydata_46.025_11.126_SA3_2005_2023.csv",
                                           "Monthlydata_42.000_12.215_SA2_2013_2020-49.json",
                                           "tmy_45.000_8.000_2005_2023.csv",
                                           "tmy_45.000_8.000_2005_2023.json.gz",
                                           "tmy_45.000_8.000_2005_2023.epw.gz",
                                           "ITA_LZ_Roma-Ciampino.AP.162390_TMYx.2009-2023.epw.gz"};
    const char* name = kSamples[state.range(0)];
    const QByteArray content =
        readAll((QByteArray(SOLVAN_SHARED_SAMPLES "/pvgis/") + name).constData());
    for (auto _ : state) {
        benchmark::DoNotOptimize(importClimate(content, QString::fromLatin1(name)));
    }
    state.SetLabel(name);
}
BENCHMARK(BM_Import)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
