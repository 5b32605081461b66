#include "sizing/calc/irradiation.h"

#include "core/arith.h"
#include "core/numbers.h"
#include "core/runerror.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace solvan::calc {

namespace {

// Degrees to radians as the model has always converted them (0.017453, five digits).
constexpr double kGradi = 0.017453;
// 2π and π as written in the model; the small differences from the true values are part of
// the published figures (a summer sunset hour angle is folded up by 3.14154, not by π).
constexpr double kDuePi = 6.28308;
constexpr double kPiPiega = 3.14154;
// Declination amplitude 23.45° in radians with the same degree factor: 23.45 · 0.017453.
constexpr double kAmpDeclinazione = 0.40927285;
// Extraterrestrial factor: 86.4 thousand seconds a day over the π of the daily integral, and
// the solar constant 1.353 kW/m² (the horizontal beam integral uses it doubled, 2.706).
constexpr double kPi = 3.14159265358979;
constexpr double kCostSolare = 1.353;
constexpr double kCostSolareDoppia = 2.706;
// MJ per kWh.
constexpr double kMJ = 3.6;

// Display patterns of the captions, read once.
constexpr num::NumberPattern kFormatoMese{u"##,##0.00"};  // monthly Ht
constexpr num::NumberPattern kFormatoAnno{u"###0.00"};    // yearly sums and daily means
constexpr num::NumberPattern kFormatoMinuti{u"00"};       // minutes of the equivalent hours

// What depends only on the characteristic day: the same for every locality and plane.
struct DayTerms {
    int n;
    double delta, sinDelta, cosDelta, tanDelta;
    double E0;  // eccentricity correction of the extraterrestrial irradiation
};

const std::array<DayTerms, 12>& dayTerms() {
    static const std::array<DayTerms, 12> table = [] {
        std::array<DayTerms, 12> t{};
        for (int m = 1; m <= 12; ++m) {
            DayTerms& d = t[m - 1];
            // Characteristic day: the integer part of 365 · m / 12 - 15.
            d.n = static_cast<int>(std::floor(365 * m / 12.0 - 15));
            // Cooper's declination with the model's own 2π.
            d.delta = kAmpDeclinazione * std::sin(arith::div(kDuePi * (284 + d.n), 365));
            d.sinDelta = std::sin(d.delta);
            d.cosDelta = std::cos(d.delta);
            d.tanDelta = std::tan(d.delta);
            // E0 = 1 + 0.033 · cos(360 · n / 365), the angle in degrees.
            d.E0 = 1 + 0.033 * std::cos(360.0 * d.n / 365 * kGradi);
        }
        return t;
    }();
    return table;
}

double readDegrees(QStringView text) {
    return arith::finite(num::leadingNumber(text));
}

// Below this |A - B| (relative to the size of the coefficients) the half-angle quadratic has
// all but lost its leading term: one root runs off to ω = ±π and the other is taken in the
// form that does not cancel. Above it the roots are taken as the model always took them.
constexpr double kQuasiLineare = 1e-8;

// Integral of the incidence cosine A + B · cos ω + C · sin ω from ωa to ωb, with the sines and
// cosines of the ends already known (without the solar constant).
inline double cosineIntegral(double A, double B, double C, double wa, double sinA, double cosA,
                             double wb, double sinB, double cosB) {
    return A * (wb - wa) + B * (sinB - sinA) - C * (cosB - cosA);
}

// The hours of the day, within -ωs … ωs, when the sun lights the plane.
struct Sunlit {
    int spans = 0;  // 0, 1 or 2 intervals
    std::array<double, 2> rise{};
    std::array<double, 2> set{};
};

// The work of one month on a plane; `full` also fills the intermediates.
template <bool full>
inline float evalMonth(const SiteYear::Month& s, double aFactor, double bFactor, double cFactor,
                       double isoDiffuse, double groundFactor, float H, MonthIrradiation* out) {
    if (s.fault != 0) {
        throw RunError(s.fault);
    }
    // Incidence cosine on the plane at hour angle ω: A + B · cos ω + C · sin ω.
    const double A = s.sinDelta * aFactor;
    const double B = s.cosDelta * bFactor;
    const double C = cFactor * s.cosDelta;

    const double Kt = arith::div(kMJ * H, s.H0);
    const double Kd = 0.881 + (-0.972) * Kt;

    const double ws = s.omegaS;
    Sunlit lit;
    double integral = 0;
    const double disc = B * B + C * C - A * A;
    if (!(disc > 0)) {
        // |A| ≥ √(B² + C²): the cosine never changes sign. A plane turned to the celestial
        // pole sees the sun from sunrise to sunset (A > 0) or not at all.
        if (A > 0) {
            integral = cosineIntegral(A, B, C, -ws, s.sinMinusOmegaS, s.cosMinusOmegaS, ws,
                                      s.sinOmegaS, s.cosOmegaS);
            lit.spans = 1;
            lit.rise[0] = -ws;
            lit.set[0] = ws;
        }
    } else {
        // Where the cosine crosses zero, through the half-angle tangent t = tan(ω/2):
        //   (A - B) · t² + 2C · t + (A + B) = 0,  t = (-C ± r) / (A - B),  r = √(B² + C² - A²).
        // The quadratic's slope at the root with +r is 2r > 0, and ω = 2 · atan(t) grows with
        // t, so that root is always where the sun rises on the plane and the other where it
        // sets. A - B is the cosine at ω = ±π: when it is positive the plane is lit across
        // midnight and its sunrise comes after its sunset.
        const double r = std::sqrt(disc);
        const double AB = A - B;
        double rise;
        double set;
        if (std::fabs(AB) > kQuasiLineare * (std::fabs(A) + std::fabs(B) + std::fabs(C))) {
            rise = 2 * std::atan((-C + r) / AB);
            set = 2 * std::atan((-C - r) / AB);
        } else {
            // Nearly A = B: the quadratic is nearly 2C · t + 2A = 0. The root without
            // cancellation, q / (A - B) with q = -C - sgn(C) · r, goes to ±π (an infinite
            // quotient at A = B: atan gives ±π/2); the other is the product of the roots,
            // (A + B) / (A - B), divided by it. ±π is outside the day either way.
            const double q = -C - std::copysign(r, C);
            const double farRoot = 2 * std::atan(q / AB);
            const double nearRoot = 2 * std::atan((A + B) / q);
            rise = C >= 0 ? nearRoot : farRoot;
            set = C >= 0 ? farRoot : nearRoot;
        }
        // The sun lights the plane only while it is also above the horizon. The sine and
        // cosine of an end are those of ±ωs or computed here.
        auto span = [&](double wa, double wb) {
            double sinA;
            double cosA;
            if (wa <= -ws) {
                wa = -ws;
                sinA = s.sinMinusOmegaS;
                cosA = s.cosMinusOmegaS;
            } else {
                sinA = std::sin(wa);
                cosA = std::cos(wa);
            }
            double sinB;
            double cosB;
            if (wb >= ws) {
                wb = ws;
                sinB = s.sinOmegaS;
                cosB = s.cosOmegaS;
            } else {
                sinB = std::sin(wb);
                cosB = std::cos(wb);
            }
            integral += cosineIntegral(A, B, C, wa, sinA, cosA, wb, sinB, cosB);
            lit.rise[lit.spans] = wa;
            lit.set[lit.spans] = wb;
            ++lit.spans;
        };
        if (rise < set) {
            // One arc of light around the plane's noon, cut to the day (possibly to nothing).
            if (rise < ws && set > -ws) {
                span(rise, set);
            }
        } else {
            // Lit across midnight: the morning until the plane's sunset, the evening from its
            // sunrise, each where the sun is up.
            if (set > -ws) {
                span(-ws, set);
            }
            if (rise < ws) {
                span(rise, ws);
            }
        }
    }

    // Rounding on a sliver of light must not make the beam negative.
    const double It = integral > 0 ? kCostSolare * integral : 0.0;
    const double Rb = arith::div(It, s.Ih);
    const double R = (1 - Kd) * Rb + Kd * isoDiffuse + groundFactor;
    const float Ht = num::toSingle(arith::div(R * Kt * s.H0, kMJ));

    if constexpr (full) {
        out->n = s.n;
        out->delta = s.delta;
        out->omegaS = s.omegaS;
        out->H0 = s.H0;
        out->Kt = Kt;
        out->Kd = Kd;
        out->sunlitSpans = lit.spans;
        out->omegaRise = lit.rise[0];
        out->omegaSet = lit.set[0];
        out->omegaRise2 = lit.rise[1];
        out->omegaSet2 = lit.set[1];
        out->Rb = Rb;
        out->R = R;
        out->Ht = Ht;
    }
    return Ht;
}

}  // namespace

SiteYear::SiteYear(double latitudeDeg) {
    phi_ = arith::finite(latitudeDeg * kGradi);
    sinPhi_ = std::sin(phi_);
    cosPhi_ = std::cos(phi_);
    const double tanPhi = std::tan(phi_);
    const double dayOverPi = arith::div(86.4, kPi);
    const auto& days = dayTerms();
    for (int m = 1; m <= 12; ++m) {
        const DayTerms& d = days[m - 1];
        Month& s = months_[m - 1];
        s.n = d.n;
        s.delta = d.delta;
        s.sinDelta = d.sinDelta;
        s.cosDelta = d.cosDelta;
        s.D = sinPhi_ * s.sinDelta;
        s.E = cosPhi_ * s.cosDelta;

        // Sunset hour angle ωs = arccos(-tan φ · tan δ), written as an arc tangent: the
        // square root fails where the sun does not set or rise that day, and the quotient
        // at the equator, where -tan φ · tan δ is 0.
        s.fault = 0;
        try {
            const double c = -tanPhi * d.tanDelta;
            s.omegaS = std::atan(
                arith::div(arith::sqrt(1 - d.tanDelta * d.tanDelta * (tanPhi * tanPhi)), c));
        } catch (const RunError& e) {
            s.fault = e.number();
            s.omegaS = s.sinOmegaS = s.cosOmegaS = s.sinMinusOmegaS = s.cosMinusOmegaS = 0;
            s.H0 = s.Ih = 0;
            continue;
        }
        if (s.omegaS < 0) {
            s.omegaS = s.omegaS + kPiPiega;
        }
        s.sinOmegaS = std::sin(s.omegaS);
        s.cosOmegaS = std::cos(s.omegaS);
        // sin is odd and cos even to the last bit in the math library (both reduce |x|).
        s.sinMinusOmegaS = -s.sinOmegaS;
        s.cosMinusOmegaS = s.cosOmegaS;

        // Extraterrestrial daily irradiation on the horizontal, MJ/m²:
        //   H0 = E0 · (86.4 / π) · 1.353 · (cos φ cos δ sin ωs + sin φ sin δ ωs)
        const double integral = s.E * s.sinOmegaS + s.D * s.omegaS;
        s.H0 = arith::finite(d.E0 * dayOverPi * kCostSolare * integral);
        s.Ih = kCostSolareDoppia * integral;
    }
}

SiteYear siteYearOf(QStringView lblLatitudine) {
    return SiteYear(readDegrees(lblLatitudine));
}

PlaneYear::PlaneYear(const SiteYear& site, double tiltDeg, double azimuthDeg, float albedo)
    : site_(&site) {
    const double beta = arith::finite(tiltDeg * kGradi);
    const double gamma = arith::finite(azimuthDeg * kGradi);
    const double sinBeta = std::sin(beta);
    cosBeta_ = std::cos(beta);
    const double sinGamma = std::sin(gamma);
    const double cosGamma = std::cos(gamma);
    aFactor_ = site.sinPhi_ * cosBeta_ - site.cosPhi_ * sinBeta * cosGamma;
    bFactor_ = site.cosPhi_ * cosBeta_ + site.sinPhi_ * sinBeta * cosGamma;
    cFactor_ = sinBeta * sinGamma;
    isoDiffuse_ = (1 + cosBeta_) / 2;
    groundFactor_ = static_cast<double>(albedo) * (1 - cosBeta_) / 2;
}

MonthIrradiation PlaneYear::month(int m, float H) const {
    if (m < 1 || m > 12) {
        throw RunError(err::SubscriptOutOfRange);
    }
    MonthIrradiation out;
    evalMonth<true>(site_->month(m), aFactor_, bFactor_, cFactor_, isoDiffuse_, groundFactor_, H,
                    &out);
    return out;
}

std::array<float, 12> PlaneYear::year(const std::array<float, 12>& H) const {
    std::array<float, 12> Ht{};
    for (int m = 1; m <= 12; ++m) {
        Ht[m - 1] = evalMonth<false>(site_->month(m), aFactor_, bFactor_, cFactor_, isoDiffuse_,
                                     groundFactor_, H[m - 1], nullptr);
    }
    return Ht;
}

MonthIrradiation F_IrraMese(double latitudeDeg, double tiltDeg, double azimuthDeg, float albedo,
                            int m, float H) {
    const SiteYear site(latitudeDeg);
    return PlaneYear(site, tiltDeg, azimuthDeg, albedo).month(m, H);
}

std::array<float, 12> F_IrraAnno(double latitudeDeg, double tiltDeg, double azimuthDeg,
                                 float albedo, const std::array<float, 12>& H) {
    const SiteYear site(latitudeDeg);
    return PlaneYear(site, tiltDeg, azimuthDeg, albedo).year(H);
}

QString ChartValue::text() const {
    return num::generalText(value_);
}

QString F_OreEquivalenti(float q) {
    const float hours = std::floor(q);
    const float minutes = 60.0f * (q - hours);
    // A blank, at most 13 characters of hours ("-1.234568E+07"), ":" and two digits of
    // minutes: one allocation.
    QString text;
    text.reserve(24);
    if (hours >= 0) {
        text += u' ';  // where the sign of a negative number would stand
    }
    num::appendGeneralText(text, hours);
    text += u':';
    num::appendNumber(text, minutes, kFormatoMinuti);
    if (text.endsWith(u"60")) {
        // 59.5 minutes or more: the next whole hour. The fraction was not 0, so q is well
        // inside the range where a float holds every whole number and hours + 1 is exact.
        return F_OreEquivalenti(hours + 1);
    }
    return text;
}

float F_SommaAnnua(const std::array<float, 12>& daily) {
    double sum = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        sum += static_cast<double>(daily[i]) * kGiorniMese[i];
    }
    return num::toSingle(arith::finite(sum));
}

IrraResult S_IrraPianoIncli(const IrraInput& input) {
    const double latitude = readDegrees(input.lblLatitudine);
    const double tilt = readDegrees(input.txtTilt);
    const double azimuth = readDegrees(input.txtAzimut);
    std::array<float, 12> H{};
    for (int i = 0; i < 12; ++i) {
        H[i] = num::toSingle(num::leadingNumber(input.lblKwh[i]));
    }

    // The terms of the latitude are shared by every plane there: typing a tilt or a kit
    // leaves the site as it was.
    const SiteYear* site = input.site;
    if (site == nullptr) {
        thread_local std::optional<SiteYear> last;
        thread_local std::uint64_t lastLatitude = 0;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &latitude, sizeof bits);
        if (!last || bits != lastLatitude) {
            last.emplace(latitude);
            lastLatitude = bits;
        }
        site = &*last;
    }
    const PlaneYear plane(*site, tilt, azimuth, input.gAlbedo);

    IrraResult res;
    res.Ht = plane.year(H);
    for (std::size_t i = 0; i < 12; ++i) {
        const int month = static_cast<int>(i) + 1;
        res.lblKwhIncl[i] = num::formatNumber(res.Ht[i], kFormatoMese);
        res.chart[2 * i] = ChartPoint{1, month, ChartValue(res.Ht[i])};
        res.chart[2 * i + 1] = ChartPoint{2, month, ChartValue(H[i])};
    }
    const float Sh = F_SommaAnnua(H);
    const float St = F_SommaAnnua(res.Ht);

    res.gSommaOrizKWh = Sh;
    res.gSommaOrizMJ = num::toSingle(static_cast<double>(Sh) * kMJ);

    // Means per day are single-precision quotients, as the sums they come from.
    res.lblMjSomma = num::formatNumber(res.gSommaOrizMJ, kFormatoAnno);
    res.lblMjMedia = num::formatNumber(res.gSommaOrizMJ / 365.0f, kFormatoAnno);
    res.lblKwSomma = num::formatNumber(res.gSommaOrizKWh, kFormatoAnno);
    res.lblKwhMedia = num::formatNumber(res.gSommaOrizKWh / 365.0f, kFormatoAnno);
    res.lblsumKwhIncl = num::formatNumber(St, kFormatoAnno);
    const float q = St / 365.0f;
    res.lblmediaKwhIncl = num::formatNumber(q, kFormatoAnno);
    res.lblOreEq = F_OreEquivalenti(q);
    return res;
}

}  // namespace solvan::calc
