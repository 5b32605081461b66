// Solar geometry in degrees: angle conversions, an arc cosine, the day of the year, the
// declination, the hour angle, the zenith angle and the solar altitude.
//
// The row spacing chains them to find the height of the sun at noon of the winter solstice.
// The tilted-plane irradiation does not use them: it works in radians with constants of its
// own (irradiation.h).
//
// Two values of pi appear, on purpose: 3.14159265358979 (double) in the conversions and
// 3.1415927 (single) at the ends of the arc cosine. Results are float where the value is a
// single-precision one and double otherwise; a step whose result is not a finite number
// raises RunError(err::Overflow).
#pragma once

#include <QStringView>

#include <cstdint>

namespace solvan::calc {

// Degrees to radians: x · (3.14159265358979 / 180).
double F_GradiRad(double x);

// Radians to degrees: x · (180 / 3.14159265358979).
double F_RadGradi(double x);

// Arc cosine in radians, built from the arc tangent:
//     acos(x) = atan(-x / sqrt(1 - x²)) + 2 · atan(1)
// x      : cosine, any value. Above 1 the result is 0, below -1 it is 3.1415927 (no error),
//          and the exact ends 1 and -1 give 0 and 3.1415927 as well, so the square root never
//          meets a negative or zero radicand.
// result : angle in [0, 3.1415927], single precision. x² and 1 - x² are single-precision
//          steps, the arc tangent is double.
float F_ArcCos(float x);

// Day of the year of a date written day first ("21/12/2003" -> 355, "1/3/2004" -> 61): 1 is
// 1 January. Day, month and year are separated by "/", "-" or "."; a two-digit year 00-29
// is read as 2000-2029, 30-99 as 1930-1999. A text that is not a valid date raises
// RunError(err::TypeMismatch).
std::int16_t F_GiornoAnno(QStringView d);

// Solar declination in degrees (Cooper):
//     δ = 23.45 · sin(360 / 365 · (n + 284))
// n      : day of the year, 1 … 366. The sum n + 284 is a 16-bit integer sum, so a day
//          beyond 32483 raises RunError(err::Overflow) before any real arithmetic.
// result : -23.45 … 23.45 degrees; about -23.45 on day 355 (21 December), +23.45 on day 172.
double F_Declinazione(std::int16_t n);

// Hour angle in degrees of solar time h (hours): (12 - h) · 15, in single precision.
// 0 at solar noon, positive in the morning (h = 6 -> 90).
float F_AngoloOrario(float h);

// Zenith angle in degrees:
//     cos z = sin a · sin b + cos b · cos a · cos w
// a, b   : declination and latitude in degrees (the formula is symmetric in them; the row
//          spacing passes the declination first).
// w      : hour angle in degrees.
// result : 0 … 180 degrees, single precision. The cosine is handed to F_ArcCos in single
//          precision, so values a hair beyond ±1 from rounding are taken as the ends.
float F_AngoloZenit(double a, double b, float w);

// Solar altitude in degrees from the zenith angle z: 90 - z, single precision.
float F_AltezzaSolare(float z);

}  // namespace solvan::calc
