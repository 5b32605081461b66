// Monthly irradiation on the tilted, oriented plane of the modules.
//
// Model: isotropic sky (Liu & Jordan). For each month the horizontal daily global
// irradiation H of the locality is split into beam and diffuse parts with a linear
// diffuse-fraction correlation of the monthly clearness index, and carried onto the plane:
//
//     Ht = H · R,   R = (1 - Kd) · Rb + Kd · (1 + cos β) / 2 + ρ · (1 - cos β) / 2
//
// where Kd is the diffuse fraction, ρ the albedo of the ground and Rb the ratio of the daily
// extraterrestrial beam on the plane to that on the horizontal. Rb follows Klein: both daily
// integrals are taken over the hours when the sun is above the horizon AND in front of the
// plane, the plane's own sunrise and sunset hour angles being the roots of its incidence
// cosine A + B · cos ω + C · sin ω, clipped to the horizontal sunrise and sunset ±ωs. This
// handles any azimuth, not only south-facing planes.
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
// Faults at the edges of the model (latitude 0, a sun that never sets or rises, a plane with
// A = B, a plane that never sees the sun) raise RunError with the run-time number (5 for the
// square root of a negative number, 11 for a division by zero, 6 for an overflow) instead of
// returning NaN. The captioned evaluation is all-or-nothing: on a fault nothing is returned.
#pragma once

#include <QString>

#include <array>

namespace solvan::calc {

// Days of the months in the yearly sums (365-day year, February 28).
inline constexpr std::array<int, 12> kGiorniMese{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Intermediate quantities of one month, for checks against worked examples.
struct MonthIrradiation {
    int n = 0;             // characteristic day of the year
    double delta = 0;      // declination δ, rad
    double omegaS = 0;     // sunset hour angle on the horizontal ωs, rad, 0 … π
    double H0 = 0;         // extraterrestrial daily irradiation on the horizontal, MJ/m²
    double Kt = 0;         // clearness index 3.6 · H / H0 (not limited to 0 … 1)
    double Kd = 0;         // diffuse fraction 0.881 - 0.972 · Kt (not limited)
    double omegaRise = 0;  // hour angle where the sun starts lighting the plane, rad, ≥ -ωs
    double omegaSet = 0;   // hour angle where it stops, rad, ≤ ωs
    double Rb = 0;         // beam ratio tilted / horizontal
    double R = 0;          // global ratio tilted / horizontal
    float Ht = 0;          // daily irradiation on the plane, kWh/m², single precision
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

// The plane of the modules at one locality: tilt β and azimuth γ in degrees (0 = south,
// positive either way: the daily integrals are symmetric), albedo ρ as a ratio 0 … 1.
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
// 60 · (q - Int(q)) in the format "##": " 4:30" for 4.5, " 4:" for 4.0, " 4:60" for a q just
// below 5 whose minutes round up to 60.
QString F_OreEquivalenti(float q);

}  // namespace solvan::calc
