/*
 * Checks single reference-table values, each given as text with its column's name, and returns an
 * Italian message naming the first rule broken, or an empty string when the value passes. Each
 * public check first refuses control characters, then picks a rule by comparing the column name
 * without regard to case: a non-blank name, a fixed list of words, a provenance JSON, or a numeric
 * range applied by rangeProblem through numberOf. In surfaceProblem, kitProblem and
 * batteryProblem, a column that no rule names passes; in localityProblem it must still be a finite
 * number. monthPairProblem takes numbers that are already parsed, so it runs after the per-column
 * checks.
 */
#include "data/referencerules.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "data/localitysource.h"

#include <cmath>
#include <limits>
#include <optional>

namespace solvan::data::rules {

namespace {

// Inclusive bounds of a numeric column, plus the unit and noun spliced into the out-of-range
// message; in that message the unit follows only the upper bound.
struct Range {
    double low;
    double high;
    QString unit;
    QString noun = QStringLiteral("valore");  // what the value is, for the message
};

// The text as a finite number, or nothing when num::parseNumber throws RunError or yields NaN or
// an infinity, so unparsable and overflowing text are both treated as non-numeric.
std::optional<double> numberOf(const QString& text) {
    try {
        const double v = num::parseNumber(text);
        if (!std::isfinite(v)) {
            return std::nullopt;
        }
        return v;
    } catch (const RunError&) {
        return std::nullopt;
    }
}

// Both bounds are inclusive: with the altitude range, "4900" passes, while "4900.5" fails with a
// message naming altitudine, the text, -10, 4900 and " m".
QString rangeProblem(const QString& text, const Range& r) {
    const std::optional<double> v = numberOf(text);
    if (!v) {
        return QStringLiteral("valore mancante o non numerico \"%1\"").arg(text);
    }
    if (*v < r.low || *v > r.high) {
        return QStringLiteral("%1 %2 fuori dall'intervallo da %3 a %4%5")
            .arg(r.noun, text, num::generalText(r.low), num::generalText(r.high), r.unit);
    }
    return {};
}

// Blank and whitespace-only names count as missing; nothing else about the text is restricted
// here.
QString nameProblem(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("valore mancante");
    }
    return {};
}

// An exact match that ignores case, which lets the database's "WHh7" and the CSV's "whh7" reach
// the same rule.
bool is(const QString& column, const char* name) {
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// "Hh7", "hh7", "WHh7", "whh7": the month of an irradiation column, 0 when it is none.
int month(const QString& column, const char* prefix) {
    const QString p = QLatin1String(prefix);
    if (!column.startsWith(p, Qt::CaseInsensitive)) {
        return 0;
    }
    bool ok = false;
    const int m = column.mid(p.size()).toInt(&ok);
    // With prefix "Hh", "Hh7" gives 7, while "Hh13", "Hh0" and "Hhx" give 0; "WHh7" also gives 0,
    // because it does not start with "Hh".
    return ok && m >= 1 && m <= 12 ? m : 0;
}

}  // namespace

// Looks for any character of Unicode category Cc, which covers NUL, tab, carriage return and line
// feed, so a name holding a line break is refused.
bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

QString localityProblem(const QString& column, const QString& text) {
    if (hasControlCharacter(text)) {
        return QStringLiteral("il testo contiene caratteri di controllo");
    }
    const QString deg = QStringLiteral(" gradi");
    const QString none;
    // The order of these tests matters: "Latitudine" is matched before the whole-degree names, and
    // the month prefixes are tried only after every exact name.
    if (is(column, "Provincia")) {
        return nameProblem(text);
    }
    if (is(column, "Altitudine")) {
        return rangeProblem(
            text, {kMinAltitude, kMaxAltitude, QStringLiteral(" m"), QStringLiteral("altitudine")});
    }
    if (is(column, "Latitudine")) {
        return rangeProblem(text, {kMinLatitude, kMaxLatitude, deg, QStringLiteral("latitudine")});
    }
    if (is(column, "LatGradi") || is(column, "lat_gradi")) {
        // Whole degrees lie in the same band, truncated.
        return rangeProblem(text, {std::floor(kMinLatitude), kMaxLatitude, deg});
    }
    // Unlike latitude, longitude is not narrowed to Italy's band.
    if (is(column, "Longitudine") || is(column, "LonGradi") || is(column, "lon_gradi")) {
        return rangeProblem(text, {-180.0, 180.0, deg});
    }
    if (is(column, "LatPrimi") || is(column, "lat_primi") || is(column, "LonPrimi") ||
        is(column, "lon_primi")) {
        return rangeProblem(text, {0.0, 60.0, QStringLiteral(" primi")});
    }
    // A month outside 1-12, such as "Hh13", gives 0 here and ends up in the generic numeric check
    // at the end.
    if (month(column, "Hh") > 0) {
        return rangeProblem(text, {0.0, kMaxIrradiation, QStringLiteral(" MJ/m²"),
                                   QStringLiteral("irraggiamento")});
    }
    // The kWh ceiling is the MJ ceiling divided by 3.6, about 11.1 kWh/m² for 40 MJ/m².
    if (month(column, "WHh") > 0) {
        return rangeProblem(text, {0.0, kMaxIrradiation / kMjPerKwh, QStringLiteral(" kWh/m²"),
                                   QStringLiteral("irraggiamento")});
    }
    if (is(column, "Tipo")) {
        // The comparison is exact and case-sensitive, so "Comune" or " comune" is refused.
        for (const char* t : {kTipoComune, kTipoStazione, kTipoUtente, kTipoTabella}) {
            if (text == QLatin1StringView(t)) {
                return none;
            }
        }
        return QStringLiteral("tipo \"%1\" sconosciuto (comune, stazione, utente o tabella)")
            .arg(text);
    }
    // The message is whatever parseSourceJson reports; the parsed source itself is discarded,
    // since only whether it parses matters here.
    if (is(column, "Provenienza")) {
        LocalitySource source;
        return parseSourceJson(text, source);
    }
    // The Id is accepted as it stands, with no numeric check.
    if (is(column, "id")) {
        return none;
    }
    // Any other locality column only has to be a finite number: the range spans every finite
    // double, so only non-numeric text fails.
    return rangeProblem(
        text, {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), none});
}

QString monthPairProblem(double mj, double kwh) {
    // With mj 18 and kwh 5.03, 18 / 3.6 = 5.0 differs from kwh by 0.03, which is over the 0.02
    // tolerance, so the pair is refused; kwh 5.01 would pass.
    if (std::abs(mj / kMjPerKwh - kwh) > kKwhTolerance) {
        return QStringLiteral("%1 kWh/m² non corrisponde a %2 MJ/m² (MJ / 3,6)")
            .arg(num::generalText(kwh), num::generalText(mj));
    }
    return {};
}

QString surfaceProblem(const QString& column, const QString& text) {
    if (hasControlCharacter(text)) {
        return QStringLiteral("il testo contiene caratteri di controllo");
    }
    if (is(column, "TipoSuperficie") || is(column, "tipo_superficie")) {
        return nameProblem(text);
    }
    if (is(column, "riflettanza")) {
        // Reflectance has no unit and keeps the default noun "valore".
        return rangeProblem(text, {0.0, 1.0, QString()});
    }
    return {};
}

QString kitProblem(const QString& column, const QString& text) {
    if (hasControlCharacter(text)) {
        return QStringLiteral("il testo contiene caratteri di controllo");
    }
    if (is(column, "nomeKit")) {
        return nameProblem(text);
    }
    // Counts are 16-bit integers in the sizing; voltage and structure prices 32-bit; the other
    // figures singles, kept to a sane ceiling (no kit costs a billion euro or spans 1 km²).
    constexpr double k16 = 32767.0;
    constexpr double k32 = 2147483647.0;
    constexpr double kFigure = 1e9;
    const QString none;
    // Counts and prices must be non-negative; fractional text such as "2.5" still passes, because
    // only the range is tested.
    if (is(column, "Nstringe") || is(column, "NmoduliStringa") || is(column, "NmoduliTot")) {
        return rangeProblem(text, {0.0, k16, none});
    }
    if (is(column, "StringaTensione") || is(column, "PrezzoStruTerrazzo") ||
        is(column, "PrezzoStruFalda")) {
        return rangeProblem(text, {0.0, k32, none});
    }
    if (is(column, "PotenzaKit") || is(column, "AreaI") || is(column, "PrezzoInverter") ||
        is(column, "PrezzoTerrazzo") || is(column, "PrezzoFalda")) {
        return rangeProblem(text, {0.0, kFigure, none});
    }
    return {};
}

QString batteryProblem(const QString& column, const QString& text) {
    if (hasControlCharacter(text)) {
        return QStringLiteral("il testo contiene caratteri di controllo");
    }
    if (is(column, "nome")) {
        return nameProblem(text);
    }
    if (is(column, "capacita_kwh")) {
        return rangeProblem(text, {kMinBatteryKwh, kMaxBatteryKwh, QStringLiteral(" kWh"),
                                   QStringLiteral("capacità")});
    }
    if (is(column, "potenza_kw")) {
        return rangeProblem(
            text, {kMinBatteryKw, kMaxBatteryKw, QStringLiteral(" kW"), QStringLiteral("potenza")});
    }
    // rendimento is checked as a percentage from 50 to 100, so a fraction such as 0.9 is refused.
    if (is(column, "rendimento")) {
        return rangeProblem(text, {kMinBatteryEfficiency, kMaxBatteryEfficiency,
                                   QStringLiteral(" %"), QStringLiteral("rendimento")});
    }
    if (is(column, "prezzo")) {
        return rangeProblem(
            text, {0.0, kMaxBatteryPrice, QStringLiteral(" €"), QStringLiteral("prezzo")});
    }
    return {};
}

}  // namespace solvan::data::rules
