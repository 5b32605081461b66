// The yield map: the yearly irradiation on every plane a roof can have at one locality, and
// the best of them.
//
// For each tilt 0…90° and azimuth −180…180° in steps of 1° (91 × 361 planes), the yearly
// irradiation on the plane in kWh/m² is the figure the sizing window shows for that plane:
// the same model (PlaneYear over the locality's SiteYear), the same single-precision monthly
// values and the same yearly sum (F_SommaAnnua), unrounded. The latitude-dependent terms are
// computed once and shared by every plane.
//
// The daily integrals are symmetric in the azimuth (a plane turned 20° east gets over a day
// what the one turned 20° west gets), so only azimuths 0…180 are computed and mirrored; the
// rows of tilts are shared between `threads` worker threads.
//
// The best orientation is the plane with the highest figure; among equal figures the one
// nearest to south (smallest |azimuth|), then the flattest, then the eastern one.
#pragma once

#include <array>
#include <vector>

namespace solvan::calc {

struct YieldMap {
    static constexpr int kTilts = 91;       // 0 … 90
    static constexpr int kAzimuths = 361;   // −180 … 180
    std::vector<float> kwh;                 // [tilt · kAzimuths + (azimuth + 180)]
    int bestTilt = 0;
    int bestAzimuth = 0;
    float bestKwh = 0;

    [[nodiscard]] float at(int tilt, int azimuth) const {
        return kwh[std::size_t(tilt * kAzimuths + azimuth + 180)];
    }
};

// latitudeDeg: degrees north; H: the locality's monthly mean daily horizontal irradiation,
// kWh/m²; albedo of the ground, 0 … 1. A fault of the model at this latitude (latitude 0,
// polar day or night) raises its RunError.
YieldMap computeYieldMap(double latitudeDeg, const std::array<float, 12>& H, float albedo,
                         int threads = 2);

}  // namespace solvan::calc
