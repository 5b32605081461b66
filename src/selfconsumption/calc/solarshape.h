// How a month's production spreads over the hours of a day and over the days of the month,
// from the 12 monthly mean daily horizontal irradiations of the locality alone.
//
// Why not the sizing window's model (sizing/calc/irradiation.h): that one gives the daily total
// on the plane, with the constants and the characteristic days the program has always used
// (days 15, 45, …; a linear diffuse fraction), and its figures must not move. Here the hour of
// the day matters, so the month is represented as in Duffie & Beckman, Solar Engineering of
// Thermal Processes, §2.13 and §2.19-2.20: Klein's average days, the Erbs monthly diffuse
// fraction and the Collares-Pereira & Rabl hourly shape. The plant's monthly energies still come
// from the sizing model; this module only distributes them.
//
// 1. The month's average day (Klein): n = 17, 47, 75, 105, 135, 162, 198, 228, 258, 288, 318, 344,
//    δ = 23.45° · sin(360° · (284 + n) / 365) (Cooper), ωs = acos(−tan φ · tan δ),
//    H0 = (24 · 3600 · Gsc / π) · (1 + 0.033 cos(360° n / 365))
//         · (cos φ cos δ sin ωs + ωs sin φ sin δ)
//    with Gsc = 1367 W/m², here in kWh/m²; K̄ = H / H0.
// 2. Monthly diffuse fraction (Erbs et al.), K̄ clamped to 0.3 … 0.8 where it was fitted:
//    ωs ≤ 81.4°: f_d = 1.391 − 3.560 K̄ + 4.189 K̄² − 2.137 K̄³
//    ωs > 81.4°: f_d = 1.311 − 3.022 K̄ + 3.427 K̄² − 1.821 K̄³
// 3. Share of the day's global (Collares-Pereira & Rabl) and diffuse (Liu & Jordan) horizontal
//    irradiation per hour, at hour angle ω (rad, negative in the morning):
//    r_t = (π/24)(a + b cos ω)(cos ω − cos ωs) / (sin ωs − ωs cos ωs),
//    a = 0.409 + 0.5016 sin(ωs − 60°), b = 0.6609 − 0.4767 sin(ωs − 60°),
//    r_d = (π/24)(cos ω − cos ωs) / (sin ωs − ωs cos ωs).
// 4. On the plane, per unit of the day's horizontal H:
//    i_T = (r_t − f_d r_d) · cos θ / cos θz + f_d r_d (1 + cos β)/2 + ρ r_t (1 − cos β)/2,
//    the beam only while the sun is up and in front of the plane (cos θ > 0). Since
//    cos θz = cos φ cos δ (cos ω − cos ωs), the beam term is
//    (π/24)(a + b cos ω − f_d) · cos θ / ((sin ωs − ωs cos ωs) cos φ cos δ): finite at sunrise.
//    In cloudy months a + b cos ω − f_d turns slightly negative near the horizon (the two
//    fitted shapes cross); the beam is then taken as zero, not negative.
// 5. Each local clock hour h … h + 1 is integrated in 3-minute steps: solar time = UTC +
//    longitude/15 + E/60 with E the equation of time in minutes (Spencer, as in Duffie &
//    Beckman), UTC = local time − 1 h, − 2 h when the average day falls in summer time. The 24
//    values are normalised to s[h], Σ_h s = 1.
// 6. Days of the month (Bendt, Collares-Pereira & Rabl, Solar Energy 27, 1981): the daily
//    clearness K is distributed as F(K) = (e^{γKmin} − e^{γK}) / (e^{γKmin} − e^{γKmax}),
//    Kmin = 0.05, Kmax = 0.6313 + 0.267 K̄ − 11.9 (K̄ − 0.75)^8, γ such that the mean is K̄ (found
//    by bisection). Ten equally likely classes take the quantiles q_i = (i − ½)/10:
//    K_i = ln(e^{γKmin} − q_i (e^{γKmin} − e^{γKmax})) / γ. A day of class i produces
//    (K_i / mean of the K_i) times the month's mean daily energy.
//
// Units: angles in degrees at the interface, radians inside; irradiation in kWh/m² per day.
#pragma once

#include <QDate>

#include <array>

namespace solvan::selfconsumption {

// Klein's average day of month m (1 … 12), day of the year in a 365-day year.
int giornoKlein(int mese);

// The intermediate quantities of a month's average day and its hourly shape.
struct GiornoMedio {
    int n = 0;                   // Klein's day of the year
    QDate data;                  // that day in the year of the calendar
    double delta = 0;            // declination, rad
    double omegaS = 0;           // sunset hour angle, rad
    double H0 = 0;               // extraterrestrial daily irradiation on the horizontal, kWh/m²
    double Kt = 0;               // monthly clearness index H / H0 (not clamped)
    double fd = 0;               // monthly diffuse fraction (Erbs)
    double a = 0, b = 0;         // Collares-Pereira & Rabl coefficients
    double eot = 0;              // equation of time, minutes
    int scarto = 1;              // local clock time − UTC, hours (2 in summer time)
    double iT = 0;               // Σ_h of the plane's hourly values: daily plane irradiation / H
    std::array<double, 24> s{};  // share of the day's energy in each local clock hour, Σ = 1
};

// The plane of the modules and where it is. Degrees; azimuth 0 = south, negative toward east;
// tilt 0 horizontal … 90 vertical; albedo 0 … 1.
struct Piano {
    double latitudine = 0;   // north positive, |φ| ≤ 66
    double longitudine = 0;  // east positive
    double tilt = 0;
    double azimut = 0;
    double albedo = 0.2;
};

// The average day of month `mese` (1 … 12) of year `anno` with horizontal daily irradiation H
// (kWh/m² per day). H = 0 gives the shape of a fully overcast month (K̄ = 0, all diffuse).
GiornoMedio giornoMedio(const Piano& piano, int anno, int mese, double H);

// The ten classes of daily clearness of a month with mean clearness K̄.
struct ClassiChiarezza {
    double kMin = 0.05;
    double kMax = 0;             // Bendt's upper end for this K̄
    double gamma = 0;            // 0 when the distribution is flat or degenerate
    std::array<double, 10> K{};  // class values, increasing
    double mediaK = 0;           // mean of the ten K_i
};

// Outside Kmin < K̄ < Kmax (a month darker than the distribution's floor, or a bright one beyond
// its ceiling) every class takes K̄ itself: all days alike.
ClassiChiarezza classiChiarezza(double Kbar);

}  // namespace solvan::selfconsumption
