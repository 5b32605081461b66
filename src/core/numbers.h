// Numbers as text.
//
// The sizing window keeps its inputs and results as texts of its controls, and later
// calculations read earlier results back from those texts; display rounding is therefore
// part of the results. These functions are the one place where text becomes a number and a
// number becomes text, always with "." as decimal separator and "," for thousands,
// whatever the user's locale.
//
// Single-precision values (float) are written with at most 7 significant digits, doubles
// with at most 15, the way the classic desktop run time did; rounding to a display pattern
// is half away from zero on that decimal form.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace solvan::num {

// The decimal number a text begins with: optional blanks, optional sign, digits, one ".",
// digits, optional exponent (e/E with optional sign and digits). 0 when the text begins with
// no number. "12abc" -> 12, ".5" -> 0.5, "" -> 0, "abc" -> 0, "Label1" -> 0, "1e3x" -> 1000.
double leadingNumber(QStringView text);

// Shortest general text of a number: no trailing zeros, no trailing point, no grouping, "."
// as separator, "-" for negatives, exponent form ("1E+16", "1.5E-07") only where the plain
// form would need more digits than the type holds.
// float: 7 significant digits ("1.58", "9", "0.2"); double: 15 ("3375", "3224.9925").
QString generalText(float value);
QString generalText(double value);
QString generalText(std::int64_t value);
inline QString generalText(int value) {
    return generalText(static_cast<std::int64_t>(value));
}

// Display with a numeric pattern. Supported patterns are those the windows use:
//   "##,##0.00"  grouped thousands, two decimals    1234.5 -> "1,234.50"
//   "###0.00"    two decimals                        0.5 -> "0.50"
//   "##0.00"     two decimals                        1.955 -> "1.96"
//   "###.0"      one decimal, no forced integer digit 0.5 -> ".5", 3375 -> "3375.0"
//   "##.#0"      two decimals, no forced integer digit 0.5 -> ".50"
//   "#0 €"       whole number, at least one digit, literal suffix  632 -> "632 €"
//   "##"         whole number, nothing for 0          60 -> "60", 0 -> ""
// In general: '0' is a forced digit, '#' an optional one, ',' between integer placeholders
// turns grouping on, '.' starts the decimals, any other character is a literal copied as
// is. The integer part is never cut. The value is first written with its type's significant
// digits (7 float, 15 double), then rounded half away from zero to the pattern's decimals.
// A non-finite value raises RunError(err::Overflow).
QString formatNumber(double value, QStringView pattern);
QString formatNumber(float value, QStringView pattern);

// A display pattern read once, for the captions a calculation writes at every run:
//     static constexpr num::NumberPattern kKwh{u"##,##0.00"};
//     label = num::formatNumber(ht, kKwh);
// Same rules and same texts as formatNumber(value, QStringView); only the reading of the
// pattern is done ahead. The pattern text is not copied: it must outlive the NumberPattern
// (a string literal does).
class NumberPattern {
public:
    constexpr explicit NumberPattern(QStringView pattern) noexcept : text_(pattern) {
        bool placeholderSeen = false;
        bool commaPending = false;
        bool forcedSeen = false;
        bool onlyPlaceholders = true;  // nothing but '0', '#', ',' and one '.'
        bool commas = false;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const char16_t c = pattern.utf16()[i];
            const bool placeholder = c == u'0' || c == u'#';
            if (point_ < 0) {
                if (c == u'.') {
                    point_ = i;
                } else if (placeholder) {
                    grouping_ = grouping_ || commaPending;
                    ++intPlaces_;
                    forcedSeen = forcedSeen || c == u'0';
                    minIntDigits_ += forcedSeen ? 1 : 0;
                    placeholderSeen = true;
                } else if (c == u',') {
                    commaPending = commaPending || placeholderSeen;
                    commas = true;
                } else {
                    onlyPlaceholders = false;
                }
            } else if (placeholder) {
                ++decimals_;
                if (c == u'0') {
                    minDecimals_ = decimals_;
                }
            } else {
                onlyPlaceholders = false;
            }
        }
        // Commas are dropped when they turn grouping on and copied as literals otherwise.
        plain_ = onlyPlaceholders && (intPlaces_ > 0 || point_ >= 0) && (!commas || grouping_);
    }

    [[nodiscard]] constexpr QStringView text() const noexcept { return text_; }
    [[nodiscard]] constexpr qsizetype point() const noexcept { return point_; }  // -1: none
    [[nodiscard]] constexpr int intPlaces() const noexcept { return intPlaces_; }
    [[nodiscard]] constexpr int minIntDigits() const noexcept { return minIntDigits_; }
    [[nodiscard]] constexpr int decimals() const noexcept { return decimals_; }
    [[nodiscard]] constexpr int minDecimals() const noexcept { return minDecimals_; }
    [[nodiscard]] constexpr bool grouping() const noexcept { return grouping_; }
    // Placeholders and separators only, no literal: the text is sign, integer digits,
    // point, decimals, whatever the order of '#' and '0'.
    [[nodiscard]] constexpr bool plain() const noexcept { return plain_; }

private:
    QStringView text_;
    qsizetype point_ = -1;   // index of the decimal point
    int intPlaces_ = 0;      // '0'/'#' before the point
    int minIntDigits_ = 0;   // places from the first integer '0' to the point
    int decimals_ = 0;       // '0'/'#' after the point
    int minDecimals_ = 0;    // up to and including the last '0' after the point
    bool grouping_ = false;  // a ',' between two integer placeholders
    bool plain_ = false;
};

QString formatNumber(double value, const NumberPattern& pattern);
QString formatNumber(float value, const NumberPattern& pattern);

// The number the text of formatNumber(value, pattern) reads as (parseNumber of that text),
// without making the text: for a figure that is stored as it is displayed.
double displayedValue(double value, const NumberPattern& pattern);

// Append the text of formatNumber / generalText to `text`, without a string of their own:
// for a caption assembled from several numbers (reserve the room first).
void appendNumber(QString& text, float value, const NumberPattern& pattern);
void appendGeneralText(QString& text, float value);

// Conversions to 16- and 32-bit integers: nearest integer, halves to even (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). Out of range or not finite: RunError(err::Overflow).
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

// Conversion to single precision: rounds to the nearest float. A finite value beyond the
// float range, or a non-finite value, raises RunError(err::Overflow).
float toSingle(double value);

// Whole-text conversion to a number: blanks around are allowed, the rest must be one
// decimal number ("." separator, optional sign and exponent). "" or "12abc" raise
// RunError(err::TypeMismatch); a finite text beyond the double range raises err::Overflow.
double parseNumber(QStringView text);

// Whole-text conversions to the integer types: parseNumber, then toInt16 / toInt32.
std::int16_t parseInt16(QStringView text);
std::int32_t parseInt32(QStringView text);
float parseSingle(QStringView text);

}  // namespace solvan::num
