// Irradiation on the tilted plane: worked months with their intermediate quantities, the
// properties of the model, planes of any azimuth against a brute-force sum of the incidence
// cosine, the captions and the faults at its edges.
#include "calctesthelpers.h"

#include "sizing/calc/irradiation.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

using namespace solvan;
using namespace solvan::calc;

namespace {

// A locality of central Italy, kWh/m² per day (Rome-like values).
constexpr std::array<float, 12> kRoma{1.92f, 2.64f, 3.89f, 5.03f, 6.14f, 6.72f,
                                      6.81f, 5.92f, 4.58f, 3.25f, 2.17f, 1.67f};

// Degrees to radians as the model converts them.
constexpr double kGradi = 0.017453;

// Cosine of the incidence angle on the plane from the geometry of the sky, not from the
// model's A, B, C: the sun's direction in (east, north, up) at hour angle ω and declination
// δ seen from latitude φ, dotted with the plane's normal (tilt β, azimuth γ from south,
// positive toward west). Radians.
class Sky {
public:
    Sky(double latitude, double tilt, double azimuth, double delta)
        : sinPhi_(std::sin(latitude * kGradi)),
          cosPhi_(std::cos(latitude * kGradi)),
          sinDelta_(std::sin(delta)),
          cosDelta_(std::cos(delta)),
          east_(-std::sin(tilt * kGradi) * std::sin(azimuth * kGradi)),
          north_(-std::sin(tilt * kGradi) * std::cos(azimuth * kGradi)),
          up_(std::cos(tilt * kGradi)) {}

    double sunHeight(double cosOmega) const {
        return sinPhi_ * sinDelta_ + cosPhi_ * cosDelta_ * cosOmega;
    }
    double incidence(double sinOmega, double cosOmega) const {
        const double east = -cosDelta_ * sinOmega;
        const double north = cosPhi_ * sinDelta_ - sinPhi_ * cosDelta_ * cosOmega;
        return east * east_ + north * north_ + sunHeight(cosOmega) * up_;
    }
    double incidence(double omega) const { return incidence(std::sin(omega), std::cos(omega)); }

private:
    double sinPhi_, cosPhi_, sinDelta_, cosDelta_;
    double east_, north_, up_;  // the plane's normal
};

// Rb by brute force: midpoint sums, over the model's day -ωs … ωs, of the incidence cosine
// where the sun is in front of the plane and of the sun's height.
double bruteForceRb(const Sky& sky, double omegaS, int steps) {
    const double h = 2 * omegaS / steps;
    double plane = 0;
    double horizontal = 0;
    for (int i = 0; i < steps; ++i) {
        const double omega = -omegaS + (i + 0.5) * h;
        const double sinOmega = std::sin(omega);
        const double cosOmega = std::cos(omega);
        plane += std::max(sky.incidence(sinOmega, cosOmega), 0.0);
        horizontal += std::max(sky.sunHeight(cosOmega), 0.0);
    }
    return plane / horizontal;
}

// The coefficients of the incidence cosine A + B · cos ω + C · sin ω, in the model's own
// order of operations.
struct Coefficients {
    double A, B, C;
};
Coefficients coefficients(double latitude, double tilt, double azimuth, double delta) {
    const double phi = latitude * kGradi;
    const double beta = tilt * kGradi;
    const double gamma = azimuth * kGradi;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double sinBeta = std::sin(beta);
    const double cosBeta = std::cos(beta);
    const double aFactor = sinPhi * cosBeta - cosPhi * sinBeta * std::cos(gamma);
    const double bFactor = cosPhi * cosBeta + sinPhi * sinBeta * std::cos(gamma);
    const double cFactor = sinBeta * std::sin(gamma);
    return {std::sin(delta) * aFactor, std::cos(delta) * bFactor, cFactor * std::cos(delta)};
}

// The beam ratio as the program computed it while only planes facing within ±90° of south
// gave a figure: the two half-angle roots told apart by the slope of the cosine, each end
// clipped to the horizontal sunrise or sunset, one integral between them. Those planes must
// keep these figures to the last bit.
struct OneSpan {
    double rise, set, Rb;
};
OneSpan southwardSpan(double latitude, double tilt, double azimuth, const MonthIrradiation& m) {
    const auto [A, B, C] = coefficients(latitude, tilt, azimuth, m.delta);
    const double r = std::sqrt(B * B + C * C - A * A);
    const double w1 = 2 * std::atan((-C + r) / (A - B));
    const double w2 = 2 * std::atan((-C - r) / (A - B));
    const bool w1Rises = C * std::cos(w1) > B * std::sin(w1);
    const double rise = w1Rises ? w1 : w2;
    const double set = w1Rises ? w2 : w1;
    const double ws = m.omegaS;
    const double wa = rise < -ws ? -ws : rise;
    const double sinA = rise < -ws ? -std::sin(ws) : std::sin(wa);
    const double cosA = std::cos(wa);
    const double wb = set > ws ? ws : set;
    const double sinB = std::sin(wb);
    const double cosB = std::cos(wb);
    const double It = 1.353 * (A * (wb - wa) + B * (sinB - sinA) - C * (cosB - cosA));
    const double phi = latitude * kGradi;
    const double D = std::sin(phi) * std::sin(m.delta);
    const double E = std::cos(phi) * std::cos(m.delta);
    const double Ih = 2.706 * (E * std::sin(ws) + D * ws);
    return {wa, wb, It / Ih};
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Checks one month of a plane against the brute-force sum and the geometry of its sunlit
// hours: Rb ≥ 0 within `tolerance` (relative, absolute below 0.01), each interval inside the
// day, ordered, lit inside and either ending at the horizon or where the cosine is 0.
QString checkMonth(double latitude, double tilt, double azimuth, const MonthIrradiation& m,
                   int steps, double tolerance) {
    const QString plane = QStringLiteral("%1° N, tilt %2, azimuth %3, month n = %4: ")
                              .arg(latitude)
                              .arg(tilt)
                              .arg(azimuth)
                              .arg(m.n);
    const Sky sky(latitude, tilt, azimuth, m.delta);
    const double expected = bruteForceRb(sky, m.omegaS, steps);
    if (!(m.Rb >= 0) || std::fabs(m.Rb - expected) > tolerance * std::max(expected, 0.01)) {
        return plane + QStringLiteral("Rb %1, by brute force %2")
                           .arg(m.Rb, 0, 'g', 10)
                           .arg(expected, 0, 'g', 10);
    }
    if (m.sunlitSpans < 0 || m.sunlitSpans > 2) {
        return plane + QStringLiteral("%1 intervals").arg(m.sunlitSpans);
    }
    const double rise[2]{m.omegaRise, m.omegaRise2};
    const double set[2]{m.omegaSet, m.omegaSet2};
    auto cosine = [&](double omega) { return sky.incidence(omega); };
    for (int i = 0; i < 2; ++i) {
        if (i >= m.sunlitSpans) {
            if (rise[i] != 0 || set[i] != 0) {
                return plane + QStringLiteral("interval %1 not there but not 0").arg(i + 1);
            }
            continue;
        }
        const bool ordered = -m.omegaS <= rise[i] && rise[i] < set[i] && set[i] <= m.omegaS &&
                             (i == 0 || set[0] < rise[1]);
        const bool edges = (rise[i] == -m.omegaS || std::fabs(cosine(rise[i])) < 1e-9) &&
                           (set[i] == m.omegaS || std::fabs(cosine(set[i])) < 1e-9);
        if (!ordered || !edges || !(cosine((rise[i] + set[i]) / 2) > 0)) {
            return plane + QStringLiteral("interval %1: %2 … %3 (ωs %4)")
                               .arg(i + 1)
                               .arg(rise[i])
                               .arg(set[i])
                               .arg(m.omegaS);
        }
    }
    return {};
}

IrraInput input(const QString& latitude, const QString& tilt, const QString& azimuth, float albedo,
                const std::array<float, 12>& H) {
    IrraInput in;
    in.lblLatitudine = latitude;
    in.txtTilt = tilt;
    in.txtAzimut = azimuth;
    in.gAlbedo = albedo;
    for (int i = 0; i < 12; ++i) {
        in.lblKwh[i] = QString::number(H[i]);
    }
    return in;
}

}  // namespace

class TestIrradiation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Latitude 42, tilt 30, albedo 0.2: the worked January and July.
    void workedMonth_data() {
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<int>("month");
        QTest::addColumn<float>("H");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("omegaS");
        QTest::addColumn<double>("H0");
        QTest::addColumn<double>("Kt");
        QTest::addColumn<double>("Kd");
        QTest::addColumn<double>("Rb");
        QTest::addColumn<double>("R");
        QTest::addColumn<double>("Ht");
        QTest::newRow("January, south") << 0.0 << 1 << 2.0f << 15 << -0.3712 << 1.2127 << 13.60
                                        << 0.529 << 0.366 << 2.152 << 1.719 << 3.44;
        // Summer: the arc tangent of the sunset hour angle comes out negative and is folded
        // up by 3.14154.
        QTest::newRow("July, south") << 0.0 << 7 << 6.5f << 197 << 0.3727 << 1.9305 << 40.28
                                     << 0.581 << 0.316 << 0.924 << 0.940 << 6.11;
        QTest::newRow("January, azimuth 45") << 45.0 << 1 << 2.0f << 15 << -0.3712 << 1.2127
                                             << 13.60 << 0.529 << 0.366 << -1.0 << -1.0 << 2.98;
    }
    void workedMonth() {
        QFETCH(double, azimuth);
        QFETCH(int, month);
        QFETCH(float, H);
        const MonthIrradiation r = F_IrraMese(42, 30, azimuth, 0.2f, month, H);
        QTEST(r.n, "n");
        QFETCH(double, delta);
        SOLVAN_COMPARE_NEAR(r.delta, delta, 1e-4);
        QFETCH(double, omegaS);
        SOLVAN_COMPARE_NEAR(r.omegaS, omegaS, 1e-4);
        QFETCH(double, H0);
        SOLVAN_COMPARE_NEAR(r.H0, H0, 0.01);
        QFETCH(double, Kt);
        SOLVAN_COMPARE_NEAR(r.Kt, Kt, 1e-3);
        QFETCH(double, Kd);
        SOLVAN_COMPARE_NEAR(r.Kd, Kd, 1e-3);
        QFETCH(double, Rb);
        QFETCH(double, R);
        if (Rb > 0) {
            SOLVAN_COMPARE_NEAR(r.Rb, Rb, 1e-3);
            SOLVAN_COMPARE_NEAR(r.R, R, 1e-3);
        }
        QFETCH(double, Ht);
        SOLVAN_COMPARE_NEAR(r.Ht, Ht, 0.005);
        // Ht = R · Kt · H0 / 3.6 is R · H up to rounding.
        SOLVAN_COMPARE_NEAR(r.Ht, r.R * H, 1e-5);
    }

    void summerSunsetUsesTheModelsPi() {
        // ωs = atan(...) + 3.14154 in summer, a little below the true arccos.
        const MonthIrradiation r = F_IrraMese(42, 30, 0, 0.2f, 7, 6.5f);
        const double trueOmegaS = std::acos(-std::tan(42 * 0.017453) * std::tan(r.delta));
        SOLVAN_COMPARE_NEAR(r.omegaS, trueOmegaS - (3.14159265358979 - 3.14154), 1e-12);
        // The plane's own sunrise and sunset lie inside the horizontal ones in July.
        QVERIFY(r.omegaRise > -r.omegaS);
        QVERIFY(r.omegaSet < r.omegaS);
    }

    void characteristicDays() {
        const std::array<int, 12> days{15, 45, 76, 106, 137, 167, 197, 228, 258, 289, 319, 350};
        const SiteYear site(42);
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(site.month(m).n, days[m - 1]);
        }
    }

    void flatPlaneKeepsTheHorizontalValues_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<float>("albedo");
        QTest::newRow("38, south") << 38.0 << 0.0 << 0.2f;
        QTest::newRow("47, turned, snow") << 47.0 << 70.0 << 0.75f;
        QTest::newRow("36, no albedo") << 36.0 << 135.0 << 0.0f;
        QTest::newRow("41.9, north") << 41.9 << 180.0 << 0.2f;
        QTest::newRow("45, north from east") << 45.0 << -180.0 << 0.2f;
    }
    void flatPlaneKeepsTheHorizontalValues() {
        QFETCH(double, latitude);
        QFETCH(double, azimuth);
        QFETCH(float, albedo);
        const auto Ht = F_IrraAnno(latitude, 0, azimuth, albedo, kRoma);
        for (int i = 0; i < 12; ++i) {
            SOLVAN_COMPARE_NEAR(Ht[i], kRoma[i], 2e-6);
        }
        // ... and so do the captions: Rb = 1 and the albedo has nothing to reflect onto.
        const IrraResult r = S_IrraPianoIncli(input(QString::number(latitude), QStringLiteral("0"),
                                                    QString::number(azimuth), albedo, kRoma));
        QCOMPARE(r.lblsumKwhIncl, r.lblKwSomma);
        QCOMPARE(r.lblmediaKwhIncl, r.lblKwhMedia);
        // A flat plane has no azimuth: the same figures as facing south, to the bit.
        QCOMPARE(Ht, F_IrraAnno(latitude, 0, 0, albedo, kRoma));
    }

    void azimuthSignDoesNotMatter_data() {
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("30, 45") << 30.0 << 45.0;
        QTest::newRow("60, 90") << 60.0 << 90.0;
        QTest::newRow("90, 135") << 90.0 << 135.0;
        QTest::newRow("15, 10") << 15.0 << 10.0;
        QTest::newRow("30, 150") << 30.0 << 150.0;
        QTest::newRow("75, 120") << 75.0 << 120.0;
        QTest::newRow("90, 180") << 90.0 << 180.0;
    }
    void azimuthSignDoesNotMatter() {
        QFETCH(double, tilt);
        QFETCH(double, azimuth);
        const auto east = F_IrraAnno(41.9, tilt, azimuth, 0.2f, kRoma);
        const auto west = F_IrraAnno(41.9, tilt, -azimuth, 0.2f, kRoma);
        for (int i = 0; i < 12; ++i) {
            SOLVAN_COMPARE_NEAR(east[i], west[i], 1e-5);
        }
    }

    // Planes facing within ±90° of south, across the latitudes of Italy: the same beam ratio
    // and the same sunlit hours, bit for bit, as before any azimuth could be computed.
    void southwardPlanesKeepTheirFigures() {
        for (int latitude = 36; latitude <= 47; ++latitude) {
            const SiteYear site(latitude);
            for (int tilt = 0; tilt <= 90; tilt += 5) {
                for (int azimuth = -90; azimuth <= 90; azimuth += 15) {
                    const PlaneYear plane(site, tilt, azimuth, 0.2f);
                    for (int m = 1; m <= 12; ++m) {
                        const MonthIrradiation r = plane.month(m, kRoma[m - 1]);
                        const OneSpan before = southwardSpan(latitude, tilt, azimuth, r);
                        QVERIFY2(r.sunlitSpans == 1 && sameBits(r.Rb, before.Rb) &&
                                     sameBits(r.omegaRise, before.rise) &&
                                     sameBits(r.omegaSet, before.set),
                                 qPrintable(QStringLiteral("%1° N, tilt %2, azimuth %3, month "
                                                           "%4: Rb %5, before %6")
                                                .arg(latitude)
                                                .arg(tilt)
                                                .arg(azimuth)
                                                .arg(m)
                                                .arg(r.Rb, 0, 'g', 17)
                                                .arg(before.Rb, 0, 'g', 17)));
                    }
                }
            }
        }
    }

    // Planes of every kind against a brute-force sum of the incidence cosine (200 000 steps
    // a day), with the number of intervals of the day when the sun is on them.
    void beamAgainstBruteForce_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("spans");
        // The sun rises and sets north of east and west in summer: a north wall gets the
        // early morning and the late afternoon, not the noon.
        QTest::newRow("north wall, June") << 41.9 << 90.0 << 180.0 << 6 << 2;
        QTest::newRow("north wall, April") << 41.9 << 90.0 << 180.0 << 4 << 2;
        QTest::newRow("north wall, December") << 41.9 << 90.0 << 180.0 << 12 << 0;
        // Noon altitude in June 90 - 41.9 + 23.3 = 71.4° > 30°: lit around noon; in December
        // 24.8° < 30°, and the sun rises and sets south of east and west: nothing.
        QTest::newRow("north roof, June") << 41.9 << 30.0 << 180.0 << 6 << 1;
        QTest::newRow("north roof, December") << 41.9 << 30.0 << 180.0 << 12 << 0;
        QTest::newRow("north roof from east, June") << 41.9 << 30.0 << -180.0 << 6 << 1;
        QTest::newRow("north roof from east, December") << 41.9 << 30.0 << -180.0 << 12 << 0;
        // Normal 42° above the northern horizon, on the celestial pole: the sun circles it,
        // in front of the plane from spring to autumn, behind it in winter.
        QTest::newRow("pole-facing, June") << 42.0 << 48.0 << 180.0 << 6 << 1;
        QTest::newRow("pole-facing, December") << 42.0 << 48.0 << 180.0 << 12 << 0;
        // Tilted past vertical, facing the southern celestial pole below the horizon: sun
        // on it from sunrise to sunset in winter, never in summer.
        QTest::newRow("tilt 132, January") << 42.0 << 132.0 << 0.0 << 1 << 1;
        QTest::newRow("tilt 132, July") << 42.0 << 132.0 << 0.0 << 7 << 0;
        QTest::newRow("east wall, January") << 41.9 << 90.0 << -90.0 << 1 << 1;
        QTest::newRow("west wall, January") << 41.9 << 90.0 << 90.0 << 1 << 1;
        // A south wall in June: the sun is behind it after sunrise and before sunset.
        QTest::newRow("south wall, June") << 36.0 << 90.0 << 0.0 << 6 << 1;
        QTest::newRow("north-east, July") << 45.0 << 60.0 << -135.0 << 7 << 1;
        QTest::newRow("north-west, September") << 38.0 << 75.0 << 120.0 << 9 << 1;
        QTest::newRow("steep north-west, May") << 47.0 << 80.0 << 170.0 << 5 << 2;
        QTest::newRow("steep north-east, May") << 47.0 << 80.0 << -170.0 << 5 << 2;
        QTest::newRow("north-north-east, June, low") << 36.0 << 20.0 << -160.0 << 6 << 1;
    }
    void beamAgainstBruteForce() {
        QFETCH(double, latitude);
        QFETCH(double, tilt);
        QFETCH(double, azimuth);
        QFETCH(int, month);
        const MonthIrradiation r = F_IrraMese(latitude, tilt, azimuth, 0.2f, month, 5.0f);
        const QString fault = checkMonth(latitude, tilt, azimuth, r, 200000, 1e-6);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QTEST(r.sunlitSpans, "spans");
        if (r.sunlitSpans == 0) {
            // Only the sky and the ground: R = Kd · (1 + cos β) / 2 + ρ · (1 - cos β) / 2.
            QCOMPARE(r.Rb, 0.0);
            const double cosBeta = std::cos(tilt * kGradi);
            SOLVAN_COMPARE_NEAR(r.R, r.Kd * (1 + cosBeta) / 2 + 0.2 * (1 - cosBeta) / 2, 1e-7);
        } else {
            QVERIFY(r.Rb > 0);
        }
        if (r.sunlitSpans == 2) {
            // Both ends of the day.
            QCOMPARE(r.omegaRise, -r.omegaS);
            QCOMPARE(r.omegaSet2, r.omegaS);
        }
    }

    // Every plane the window admits gives a figure in every month, and agrees with the
    // brute-force sum (4000 steps a day: within 1e-4).
    void everyPlaneHasAFigure() {
        for (double latitude : {36.0, 41.9, 47.0}) {
            const SiteYear site(latitude);
            for (int tilt = 0; tilt <= 90; tilt += 10) {
                for (int azimuth = -180; azimuth <= 180; azimuth += 15) {
                    const PlaneYear plane(site, tilt, azimuth, 0.2f);
                    for (int m = 1; m <= 12; ++m) {
                        const MonthIrradiation r = plane.month(m, kRoma[m - 1]);
                        const QString fault = checkMonth(latitude, tilt, azimuth, r, 4000, 1e-4);
                        QVERIFY2(fault.isEmpty(), qPrintable(fault));
                        QVERIFY(std::isfinite(r.Ht) && r.Ht > 0);
                    }
                }
            }
        }
    }

    // A plane whose incidence cosine is 0 at midnight (A = B): the half-angle quadratic loses
    // its leading term. Tilts toward north-north-west, found by bisection at the edge where
    // the plane starts to be lit across midnight, and just either side of it.
    void midnightOnThePlane_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<int>("month");
        QTest::newRow("41.9, azimuth 150, June") << 41.9 << 150.0 << 6;
        QTest::newRow("45, azimuth -120, May") << 45.0 << -120.0 << 5;
        QTest::newRow("36, azimuth 180, July") << 36.0 << 180.0 << 7;
    }
    void midnightOnThePlane() {
        QFETCH(double, latitude);
        QFETCH(double, azimuth);
        QFETCH(int, month);
        const double delta = SiteYear(latitude).month(month).delta;
        auto midnight = [&](double tilt) {
            const Coefficients k = coefficients(latitude, tilt, azimuth, delta);
            return k.A - k.B;
        };
        double low = 0;
        double high = 90;
        QVERIFY(midnight(low) < 0 && midnight(high) > 0);
        while (high - low > 1e-13) {
            const double mid = (low + high) / 2;
            (midnight(mid) < 0 ? low : high) = mid;
        }
        QVERIFY(std::fabs(midnight(high)) < 1e-14);
        for (double tilt : {high, low, high - 1e-4, high + 1e-4, high - 1e-9, high + 1e-9}) {
            const MonthIrradiation r = F_IrraMese(latitude, tilt, azimuth, 0.2f, month, 5.0f);
            const QString fault = checkMonth(latitude, tilt, azimuth, r, 200000, 1e-6);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    void albedoReachesOnlyATiltedPlane() {
        const auto grass = F_IrraAnno(42, 0, 0, 0.2f, kRoma);
        const auto snow = F_IrraAnno(42, 0, 0, 0.75f, kRoma);
        QCOMPARE(grass, snow);
        // A vertical plane sees half the ground: ρ / 2 of the horizontal value.
        const auto dark = F_IrraAnno(42, 90, 0, 0.0f, kRoma);
        const auto bright = F_IrraAnno(42, 90, 0, 0.6f, kRoma);
        for (int i = 0; i < 12; ++i) {
            SOLVAN_COMPARE_NEAR(bright[i] - dark[i], 0.3 * kRoma[i], 1e-3);
        }
    }

    void zeroMonthGivesZero() {
        std::array<float, 12> H = kRoma;
        H[5] = 0;
        const auto Ht = F_IrraAnno(42, 30, 20, 0.2f, H);
        QCOMPARE(Ht[5], 0.0f);
        QVERIFY(Ht[4] > 0);
    }

    void yearlySumsCountFebruaryWith28Days() {
        std::array<float, 12> H{};
        H[1] = 1.0f;  // February only
        IrraResult r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0"), 0.2f, H));
        QCOMPARE(r.gSommaOrizKWh, 28.0f);
        QCOMPARE(r.lblKwSomma, QStringLiteral("28.00"));
        QCOMPARE(r.lblsumKwhIncl, QStringLiteral("28.00"));

        H.fill(1.0f);
        r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0"), 0.2f, H));
        QCOMPARE(r.gSommaOrizKWh, 365.0f);
        QCOMPARE(r.gSommaOrizMJ, 1314.0f);
        QCOMPARE(r.lblMjSomma, QStringLiteral("1314.00"));
        QCOMPARE(r.lblMjMedia, QStringLiteral("3.60"));
        QCOMPARE(r.lblKwhMedia, QStringLiteral("1.00"));
        QCOMPARE(r.lblOreEq, QStringLiteral(" 1:00"));
    }

    void captions() {
        const IrraResult r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("30"), QStringLiteral("0"), 0.2f, kRoma));
        double sum = 0;
        for (int i = 0; i < 12; ++i) {
            // Each month in "##,##0.00" and as its shortest text on the chart.
            QVERIFY(r.lblKwhIncl[i].indexOf(u'.') == r.lblKwhIncl[i].size() - 3);
            SOLVAN_COMPARE_NEAR(r.lblKwhIncl[i].toDouble(), r.Ht[i], 0.005 + 1e-6);
            QCOMPARE(r.chart[2 * i].column, 1);
            QCOMPARE(r.chart[2 * i].row, i + 1);
            QCOMPARE(r.chart[2 * i].data.value(), r.Ht[i]);
            QCOMPARE(r.chart[2 * i].data.text().toFloat(), r.Ht[i]);
            QCOMPARE(r.chart[2 * i + 1].column, 2);
            QCOMPARE(r.chart[2 * i + 1].row, i + 1);
            QCOMPARE(r.chart[2 * i + 1].data.text(), QString::number(kRoma[i]));
            QCOMPARE(QString(r.chart[2 * i + 1].data), QString::number(kRoma[i]));
            sum += double(r.Ht[i]) * kGiorniMese[i];
        }
        SOLVAN_COMPARE_NEAR(r.lblsumKwhIncl.toDouble(), float(sum), 0.005 + 1e-4);
        SOLVAN_COMPARE_NEAR(r.lblmediaKwhIncl.toDouble(), float(sum) / 365.0f, 0.005 + 1e-6);
        const float q = float(sum) / 365.0f;
        QCOMPARE(r.lblOreEq, F_OreEquivalenti(q));
        QVERIFY(r.lblOreEq.startsWith(QStringLiteral(" 4:")));  // about 4.6 h at 42°, 30°
    }

    void groupedMonthlyCaption() {
        std::array<float, 12> H{};
        H[0] = 1234.5f;
        const IrraResult r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0"), 0.2f, H));
        QCOMPARE(r.lblKwhIncl[0], QStringLiteral("1,234.50"));
        QCOMPARE(r.lblKwhIncl[1], QStringLiteral("0.00"));
    }

    void equivalentHours_data() {
        QTest::addColumn<float>("q");
        QTest::addColumn<QString>("caption");
        QTest::newRow("half past") << 4.5f << QStringLiteral(" 4:30");
        QTest::newRow("whole hours") << 4.0f << QStringLiteral(" 4:00");
        // 60 · 0.15 = 9.00001 minutes: two digits always.
        QTest::newRow("one-digit minutes") << 3.15f << QStringLiteral(" 3:09");
        QTest::newRow("nearest minute") << 3.26f << QStringLiteral(" 3:16");
        QTest::newRow("59.4 minutes") << 2.99f << QStringLiteral(" 2:59");
        // 59.7 minutes round to the next hour, never to ":60".
        QTest::newRow("just below 3") << 2.995f << QStringLiteral(" 3:00");
        QTest::newRow("just below 5") << 4.9999995f << QStringLiteral(" 5:00");
        QTest::newRow("nothing") << 0.0f << QStringLiteral(" 0:00");
        QTest::newRow("two digits of hours") << 12.25f << QStringLiteral(" 12:15");
    }
    void equivalentHours() {
        QFETCH(float, q);
        QTEST(F_OreEquivalenti(q), "caption");
    }

    void firstRunOfTheWindow() {
        // Before any locality is loaded: latitude 38, every monthly caption "Label1".
        IrraInput in;
        in.lblLatitudine = QStringLiteral("38");
        in.txtTilt = QStringLiteral("30");
        in.txtAzimut = QStringLiteral("0");
        in.lblKwh.fill(QStringLiteral("Label1"));
        const IrraResult r = S_IrraPianoIncli(in);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(r.Ht[i], 0.0f);
            QCOMPARE(r.lblKwhIncl[i], QStringLiteral("0.00"));
            QCOMPARE(r.chart[2 * i].data.text(), QStringLiteral("0"));
        }
        QCOMPARE(r.lblsumKwhIncl, QStringLiteral("0.00"));
        QCOMPARE(r.lblOreEq, QStringLiteral(" 0:00"));
    }

    void sweepAgreesWithTheWindow() {
        const SiteYear site(45.4);
        for (double tilt : {0.0, 17.0, 45.0, 90.0}) {
            for (double az : {0.0, 33.0, 135.0}) {
                const auto swept = PlaneYear(site, tilt, az, 0.2f).year(kRoma);
                const IrraResult r =
                    S_IrraPianoIncli(input(QStringLiteral("45.4"), QString::number(tilt),
                                           QString::number(az), 0.2f, kRoma));
                QCOMPARE(swept, r.Ht);
            }
        }
    }

    void faultsAtTheEdges_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("tilt");
        QTest::addColumn<int>("error");
        // At the equator -tan φ · tan δ is 0 and the sunset quotient divides by it.
        QTest::newRow("latitude 0")
            << QStringLiteral("0") << QStringLiteral("30") << err::DivisionByZero;
        QTest::newRow("no latitude")
            << QStringLiteral("Label1") << QStringLiteral("30") << err::DivisionByZero;
        // Polar night in January: the sun does not rise, negative square root.
        QTest::newRow("latitude 80")
            << QStringLiteral("80") << QStringLiteral("30") << err::InvalidCall;
        QTest::newRow("latitude -75")
            << QStringLiteral("-75") << QStringLiteral("0") << err::InvalidCall;
    }
    void faultsAtTheEdges() {
        QFETCH(QString, latitude);
        QFETCH(QString, tilt);
        QFETCH(int, error);
        SOLVAN_EXPECT_RUNERROR(
            S_IrraPianoIncli(input(latitude, tilt, QStringLiteral("0"), 0.2f, kRoma)), error);
    }

    void faultComesWithTheMonthThatMeetsIt() {
        // At 70° the sun sets every day from February to October but not around the winter
        // solstice: a year from that site fails in January only when January is evaluated.
        const SiteYear site(70);
        QCOMPARE(site.month(1).fault, err::InvalidCall);
        QCOMPARE(site.month(3).fault, 0);
        const PlaneYear plane(site, 30, 0, 0.2f);
        QVERIFY(std::isfinite(plane.month(3, 2.0f).Ht));
        SOLVAN_EXPECT_RUNERROR(plane.month(1, 2.0f), err::InvalidCall);
    }

    void hugeMonthlyValueOverflowsTheSingle() {
        std::array<QString, 12> texts;
        texts.fill(QStringLiteral("1"));
        texts[3] = QStringLiteral("1e39");
        IrraInput in =
            input(QStringLiteral("42"), QStringLiteral("30"), QStringLiteral("0"), 0.2f, kRoma);
        in.lblKwh = texts;
        SOLVAN_EXPECT_RUNERROR(S_IrraPianoIncli(in), err::Overflow);
    }
};

QTEST_GUILESS_MAIN(TestIrradiation)
#include "tst_irradiation.moc"
