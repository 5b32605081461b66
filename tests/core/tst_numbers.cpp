// Text <-> number conversions: the leading-number reading, general text, display patterns
// and the checked conversions to the integer and single types.
#include "core/numbers.h"
#include "core/runerror.h"

#include <QtTest>

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace solvan;

namespace {

// The value errorOf returns when the call does not throw, and the "no error" entry in the data
// tables.
constexpr int kNoError = 0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The run-time error number a call raises, kNoError when it returns.
int errorOf(const std::function<void()>& call) {
    // Only RunError is caught and turned into its number; any other exception still leaves the
    // test function.
    try {
        call();
    } catch (const RunError& e) {
        return e.number();
    }
    return kNoError;
}

// What a pattern made of placeholders only ("##,##0.00", "###.0", "##") shows for a value,
// built the slow way on the decimal text: `significant` digits from to_chars, rounded half
// away from zero to the pattern's decimals digit by digit.
QString plainText(double value, int significant, const num::NumberPattern& p) {
    // 64 characters are plenty for the scientific form of a magnitude with up to 15 significant
    // digits. fabs removes the sign, which is added back at the end.
    std::array<char, 64> buf{};
    // A precision of significant − 1 digits after the point gives `significant` digits in all; for
    // example, 1234.5 with 7 gives "1.234500e+03".
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific, significant - 1);
    const std::string sci(buf.data(), res.ptr);
    const size_t e = sci.find('e');
    // All the digits, the point after the first `point` of them.
    std::string digits = sci.substr(0, 1) + (e > 1 ? sci.substr(2, e - 2) : "");
    // The exponent plus one is the number of digits before the point: 4 for 1234.5.
    long point = std::stol(sci.substr(e + 1)) + 1;
    // For values below 1 the digits are padded on the left with zeros until one whole digit leads:
    // 0.005 with exponent −3 gets three zeros and point 1.
    if (point < 1) {
        digits.insert(0, static_cast<size_t>(1 - point), '0');
        point = 1;
    }
    // The digits kept are the whole digits plus the pattern's decimals: for 1234.5 with "##0.00",
    // 4 + 2 = 6.
    const auto keep = static_cast<size_t>(point + p.decimals());
    // The sign is already removed, so rounding the magnitude up on a 5 is rounding half away from
    // zero.
    const bool up = digits.size() > keep && digits[keep] >= '5';
    digits.resize(keep, '0');
    size_t k = keep;  // half away from zero: the one carries through the nines
    // The carry walks left through nines: 9.995 with "##0.00" keeps "999", which turns into "000"
    // with k = 0, so a "1" is put in front and the point moves: "10.00".
    while (up && k > 0 && digits[k - 1] == '9') {
        digits[--k] = '0';
    }
    if (up && k == 0) {
        digits.insert(0, 1, '1');
        ++point;
    } else if (up) {
        ++digits[k - 1];
    }
    std::string whole = digits.substr(0, static_cast<size_t>(point));
    std::string decimals = digits.substr(static_cast<size_t>(point));
    // Leading zeros are dropped and then put back only up to minIntDigits, so "###.0" (which needs
    // 0 whole digits) shows 0.5 as ".5".
    whole.erase(0, whole.find_first_not_of('0'));
    // A value that rounds to all zeros shows no minus sign, as with −0.004 under "###0.00" giving
    // "0.00".
    const bool zero = whole.empty() && decimals.find_first_not_of('0') == std::string::npos;
    const auto minInt = static_cast<size_t>(p.minIntDigits());
    if (whole.size() < minInt) {
        whole.insert(0, minInt - whole.size(), '0');
    }
    // Trailing zeros are dropped only down to minDecimals: 1.2 with "0.0#" becomes "1.20" and then
    // "1.2".
    while (decimals.size() > static_cast<size_t>(p.minDecimals()) && decimals.back() == '0') {
        decimals.pop_back();
    }
    std::string text = value < 0 && !zero ? "-" : "";
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma is inserted before each group of three digits counted from the right: 1234567
        // becomes "1,234,567".
        if (p.grouping() && i > 0 && (whole.size() - i) % 3 == 0) {
            text += ',';
        }
        text += whole[i];
    }
    // A negative point() means the pattern has no decimal point ("##"), so no point and no
    // decimals are written.
    if (p.point() >= 0) {
        text += '.' + decimals;
    }
    return QString::fromStdString(text);
}

}  // namespace

// Checks the text and number conversions in core/numbers against fixed tables, against a slow
// decimal reference (plainText), and against from_chars, including the RunError numbers raised on
// bad input.
class TestNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leadingNumber_data();
    void leadingNumber();
    void leadingNumberOverflow();
    void readingRoundsCorrectly_data();
    void readingRoundsCorrectly();

    void generalText_data();
    void generalText();
    void generalTextIntegers();
    void generalTextNonFinite();

    void formatNumber_data();
    void formatNumber();
    void formatNumberNonFinite();
    void numberPatternReading();
    void plainPatternsRoundOnTheDecimalForm_data();
    void plainPatternsRoundOnTheDecimalForm();
    void appendToText();

    void toInteger_data();
    void toInteger();

    void toSingle_data();
    void toSingle();

    void parseNumber_data();
    void parseNumber();

    void parseTyped_data();
    void parseTyped();

    void independentOfCLocale();
};

// leadingNumber reads the number a text starts with, skipping leading blanks and tabs, and stops
// at the first character that cannot continue it. With no number it gives 0 instead of an error;
// the comma is not a decimal separator.
void TestNumbers::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("digits then letters") << "12abc" << 12.0;
    QTest::newRow("no integer digit") << ".5" << 0.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("letters then digit") << "Text1" << 0.0;
    QTest::newRow("control name") << "Label1" << 0.0;
    QTest::newRow("leading blanks") << "   42" << 42.0;
    QTest::newRow("leading tab") << "\t8" << 8.0;
    QTest::newRow("negative with unit") << "-3.5kg" << -3.5;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("negative no integer digit") << "-.5" << -0.5;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("negative zero is zero") << "-0" << 0.0;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("comma stops") << "1,5" << 1.0;
    QTest::newRow("exponent") << "1e3x" << 1000.0;
    QTest::newRow("negative exponent upper case") << "2.5E-1" << 0.25;
    // An exponent marker with no digits after it is not used: "1e" and "1e+" read as just the
    // mantissa.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    QTest::newRow("exponent then letters") << "7Ex" << 7.0;
    // Underflow gives 0 without an error, whereas overflow (tested in leadingNumberOverflow)
    // raises one.
    QTest::newRow("underflow reads as zero") << "1e-400" << 0.0;
    QTest::newRow("zero with huge exponent") << "0e999" << 0.0;
    QTest::newRow("formatted result read back") << "3375.0 kWh" << 3375.0;
}

void TestNumbers::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double got = num::leadingNumber(text);
    QCOMPARE(got, expected);
    // The result must not be −0.0 unless a negative value is expected, so "-0" must give +0.
    QVERIFY(!std::signbit(got) || expected < 0);
}

void TestNumbers::leadingNumberOverflow() {
    // An overflow raises Overflow even when text follows the number, as in "-2e400abc".
    QCOMPARE(errorOf([] { num::leadingNumber(u"1e999"); }), err::Overflow);
    QCOMPARE(errorOf([] { num::leadingNumber(u"-2e400abc"); }), err::Overflow);
}

// The reading is exact to the last bit: the nearest double, as from_chars finds it, also
// where a text has more digits than a double holds or lies half-way between two doubles.
void TestNumbers::readingRoundsCorrectly_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("caption") << "4.35";
    QTest::newRow("negative") << "-0.1";
    QTest::newRow("many decimals") << "3224.99250000000001";
    QTest::newRow("2^53 + 1, half-way") << "9007199254740993";
    QTest::newRow("2^53 + 1 with a decimal") << "9007199254740993.0";
    QTest::newRow("19 digits") << "1234567890123456789";
    QTest::newRow("20 digits") << "12345678901234567890";
    QTest::newRow("24 digits") << "123456789012345678901234";
    QTest::newRow("22 decimals") << "0.0000000000000000000001";
    QTest::newRow("23 decimals") << "0.00000000000000000000001";
    QTest::newRow("long fraction") << "0.1234567890123456789";
    QTest::newRow("leading zeros") << "000000000000000000000042.5";
    QTest::newRow("exponent") << "1.7976931348623157e308";
    QTest::newRow("half-way between floats") << "0.30000000000000004";
}

// from_chars, which is independent of the locale and rounds to nearest, supplies the reference
// value.
void TestNumbers::readingRoundsCorrectly() {
    QFETCH(QString, text);
    const std::string ascii = text.toStdString();
    double expected = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), expected);
    // The bit patterns are compared because QCOMPARE on doubles uses a fuzzy comparison, which
    // would let a value one bit off pass.
    QCOMPARE(std::bit_cast<std::uint64_t>(num::leadingNumber(text)),
             std::bit_cast<std::uint64_t>(expected));
    QCOMPARE(std::bit_cast<std::uint64_t>(num::parseNumber(text)),
             std::bit_cast<std::uint64_t>(expected));
}

void TestNumbers::generalText_data() {
    // `single` picks the float overload; each float row is built from a float, so casting the
    // stored double back is exact.
    QTest::addColumn<bool>("single");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Single precision: 7 significant digits of the float's exact binary value.
    QTest::newRow("float 1.58") << true << double(1.58f) << "1.58";
    QTest::newRow("float whole") << true << 9.0 << "9";
    QTest::newRow("float 0.2") << true << double(0.2f) << "0.2";
    QTest::newRow("float 0.1 not 0.100000001") << true << double(0.1f) << "0.1";
    QTest::newRow("float negative") << true << -0.5 << "-0.5";
    QTest::newRow("float third") << true << double(1.0f / 3.0f) << "0.3333333";
    QTest::newRow("float 7 digits fixed") << true << 1234567.0 << "1234567";
    // Eight integer digits do not fit in 7 significant digits, so the exponent form is used, with
    // a sign and at least two exponent digits.
    QTest::newRow("float 8 digits exponent") << true << 12345678.0 << "1.234568E+07";
    QTest::newRow("float 1e-5 fixed") << true << double(1e-5f) << "0.00001";
    QTest::newRow("float small exponent") << true << double(1.5e-7f) << "1.5E-07";
    QTest::newRow("float zero") << true << 0.0 << "0";
    // Negative zero shows as "0", with no sign.
    QTest::newRow("float negative zero") << true << -0.0 << "0";

    // Double precision: 15 significant digits.
    QTest::newRow("double whole") << false << 3375.0 << "3375";
    QTest::newRow("double decimals") << false << 3224.9925 << "3224.9925";
    QTest::newRow("double 0.1+0.2") << false << 0.1 + 0.2 << "0.3";
    QTest::newRow("double two thirds") << false << 2.0 / 3.0 << "0.666666666666667";
    QTest::newRow("double negative") << false << -1234.5 << "-1234.5";
    QTest::newRow("double zero") << false << 0.0 << "0";
    QTest::newRow("double negative zero") << false << -0.0 << "0";
    QTest::newRow("double 15 digits fixed") << false << 999999999999999.0 << "999999999999999";
    QTest::newRow("double rounded to 15 digits") << false << 123456789012345.6 << "123456789012346";
    // The choice between fixed and exponent form is made after rounding: to 15 digits this value
    // becomes 1000000000000000, which has 16 digits, so it shows as "1E+15".
    QTest::newRow("double rounds up into exponent form") << false << 999999999999999.9 << "1E+15";
    QTest::newRow("double 1e15") << false << 1e15 << "1E+15";
    QTest::newRow("double 1e16") << false << 1e16 << "1E+16";
    QTest::newRow("double 1e-5 fixed") << false << 1e-5 << "0.00001";
    QTest::newRow("double 1.5e-7") << false << 1.5e-7 << "1.5E-07";
    QTest::newRow("double negative small") << false << -1.25e-6 << "-1.25E-06";
    QTest::newRow("double three-digit exponent") << false << 1e300 << "1E+300";
    QTest::newRow("double max") << false << DBL_MAX << "1.79769313486232E+308";
    QTest::newRow("double smallest subnormal")
        << false << std::numeric_limits<double>::denorm_min() << "4.94065645841247E-324";
}

void TestNumbers::generalText() {
    QFETCH(bool, single);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // Calls the float overload for single-precision rows and the double overload otherwise.
    const QString got =
        single ? num::generalText(static_cast<float>(value)) : num::generalText(value);
    QCOMPARE(got, expected);
}

void TestNumbers::generalTextIntegers() {
    QCOMPARE(num::generalText(42), QStringLiteral("42"));
    QCOMPARE(num::generalText(-7), QStringLiteral("-7"));
    QCOMPARE(num::generalText(std::numeric_limits<std::int64_t>::min()),
             QStringLiteral("-9223372036854775808"));
}

void TestNumbers::generalTextNonFinite() {
    // A NaN or an infinity raises Overflow instead of producing text.
    QCOMPARE(errorOf([] { num::generalText(kNaN); }), err::Overflow);
    QCOMPARE(errorOf([] { num::generalText(-kInf); }), err::Overflow);
    QCOMPARE(errorOf([] { num::generalText(std::numeric_limits<float>::infinity()); }),
             err::Overflow);
}

void TestNumbers::formatNumber_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const QString grouped = QStringLiteral("##,##0.00");
    QTest::newRow("grouped millions") << false << 1234567.891 << grouped << "1,234,567.89";
    QTest::newRow("grouped thousands") << false << 1234.5 << grouped << "1,234.50";
    QTest::newRow("grouped hundred thousand") << false << 100000.0 << grouped << "100,000.00";
    QTest::newRow("grouped below thousand") << false << 123.0 << grouped << "123.00";
    QTest::newRow("grouped zero") << false << 0.0 << grouped << "0.00";
    // The double nearest to 999.995 is slightly below it, but its 15-digit form ends in 5, so it
    // rounds up, and the carry adds a new group: "1,000.00".
    QTest::newRow("grouped carry adds group") << false << 999.995 << grouped << "1,000.00";
    QTest::newRow("grouped negative") << false << -1234.5 << grouped << "-1,234.50";

    const QString four = QStringLiteral("###0.00");
    QTest::newRow("###0.00 half") << false << 0.5 << four << "0.50";
    QTest::newRow("###0.00 rounds") << false << 1234.567 << four << "1234.57";
    // −0.004 rounds to zero, so no sign is shown.
    QTest::newRow("###0.00 negative to zero has no sign") << false << -0.004 << four << "0.00";
    QTest::newRow("###0.00 negative half away") << false << -0.005 << four << "-0.01";

    const QString two = QStringLiteral("##0.00");
    QTest::newRow("##0.00 1.955") << false << 1.955 << two << "1.96";
    // 1.005 as a double is 1.00499999…, but rounding works on the 15-digit decimal form
    // 1.00500000000000, so the result is 1.01.
    QTest::newRow("##0.00 1.005 half up") << false << 1.005 << two << "1.01";
    QTest::newRow("##0.00 2.675 half up") << false << 2.675 << two << "2.68";
    QTest::newRow("##0.00 -2.675 half away") << false << -2.675 << two << "-2.68";
    QTest::newRow("##0.00 below half") << false << 2.674999 << two << "2.67";
    QTest::newRow("##0.00 zero") << false << 0.0 << two << "0.00";
    QTest::newRow("##0.00 integer part not cut") << false << 12345.678 << two << "12345.68";
    // The integer placeholders set a minimum, not a maximum: every whole digit of 1e20 is written.
    QTest::newRow("##0.00 huge") << false << 1e20 << two << "100000000000000000000.00";
    QTest::newRow("##0.00 float 1.955") << true << double(1.955f) << two << "1.96";
    // 2.675f is 2.67499995...; its 7-digit form 2.675000 rounds up.
    QTest::newRow("##0.00 float 2.675") << true << double(2.675f) << two << "2.68";

    const QString oneDec = QStringLiteral("###.0");
    // "###.0" needs no whole digit, so 0.5 loses its leading zero.
    QTest::newRow("###.0 no integer digit") << false << 0.5 << oneDec << ".5";
    QTest::newRow("###.0 whole") << false << 3375.0 << oneDec << "3375.0";
    QTest::newRow("###.0 zero") << false << 0.0 << oneDec << ".0";
    QTest::newRow("###.0 below half") << false << 0.04 << oneDec << ".0";
    QTest::newRow("###.0 half") << false << 0.05 << oneDec << ".1";
    QTest::newRow("###.0 carry into integer") << false << 0.96 << oneDec << "1.0";
    QTest::newRow("###.0 rounds") << false << 1234.56 << oneDec << "1234.6";
    // −0.25 rounds half away from zero to −.3.
    QTest::newRow("###.0 negative") << false << -0.25 << oneDec << "-.3";

    const QString area = QStringLiteral("##.#0");
    QTest::newRow("##.#0 no integer digit") << false << 0.5 << area << ".50";
    QTest::newRow("##.#0 two decimals") << false << 13.02 << area << "13.02";
    QTest::newRow("##.#0 zero") << false << 0.0 << area << ".00";
    // The float sum of 1.58f + 1.58f, read to 7 significant digits, is 3.160000, so the result is
    // "3.16".
    QTest::newRow("##.#0 float sum") << true << double(1.58f + 1.58f) << area << "3.16";

    const QString price = QStringLiteral("#0 €");
    QTest::newRow("price") << false << 632.0 << price << "632 €";
    QTest::newRow("price zero") << false << 0.0 << price << "0 €";
    QTest::newRow("price thousands no grouping") << false << 6320.0 << price << "6320 €";
    QTest::newRow("price negative") << false << -5.0 << price << "-5 €";
    // Formatting rounds half away from zero (2.5 gives 3), unlike toInt16 and toInt32, which round
    // half to even.
    QTest::newRow("price half away from zero") << false << 2.5 << price << "3 €";

    const QString minutes = QStringLiteral("##");
    // "##" requires no digit, so zero, and anything that rounds to zero, shows as an empty text.
    QTest::newRow("## zero is empty") << false << 0.0 << minutes << "";
    QTest::newRow("## whole") << false << 60.0 << minutes << "60";
    QTest::newRow("## rounds up") << false << 29.6 << minutes << "30";
    QTest::newRow("## below half is empty") << false << 0.4 << minutes << "";
    QTest::newRow("## half") << false << 0.5 << minutes << "1";
    QTest::newRow("## negative to zero is empty") << false << -0.4 << minutes << "";

    QTest::newRow("optional decimal kept") << false << 1.25 << "0.0#"
                                           << "1.25";
    QTest::newRow("optional decimal dropped") << false << 1.2 << "0.0#"
                                              << "1.2";
    // Each '0' is a required digit, so 42 is padded to five digits.
    QTest::newRow("forced leading zeros") << false << 42.0 << "00000"
                                          << "00042";
    QTest::newRow("literal prefix") << false << 7.5 << "x #0.0"
                                    << "x 7.5";
}

void TestNumbers::formatNumber() {
    QFETCH(bool, single);
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const QString got = single ? num::formatNumber(static_cast<float>(value), pattern)
                               : num::formatNumber(value, pattern);
    QCOMPARE(got, expected);

    // The same through a pattern read ahead.
    const num::NumberPattern preRead(pattern);
    QCOMPARE(single ? num::formatNumber(static_cast<float>(value), preRead)
                    : num::formatNumber(value, preRead),
             expected);
    if (single) {
        QString text = QStringLiteral("x");
        num::appendNumber(text, static_cast<float>(value), preRead);
        QCOMPARE(text, u'x' + expected);
    }
}

void TestNumbers::formatNumberNonFinite() {
    QCOMPARE(errorOf([] { num::formatNumber(kNaN, u"##0.00"); }), err::Overflow);
    QCOMPARE(errorOf([] { num::formatNumber(kInf, u"#0 €"); }), err::Overflow);
    QCOMPARE(errorOf([] { num::formatNumber(std::numeric_limits<float>::quiet_NaN(), u"##"); }),
             err::Overflow);
}

void TestNumbers::numberPatternReading() {
    // Read at compile time, for captions kept in constants.
    static constexpr num::NumberPattern grouped{u"##,##0.00"};
    static_assert(grouped.grouping() && grouped.plain());
    // intPlaces counts the five digit placeholders of "##,##0"; the single '0' makes minIntDigits
    // 1.
    static_assert(grouped.intPlaces() == 5 && grouped.minIntDigits() == 1);
    static_assert(grouped.decimals() == 2 && grouped.minDecimals() == 2);
    static constexpr num::NumberPattern area{u"##.#0"};
    // In "##.#0" the trailing '0' also makes the '#' before it required, so minDecimals is 2 and
    // 0.5 shows as ".50".
    static_assert(area.minIntDigits() == 0 && area.decimals() == 2 && area.minDecimals() == 2);
    static constexpr num::NumberPattern optional{u"0.0#"};
    static_assert(optional.minIntDigits() == 1 && optional.minDecimals() == 1);
    static_assert(num::NumberPattern(u"##").point() < 0);

    // Literals and commas that do not group are copied, so they take the general way.
    static_assert(!num::NumberPattern(u"#0 €").plain());
    static_assert(!num::NumberPattern(u"#,").plain());
    static_assert(!num::NumberPattern(u",##").plain());
    static_assert(!num::NumberPattern(u"").plain());
    QCOMPARE(num::formatNumber(5.0, num::NumberPattern(u"#,")), QStringLiteral("5,"));
    QCOMPARE(num::formatNumber(5.0, num::NumberPattern(u",##")), QStringLiteral(",5"));
    // An empty pattern falls back to the general text: 2.5f gives "2.5".
    QCOMPARE(num::formatNumber(2.5f, num::NumberPattern(u"")), QStringLiteral("2.5"));
}

void TestNumbers::plainPatternsRoundOnTheDecimalForm_data() {
    QTest::addColumn<QString>("pattern");
    // Plain patterns cover grouping, optional and required digits on both sides, no decimal point
    // at all ("##"), no whole digits (".000"), and six optional decimals.
    for (const char* p : {"##,##0.00", "###0.00", "###.0", "##.#0", "##", "0.0#", "00000", ".000",
                          "#,##0.######"}) {
        QTest::newRow(p) << QString::fromLatin1(p);
    }
}

// The digit arithmetic of plain patterns against the decimal text, over magnitudes from
// 1e-9 to 1e15, values just around the rounding points (x.xx5, 9.995, 0.5) and the carries
// that add an integer digit or a group.
void TestNumbers::plainPatternsRoundOnTheDecimalForm() {
    QFETCH(QString, pattern);
    const num::NumberPattern p(pattern);
    // Every listed pattern must be plain, so that it is the digit arithmetic that is compared with
    // plainText.
    QVERIFY(p.plain());
    // A fixed xorshift seed gives the same 8000 random values on every run, so a failure can be
    // repeated.
    std::uint64_t seed = 0x9e3779b97f4a7c15;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    std::vector<double> values = {0.5,    0.05,    0.005,    0.0005,     9.995,
                                  99.995, 999.995, 999999.5, 0.95,       0.995,
                                  1.005,  2.675,   1e-9,     4.99999e-3, 123456789012345.0};
    for (int i = 0; i < 4000; ++i) {
        // The mantissa has 8 digits in [0, 1) and the exponent runs from −9 to 15, giving
        // magnitudes between about 1e-9 and 1e15.
        const double mantissa = static_cast<double>(next() % 100000000) / 1e8;
        const int exponent = static_cast<int>(next() % 25) - 9;
        values.push_back(mantissa * std::pow(10.0, exponent));
        // Ends in 5 just below the last decimal: the half-way cases.
        values.push_back((static_cast<double>(next() % 2000000) + 0.5) / 1000.0);
    }
    for (const double v : values) {
        for (const double signedValue : {v, -v}) {
            const auto single = static_cast<float>(signedValue);
            // A single is checked against its 7-digit decimal form and a double against its
            // 15-digit form, the same numbers of digits that generalText uses.
            QCOMPARE(num::formatNumber(single, p), plainText(single, 7, p));
            QCOMPARE(num::formatNumber(signedValue, p), plainText(signedValue, 15, p));
        }
    }
}

void TestNumbers::appendToText() {
    QString text = QStringLiteral(" ");
    // 4.0f is written as "4" and 29.6f with "##" as "30", so the text becomes " 4:30".
    num::appendGeneralText(text, 4.0f);
    text += u':';
    num::appendNumber(text, 29.6f, num::NumberPattern(u"##"));
    QCOMPARE(text, QStringLiteral(" 4:30"));
    num::appendNumber(text, 0.0f, num::NumberPattern(u"##"));  // "##" shows nothing for 0
    QCOMPARE(text, QStringLiteral(" 4:30"));
    num::appendGeneralText(text, 1.5e-7f);
    num::appendNumber(text, 632.0f, num::NumberPattern(u" #0 €"));  // a literal: general way
    QCOMPARE(text, QStringLiteral(" 4:301.5E-07 632 €"));

    // A fault leaves the text as it was.
    const QString before = text;
    QCOMPARE(errorOf([&] { num::appendGeneralText(text, std::numeric_limits<float>::infinity()); }),
             err::Overflow);
    QCOMPARE(errorOf([&] {
                 num::appendNumber(text, std::numeric_limits<float>::quiet_NaN(),
                                   num::NumberPattern(u"##0.00"));
             }),
             err::Overflow);
    // Neither failed append left a partial text behind.
    QCOMPARE(text, before);
}

void TestNumbers::toInteger_data() {
    // Both conversions round half to even and check the range after rounding: 32767.4 gives 32767,
    // but 32767.5 becomes 32768 and overflows, while −32768.5 rounds to the even −32768, which
    // fits.
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("error");

    QTest::newRow("16: 2.5 to even") << 16 << 2.5 << 2 << kNoError;
    QTest::newRow("16: 3.5 to even") << 16 << 3.5 << 4 << kNoError;
    QTest::newRow("16: -2.5 to even") << 16 << -2.5 << -2 << kNoError;
    QTest::newRow("16: -3.5 to even") << 16 << -3.5 << -4 << kNoError;
    QTest::newRow("16: 0.5 to zero") << 16 << 0.5 << 0 << kNoError;
    QTest::newRow("16: below half") << 16 << 2.4999 << 2 << kNoError;
    QTest::newRow("16: above half") << 16 << 2.5001 << 3 << kNoError;
    QTest::newRow("16: max after rounding") << 16 << 32767.4 << 32767 << kNoError;
    QTest::newRow("16: rounds past max") << 16 << 32767.5 << 0 << err::Overflow;
    QTest::newRow("16: min by even rounding") << 16 << -32768.5 << -32768 << kNoError;
    QTest::newRow("16: below min") << 16 << -32768.6 << 0 << err::Overflow;
    QTest::newRow("16: far out") << 16 << 40000.0 << 0 << err::Overflow;
    QTest::newRow("16: NaN") << 16 << kNaN << 0 << err::Overflow;
    QTest::newRow("16: infinity") << 16 << kInf << 0 << err::Overflow;

    QTest::newRow("32: 2.5 to even") << 32 << 2.5 << 2 << kNoError;
    QTest::newRow("32: -0.5 to zero") << 32 << -0.5 << 0 << kNoError;
    QTest::newRow("32: beyond 16 bits") << 32 << 40000.5 << 40000 << kNoError;
    QTest::newRow("32: max after rounding") << 32 << 2147483647.4 << 2147483647 << kNoError;
    QTest::newRow("32: rounds past max") << 32 << 2147483647.5 << 0 << err::Overflow;
    QTest::newRow("32: min by even rounding")
        << 32 << -2147483648.5 << std::numeric_limits<int>::min() << kNoError;
    QTest::newRow("32: far out") << 32 << 1e10 << 0 << err::Overflow;
    QTest::newRow("32: -infinity") << 32 << -kInf << 0 << err::Overflow;
}

void TestNumbers::toInteger() {
    QFETCH(int, bits);
    QFETCH(double, value);
    QFETCH(int, expected);
    QFETCH(int, error);
    int got = 0;
    const int raised =
        errorOf([&] { got = bits == 16 ? int(num::toInt16(value)) : int(num::toInt32(value)); });
    QCOMPARE(raised, error);
    // The result is checked only when no error was expected, because on an error the assignment
    // never ran.
    if (error == kNoError) {
        QCOMPARE(got, expected);
    }
}

void TestNumbers::toSingle_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<float>("expected");
    QTest::addColumn<int>("error");

    QTest::newRow("exact") << 1.5 << 1.5f << kNoError;
    QTest::newRow("nearest float") << 0.1 << 0.1f << kNoError;
    QTest::newRow("float max") << double(FLT_MAX) << FLT_MAX << kNoError;
    // The next double above FLT_MAX still rounds down to FLT_MAX. The half-way value in the next
    // row rounds up past the float range, so it overflows.
    QTest::newRow("just above float max rounds down")
        << std::nextafter(double(FLT_MAX), kInf) << FLT_MAX << kNoError;
    QTest::newRow("half-way above float max") << 0x1.ffffffp127 << 0.0f << err::Overflow;
    QTest::newRow("negative beyond range") << -1e39 << 0.0f << err::Overflow;
    // Underflow gives 0 without an error, as it does when reading text.
    QTest::newRow("underflow to zero") << 1e-50 << 0.0f << kNoError;
    QTest::newRow("NaN") << kNaN << 0.0f << err::Overflow;
    QTest::newRow("infinity") << kInf << 0.0f << err::Overflow;
}

void TestNumbers::toSingle() {
    QFETCH(double, value);
    QFETCH(float, expected);
    QFETCH(int, error);
    float got = 0.0f;
    QCOMPARE(errorOf([&] { got = num::toSingle(value); }), error);
    if (error == kNoError) {
        QCOMPARE(got, expected);
    }
}

void TestNumbers::parseNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("error");

    // parseNumber requires the whole text, apart from surrounding whitespace, to be a number:
    // "12abc" is a TypeMismatch here, whereas leadingNumber gives 12.
    QTest::newRow("blanks around") << " 12 " << 12.0 << kNoError;
    QTest::newRow("tab and newline around") << "\t7\n" << 7.0 << kNoError;
    QTest::newRow("negative") << "-3.5" << -3.5 << kNoError;
    QTest::newRow("exponent") << "1e3" << 1000.0 << kNoError;
    QTest::newRow("no integer digit") << ".5" << 0.5 << kNoError;
    QTest::newRow("plus sign") << "+2" << 2.0 << kNoError;
    QTest::newRow("trailing point") << "5." << 5.0 << kNoError;
    QTest::newRow("underflow is zero") << "1e-999" << 0.0 << kNoError;
    QTest::newRow("empty") << "" << 0.0 << err::TypeMismatch;
    QTest::newRow("blanks only") << "   " << 0.0 << err::TypeMismatch;
    QTest::newRow("letters") << "abc" << 0.0 << err::TypeMismatch;
    QTest::newRow("digits then letters") << "12abc" << 0.0 << err::TypeMismatch;
    QTest::newRow("decimal comma") << "1,5" << 0.0 << err::TypeMismatch;
    QTest::newRow("exponent without digits") << "1e" << 0.0 << err::TypeMismatch;
    QTest::newRow("sign alone") << "-" << 0.0 << err::TypeMismatch;
    QTest::newRow("point alone") << "." << 0.0 << err::TypeMismatch;
    QTest::newRow("blank inside") << "1 2" << 0.0 << err::TypeMismatch;
    QTest::newRow("two points") << "1.2.3" << 0.0 << err::TypeMismatch;
    // The words nan and inf are not accepted as numbers.
    QTest::newRow("not a number word") << "nan" << 0.0 << err::TypeMismatch;
    QTest::newRow("infinity word") << "inf" << 0.0 << err::TypeMismatch;
    // Magnitudes beyond a double raise Overflow, but underflow ("1e-999") gives 0.
    QTest::newRow("beyond double") << "1e999" << 0.0 << err::Overflow;
    QTest::newRow("negative beyond double") << "-1e999" << 0.0 << err::Overflow;
}

void TestNumbers::parseNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(int, error);
    double got = 0.0;
    QCOMPARE(errorOf([&] { got = num::parseNumber(text); }), error);
    if (error == kNoError) {
        QCOMPARE(got, expected);
    }
}

void TestNumbers::parseTyped_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("error");

    // The typed readers apply the same rules as toInt16, toInt32 and toSingle: "2.5" rounds half
    // to even to 2, and "40000" overflows 16 bits but fits in 32. A text that is not a number
    // (including "1,000") raises TypeMismatch rather than Overflow.
    QTest::newRow("int16 half to even") << "int16"
                                        << "2.5" << 2.0 << kNoError;
    QTest::newRow("int16 overflow") << "int16"
                                    << "40000" << 0.0 << err::Overflow;
    QTest::newRow("int16 not a number") << "int16"
                                        << "abc" << 0.0 << err::TypeMismatch;
    QTest::newRow("int32 large") << "int32"
                                 << " 40000 " << 40000.0 << kNoError;
    QTest::newRow("int32 overflow") << "int32"
                                    << "2147483648" << 0.0 << err::Overflow;
    QTest::newRow("int32 not a number") << "int32"
                                        << "1,000" << 0.0 << err::TypeMismatch;
    QTest::newRow("single nearest") << "single"
                                    << "0.1" << double(0.1f) << kNoError;
    QTest::newRow("single overflow") << "single"
                                     << "1e39" << 0.0 << err::Overflow;
    QTest::newRow("single not a number") << "single"
                                         << "x" << 0.0 << err::TypeMismatch;
}

void TestNumbers::parseTyped() {
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(int, error);
    // Every typed result is widened to double so that one expected column holds all three types.
    double got = 0.0;
    const int raised = errorOf([&] {
        if (type == u"int16") {
            got = num::parseInt16(text);
        } else if (type == u"int32") {
            got = num::parseInt32(text);
        } else {
            got = num::parseSingle(text);
        }
    });
    QCOMPARE(raised, error);
    if (error == kNoError) {
        QCOMPARE(got, expected);
    }
}

// QCoreApplication takes the C locale from the environment on Unix; an Italian desktop must
// still get "." out and read "." back.
void TestNumbers::independentOfCLocale() {
    // The current locale name is copied into a QByteArray because the string setlocale returns can
    // be overwritten by a later call.
    const QByteArray saved = std::setlocale(LC_ALL, nullptr);
    const char* commaLocale = nullptr;
    // The first name the system accepts is kept; these locales use a decimal comma.
    for (const char* name : {"it_IT.UTF-8", "it_IT.utf8", "it_IT", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            commaLocale = name;
            break;
        }
    }
    if (commaLocale == nullptr) {
        QSKIP("no locale with a decimal comma installed");
    }
    // All four conversions run while the comma locale is active, and the saved locale is restored
    // before any QCOMPARE, so a failing comparison, which returns at once, cannot leave the
    // process in the comma locale.
    const QString formatted = num::formatNumber(1234.5, u"##,##0.00");
    const QString general = num::generalText(0.5);
    const double leading = num::leadingNumber(u"2.5kg");
    const double parsed = num::parseNumber(u"1.25");
    std::setlocale(LC_ALL, saved.constData());
    QCOMPARE(formatted, QStringLiteral("1,234.50"));
    QCOMPARE(general, QStringLiteral("0.5"));
    QCOMPARE(leading, 2.5);
    QCOMPARE(parsed, 1.25);
}

// Builds main() around a QCoreApplication, with no GUI, and runs each slot declared above as a
// test.
QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
