// Speed of the self-consumption estimate, which the analysis window reruns at every change.
//
//   BM_StimaConBatteria  one design (3 kWp south 30° near Turin, 2,700 kWh) with a 5 kWh battery:
//                        the load of the year, 12 average days, 360 day classes, both balances
//   BM_StimaSenza        the same without a battery
#include "selfconsumption/calc/selfconsumption.h"

#include <benchmark/benchmark.h>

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

void BM_StimaSenza(benchmark::State& state) {
    const Ingresso in = design();
    for (auto _ : state) {
        benchmark::DoNotOptimize(stimaAutoconsumo(in));
    }
}
BENCHMARK(BM_StimaSenza)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
