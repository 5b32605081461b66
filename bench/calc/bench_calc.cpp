// Speed of the calculations the sizing window runs at every change.
//
//   BM_IrraPianoIncli  one twelve-month tilted-plane evaluation with all its captions
//   BM_IrraModelOnly   the same months from numbers to numbers (no text read or written)
//   BM_IrraModelNorth  the same for a north wall, lit at both ends of the day in summer and
//                      not at all in winter
//   BM_Sweep           every reference locality × tilt 0…90 × azimuth 0…135, no captions
//   BM_WholeDesign     irradiation, three kits, spacing, energy, checks, prices, texts to texts
//   BM_YieldMap/N      the yield map of a locality on N threads
//   BM_Finance         the financial analysis of a design, 25 years, defaults
#include "core/runerror.h"
#include "data/referencebuild.h"
#include "sizing/calc/design.h"
#include "sizing/calc/irradiation.h"
#include "sizing/calc/yieldmap.h"
#include "finance/calc/finance.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace solvan;
using namespace solvan::calc;

namespace {

struct Locality {
    QString latitude;             // as the window's caption holds it
    std::array<QString, 12> kwh;  // monthly captions, kWh/m² per day
    std::array<float, 12> H{};    // the same as numbers
};

// A shipped table as the reference build reads and checks it (from the program's resources);
// row 0 is the header.
QList<QStringList> readCsv(const QString& name) {
    const data::ReferenceData d = data::loadReferenceData();
    const data::CsvTable& t = name == QLatin1String("kits.csv")         ? d.kits
                              : name == QLatin1String("localities.csv") ? d.localities
                                                                        : d.surfaces;
    QList<QStringList> rows{t.header};
    for (const QStringList& row : t.rows) {
        rows.append(row);
    }
    return rows;
}

const std::vector<Locality>& localities() {
    static const std::vector<Locality> all = [] {
        const auto rows = readCsv(QStringLiteral("localities.csv"));
        const QStringList& header = rows.first();
        const qsizetype lat = header.indexOf(u"latitudine");
        std::vector<Locality> out;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            Locality l;
            l.latitude = rows[r][lat];
            for (int m = 0; m < 12; ++m) {
                l.kwh[m] = rows[r][header.indexOf(QStringLiteral("whh%1").arg(m + 1))];
                l.H[m] = l.kwh[m].toFloat();
            }
            out.push_back(l);
        }
        return out;
    }();
    return all;
}

IrraInput irraInput(const Locality& l) {
    IrraInput in;
    in.lblLatitudine = l.latitude;
    in.txtTilt = QStringLiteral("30");
    in.txtAzimut = QStringLiteral("15");
    in.gAlbedo = 0.2f;
    in.lblKwh = l.kwh;
    return in;
}

KitRow kitRow(const QStringList& header, const QStringList& row) {
    auto col = [&](const char* name) { return row.value(header.indexOf(QLatin1StringView(name))); };
    return KitRow{col("nomeKit"),
                  col("PotenzaKit"),
                  col("AreaI"),
                  col("Nstringe"),
                  col("TipoM"),
                  col("SizeM"),
                  col("NmoduliStringa"),
                  col("NmoduliTot"),
                  col("StringaTensione"),
                  col("Inverter"),
                  col("PrezzoInverter"),
                  col("DescStruTER"),
                  col("PrezzoStruTerrazzo"),
                  col("DescStruFAL"),
                  col("PrezzoStruFalda"),
                  col("PrezzoTerrazzo"),
                  col("PrezzoFalda")};
}

void BM_IrraPianoIncli(benchmark::State& state) {
    const IrraInput in = irraInput(localities().front());
    for (auto _ : state) {
        IrraResult r = S_IrraPianoIncli(in);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_IrraPianoIncli);

// The same twelve months without reading or writing any text: what the model itself costs.
void BM_IrraModelOnly(benchmark::State& state) {
    const Locality& l = localities().front();
    const double latitude = l.latitude.toDouble();
    for (auto _ : state) {
        const SiteYear site(latitude);
        auto Ht = PlaneYear(site, 30, 15, 0.2f).year(l.H);
        benchmark::DoNotOptimize(Ht);
    }
}
BENCHMARK(BM_IrraModelOnly);

void BM_IrraModelNorth(benchmark::State& state) {
    const Locality& l = localities().front();
    const double latitude = l.latitude.toDouble();
    for (auto _ : state) {
        const SiteYear site(latitude);
        auto Ht = PlaneYear(site, 90, 180, 0.2f).year(l.H);
        benchmark::DoNotOptimize(Ht);
    }
}
BENCHMARK(BM_IrraModelNorth);

void BM_Sweep(benchmark::State& state) {
    const auto& places = localities();
    std::int64_t evaluations = 0;
    std::int64_t faults = 0;
    for (auto _ : state) {
        double total = 0;
        for (const Locality& l : places) {
            const SiteYear site(l.latitude.toDouble());
            for (int tilt = 0; tilt <= 90; ++tilt) {
                for (int az = 0; az <= 135; ++az) {
                    try {
                        const auto Ht = PlaneYear(site, tilt, az, 0.2f).year(l.H);
                        total += Ht[0] + Ht[6];
                    } catch (const RunError&) {
                        ++faults;
                    }
                    ++evaluations;
                }
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["evaluations"] =
        benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
    state.counters["faults"] = double(faults);
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond);

void BM_WholeDesign(benchmark::State& state) {
    const auto kits = readCsv(QStringLiteral("kits.csv"));
    DesignInput in;
    in.irradiation = irraInput(localities().front());
    const int chosen[3] = {6, 3, 9};  // 3.0, 1.5 and 6.0 kWp
    for (int i = 0; i < 3; ++i) {
        in.kits[i].listPosition = chosen[i] - 1;
        in.kits[i].txtLinea = QStringLiteral("1");
        in.kits[i].kit = kitRow(kits[0], kits[chosen[i]]);
    }
    in.txtArea = QStringLiteral("120");
    in.txtPtzaImp = QStringLiteral("12");
    in.txtConsumo = QStringLiteral("15000");
    for (auto _ : state) {
        DesignResult r = recomputeDesign(in);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_WholeDesign);

// The yield map of one locality: 91 × 361 planes (181 columns computed, mirrored), the rows
// shared by `threads` threads.
void BM_YieldMap(benchmark::State& state) {
    const std::array<float, 12> H{1.22f, 1.81f, 2.97f, 4.31f, 5.53f, 6.11f,
                                  6.11f, 5.17f, 3.78f, 2.42f, 1.44f, 1.06f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeYieldMap(41.8, H, 0.2f, int(state.range(0))));
    }
}
void BM_Finance(benchmark::State& state) {
    finance::PlantFigures plant;
    plant.prezzoFalda = 10150;
    plant.prezzoTerrazzo = 10614;
    plant.prezzoInverter = 1950;
    plant.energia = 4200;
    plant.consumo = 3500;
    const finance::Parameters p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(finance::analyse(p, plant));
    }
}
BENCHMARK(BM_Finance)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_YieldMap)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
