#include "selfconsumption/calc/solarshape.h"

#include "selfconsumption/calc/calendar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace solvan::selfconsumption {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180.0;
constexpr double kGsc = 1367.0;  // solar constant, W/m²
constexpr std::array<int, 12> kKlein{17, 47, 75, 105, 135, 162, 198, 228, 258, 288, 318, 344};
constexpr int kPassi = 20;  // steps per clock hour (3 minutes)

// Mean of the truncated exponential distribution with parameter γ on [kMin, kMin + Δ]:
// kMin + Δ / (1 − e^{−γΔ}) − 1/γ, written so that neither sign of γ overflows.
double mediaBendt(double gamma, double kMin, double delta) {
    const double x = gamma * delta;
    if (std::fabs(x) < 1e-6) {
        return kMin + delta * (0.5 + x / 12.0);
    }
    const double frazione = x > 0 ? 1.0 / -std::expm1(-x) : std::exp(x) / std::expm1(x);
    return kMin + delta * frazione - 1.0 / gamma;
}

// The quantile q of the same distribution.
double quantileBendt(double q, double gamma, double kMin, double delta) {
    const double x = gamma * delta;
    if (std::fabs(x) < 1e-9) {
        return kMin + q * delta;
    }
    const double ln =
        x > 0 ? x + std::log(q + (1 - q) * std::exp(-x)) : std::log((1 - q) + q * std::exp(x));
    return kMin + ln / gamma;
}

}  // namespace

int giornoKlein(int mese) {
    return kKlein[mese - 1];
}

GiornoMedio giornoMedio(const Piano& p, int anno, int mese, double H) {
    GiornoMedio g;
    g.n = giornoKlein(mese);
    // The same day of the same month in the calendar year (a leap year shifts the day of the
    // year, not the date).
    const QDate base(2025, 1, 1);
    const QDate klein = base.addDays(g.n - 1);
    g.data = QDate(anno, klein.month(), klein.day());

    const double phi = p.latitudine * kRad;
    const double beta = p.tilt * kRad;
    const double gam = p.azimut * kRad;
    g.delta = 23.45 * kRad * std::sin(2 * kPi * (284 + g.n) / 365.0);
    const double cosWs = std::clamp(-std::tan(phi) * std::tan(g.delta), -1.0, 1.0);
    g.omegaS = std::acos(cosWs);
    const double sinWs = std::sin(g.omegaS);
    const double cc = std::cos(phi) * std::cos(g.delta);  // cos φ cos δ
    const double ss = std::sin(phi) * std::sin(g.delta);  // sin φ sin δ
    g.H0 = 24.0 * 3600.0 * kGsc / kPi * (1 + 0.033 * std::cos(2 * kPi * g.n / 365.0)) *
           (cc * sinWs + g.omegaS * ss) / 3.6e6;
    g.Kt = g.H0 > 0 ? H / g.H0 : 0;

    const double k = std::clamp(g.Kt, 0.3, 0.8);
    g.fd = g.omegaS <= 81.4 * kRad ? 1.391 - 3.560 * k + 4.189 * k * k - 2.137 * k * k * k
                                   : 1.311 - 3.022 * k + 3.427 * k * k - 1.821 * k * k * k;
    if (H <= 0) {
        g.fd = 1;  // no sun to speak of: what light there is comes from the sky
    }
    g.a = 0.409 + 0.5016 * std::sin(g.omegaS - 60 * kRad);
    g.b = 0.6609 - 0.4767 * std::sin(g.omegaS - 60 * kRad);

    const double B = 2 * kPi * (g.n - 1) / 365.0;
    g.eot = 229.2 * (0.000075 + 0.001868 * std::cos(B) - 0.032077 * std::sin(B) -
                     0.014615 * std::cos(2 * B) - 0.04089 * std::sin(2 * B));
    g.scarto = scartoUtc(g.data, 12);

    const double den = sinWs - g.omegaS * cosWs;  // > 0 whenever the sun rises
    if (den <= 0 || cc <= 0) {
        return g;  // polar night: no shape (the caller refuses such latitudes)
    }
    // cos θ = A + B cos ω + C sin ω (Duffie & Beckman eq. 1.6.2).
    const double cA = std::sin(g.delta) * (std::sin(phi) * std::cos(beta) -
                                           std::cos(phi) * std::sin(beta) * std::cos(gam));
    const double cB = std::cos(g.delta) * (std::cos(phi) * std::cos(beta) +
                                           std::sin(phi) * std::sin(beta) * std::cos(gam));
    const double cC = std::cos(g.delta) * std::sin(beta) * std::sin(gam);
    const double cielo = (1 + std::cos(beta)) / 2;
    const double suolo = p.albedo * (1 - std::cos(beta)) / 2;
    const double kR = kPi / 24.0 / den;
    // Solar time = local time − scarto + longitude/15 + E/60, hours.
    const double correzione = -g.scarto + p.longitudine / 15.0 + g.eot / 60.0;

    double somma = 0;
    for (int h = 0; h < 24; ++h) {
        double ora = 0;
        for (int j = 0; j < kPassi; ++j) {
            const double solare = h + (j + 0.5) / kPassi + correzione;
            const double w = (solare - 12.0) * kPi / 12.0;
            const double cosW = std::cos(w);
            if (cosW <= cosWs) {
                continue;  // sun below the horizon
            }
            const double rt = kR * (g.a + g.b * cosW) * (cosW - cosWs);
            const double rd = kR * (cosW - cosWs);
            const double cosTheta = cA + cB * cosW + cC * std::sin(w);
            const double diretta =
                cosTheta > 0 ? std::max(0.0, kR * (g.a + g.b * cosW - g.fd) / cc) * cosTheta : 0;
            ora += diretta + g.fd * rd * cielo + rt * suolo;
        }
        g.s[h] = ora / kPassi;
        somma += g.s[h];
    }
    g.iT = somma;
    if (somma > 0) {
        for (double& v : g.s) {
            v /= somma;
        }
    }
    return g;
}

ClassiChiarezza classiChiarezza(double Kbar) {
    ClassiChiarezza c;
    const double d = Kbar - 0.75;
    c.kMax = 0.6313 + 0.267 * Kbar - 11.9 * std::pow(d * d, 4);
    const double delta = c.kMax - c.kMin;
    if (!(Kbar > c.kMin + 1e-3 && Kbar < c.kMax - 1e-3)) {
        c.K.fill(Kbar);
        c.mediaK = Kbar;
        return c;
    }
    // The mean grows with γ, from kMin (γ → −∞) to kMax (γ → +∞).
    double lo = -2000, hi = 2000;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (mediaBendt(mid, c.kMin, delta) < Kbar ? lo : hi) = mid;
    }
    c.gamma = 0.5 * (lo + hi);
    double somma = 0;
    for (int i = 0; i < 10; ++i) {
        c.K[i] = quantileBendt((i + 0.5) / 10.0, c.gamma, c.kMin, delta);
        somma += c.K[i];
    }
    c.mediaK = somma / 10.0;
    return c;
}

}  // namespace solvan::selfconsumption
