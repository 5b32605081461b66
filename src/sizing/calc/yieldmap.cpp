/*
 * Fills a table of yearly energy for every tilt and for azimuths -180 to 180, storing a cell at
 * `tilt·kAzimuths + 180 + azimuth`. Tilt rows are shared out among threads, and each row is
 * written by exactly one thread, so the threads need no locking. Faults caught in the workers are
 * rethrown after every thread has joined. A final single-threaded scan picks the best plane.
 */
#include "sizing/calc/yieldmap.h"

#include "core/vectorstate.h"
#include "sizing/calc/irradiation.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>

namespace solvan::calc {

YieldMap computeYieldMap(double latitudeDeg, const std::array<float, 12>& H, float albedo,
                         int threads) {
    const SiteYear site(latitudeDeg);
    // A fault of the site (latitude 0, polar night) shows on the first plane: raise it here,
    // in the caller's thread, rather than inside a worker.
    static_cast<void>(PlaneYear(site, 0, 0, albedo).year(H));

    YieldMap map;
    map.kwh.assign(std::size_t(YieldMap::kTilts) * YieldMap::kAzimuths, 0.0f);
    // Captures the map, site, irradiation and albedo by reference; `first` and `step` choose which
    // interleaved tilt rows this call fills.
    auto rows = [&](int first, int step) {
        cpu::releaseUpperVectorState();  // each thread its own registers
        for (int tilt = first; tilt < YieldMap::kTilts; tilt += step) {
            float* row = map.kwh.data() + std::size_t(tilt) * YieldMap::kAzimuths;
            for (int azimuth = 0; azimuth <= 180; ++azimuth) {
                const float v = F_SommaAnnua(PlaneYear(site, tilt, azimuth, albedo).year(H));
                // Only azimuths 0 to 180 are computed, and each value is mirrored to the opposite
                // side, so east and west planes get equal figures; azimuth 0 is simply written
                // twice.
                row[180 + azimuth] = v;
                row[180 - azimuth] = v;
            }
        }
    };
    // A thread count of zero or less runs everything on the calling thread.
    threads = std::max(1, threads);
    std::vector<std::thread> workers;
    // Each thread writes only its own slot, indexed by its thread number.
    std::vector<std::exception_ptr> faults(static_cast<std::size_t>(threads));
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                rows(t, threads);
            } catch (...) {
                faults[std::size_t(t)] = std::current_exception();
            }
        });
    }
    try {
        // The calling thread takes rows 0, threads, 2·threads and so on. With threads = 3, it
        // fills rows 0, 3, 6… while worker 1 fills rows 1, 4, 7….
        rows(0, threads);
    } catch (...) {
        faults[0] = std::current_exception();
    }
    // All workers are joined before any rethrow, so no thread is still writing into `map` or
    // reading `site` when the function exits.
    for (std::thread& w : workers) {
        w.join();
    }
    // Only the fault of the lowest-numbered thread is rethrown; any others are dropped.
    for (const std::exception_ptr& f : faults) {
        if (f) {
            std::rethrow_exception(f);
        }
    }

    // Best plane: highest figure, then nearest to south, flattest, eastern.
    map.bestKwh = -1;
    for (int tilt = 0; tilt < YieldMap::kTilts; ++tilt) {
        for (int azimuth = -180; azimuth <= 180; ++azimuth) {
            const float v = map.at(tilt, azimuth);
            // The scan runs from -180 upward, so with equal figures at azimuths -10 and +10 on the
            // same tilt, -10 is kept, because +10 is neither nearer to south nor smaller.
            const bool better =
                v > map.bestKwh ||
                (v == map.bestKwh &&
                 (std::abs(azimuth) < std::abs(map.bestAzimuth) ||
                  (std::abs(azimuth) == std::abs(map.bestAzimuth) &&
                   (tilt < map.bestTilt || (tilt == map.bestTilt && azimuth < map.bestAzimuth)))));
            if (better) {
                map.bestKwh = v;
                map.bestTilt = tilt;
                map.bestAzimuth = azimuth;
            }
        }
    }
    return map;
}

}  // namespace solvan::calc
