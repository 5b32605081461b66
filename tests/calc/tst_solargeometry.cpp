// Solar geometry in degrees, as the row spacing chains it.
#include "calctesthelpers.h"

#include "sizing/calc/solargeometry.h"

#include <QTest>

#include <cmath>

using namespace solvan;
using namespace solvan::calc;

// Covers the degree-based solar helpers one at a time: arc cosine, conversions between degrees and
// radians, day of year, declination, hour angle, and zenith and altitude.
class TestSolarGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A tolerance of 0 requires an exact result; arguments outside [−1, 1] are clamped to the ends
    // instead of raising an error.
    void arcCos_data() {
        QTest::addColumn<float>("x");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        // Beyond ±1 the ends are returned without an error; 3.1415927 is the single pi.
        QTest::newRow("above 1") << 1.5f << 0.0 << 0.0;
        QTest::newRow("far above 1") << 1e30f << 0.0 << 0.0;
        QTest::newRow("exactly 1") << 1.0f << 0.0 << 0.0;
        QTest::newRow("below -1") << -1.0001f << double(3.1415927f) << 0.0;
        QTest::newRow("exactly -1") << -1.0f << double(3.1415927f) << 0.0;
        // 2 · atan(1) is π/2; it is narrowed to float so that the result matches the single
        // precision that F_ArcCos returns.
        QTest::newRow("0 is a right angle") << 0.0f << double(float(2 * std::atan(1.0))) << 0.0;
        QTest::newRow("0.5") << 0.5f << std::acos(0.5) << 1e-6;
        QTest::newRow("-0.5") << -0.5f << std::acos(-0.5) << 1e-6;
    }
    void arcCos() {
        QFETCH(float, x);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        SOLVAN_COMPARE_NEAR(F_ArcCos(x), expected, tolerance);
    }

    void conversions() {
        QCOMPARE(F_GradiRad(180), 3.14159265358979);
        // Converting 42.5 to radians and back must stay within 1e-12. Converting 1e307 radians to
        // degrees multiplies by about 57.3, which is past DBL_MAX, so it raises Overflow.
        SOLVAN_COMPARE_NEAR(F_RadGradi(F_GradiRad(42.5)), 42.5, 1e-12);
        SOLVAN_EXPECT_RUNERROR(F_RadGradi(1e307), err::Overflow);
    }

    void dayOfYear_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("expected");
        // 2003 is not a leap year: 334 days to the end of November, plus 21, gives 355.
        QTest::newRow("winter solstice") << QStringLiteral("21/12/2003") << 355;
        QTest::newRow("first day") << QStringLiteral("01/01/2003") << 1;
        // Day first: 3 February, not 2 March.
        QTest::newRow("day first") << QStringLiteral("03/02/2003") << 34;
        // 2004 is a leap year: 31 + 29 + 1 = 61, one more than the 60 of 2003.
        QTest::newRow("leap year") << QStringLiteral("1/3/2004") << 61;
        QTest::newRow("common year") << QStringLiteral("1/3/2003") << 60;
        QTest::newRow("last of leap year") << QStringLiteral("31/12/2004") << 366;
        QTest::newRow("dashes") << QStringLiteral("21-12-2003") << 355;
        QTest::newRow("two-digit year") << QStringLiteral("21/12/03") << 355;
    }
    void dayOfYear() {
        QFETCH(QString, date);
        QFETCH(int, expected);
        QCOMPARE(int(F_GiornoAnno(date)), expected);
    }

    void dayOfYearRefusesNonDates_data() {
        QTest::addColumn<QString>("date");
        QTest::newRow("empty") << QString();
        QTest::newRow("words") << QStringLiteral("ieri");
        // Dates that do not exist are refused rather than carried into the next month, and with
        // the day first, "01/13" names month 13.
        QTest::newRow("31 February") << QStringLiteral("31/02/2003");
        QTest::newRow("month 13") << QStringLiteral("01/13/2003");
        QTest::newRow("two fields") << QStringLiteral("21/12");
        QTest::newRow("mixed separators") << QStringLiteral("21/12-2003");
    }
    void dayOfYearRefusesNonDates() {
        QFETCH(QString, date);
        SOLVAN_EXPECT_RUNERROR(F_GiornoAnno(date), err::TypeMismatch);
    }

    void declination() {
        // The declination at the two solstices (days 355 and 172) reaches ∓23.45° to within 0.01.
        SOLVAN_COMPARE_NEAR(F_Declinazione(355), -23.45, 0.01);
        SOLVAN_COMPARE_NEAR(F_Declinazione(172), 23.45, 0.01);
        // Equinox: day 81 is the zero crossing of Cooper's formula.
        SOLVAN_COMPARE_NEAR(F_Declinazione(81), 0.0, 0.5);
    }

    void declinationSumIs16Bit() {
        // n + 284 is added as 16-bit integers: 32483 + 284 = 32767 still fits, one more not.
        QVERIFY(std::isfinite(F_Declinazione(32483)));
        SOLVAN_EXPECT_RUNERROR(F_Declinazione(32484), err::Overflow);
        SOLVAN_EXPECT_RUNERROR(F_Declinazione(32767), err::Overflow);
    }

    void hourAngle() {
        // The hour angle is 15° per hour from noon, positive before it: hour 6 gives (12 − 6) · 15
        // = 90. At 3e38 the result leaves the single range and raises Overflow.
        QCOMPARE(F_AngoloOrario(12), 0.0f);
        QCOMPARE(F_AngoloOrario(6), 90.0f);  // morning positive
        QCOMPARE(F_AngoloOrario(18), -90.0f);
        SOLVAN_EXPECT_RUNERROR(F_AngoloOrario(3e38f), err::Overflow);
    }

    void noonAltitude_data() {
        QTest::addColumn<double>("declination");
        QTest::addColumn<double>("latitude");
        QTest::newRow("winter, 42") << -23.45 << 42.0;
        QTest::newRow("summer, 42") << 23.45 << 42.0;
        QTest::newRow("equinox, 36") << 0.0 << 36.0;
        QTest::newRow("winter, 47") << -23.45 << 47.0;
        // At latitude 10° in summer the noon sun is north of the zenith; the absolute value keeps
        // the altitude at 90 − 13.45 = 76.55.
        QTest::newRow("sun north of zenith") << 23.45 << 10.0;
    }
    void noonAltitude() {
        QFETCH(double, declination);
        QFETCH(double, latitude);
        // A hour angle of 0 is solar noon. There the altitude must equal 90 − |latitude −
        // declination|; for example, winter at 42° gives 90 − 65.45 = 24.55, the same alfa the row
        // spacing shows.
        const float z = F_AngoloZenit(declination, latitude, 0);
        SOLVAN_COMPARE_NEAR(F_AltezzaSolare(z), 90 - std::fabs(latitude - declination), 2e-3);
    }

    void zenithIsSymmetricInItsAngles() {
        // Swapping declination and latitude must give the same zenith angle, with the float
        // results required to be equal.
        QCOMPARE(F_AngoloZenit(-23.45, 42, 30), F_AngoloZenit(42, -23.45, 30));
    }
};

QTEST_GUILESS_MAIN(TestSolarGeometry)
#include "tst_solargeometry.moc"
