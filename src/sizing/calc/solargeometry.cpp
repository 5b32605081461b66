/*
 * Implements the degree-based solar geometry chain: date → day of year → declination, and hour →
 * hour angle. Declination, latitude and hour angle feed the zenith angle, whose arc cosine goes
 * through `F_ArcCos`, and the zenith angle gives the altitude. Every step checks that its value is
 * finite and raises an overflow otherwise. The date parser raises a type mismatch for any
 * malformed or impossible date.
 */
#include "sizing/calc/solargeometry.h"

#include "core/arith.h"
#include "core/numbers.h"
#include "core/runerror.h"

#include <QDate>

#include <cmath>
#include <limits>
#include <optional>

namespace solvan::calc {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr float kPiSingle = 3.1415927f;

// Checks that the double is finite, so a non-finite value raises before it is narrowed to float.
float singleResult(double x) {
    return num::toSingle(arith::finite(x));
}

// One date field of 1 to 4 digits, nothing else.
std::optional<int> dateField(QStringView s) {
    // A limit of four digits keeps `v` at 9999 at most, so the accumulation cannot overflow an
    // int.
    if (s.isEmpty() || s.size() > 4) {
        return std::nullopt;
    }
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // Only digits are accepted: signs, inner spaces and decimal points make the field invalid.
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

}  // namespace

double F_GradiRad(double x) {
    return arith::finite(x * (kPi / 180));
}

double F_RadGradi(double x) {
    return arith::finite(x * (180 / kPi));
}

float F_ArcCos(float x) {
    // The out-of-range and exact-end cases return before the radicand is formed, so `sqrt` only
    // ever sees a positive value.
    if (x > 1.0f) {
        return 0.0f;
    }
    if (x < -1.0f) {
        return kPiSingle;
    }
    if (x == 1.0f) {
        return 0.0f;
    }
    if (x == -1.0f) {
        return kPiSingle;
    }
    const float radicand = 1.0f - x * x;
    // Adding 2·atan(1) = π/2 shifts the arc tangent's range (-π/2, π/2) onto (0, π). For x = 0 the
    // result is π/2; for x = 0.5 it is -π/6 + π/2 = π/3.
    const double r =
        std::atan(arith::div(-static_cast<double>(x), arith::sqrt(radicand))) + 2 * std::atan(1.0);
    return singleResult(r);
}

std::int16_t F_GiornoAnno(QStringView d) {
    // Trimming lets surrounding spaces through; spaces inside a field are still rejected by
    // `dateField`.
    const QStringView t = d.trimmed();
    // The separator is the first of "/", "-", "." that the text uses; all three fields must
    // use the same one.
    qsizetype first = -1;
    QChar sep;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'/' || t[i] == u'-' || t[i] == u'.') {
            first = i;
            sep = t[i];
            break;
        }
    }
    const qsizetype second = first < 0 ? -1 : t.indexOf(sep, first + 1);
    // Exactly two separators of the first kind are required. In "21/12-2003" the second "/" is
    // missing, and "1/2/3/4" has a third; both raise.
    if (second < 0 || t.indexOf(sep, second + 1) >= 0) {
        throw RunError(err::TypeMismatch);
    }
    const auto day = dateField(t.first(first));
    const auto month = dateField(t.sliced(first + 1, second - first - 1));
    const QStringView yearText = t.sliced(second + 1);
    auto year = dateField(yearText);
    // A three-digit year such as "21/12/203" is rejected, since it is neither a short nor a full
    // year.
    if (!day || !month || !year || yearText.size() == 3) {
        throw RunError(err::TypeMismatch);
    }
    // "21/12/29" becomes 2029 and "21/12/30" becomes 1930; four-digit years are kept as written.
    if (yearText.size() <= 2) {
        *year += *year < 30 ? 2000 : 1900;
    }
    // `QDate` rejects impossible days such as 31/02 or 29/02 of a common year.
    const QDate date(*year, *month, *day);
    if (!date.isValid()) {
        throw RunError(err::TypeMismatch);
    }
    return static_cast<std::int16_t>(date.dayOfYear());
}

double F_Declinazione(std::int16_t n) {
    // The day and its offset are added as 16-bit integers, as they always were.
    const int sum = n + 284;
    if (sum > std::numeric_limits<std::int16_t>::max()) {
        throw RunError(err::Overflow);
    }
    // For n = 355 the sum is 639 and the angle is 630.25°, whose sine is about -1, so δ ≈ -23.45.
    return arith::finite(23.45 * std::sin(F_GradiRad((360.0 / 365.0) * sum)));
}

float F_AngoloOrario(float h) {
    const float w = (12.0f - h) * 15.0f;
    if (!std::isfinite(w)) {
        throw RunError(err::Overflow);
    }
    return w;
}

float F_AngoloZenit(double a, double b, float w) {
    const double ra = F_GradiRad(a);
    const double rb = F_GradiRad(b);
    const double rw = F_GradiRad(w);
    const double cosZ = std::sin(ra) * std::sin(rb) + std::cos(rb) * std::cos(ra) * std::cos(rw);
    // The cosine is narrowed to float before the arc cosine, and the radian result is converted
    // back to degrees.
    return singleResult(F_RadGradi(F_ArcCos(num::toSingle(arith::finite(cosZ)))));
}

float F_AltezzaSolare(float z) {
    // For example, z = 68.45 gives an altitude of 21.55.
    const float alt = 90.0f - z;
    if (!std::isfinite(alt)) {
        throw RunError(err::Overflow);
    }
    return alt;
}

}  // namespace solvan::calc
