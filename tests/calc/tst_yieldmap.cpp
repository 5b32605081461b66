// The yield map against a plain loop over the same model, for three kinds of place.
#include "calctesthelpers.h"

#include "sizing/calc/irradiation.h"
#include "sizing/calc/yieldmap.h"

#include <QTest>

using namespace solvan;
using namespace solvan::calc;

namespace {

struct Place {
    double latitude;
    std::array<float, 12> H;  // kWh/m² per day
};

// Rows of the station table: a southern city, an island off Sicily, an Alpine town.
const Place kRoma{41.8, {1.22f, 1.81f, 2.97f, 4.31f, 5.53f, 6.11f, 6.11f, 5.17f, 3.78f, 2.42f, 1.44f, 1.06f}};
const Place kPantelleria{36.8167, {1.56f, 2.39f, 3.50f, 4.58f, 5.75f, 6.28f, 6.47f, 5.53f, 4.19f, 2.83f, 1.86f, 1.39f}};
const Place kBolzano{46.4667, {0.94f, 1.44f, 2.58f, 3.61f, 4.67f, 5.31f, 5.08f, 4.28f, 3.28f, 1.92f, 0.97f, 0.81f}};

}  // namespace

Q_DECLARE_METATYPE(Place)

class TestYieldMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bestOrientationAgainstBruteForce_data() {
        QTest::addColumn<Place>("place");
        QTest::newRow("Roma") << kRoma;
        QTest::newRow("Pantelleria") << kPantelleria;
        QTest::newRow("Bolzano") << kBolzano;
    }
    void bestOrientationAgainstBruteForce() {
        QFETCH(Place, place);
        const YieldMap map = computeYieldMap(place.latitude, place.H, 0.2f, 2);
        // Every plane, one at a time, through the path of the window's yearly sum.
        float best = -1;
        int bestTilt = -1, bestAzimuth = 0;
        int differing = 0;
        for (int tilt = 0; tilt <= 90; ++tilt) {
            for (int azimuth = -180; azimuth <= 180; ++azimuth) {
                const float v = F_SommaAnnua(F_IrraAnno(place.latitude, tilt, azimuth, 0.2f, place.H));
                differing += map.at(tilt, azimuth) != v;
                if (v > best || (v == best && std::abs(azimuth) < std::abs(bestAzimuth))) {
                    best = v;
                    bestTilt = tilt;
                    bestAzimuth = azimuth;
                }
            }
        }
        QCOMPARE(differing, 0);
        QCOMPARE(map.bestKwh, best);
        QCOMPARE(map.bestTilt, bestTilt);
        QCOMPARE(map.bestAzimuth, bestAzimuth);
        // Facing south, tilted a little less than the latitude.
        QCOMPARE(map.bestAzimuth, 0);
        QVERIFY(map.bestTilt > 20 && map.bestTilt < place.latitude);
    }

    // The caption of the window for the best plane is the map's figure with two decimals.
    void sameFigureAsTheWindow() {
        const YieldMap map = computeYieldMap(kRoma.latitude, kRoma.H, 0.2f);
        IrraInput in;
        in.lblLatitudine = QStringLiteral("41.8");
        in.txtTilt = QString::number(map.bestTilt);
        in.txtAzimut = QString::number(map.bestAzimuth);
        in.gAlbedo = 0.2f;
        const QStringList h{"1.22", "1.81", "2.97", "4.31", "5.53", "6.11", "6.11", "5.17", "3.78", "2.42", "1.44", "1.06"};
        for (int m = 0; m < 12; ++m) {
            in.lblKwh[m] = h[m];
        }
        QCOMPARE(S_IrraPianoIncli(in).lblsumKwhIncl, QString::number(map.bestKwh, 'f', 2));
    }

    void oneThreadOrTwoGiveTheSameMap() {
        QCOMPARE(computeYieldMap(kBolzano.latitude, kBolzano.H, 0.3f, 1).kwh,
                 computeYieldMap(kBolzano.latitude, kBolzano.H, 0.3f, 2).kwh);
    }

    void faultOfTheSiteIsRaised() {
        SOLVAN_EXPECT_RUNERROR(computeYieldMap(0, kRoma.H, 0.2f), err::DivisionByZero);
    }
};

QTEST_GUILESS_MAIN(TestYieldMap)
#include "tst_yieldmap.moc"
