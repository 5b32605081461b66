#include "core/numbers.h"

#include "core/runerror.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

// Everything here goes through <charconv>: unlike printf and strtod it ignores the C locale,
// which QCoreApplication sets from the environment on Unix (an Italian desktop would otherwise
// turn "1.5" into "1,5" on the way out and stop at the "." on the way in).

namespace solvan::num {

namespace {

// Significant digits the classic run time wrote for each floating type.
constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n';
}

bool isDigit(char16_t u) {
    return u >= u'0' && u <= u'9';
}

// ---------------------------------------------------------------------------------------------
// Text -> number

// The decimal number found at the start of a text (after the blanks have been skipped).
struct Scan {
    qsizetype end = 0;  // index just past the number, 0 when there is none
    bool negative = false;
    bool nonZero = false;             // a nonzero mantissa digit was seen
    long long magnitude = 0;          // decimal exponent of the leading nonzero digit (estimate)
    QVarLengthArray<char, 64> ascii;  // the number without its sign, for std::from_chars
};

// Reads [sign] digits [. digits] [e|E [sign] digits] from text[pos]; an exponent marker
// without digits after it is not part of the number ("1e" is 1). Leaves scan.end at 0 when
// the text holds no mantissa digit at pos.
void scanNumber(QStringView text, qsizetype pos, Scan& scan) {
    const qsizetype n = text.size();
    qsizetype i = pos;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        scan.negative = text[i] == u'-';
        ++i;
    }
    // The magnitude is only needed to tell overflow from underflow when from_chars gives up,
    // so it counts leading zeros and integer digits with saturating arithmetic.
    long long intDigits = 0;        // integer digits after the leading zeros
    long long zerosAfterPoint = 0;  // fraction zeros before the first nonzero digit
    bool mantissaDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (isDigit(u)) {
            mantissaDigit = true;
            if (u != u'0') {
                scan.nonZero = true;
            }
            if (!point) {
                if (scan.nonZero && intDigits < (1LL << 40)) {
                    ++intDigits;
                }
            } else if (!scan.nonZero && zerosAfterPoint < (1LL << 40)) {
                ++zerosAfterPoint;
            }
            scan.ascii.append(static_cast<char>(u));
        } else if (u == u'.' && !point) {
            point = true;
            scan.ascii.append('.');
        } else {
            break;
        }
    }
    if (!mantissaDigit) {
        scan.ascii.clear();
        return;
    }
    scan.end = i;
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            expNegative = text[j] == u'-';
            ++j;
        }
        if (j < n && isDigit(text[j].unicode())) {
            scan.ascii.append('e');
            if (expNegative) {
                scan.ascii.append('-');
            }
            for (; j < n && isDigit(text[j].unicode()); ++j) {
                scan.ascii.append(static_cast<char>(text[j].unicode()));
                if (exponent < (1LL << 40)) {
                    exponent = exponent * 10 + (text[j].unicode() - u'0');
                }
            }
            if (expNegative) {
                exponent = -exponent;
            }
            scan.end = j;
        }
    }
    scan.magnitude = (intDigits > 0 ? intDigits - 1 : -zerosAfterPoint - 1) + exponent;
}

// The value of a scanned number. Beyond the double range: err::Overflow; below it: 0.
double scannedValue(const Scan& scan) {
    if (!scan.nonZero) {
        return 0.0;
    }
    double value = 0.0;
    const char* first = scan.ascii.constData();
    const auto [ptr, ec] =
        std::from_chars(first, first + scan.ascii.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (scan.magnitude > 0) {
            throw RunError(err::Overflow);
        }
        return 0.0;  // too small for a double: the run time read it as 0 as well
    }
    if (ec != std::errc() || !std::isfinite(value)) {
        throw RunError(err::Overflow);
    }
    return scan.negative ? -value : value;
}

qsizetype skipBlanks(QStringView text, qsizetype pos) {
    while (pos < text.size() && isBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

// ---------------------------------------------------------------------------------------------
// Number -> decimal digits

// A finite value written with a fixed number of significant digits: value = ±0.d1d2d3... but
// kept as d1.d2d3... × 10^exponent. `digits` holds only significant digits; zero is count 0.
struct Decimal {
    std::array<char, kDoubleDigits + 2> digits{};  // room for the carry of a rounding
    int count = 0;
    int exponent = 0;
    bool negative = false;

    [[nodiscard]] char at(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }
};

// Powers of ten a double holds exactly.
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;

void dropTrailingZeros(Decimal& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
}

// Writes the `count` low decimal digits of v, two at a time.
void writeDigits(std::uint64_t v, int count, char* out) {
    static constexpr std::string_view kPairs =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    int i = count;
    while (i >= 2) {
        const auto pair = static_cast<std::size_t>(v % 100);
        v /= 100;
        out[--i] = kPairs[2 * pair + 1];
        out[--i] = kPairs[2 * pair];
    }
    if (i == 1) {
        out[0] = static_cast<char>('0' + v % 10);
    }
}

// Fast path of toDecimal for positive a, giving the very digits std::to_chars gives (correct
// rounding of the binary value, exact ties to even) in a fraction of its time; the captions
// of a recompute call it some fifty times. The digits are the integer n nearest to
// a * 10^k, k chosen so that 10^(significant-1) <= n < 10^significant. With 10^k exact
// (k <= 22), fma recovers the rounding error of the product, so p + err is the exact
// product and the half-way decision is exact as well. Returns false outside that range
// (for doubles, about a < 1e-8 or a >= 1e15), where to_chars does the work.
bool scaledDigits(double a, int significant, Decimal& d) {
    const int binaryExponent =
        static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
    // log10(2) * binary exponent: the decimal exponent or one less.
    int e = static_cast<int>(std::floor(binaryExponent * 0.30102999566398120));
    const double lo = kPow10[significant - 1];
    const double hi = kPow10[significant];
    for (;;) {
        const int k = significant - 1 - e;
        if (k < 0 || k > kMaxExactPow10) {
            return false;
        }
        const double scale = kPow10[k];
        const double p = a * scale;
        // p < lo only when the exact product is below lo, p > hi only when it is above hi,
        // so each correction moves e once and never back.
        if (p < lo) {
            --e;
            continue;
        }
        if (p > hi) {
            ++e;
            continue;
        }
        double n = std::floor(p);
        const double frac = p - n;  // exact: p < 2^53
        // The exact product is p + err with |err| at most half a unit of p, and frac is a
        // whole number of those units: only frac == 0.5 needs err (fma gives it exactly).
        bool up = frac > 0.5;
        if (frac == 0.5) {
            const double err = std::fma(a, scale, -p);
            up = err > 0.0 || (err == 0.0 && std::fmod(n, 2.0) != 0.0);
        }
        if (up) {
            n += 1.0;
        }
        if (n >= hi) {  // 9.99...95 rounded up, or p == hi: one digit more
            n = lo;
            ++e;
        }
        writeDigits(static_cast<std::uint64_t>(n), significant, d.digits.data());
        d.count = significant;
        d.exponent = e;
        dropTrailingZeros(d);
        return true;
    }
}

// Writes |value| with `significant` digits (correctly rounded from the binary value, as the
// run time's own conversion did) and drops the trailing zeros.
template <typename T>
Decimal toDecimal(T value, int significant) {
    if (!std::isfinite(value)) {
        throw RunError(err::Overflow);
    }
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) {
        d.negative = false;
        return d;
    }
    if (scaledDigits(std::fabs(static_cast<double>(value)), significant, d)) {
        return d;
    }
    // "d.ddddddddddddddde-308": 1 + 1 + 14 + 5 characters at most for a double.
    std::array<char, 40> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific, significant - 1);
    const char* p = buf.data();
    const char* end = res.ptr;
    d.digits[d.count++] = *p++;
    if (p < end && *p == '.') {
        ++p;
    }
    while (p < end && *p != 'e') {
        d.digits[d.count++] = *p++;
    }
    ++p;  // 'e'
    int exponent = 0;
    const bool expNegative = *p == '-';
    ++p;  // to_chars always writes the exponent's sign
    for (; p < end; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    d.exponent = expNegative ? -exponent : exponent;
    dropTrailingZeros(d);
    return d;
}

// Rounds d half away from zero so that it has no digit below 10^-decimals.
void roundToDecimals(Decimal& d, int decimals) {
    const long long keep = static_cast<long long>(d.exponent) + 1 + decimals;
    if (keep >= d.count) {
        return;
    }
    if (keep < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = static_cast<int>(keep);
    if (!up) {
        dropTrailingZeros(d);
        return;
    }
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') {
        --i;
    }
    if (i < 0) {
        // All nines (or nothing kept): the carry becomes a new leading 1.
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
        return;
    }
    ++d.digits[i];
    d.count = i + 1;
}

// ---------------------------------------------------------------------------------------------
// General text

QString generalTextOf(const Decimal& d, int typeDigits) {
    if (d.count == 0) {
        return QStringLiteral("0");
    }
    std::array<char, 64> buf;
    int n = 0;
    if (d.negative) {
        buf[n++] = '-';
    }
    if (d.exponent >= -5 && d.exponent < typeDigits) {
        if (d.exponent < 0) {
            buf[n++] = '0';
            buf[n++] = '.';
            for (int k = -1; k > d.exponent; --k) {
                buf[n++] = '0';
            }
            std::memcpy(buf.data() + n, d.digits.data(), static_cast<size_t>(d.count));
            n += d.count;
        } else {
            for (int k = 0; k <= d.exponent; ++k) {
                buf[n++] = d.at(k);
            }
            if (d.count > d.exponent + 1) {
                buf[n++] = '.';
                for (int k = d.exponent + 1; k < d.count; ++k) {
                    buf[n++] = d.digits[k];
                }
            }
        }
    } else {
        buf[n++] = d.digits[0];
        if (d.count > 1) {
            buf[n++] = '.';
            std::memcpy(buf.data() + n, d.digits.data() + 1, static_cast<size_t>(d.count - 1));
            n += d.count - 1;
        }
        buf[n++] = 'E';
        buf[n++] = d.exponent < 0 ? '-' : '+';
        const int e = std::abs(d.exponent);
        if (e >= 100) {
            buf[n++] = static_cast<char>('0' + e / 100);
        }
        buf[n++] = static_cast<char>('0' + e / 10 % 10);
        buf[n++] = static_cast<char>('0' + e % 10);
    }
    return QString::fromLatin1(buf.data(), n);
}

// ---------------------------------------------------------------------------------------------
// Display patterns

bool isPlaceholder(char16_t c) {
    return c == u'0' || c == u'#';
}

// What a pattern asks for, read once per call (patterns are a handful of characters).
struct Pattern {
    qsizetype point = -1;   // index of the decimal point, -1 when none
    int intPlaces = 0;      // '0'/'#' before the point
    int minIntDigits = 0;   // places from the first integer '0' to the point
    int decimals = 0;       // '0'/'#' after the point
    int minDecimals = 0;    // up to and including the last '0' after the point
    bool grouping = false;  // a ',' between two integer placeholders
};

Pattern readPattern(const char16_t* s, qsizetype n) {
    Pattern p;
    bool placeholderSeen = false;
    bool commaPending = false;
    bool forcedSeen = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (p.point < 0) {
            if (c == u'.') {
                p.point = i;
            } else if (isPlaceholder(c)) {
                p.grouping = p.grouping || commaPending;
                ++p.intPlaces;
                forcedSeen = forcedSeen || c == u'0';
                p.minIntDigits += forcedSeen ? 1 : 0;
                placeholderSeen = true;
            } else if (c == u',' && placeholderSeen) {
                commaPending = true;
            }
        } else if (isPlaceholder(c)) {
            ++p.decimals;
            if (c == u'0') {
                p.minDecimals = p.decimals;
            }
        }
    }
    return p;
}

template <typename T>
QString formatWith(T value, int typeDigits, QStringView pattern) {
    if (!std::isfinite(value)) {
        throw RunError(err::Overflow);
    }
    if (pattern.isEmpty()) {
        return generalTextOf(toDecimal(value, typeDigits), typeDigits);
    }
    const char16_t* s = pattern.utf16();
    const qsizetype n = pattern.size();
    const Pattern p = readPattern(s, n);
    Decimal d = toDecimal(value, typeDigits);
    roundToDecimals(d, p.decimals);
    if (d.count == 0) {
        d.negative = false;  // a value that rounds to zero shows no sign
    }

    // Integer digits, most significant first, padded with the forced zeros; none at all for 0
    // under a pattern without a forced integer digit ("##" shows nothing, "###.0" ".5").
    const int naturalInt = d.count > 0 && d.exponent >= 0 ? d.exponent + 1 : 0;
    const int intDigits = std::max(naturalInt, p.minIntDigits);
    QVarLengthArray<char, 32> intText(intDigits);
    for (int k = 0; k < intDigits; ++k) {
        intText[k] = d.at(d.exponent - (intDigits - 1 - k));
    }
    // Decimal digits shown: the forced ones, then the optional ones as long as they are not
    // trailing zeros.
    int shownDecimals = p.decimals;
    while (shownDecimals > p.minDecimals && d.at(d.exponent + shownDecimals) == '0') {
        --shownDecimals;
    }

    // Every pattern character gives at most one character, plus the sign, the integer digits
    // beyond the placeholders and their grouping commas.
    QVarLengthArray<char16_t, 64> buf(1 + n + intDigits + intDigits / 3);
    char16_t* out = buf.data();
    if (d.negative) {
        *out++ = u'-';
    }
    auto writeInteger = [&](int from, int to) {  // intText[from..to], grouped if asked
        for (int k = std::max(from, 0); k <= to; ++k) {
            if (p.grouping && k > 0 && (intDigits - k) % 3 == 0) {
                *out++ = u',';
            }
            *out++ = static_cast<char16_t>(intText[k]);
        }
    };
    // Digits are right-aligned on the integer placeholders; those that do not fit go with the
    // first one, so the integer part is never cut. Grouping commas follow the digits, not the
    // pattern: with grouping the whole integer is written at the first placeholder.
    const int offset = intDigits - p.intPlaces;  // digits beyond the placeholders
    int intPlace = 0;
    int decPlace = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        const bool inInteger = p.point < 0 || i < p.point;
        if (i == p.point) {
            if (p.intPlaces == 0) {  // ".00": the integer digits still go before the point
                writeInteger(0, intDigits - 1);
            }
            *out++ = u'.';
        } else if (inInteger && isPlaceholder(c)) {
            if (p.grouping) {
                if (intPlace == 0) {
                    writeInteger(0, intDigits - 1);
                }
            } else {
                writeInteger(intPlace == 0 ? 0 : intPlace + offset, intPlace + offset);
            }
            ++intPlace;
        } else if (!inInteger && isPlaceholder(c)) {
            if (decPlace < shownDecimals) {
                *out++ = static_cast<char16_t>(d.at(d.exponent + 1 + decPlace));
            }
            ++decPlace;
        } else if (!(p.grouping && inInteger && c == u',')) {
            *out++ = c;
        }
    }
    return QString(reinterpret_cast<const QChar*>(buf.data()), out - buf.data());
}

}  // namespace

double leadingNumber(QStringView text) {
    Scan scan;
    scanNumber(text, skipBlanks(text, 0), scan);
    if (scan.end == 0) {
        return 0.0;
    }
    return scannedValue(scan) + 0.0;  // + 0.0 turns "-0" into 0
}

QString generalText(float value) {
    return generalTextOf(toDecimal(value, kFloatDigits), kFloatDigits);
}

QString generalText(double value) {
    return generalTextOf(toDecimal(value, kDoubleDigits), kDoubleDigits);
}

QString generalText(std::int64_t value) {
    return QString::number(value);
}

QString formatNumber(double value, QStringView pattern) {
    return formatWith(value, kDoubleDigits, pattern);
}

QString formatNumber(float value, QStringView pattern) {
    return formatWith(value, kFloatDigits, pattern);
}

namespace {

// Nearest integer with halves to even, whatever the floating-point rounding mode. Exact for
// every double: x - floor(x) loses nothing, and beyond 2^52 every double is already whole.
double roundHalfEven(double x) {
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5) {
        return f + 1.0;
    }
    if (diff < 0.5) {
        return f;
    }
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

template <typename I>
I toInteger(double value) {
    if (!std::isfinite(value)) {
        throw RunError(err::Overflow);
    }
    const double r = roundHalfEven(value);
    if (r < static_cast<double>(std::numeric_limits<I>::min()) ||
        r > static_cast<double>(std::numeric_limits<I>::max())) {
        throw RunError(err::Overflow);
    }
    return static_cast<I>(r);
}

}  // namespace

std::int16_t toInt16(double value) {
    return toInteger<std::int16_t>(value);
}

std::int32_t toInt32(double value) {
    return toInteger<std::int32_t>(value);
}

float toSingle(double value) {
    // Values from FLT_MAX up to half a unit beyond it still round to FLT_MAX; the half-way
    // point 2^128 - 2^103 itself rounds to even, which is infinity.
    constexpr double kLimit = 0x1.ffffffp127;
    if (!std::isfinite(value) || std::fabs(value) >= kLimit) {
        throw RunError(err::Overflow);
    }
    return static_cast<float>(value);
}

double parseNumber(QStringView text) {
    Scan scan;
    const qsizetype start = skipBlanks(text, 0);
    scanNumber(text, start, scan);
    if (scan.end == 0 || skipBlanks(text, scan.end) != text.size()) {
        throw RunError(err::TypeMismatch);
    }
    return scannedValue(scan) + 0.0;
}

std::int16_t parseInt16(QStringView text) {
    return toInt16(parseNumber(text));
}

std::int32_t parseInt32(QStringView text) {
    return toInt32(parseNumber(text));
}

float parseSingle(QStringView text) {
    return toSingle(parseNumber(text));
}

}  // namespace solvan::num
