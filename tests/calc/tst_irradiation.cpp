// Irradiation on the tilted plane: worked months with their intermediate quantities, the
// properties of the model, the captions and the faults at its edges.
#include "calctesthelpers.h"

#include "sizing/calc/irradiation.h"

#include <QTest>

#include <array>
#include <cmath>

using namespace solvan;
using namespace solvan::calc;

namespace {

// A locality of central Italy, kWh/m² per day (Rome-like values).
constexpr std::array<float, 12> kRoma{1.92f, 2.64f, 3.89f, 5.03f, 6.14f, 6.72f,
                                      6.81f, 5.92f, 4.58f, 3.25f, 2.17f, 1.67f};

IrraInput input(const QString& latitude, const QString& tilt, const QString& azimuth, float albedo,
                const std::array<float, 12>& H) {
    IrraInput in;
    in.lblLatitudine = latitude;
    in.txtTilt = tilt;
    in.txtAzimut = azimuth;
    in.gAlbedo = albedo;
    for (int i = 0; i < 12; ++i) {
        in.lblKwh[i] = QString::number(H[i]);
    }
    return in;
}

}  // namespace

class TestIrradiation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Latitude 42, tilt 30, albedo 0.2: the worked January and July.
    void workedMonth_data() {
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<int>("month");
        QTest::addColumn<float>("H");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("omegaS");
        QTest::addColumn<double>("H0");
        QTest::addColumn<double>("Kt");
        QTest::addColumn<double>("Kd");
        QTest::addColumn<double>("Rb");
        QTest::addColumn<double>("R");
        QTest::addColumn<double>("Ht");
        QTest::newRow("January, south") << 0.0 << 1 << 2.0f << 15 << -0.3712 << 1.2127 << 13.60
                                        << 0.529 << 0.366 << 2.152 << 1.719 << 3.44;
        // Summer: the arc tangent of the sunset hour angle comes out negative and is folded
        // up by 3.14154.
        QTest::newRow("July, south") << 0.0 << 7 << 6.5f << 197 << 0.3727 << 1.9305 << 40.28
                                     << 0.581 << 0.316 << 0.924 << 0.940 << 6.11;
        QTest::newRow("January, azimuth 45") << 45.0 << 1 << 2.0f << 15 << -0.3712 << 1.2127
                                             << 13.60 << 0.529 << 0.366 << -1.0 << -1.0 << 2.98;
    }
    void workedMonth() {
        QFETCH(double, azimuth);
        QFETCH(int, month);
        QFETCH(float, H);
        const MonthIrradiation r = F_IrraMese(42, 30, azimuth, 0.2f, month, H);
        QTEST(r.n, "n");
        QFETCH(double, delta);
        SOLVAN_COMPARE_NEAR(r.delta, delta, 1e-4);
        QFETCH(double, omegaS);
        SOLVAN_COMPARE_NEAR(r.omegaS, omegaS, 1e-4);
        QFETCH(double, H0);
        SOLVAN_COMPARE_NEAR(r.H0, H0, 0.01);
        QFETCH(double, Kt);
        SOLVAN_COMPARE_NEAR(r.Kt, Kt, 1e-3);
        QFETCH(double, Kd);
        SOLVAN_COMPARE_NEAR(r.Kd, Kd, 1e-3);
        QFETCH(double, Rb);
        QFETCH(double, R);
        if (Rb > 0) {
            SOLVAN_COMPARE_NEAR(r.Rb, Rb, 1e-3);
            SOLVAN_COMPARE_NEAR(r.R, R, 1e-3);
        }
        QFETCH(double, Ht);
        SOLVAN_COMPARE_NEAR(r.Ht, Ht, 0.005);
        // Ht = R · Kt · H0 / 3.6 is R · H up to rounding.
        SOLVAN_COMPARE_NEAR(r.Ht, r.R * H, 1e-5);
    }

    void summerSunsetUsesTheModelsPi() {
        // ωs = atan(...) + 3.14154 in summer, a little below the true arccos.
        const MonthIrradiation r = F_IrraMese(42, 30, 0, 0.2f, 7, 6.5f);
        const double trueOmegaS = std::acos(-std::tan(42 * 0.017453) * std::tan(r.delta));
        SOLVAN_COMPARE_NEAR(r.omegaS, trueOmegaS - (3.14159265358979 - 3.14154), 1e-12);
        // The plane's own sunrise and sunset lie inside the horizontal ones in July.
        QVERIFY(r.omegaRise > -r.omegaS);
        QVERIFY(r.omegaSet < r.omegaS);
    }

    void characteristicDays() {
        const std::array<int, 12> days{15, 45, 76, 106, 137, 167, 197, 228, 258, 289, 319, 350};
        const SiteYear site(42);
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(site.month(m).n, days[m - 1]);
        }
    }

    void flatPlaneKeepsTheHorizontalValues_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<float>("albedo");
        QTest::newRow("38, south") << 38.0 << 0.0 << 0.2f;
        QTest::newRow("47, turned, snow") << 47.0 << 70.0 << 0.75f;
        QTest::newRow("36, no albedo") << 36.0 << 135.0 << 0.0f;
    }
    void flatPlaneKeepsTheHorizontalValues() {
        QFETCH(double, latitude);
        QFETCH(double, azimuth);
        QFETCH(float, albedo);
        const auto Ht = F_IrraAnno(latitude, 0, azimuth, albedo, kRoma);
        for (int i = 0; i < 12; ++i) {
            SOLVAN_COMPARE_NEAR(Ht[i], kRoma[i], 2e-6);
        }
        // ... and so do the captions: Rb = 1 and the albedo has nothing to reflect onto.
        const IrraResult r = S_IrraPianoIncli(input(QString::number(latitude), QStringLiteral("0"),
                                                    QString::number(azimuth), albedo, kRoma));
        QCOMPARE(r.lblsumKwhIncl, r.lblKwSomma);
        QCOMPARE(r.lblmediaKwhIncl, r.lblKwhMedia);
    }

    void azimuthSignDoesNotMatter_data() {
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("30, 45") << 30.0 << 45.0;
        QTest::newRow("60, 90") << 60.0 << 90.0;
        QTest::newRow("90, 135") << 90.0 << 135.0;
        QTest::newRow("15, 10") << 15.0 << 10.0;
    }
    void azimuthSignDoesNotMatter() {
        QFETCH(double, tilt);
        QFETCH(double, azimuth);
        const auto east = F_IrraAnno(41.9, tilt, azimuth, 0.2f, kRoma);
        const auto west = F_IrraAnno(41.9, tilt, -azimuth, 0.2f, kRoma);
        for (int i = 0; i < 12; ++i) {
            SOLVAN_COMPARE_NEAR(east[i], west[i], 1e-5);
        }
    }

    void albedoReachesOnlyATiltedPlane() {
        const auto grass = F_IrraAnno(42, 0, 0, 0.2f, kRoma);
        const auto snow = F_IrraAnno(42, 0, 0, 0.75f, kRoma);
        QCOMPARE(grass, snow);
        // A vertical plane sees half the ground: ρ / 2 of the horizontal value.
        const auto dark = F_IrraAnno(42, 90, 0, 0.0f, kRoma);
        const auto bright = F_IrraAnno(42, 90, 0, 0.6f, kRoma);
        for (int i = 0; i < 12; ++i) {
            SOLVAN_COMPARE_NEAR(bright[i] - dark[i], 0.3 * kRoma[i], 1e-3);
        }
    }

    void zeroMonthGivesZero() {
        std::array<float, 12> H = kRoma;
        H[5] = 0;
        const auto Ht = F_IrraAnno(42, 30, 20, 0.2f, H);
        QCOMPARE(Ht[5], 0.0f);
        QVERIFY(Ht[4] > 0);
    }

    void yearlySumsCountFebruaryWith28Days() {
        std::array<float, 12> H{};
        H[1] = 1.0f;  // February only
        IrraResult r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0"), 0.2f, H));
        QCOMPARE(r.gSommaOrizKWh, 28.0f);
        QCOMPARE(r.lblKwSomma, QStringLiteral("28.00"));
        QCOMPARE(r.lblsumKwhIncl, QStringLiteral("28.00"));

        H.fill(1.0f);
        r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0"), 0.2f, H));
        QCOMPARE(r.gSommaOrizKWh, 365.0f);
        QCOMPARE(r.gSommaOrizMJ, 1314.0f);
        QCOMPARE(r.lblMjSomma, QStringLiteral("1314.00"));
        QCOMPARE(r.lblMjMedia, QStringLiteral("3.60"));
        QCOMPARE(r.lblKwhMedia, QStringLiteral("1.00"));
        QCOMPARE(r.lblOreEq, QStringLiteral(" 1:"));
    }

    void captions() {
        const IrraResult r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("30"), QStringLiteral("0"), 0.2f, kRoma));
        double sum = 0;
        for (int i = 0; i < 12; ++i) {
            // Each month in "##,##0.00" and as its shortest text on the chart.
            QVERIFY(r.lblKwhIncl[i].indexOf(u'.') == r.lblKwhIncl[i].size() - 3);
            SOLVAN_COMPARE_NEAR(r.lblKwhIncl[i].toDouble(), r.Ht[i], 0.005 + 1e-6);
            QCOMPARE(r.chart[2 * i].column, 1);
            QCOMPARE(r.chart[2 * i].row, i + 1);
            QCOMPARE(r.chart[2 * i].data.value(), r.Ht[i]);
            QCOMPARE(r.chart[2 * i].data.text().toFloat(), r.Ht[i]);
            QCOMPARE(r.chart[2 * i + 1].column, 2);
            QCOMPARE(r.chart[2 * i + 1].row, i + 1);
            QCOMPARE(r.chart[2 * i + 1].data.text(), QString::number(kRoma[i]));
            QCOMPARE(QString(r.chart[2 * i + 1].data), QString::number(kRoma[i]));
            sum += double(r.Ht[i]) * kGiorniMese[i];
        }
        SOLVAN_COMPARE_NEAR(r.lblsumKwhIncl.toDouble(), float(sum), 0.005 + 1e-4);
        SOLVAN_COMPARE_NEAR(r.lblmediaKwhIncl.toDouble(), float(sum) / 365.0f, 0.005 + 1e-6);
        const float q = float(sum) / 365.0f;
        QCOMPARE(r.lblOreEq, F_OreEquivalenti(q));
        QVERIFY(r.lblOreEq.startsWith(QStringLiteral(" 4:")));  // about 4.6 h at 42°, 30°
    }

    void groupedMonthlyCaption() {
        std::array<float, 12> H{};
        H[0] = 1234.5f;
        const IrraResult r = S_IrraPianoIncli(
            input(QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0"), 0.2f, H));
        QCOMPARE(r.lblKwhIncl[0], QStringLiteral("1,234.50"));
        QCOMPARE(r.lblKwhIncl[1], QStringLiteral("0.00"));
    }

    void equivalentHours_data() {
        QTest::addColumn<float>("q");
        QTest::addColumn<QString>("caption");
        QTest::newRow("half past") << 4.5f << QStringLiteral(" 4:30");
        QTest::newRow("whole hours") << 4.0f << QStringLiteral(" 4:");
        QTest::newRow("minutes round to 60") << 4.9999995f << QStringLiteral(" 4:60");
        QTest::newRow("nearest minute") << 3.26f << QStringLiteral(" 3:16");
        QTest::newRow("nothing") << 0.0f << QStringLiteral(" 0:");
        QTest::newRow("two digits of hours") << 12.25f << QStringLiteral(" 12:15");
    }
    void equivalentHours() {
        QFETCH(float, q);
        QTEST(F_OreEquivalenti(q), "caption");
    }

    void firstRunOfTheWindow() {
        // Before any locality is loaded: latitude 38, every monthly caption "Label1".
        IrraInput in;
        in.lblLatitudine = QStringLiteral("38");
        in.txtTilt = QStringLiteral("30");
        in.txtAzimut = QStringLiteral("0");
        in.lblKwh.fill(QStringLiteral("Label1"));
        const IrraResult r = S_IrraPianoIncli(in);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(r.Ht[i], 0.0f);
            QCOMPARE(r.lblKwhIncl[i], QStringLiteral("0.00"));
            QCOMPARE(r.chart[2 * i].data.text(), QStringLiteral("0"));
        }
        QCOMPARE(r.lblsumKwhIncl, QStringLiteral("0.00"));
        QCOMPARE(r.lblOreEq, QStringLiteral(" 0:"));
    }

    void sweepAgreesWithTheWindow() {
        const SiteYear site(45.4);
        for (double tilt : {0.0, 17.0, 45.0, 90.0}) {
            for (double az : {0.0, 33.0, 135.0}) {
                const auto swept = PlaneYear(site, tilt, az, 0.2f).year(kRoma);
                const IrraResult r =
                    S_IrraPianoIncli(input(QStringLiteral("45.4"), QString::number(tilt),
                                           QString::number(az), 0.2f, kRoma));
                QCOMPARE(swept, r.Ht);
            }
        }
    }

    void faultsAtTheEdges_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("tilt");
        QTest::addColumn<int>("error");
        // At the equator -tan φ · tan δ is 0 and the sunset quotient divides by it.
        QTest::newRow("latitude 0")
            << QStringLiteral("0") << QStringLiteral("30") << err::DivisionByZero;
        QTest::newRow("no latitude")
            << QStringLiteral("Label1") << QStringLiteral("30") << err::DivisionByZero;
        // Polar night in January: the sun does not rise, negative square root.
        QTest::newRow("latitude 80")
            << QStringLiteral("80") << QStringLiteral("30") << err::InvalidCall;
        QTest::newRow("latitude -75")
            << QStringLiteral("-75") << QStringLiteral("0") << err::InvalidCall;
        // A plane facing the celestial pole sees the sun all day or never: its incidence
        // cosine has no zero, negative square root again.
        QTest::newRow("plane on the pole axis")
            << QStringLiteral("42") << QStringLiteral("132") << err::InvalidCall;
    }
    void faultsAtTheEdges() {
        QFETCH(QString, latitude);
        QFETCH(QString, tilt);
        QFETCH(int, error);
        SOLVAN_EXPECT_RUNERROR(
            S_IrraPianoIncli(input(latitude, tilt, QStringLiteral("0"), 0.2f, kRoma)), error);
    }

    void faultComesWithTheMonthThatMeetsIt() {
        // At 70° the sun sets every day from February to October but not around the winter
        // solstice: a year from that site fails in January only when January is evaluated.
        const SiteYear site(70);
        QCOMPARE(site.month(1).fault, err::InvalidCall);
        QCOMPARE(site.month(3).fault, 0);
        const PlaneYear plane(site, 30, 0, 0.2f);
        QVERIFY(std::isfinite(plane.month(3, 2.0f).Ht));
        SOLVAN_EXPECT_RUNERROR(plane.month(1, 2.0f), err::InvalidCall);
    }

    void hugeMonthlyValueOverflowsTheSingle() {
        std::array<QString, 12> texts;
        texts.fill(QStringLiteral("1"));
        texts[3] = QStringLiteral("1e39");
        IrraInput in =
            input(QStringLiteral("42"), QStringLiteral("30"), QStringLiteral("0"), 0.2f, kRoma);
        in.lblKwh = texts;
        SOLVAN_EXPECT_RUNERROR(S_IrraPianoIncli(in), err::Overflow);
    }
};

QTEST_GUILESS_MAIN(TestIrradiation)
#include "tst_irradiation.moc"
