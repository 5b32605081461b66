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
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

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

// Powers of ten a double holds exactly.
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;

// The common texts ("4.35", "-12", "3375.0 kWh") without the general scan: [sign] digits
// [. digits] and no exponent. Their digits, point left out, are a whole number M < 2^53 and
// the value is M / 10^f for f decimals (f <= 22): both are exact doubles, so the one
// division rounds correctly, as from_chars does. Returns false where the general scan has
// to decide (no digit, an exponent marker, too many digits).
bool quickScan(QStringView text, qsizetype pos, double& value, qsizetype& end) {
    const char16_t* const first = text.utf16();
    const char16_t* const last = first + text.size();
    const char16_t* c = first + pos;
    const bool negative = c < last && *c == u'-';
    if (c < last && (*c == u'+' || *c == u'-')) {
        ++c;
    }
    std::uint64_t mantissa = 0;
    const char16_t* const intStart = c;
    for (; c < last && isDigit(*c); ++c) {
        mantissa = mantissa * 10 + (*c - u'0');
    }
    qsizetype digits = c - intStart;
    qsizetype decimals = 0;
    if (c < last && *c == u'.') {
        const char16_t* const decStart = ++c;
        for (; c < last && isDigit(*c); ++c) {
            mantissa = mantissa * 10 + (*c - u'0');
        }
        decimals = c - decStart;
        digits += decimals;
    }
    // 19 digits always fit 64 bits; more (or an exponent) is the general scan's business.
    if (digits == 0 || digits > 19 || (c < last && (*c == u'e' || *c == u'E')) ||
        mantissa > (std::uint64_t{1} << 53) || decimals > kMaxExactPow10) {
        return false;
    }
    // Below 2^53 the signed conversion is exact and cheaper than the unsigned one.
    const double magnitude =
        static_cast<double>(static_cast<std::int64_t>(mantissa)) / kPow10[decimals];
    value = negative ? -magnitude : magnitude;
    end = c - first;
    return true;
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

void dropTrailingZeros(Decimal& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
}

// Writes the `count` low decimal digits of v, two at a time.
inline void writeDigits(std::uint64_t v, int count, char* out) {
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

// Powers of ten as whole numbers, 10^0 … 10^19 (the largest below 2^64).
constexpr std::array<std::uint64_t, 20> kPow10Int = [] {
    std::array<std::uint64_t, 20> t{};
    std::uint64_t p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

// n / 10^k for k = 0 … 19 with the divisor a constant in each branch, which the compiler
// turns into a multiplication (a 64-bit division by a variable takes tens of cycles).
template <std::size_t... K>
inline std::uint64_t divPow10(std::uint64_t n, int k, std::index_sequence<K...>) {
    std::uint64_t q = n;
    static_cast<void>(((k == static_cast<int>(K) ? (q = n / kPow10Int[K], true) : false) || ...));
    return q;
}

inline std::uint64_t divPow10(std::uint64_t n, int k) {
    return divPow10(n, k, std::make_index_sequence<kPow10Int.size()>());
}

// The half-way case of scaledInteger, rare enough to stay out of its way: the exact product
// a · scale is p + err, and the digits round up when err > 0, or to even when err == 0.
[[gnu::noinline, gnu::cold]] bool tieRoundsUp(double a, double scale, double p, std::uint64_t n) {
    const double err = std::fma(a, scale, -p);
    return err > 0.0 || (err == 0.0 && (n & 1) != 0);
}

// Fast path of toDecimal for positive a, giving the very digits std::to_chars gives (correct
// rounding of the binary value, exact ties to even) in a fraction of its time; every caption
// of a recompute goes through it. The digits are the integer n nearest to a * 10^k, k chosen
// so that 10^(significant-1) <= n < 10^significant, and `exponent` is the decimal exponent
// of n's leading digit (a ≈ n · 10^(exponent - significant + 1)). With 10^k exact
// (k <= 22), fma recovers the rounding error of the product, so p + err is the exact
// product and the half-way decision is exact as well. Returns false outside that range
// (for doubles, about a < 1e-8 or a >= 1e15), where to_chars does the work.
inline bool scaledInteger(double a, int significant, std::uint64_t& digits, int& exponent) {
    const int binaryExponent =
        static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
    // floor(binaryExponent · log10 2), 78913 / 2^18 being log10 2 closely enough for every
    // double exponent: the decimal exponent or one less.
    int e = (binaryExponent * 78913) >> 18;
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
        auto n = static_cast<std::uint64_t>(p);          // p < 2^53: truncation is the floor
        const double frac = p - static_cast<double>(n);  // exact
        // The exact product is p + err with |err| at most half a unit of p, and frac is a
        // whole number of those units: only frac == 0.5 needs err.
        const bool up = frac > 0.5 || (frac == 0.5 && tieRoundsUp(a, scale, p, n));
        if (up) {
            ++n;
        }
        if (n >= kPow10Int[significant]) {  // 9.99...95 rounded up, or p == hi: one digit more
            n = kPow10Int[significant - 1];
            ++e;
        }
        digits = n;
        exponent = e;
        return true;
    }
}

bool scaledDigits(double a, int significant, Decimal& d) {
    std::uint64_t n = 0;
    if (!scaledInteger(a, significant, n, d.exponent)) {
        return false;
    }
    writeDigits(n, significant, d.digits.data());
    d.count = significant;
    dropTrailingZeros(d);
    return true;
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

// Room for any general text: sign, "0.0000" and 15 digits, or 15 digits, point, "E+308".
constexpr int kGeneralRoom = 32;

// Writes the general text of d into out (kGeneralRoom characters); returns the length.
qsizetype writeGeneral(const Decimal& d, int typeDigits, char16_t* out) {
    if (d.count == 0) {
        out[0] = u'0';
        return 1;
    }
    char16_t* o = out;
    if (d.negative) {
        *o++ = u'-';
    }
    if (d.exponent >= -5 && d.exponent < typeDigits) {
        if (d.exponent < 0) {
            *o++ = u'0';
            *o++ = u'.';
            for (int k = -1; k > d.exponent; --k) {
                *o++ = u'0';
            }
            for (int k = 0; k < d.count; ++k) {
                *o++ = static_cast<char16_t>(d.digits[k]);
            }
        } else {
            for (int k = 0; k <= d.exponent; ++k) {
                *o++ = static_cast<char16_t>(d.at(k));
            }
            if (d.count > d.exponent + 1) {
                *o++ = u'.';
                for (int k = d.exponent + 1; k < d.count; ++k) {
                    *o++ = static_cast<char16_t>(d.digits[k]);
                }
            }
        }
    } else {
        *o++ = static_cast<char16_t>(d.digits[0]);
        if (d.count > 1) {
            *o++ = u'.';
            for (int k = 1; k < d.count; ++k) {
                *o++ = static_cast<char16_t>(d.digits[k]);
            }
        }
        *o++ = u'E';
        *o++ = d.exponent < 0 ? u'-' : u'+';
        const int e = std::abs(d.exponent);
        if (e >= 100) {
            *o++ = static_cast<char16_t>(u'0' + e / 100);
        }
        *o++ = static_cast<char16_t>(u'0' + e / 10 % 10);
        *o++ = static_cast<char16_t>(u'0' + e % 10);
    }
    return o - out;
}

QString textOf(const char16_t* s, qsizetype n) {
    return QString(reinterpret_cast<const QChar*>(s), n);
}

template <typename T>
QString generalTextOf(T value, int typeDigits) {
    std::array<char16_t, kGeneralRoom> buf;
    return textOf(buf.data(), writeGeneral(toDecimal(value, typeDigits), typeDigits, buf.data()));
}

// ---------------------------------------------------------------------------------------------
// Display patterns

bool isPlaceholder(char16_t c) {
    return c == u'0' || c == u'#';
}

constexpr int kPlainMaxDecimals = 6;
constexpr int kPlainMaxIntDigits = 24;

// Decimal digits of a whole number: 0 for 0, else floor(log10 v) + 1. 1233 / 4096 is
// log10 2 closely enough for 64 bits: the estimate from the bit width is exact or one short.
int digitCount(std::uint64_t v) {
    if (v == 0) {
        return 0;
    }
    const int t = (64 - std::countl_zero(v)) * 1233 >> 12;  // at most 19
    return t + (v >= kPow10Int[t] ? 1 : 0);
}

// A value laid out for a plain pattern (no literal to copy), ready to be written.
struct PlainText {
    std::array<char, kPlainMaxIntDigits + kPlainMaxDecimals> digits;  // integer, then decimals
    int intDigits = 0;
    int shownDecimals = 0;
    bool negative = false;
    bool grouping = false;
    bool point = false;

    [[nodiscard]] qsizetype length() const {
        return (negative ? 1 : 0) + intDigits +
               (grouping && intDigits > 0 ? (intDigits - 1) / 3 : 0) +
               (point ? 1 + shownDecimals : 0);
    }
    // Writes length() characters.
    void write(char16_t* o) const {
        if (negative) {
            *o++ = u'-';
        }
        int untilComma = grouping ? (intDigits - 1) % 3 + 1 : intDigits;
        for (int k = 0; k < intDigits; ++k) {
            if (untilComma == 0) {
                *o++ = u',';
                untilComma = 3;
            }
            --untilComma;
            *o++ = static_cast<char16_t>(digits[k]);
        }
        if (point) {
            *o++ = u'.';
            for (int k = 0; k < shownDecimals; ++k) {
                *o++ = static_cast<char16_t>(digits[intDigits + k]);
            }
        }
    }
};

// The fast way through a plain pattern: the value, written with its type's significant
// digits and rounded half away from zero to the pattern's decimals, is the whole number
// m = |value| · 10^decimals, computed from the digits of scaledInteger with integer
// arithmetic only. Returns false where the general way has to do it (a magnitude beyond
// the fast conversion, too many decimals or forced digits).
template <typename T>
bool layOutPlain(T value, int typeDigits, const NumberPattern& p, PlainText& t) {
    const int decimals = p.decimals();
    if (decimals > kPlainMaxDecimals || p.minIntDigits() > kPlainMaxIntDigits) {
        return false;
    }
    const double a = std::fabs(static_cast<double>(value));
    std::uint64_t m = 0;
    if (a != 0) {
        std::uint64_t n = 0;  // typeDigits digits, the leading one of weight 10^e
        int e = 0;
        if (!scaledInteger(a, typeDigits, n, e)) {
            return false;
        }
        const int nDecimals = typeDigits - 1 - e;  // digits of n after the point, may be <= 0
        if (nDecimals > decimals) {
            // Drop `cut` digits; the first of them decides the rounding. Dropping more
            // digits than n has leaves 0 (not even half a unit of the last decimal).
            const int cut = nDecimals - decimals;
            if (cut <= typeDigits) {
                const std::uint64_t q = divPow10(n, cut);
                m = q + (n - q * kPow10Int[cut] >= kPow10Int[cut] / 2 ? 1 : 0);
            }
        } else {
            // m = n · 10^(decimals - nDecimals) < 10^(e + 1 + decimals) must fit 64 bits.
            if (e + 1 + decimals > 19) {
                return false;
            }
            m = n * kPow10Int[decimals - nDecimals];
        }
    }
    t.negative = m != 0 && std::signbit(value);  // a value that rounds to zero shows no sign
    // Integer digits padded with the forced zeros; none at all for 0 under a pattern without
    // a forced integer digit ("##" shows nothing, "###.0" ".5").
    t.intDigits = std::max(digitCount(m) - decimals, p.minIntDigits());
    writeDigits(m, t.intDigits + decimals, t.digits.data());
    // Decimals shown: the forced ones, then the optional ones that are not trailing zeros.
    t.shownDecimals = decimals;
    while (t.shownDecimals > p.minDecimals() &&
           t.digits[t.intDigits + t.shownDecimals - 1] == '0') {
        --t.shownDecimals;
    }
    t.grouping = p.grouping();
    t.point = p.point() >= 0;
    return true;
}

// Any pattern, any finite value, through the decimal digits.
template <typename T>
QString formatGeneral(T value, int typeDigits, const NumberPattern& p) {
    const QStringView pattern = p.text();
    const char16_t* s = pattern.utf16();
    const qsizetype n = pattern.size();
    Decimal d = toDecimal(value, typeDigits);
    roundToDecimals(d, p.decimals());
    if (d.count == 0) {
        d.negative = false;  // a value that rounds to zero shows no sign
    }

    // Integer digits, most significant first, padded with the forced zeros; none at all for 0
    // under a pattern without a forced integer digit ("##" shows nothing, "###.0" ".5").
    const int naturalInt = d.count > 0 && d.exponent >= 0 ? d.exponent + 1 : 0;
    const int intDigits = std::max(naturalInt, p.minIntDigits());
    QVarLengthArray<char, 32> intText(intDigits);
    for (int k = 0; k < intDigits; ++k) {
        intText[k] = d.at(d.exponent - (intDigits - 1 - k));
    }
    // Decimal digits shown: the forced ones, then the optional ones as long as they are not
    // trailing zeros.
    int shownDecimals = p.decimals();
    while (shownDecimals > p.minDecimals() && d.at(d.exponent + shownDecimals) == '0') {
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
            if (p.grouping() && k > 0 && (intDigits - k) % 3 == 0) {
                *out++ = u',';
            }
            *out++ = static_cast<char16_t>(intText[k]);
        }
    };
    // Digits are right-aligned on the integer placeholders; those that do not fit go with the
    // first one, so the integer part is never cut. Grouping commas follow the digits, not the
    // pattern: with grouping the whole integer is written at the first placeholder.
    const int offset = intDigits - p.intPlaces();  // digits beyond the placeholders
    int intPlace = 0;
    int decPlace = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        const bool inInteger = p.point() < 0 || i < p.point();
        if (i == p.point()) {
            if (p.intPlaces() == 0) {  // ".00": the integer digits still go before the point
                writeInteger(0, intDigits - 1);
            }
            *out++ = u'.';
        } else if (inInteger && isPlaceholder(c)) {
            if (p.grouping()) {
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
        } else if (!(p.grouping() && inInteger && c == u',')) {
            *out++ = c;
        }
    }
    return textOf(buf.data(), out - buf.data());
}

template <typename T>
QString formatWith(T value, int typeDigits, const NumberPattern& p) {
    if (!std::isfinite(value)) {
        throw RunError(err::Overflow);
    }
    if (PlainText t; p.plain() && layOutPlain(value, typeDigits, p, t)) {
        QString text(t.length(), Qt::Uninitialized);
        t.write(reinterpret_cast<char16_t*>(text.data()));
        return text;
    }
    if (p.text().isEmpty()) {
        return generalTextOf(value, typeDigits);
    }
    return formatGeneral(value, typeDigits, p);
}

}  // namespace

double leadingNumber(QStringView text) {
    const qsizetype start = skipBlanks(text, 0);
    double value = 0.0;
    qsizetype end = 0;
    if (quickScan(text, start, value, end)) {
        return value + 0.0;  // + 0.0 turns "-0" into 0
    }
    Scan scan;
    scanNumber(text, start, scan);
    if (scan.end == 0) {
        return 0.0;
    }
    return scannedValue(scan) + 0.0;
}

QString generalText(float value) {
    return generalTextOf(value, kFloatDigits);
}

QString generalText(double value) {
    return generalTextOf(value, kDoubleDigits);
}

QString generalText(std::int64_t value) {
    if (value == 0) {
        return QStringLiteral("0");  // every phase without a kit
    }
    // The digits and the sign of a negative number, written directly: a design shows dozens.
    char16_t text[24];
    char16_t* const end = text + 24;
    char16_t* p = end;
    std::uint64_t magnitude = value < 0 ? 0u - std::uint64_t(value) : std::uint64_t(value);
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--p = u'-';
    }
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

QString formatNumber(double value, QStringView pattern) {
    return formatWith(value, kDoubleDigits, NumberPattern(pattern));
}

QString formatNumber(float value, QStringView pattern) {
    return formatWith(value, kFloatDigits, NumberPattern(pattern));
}

QString formatNumber(double value, const NumberPattern& pattern) {
    return formatWith(value, kDoubleDigits, pattern);
}

QString formatNumber(float value, const NumberPattern& pattern) {
    return formatWith(value, kFloatDigits, pattern);
}

void appendNumber(QString& text, float value, const NumberPattern& pattern) {
    if (PlainText t;
        pattern.plain() && std::isfinite(value) && layOutPlain(value, kFloatDigits, pattern, t)) {
        const qsizetype at = text.size();
        text.resize(at + t.length());
        t.write(reinterpret_cast<char16_t*>(text.data()) + at);
        return;
    }
    text.append(formatWith(value, kFloatDigits, pattern));
}

double displayedValue(double value, const NumberPattern& pattern) {
    if (PlainText t; pattern.plain() && std::isfinite(value) &&
                     layOutPlain(value, kDoubleDigits, pattern, t) && t.length() <= 64) {
        std::array<char16_t, 64> buf;
        t.write(buf.data());
        return parseNumber(QStringView(buf.data(), t.length()));
    }
    return parseNumber(formatWith(value, kDoubleDigits, pattern));
}

void appendGeneralText(QString& text, float value) {
    std::array<char16_t, kGeneralRoom> buf;
    const qsizetype n = writeGeneral(toDecimal(value, kFloatDigits), kFloatDigits, buf.data());
    text.append(QStringView(buf.data(), n));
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
    const qsizetype start = skipBlanks(text, 0);
    double value = 0.0;
    qsizetype end = 0;
    if (quickScan(text, start, value, end)) {
        if (skipBlanks(text, end) != text.size()) {
            throw RunError(err::TypeMismatch);
        }
        return value + 0.0;
    }
    Scan scan;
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
