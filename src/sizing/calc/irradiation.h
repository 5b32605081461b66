// Monthly irradiation on the tilted, oriented plane of the modules.
//
// Model: isotropic sky (Liu & Jordan). For each month the horizontal daily global
// irradiation H of the locality is split into beam and diffuse parts with a linear
// diffuse-fraction correlation of the monthly clearness index, and carried onto the plane:
//
//     Ht = H · R,   R = (1 - Kd) · Rb + Kd · (1 + cos β) / 2 + ρ · (1 - cos β) / 2
//
// where Kd is the diffuse fraction, ρ the albedo of the ground and Rb the ratio of the daily
// extraterrestrial beam on the plane to that on the horizontal (Klein). The cosine of the
// incidence angle on the plane at hour angle ω is
//
//     cos θ(ω) = A + B · cos ω + C · sin ω
//
// and the beam on the plane is its integral over the hours when the sun is both above the
// horizon (-ωs … ωs) and in front of the plane (cos θ > 0); cos θ < 0 is sun on the back of
// the modules, which collect nothing from it. That set of hours can be
//   - the whole day, when cos θ has no zero (B² + C² ≤ A²) and A > 0: the normal of the
//     plane is closer than |δ| to the celestial pole, and the sun circles it in front of
//     the plane (a plane tilted 90° - φ toward north, from spring to autumn);
//   - nothing, when cos θ has no zero and A ≤ 0 (the same plane in winter), or the plane's
//     light falls outside the day (a north-facing roof in winter gets only diffuse and
//     reflected light);
//   - one interval from the plane's own sunrise to its sunset, clipped to -ωs … ωs: every
//     plane facing within ±90° of south at Italian latitudes;
//   - two intervals, one at each end of the day, when the plane is lit across midnight
//     (cos θ(π) = A - B > 0: a steep north-facing plane in summer sees the morning and the
//     evening sun, not the noon one).
// The plane's sunrise and sunset are the zeros of cos θ, found through the half-angle tangent
// t = tan(ω/2), (A - B) · t² + 2C · t + (A + B) = 0; the root with +√(B² + C² - A²) is always
// the rise. Where A = B the quadratic loses its leading term: one zero is ω = ±π (midnight,
// outside any day) and the other the root of the linear rest, taken there in the form that
// does not cancel. The integral has a closed form in ω, radians:
//
//     It = 1.353 · Σ [A · ω + B · sin ω - C · cos ω] over each interval,  Rb = It / Ih ≥ 0
//
// Planes within ±90° of south take the same steps, and keep the same figures to the last
// bit, as when only they could be computed.
//
// Each month is represented by one characteristic day, n = Int(365 · m / 12 - 15): 15, 45,
// 76, 106, 137, 167, 197, 228, 258, 289, 319, 350.
//
// The constants are those the program has always used, rounding included, so that captions
// and saved designs keep their figures: degrees to radians 0.017453 (not 0.0174533), 2π as
// 6.28308 in the declination, π as 3.14154 when the sunset hour angle is folded up, the
// declination amplitude 0.40927285 (= 23.45 · 0.017453), the solar constant 1.353 kW/m²
// (2.706 when doubled), and Kd = 0.881 - 0.972 · Kt.
//
// Faults at the edges of the model (latitude 0, a sun that never sets or rises, where the
// horizontal sunset hour angle has no value) raise RunError with the run-time number (5 for
// the square root of a negative number, 11 for a division by zero, 6 for an overflow) instead
// of returning NaN; any azimuth and tilt gives a figure. The captioned evaluation is
// all-or-nothing: on a fault nothing is returned.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace solvan::calc {

// Days of the months in the yearly sums (365-day year, February 28).
inline constexpr std::array<int, 12> kGiorniMese{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Intermediate quantities of one month, for checks against worked examples.
struct MonthIrradiation {
    int n = 0;          // characteristic day of the year
    double delta = 0;   // declination δ, rad
    double omegaS = 0;  // sunset hour angle on the horizontal ωs, rad, 0 … π
    double H0 = 0;      // extraterrestrial daily irradiation on the horizontal, MJ/m²
    double Kt = 0;      // clearness index 3.6 · H / H0 (not limited to 0 … 1)
    double Kd = 0;      // diffuse fraction 0.881 - 0.972 · Kt (not limited)
    // The hours when the sun lights the plane, rad, within -ωs … ωs: sunlitSpans intervals,
    // the first from omegaRise to omegaSet, the second from omegaRise2 to omegaSet2. With
    // two, the first is the morning one (it starts at -ωs) and the second the evening one
    // (it ends at ωs). The ends of an interval that is not there are 0.
    int sunlitSpans = 0;    // 0, 1 or 2
    double omegaRise = 0;   // rad, ≥ -ωs
    double omegaSet = 0;    // rad, ≤ ωs
    double omegaRise2 = 0;  // rad
    double omegaSet2 = 0;   // rad, ≤ ωs
    double Rb = 0;          // beam ratio tilted / horizontal
    double R = 0;           // global ratio tilted / horizontal
    float Ht = 0;           // daily irradiation on the plane, kWh/m², single precision
};

// Latitude-dependent terms of the twelve characteristic days, shared by every plane of a
// locality. Build once per latitude, evaluate many planes (the tilt/azimuth sweep).
class SiteYear {
public:
    // latitudeDeg: degrees, north positive. A fault of the horizontal sunset (latitude 0,
    // polar day or night) is not raised here but when the month that meets it is evaluated,
    // so that faults come in the same order as in a month-by-month run.
    explicit SiteYear(double latitudeDeg);

    struct Month {
        int n;
        int fault;  // run-time error number met by the sunset hour angle, 0 when none
        double delta, sinDelta, cosDelta;
        double omegaS, sinOmegaS, cosOmegaS, sinMinusOmegaS, cosMinusOmegaS;
        double D, E;  // sin φ · sin δ and cos φ · cos δ
        double H0;    // MJ/m²
        double Ih;    // 2.706 · (E · sin ωs + D · ωs), the horizontal beam integral
    };

    [[nodiscard]] double phi() const { return phi_; }
    [[nodiscard]] const Month& month(int m) const { return months_[m - 1]; }  // m = 1 … 12

private:
    double phi_, sinPhi_, cosPhi_;
    std::array<Month, 12> months_;
    friend class PlaneYear;
};

// The terms of a latitude caption, read as the captioned run reads it (a caption without a
// number is latitude 0).
SiteYear siteYearOf(QStringView lblLatitudine);

// The plane of the modules at one locality: tilt β in degrees (0 horizontal … 90 vertical),
// azimuth γ in degrees (-180 … 180, 0 = south, negative toward east; γ and -γ give the same
// figures, the daily integrals being symmetric), albedo ρ as a ratio 0 … 1.
class PlaneYear {
public:
    // The site must outlive the plane.
    PlaneYear(const SiteYear& site, double tiltDeg, double azimuthDeg, float albedo);
    PlaneYear(const SiteYear&& site, double tiltDeg, double azimuthDeg, float albedo) = delete;

    // Month m = 1 … 12 with horizontal daily irradiation H (kWh/m²).
    [[nodiscard]] MonthIrradiation month(int m, float H) const;

    // Ht for the twelve months, kWh/m² per day (no intermediates, no captions).
    [[nodiscard]] std::array<float, 12> year(const std::array<float, 12>& H) const;

private:
    const SiteYear* site_;
    double cosBeta_;
    double aFactor_;       // sin φ · cos β - cos φ · sin β · cos γ
    double bFactor_;       // cos φ · cos β + sin φ · sin β · cos γ
    double cFactor_;       // sin β · sin γ
    double isoDiffuse_;    // (1 + cos β) / 2, the sky the plane sees
    double groundFactor_;  // ρ · (1 - cos β) / 2, the ground the plane sees
};

// Yearly sum of twelve monthly means per day, kWh/m² per year: Σ daily(m) · days(m) added in
// double precision and kept in single, as every yearly figure of the window.
float F_SommaAnnua(const std::array<float, 12>& daily);

// One month from degrees, for tests and one-off checks.
MonthIrradiation F_IrraMese(double latitudeDeg, double tiltDeg, double azimuthDeg, float albedo,
                            int m, float H);

// Twelve months from degrees, no captions.
std::array<float, 12> F_IrraAnno(double latitudeDeg, double tiltDeg, double azimuthDeg,
                                 float albedo, const std::array<float, 12>& H);

// What the window holds when the irradiation is recomputed.
struct IrraInput {
    QString lblLatitudine;           // latitude caption, degrees
    QString txtTilt;                 // tilt text, degrees
    QString txtAzimut;               // azimuth text, degrees, 0 = south
    float gAlbedo = 0.2f;            // albedo of the chosen surface type
    std::array<QString, 12> lblKwh;  // horizontal daily irradiation captions, kWh/m²
    // The latitude's terms when the caller keeps them (those of lblLatitudine read as the
    // run reads it; they must outlive the run). Without them the run takes them from a
    // one-entry store per thread, rebuilt when the latitude changes.
    const SiteYear* site = nullptr;
};

// The value of a chart point, kWh/m² per day. The chart takes each point's data as text, the
// number in its shortest form; the run keeps the number and writes that text only when the
// window reads it, so a recompute builds no string for the 24 points. It converts to the
// text where a QString is expected (chart.setData(point.data)).
class ChartValue {
public:
    constexpr ChartValue() = default;
    constexpr explicit ChartValue(float value) : value_(value) {}

    [[nodiscard]] constexpr float value() const { return value_; }
    [[nodiscard]] QString text() const;  // the shortest general text: "4.35", "0"
    operator QString() const { return text(); }

private:
    float value_ = 0;
};

// One point of the monthly chart: series column (1 = tilted, 2 = horizontal), row = month
// 1 … 12, and its value.
struct ChartPoint {
    int column = 0;
    int row = 0;
    ChartValue data;
};

// What the window shows and stores after the irradiation run.
struct IrraResult {
    std::array<float, 12> Ht{};          // kWh/m² per day on the plane
    std::array<QString, 12> lblKwhIncl;  // Ht, "##,##0.00"
    QString lblKwSomma, lblKwhMedia;     // horizontal, kWh/m² per year and per day, "###0.00"
    QString lblMjSomma, lblMjMedia;      // horizontal, MJ/m² per year and per day, "###0.00"
    QString lblsumKwhIncl;               // tilted, kWh/m² per year, "###0.00"
    QString lblmediaKwhIncl;             // tilted, kWh/m² per day, "###0.00"
    QString lblOreEq;                    // mean daily equivalent hours, " h:mm"
    float gSommaOrizKWh = 0;             // horizontal, kWh/m² per year
    float gSommaOrizMJ = 0;              // horizontal, MJ/m² per year
    std::array<ChartPoint, 24> chart;    // in the order they are set: (1, m), (2, m), m = 1 … 12
};

// The tilted-plane irradiation of the sizing window. Reads the inputs as the window's
// leading-number reading does (a caption without a number counts as 0); the monthly values
// are kept in single precision. The yearly sums add H · days(m) in double precision and
// store the result as single. The row spacing that follows in the window is a separate call.
IrraResult S_IrraPianoIncli(const IrraInput& input);

// Mean daily equivalent hours q (kWh/m² per day = hours at 1 kW/m²) as shown by lblOreEq:
// the whole hours with one leading blank (the sign position), ":", then the minutes
// 60 · (q - Int(q)) to the nearest whole in two digits, 00 … 59: " 4:30" for 4.5, " 4:00"
// for 4.0, " 3:09" for 3.15. Minutes that round to 60 (from 59.5 up) make the next whole
// hour: " 5:00" for a q just below 5.
QString F_OreEquivalenti(float q);

}  // namespace solvan::calc
