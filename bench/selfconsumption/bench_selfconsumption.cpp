// Speed of the self-consumption estimate, which the analysis window reruns at every change.
//
//   BM_StimaConBatteria  one design (3 kWp south 30° near Turin, 2,700 kWh) with a 5 kWh battery:
//                        the load of the year, 12 average days, 360 day classes, both balances
//   BM_StimaDopoQHash    the same, each time after a look-up in a QHash keyed by text
//   BM_StimaSenza        the same without a battery
//   BM_ProgettoConBatteria  what the analysis window reruns at each change, without widgets:
//                        a computed design (3 kWp south 30°, 2,700 kWh, 10 kWh battery) to the
//                        estimate's input, the estimate, and the financial analysis with and
//                        without the battery
#include "data/referencebuild.h"
#include "finance/calc/plantfigures.h"
#include "selfconsumption/calc/designestimate.h"
#include "selfconsumption/calc/selfconsumption.h"

#include <benchmark/benchmark.h>

#include <QHash>

using namespace solvan::selfconsumption;

namespace {

Ingresso design() {
    Ingresso in;
    in.energiaMese = {143, 196, 320, 322, 376, 510, 480, 448, 382, 264, 193, 145};
    in.irraOrizzontale = {1.543, 2.393, 3.824, 4.047, 4.833, 7.205,
                          6.619, 5.758, 4.516, 2.872, 2.021, 1.491};
    in.latitudine = 45;
    in.longitudine = 8;
    in.tilt = 30;
    in.azimut = 0;
    in.albedo = 0.2;
    in.consumoAnnuo = 2700;
    in.classe = classeContratto(3);
    in.anno = 2026;
    return in;
}

void BM_StimaConBatteria(benchmark::State& state) {
    Ingresso in = design();
    in.batteria = Batteria{5, 3, 0.9};
    for (auto _ : state) {
        benchmark::DoNotOptimize(stimaAutoconsumo(in));
    }
}
BENCHMARK(BM_StimaConBatteria)->Unit(benchmark::kMicrosecond);

// The same with another place, orientation and class each time round (Rome, 6 kW, 4,000 kWh,
// 10 kWh battery; tilt 30..35°, azimuth 0..-5°), as keystrokes in the sizing window give.
void BM_StimaOgniVoltaDiversa(benchmark::State& state) {
    Ingresso in = design();
    in.latitudine = 41.89;
    in.longitudine = 12.51;
    in.consumoAnnuo = 4000;
    in.classe = classeContratto(6);
    in.batteria = Batteria{10, 5, 0.9};
    int i = 0;
    for (auto _ : state) {
        in.tilt = 30 + i % 6;
        in.azimut = -(i / 6 % 6);
        ++i;
        benchmark::DoNotOptimize(stimaAutoconsumo(in));
    }
}
BENCHMARK(BM_StimaOgniVoltaDiversa)->Unit(benchmark::kMicrosecond);

// Any plane: tilt 0..90°, azimuth -180..180° (east-west and north-facing roofs too).
void BM_StimaPianoQualsiasi(benchmark::State& state) {
    Ingresso in = design();
    in.consumoAnnuo = 4000;
    in.batteria = Batteria{10, 5, 0.9};
    int i = 0;
    for (auto _ : state) {
        in.tilt = (i * 37) % 91;
        in.azimut = (i * 53) % 361 - 180;
        ++i;
        benchmark::DoNotOptimize(stimaAutoconsumo(in));
    }
}
BENCHMARK(BM_StimaPianoQualsiasi)->Unit(benchmark::kMicrosecond);

// The same after a look-up in a QHash keyed by text, as the windows and the reference tables
// make all the time: on a processor with VAES, Qt's hash leaves the upper halves of the vector
// registers in use, which slowed every SSE instruction that followed until the estimate
// released them (1.2 ms instead of 0.24 ms per estimate in the batch).
void BM_StimaDopoQHash(benchmark::State& state) {
    Ingresso in = design();
    in.batteria = Batteria{5, 3, 0.9};
    QHash<QString, int> columns{{QStringLiteral("Longitudine"), 1}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(columns.value(QStringLiteral("Longitudine")));
        benchmark::DoNotOptimize(stimaAutoconsumo(in));
    }
}
BENCHMARK(BM_StimaDopoQHash)->Unit(benchmark::kMicrosecond);

void BM_StimaSenza(benchmark::State& state) {
    const Ingresso in = design();
    for (auto _ : state) {
        benchmark::DoNotOptimize(stimaAutoconsumo(in));
    }
}
BENCHMARK(BM_StimaSenza)->Unit(benchmark::kMicrosecond);

void BM_ProgettoConBatteria(benchmark::State& state) {
    const solvan::data::ReferenceData d = solvan::data::loadReferenceData();
    const auto& kits = d.kits;
    const auto& places = d.localities;
    solvan::calc::DesignInput in;
    in.irradiation.lblLatitudine = places.rows[0][places.header.indexOf(u"latitudine")];
    in.irradiation.txtTilt = QStringLiteral("30");
    in.irradiation.txtAzimut = QStringLiteral("0");
    in.irradiation.gAlbedo = 0.2f;
    for (int m = 0; m < 12; ++m) {
        in.irradiation.lblKwh[m] =
            places.rows[0][places.header.indexOf(QStringLiteral("whh%1").arg(m + 1))];
    }
    // A kit row as the kit list holds it; row 0 is "Nessun kit", row 5 a 3 kWp kit.
    auto kitRow = [&](int row) {
        return solvan::calc::kitRowFrom([&](const char* name) {
            return kits.rows[std::size_t(row)].value(kits.header.indexOf(QLatin1StringView(name)));
        });
    };
    for (solvan::calc::KitChoice& choice : in.kits) {
        choice.kit = kitRow(0);
    }
    in.kits[0].kit = kitRow(5);
    in.txtArea = QStringLiteral("100");
    in.kits[0].listPosition = 5;
    in.txtPtzaImp = QStringLiteral("3");
    in.txtConsumo = QStringLiteral("2700");
    const solvan::calc::DesignResult r = solvan::calc::recomputeDesign(in);
    const solvan::finance::Parameters parameters;
    for (auto _ : state) {
        const Stima s = stimaAutoconsumo(ingressoDelProgetto(in, r, 8, Batteria{10, 5, 0.9}, 2026));
        solvan::finance::PlantFigures f = solvan::finance::plantFigures(r.state, 2700);
        solvan::finance::applyEstimate(f, 5400, s);
        benchmark::DoNotOptimize(solvan::finance::analyse(parameters, f));
    }
}
BENCHMARK(BM_ProgettoConBatteria)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
