// Yearly energy of the phases and of the plant.
#include "calctesthelpers.h"

#include "sizing/calc/energy.h"

#include <QTest>

using namespace solvan;
using namespace solvan::calc;

namespace {

// A plant of three 3 kWp kits (19.52 m² each), energies from an earlier run.
PlantState threeKits() {
    PlantState s;
    s.gAreaFase = {19.52f, 19.52f, 19.52f, 0.0f};
    s.gAreaTot = 58.56f;
    s.gEnergiaFase = {1.0, 2.0, 3.0, 0.0};
    s.gEnergiaTot = 6.0;
    return s;
}

const std::array<QString, 3> kThreeKW{QStringLiteral("3000"), QStringLiteral("3000"),
                                      QStringLiteral("3000")};

}  // namespace

class TestEnergy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void phaseEnergy_data() {
        QTest::addColumn<QString>("Ht");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("total");
        // 3 kWp · 0.75 · 1500 = 3375.0, shown without decimals.
        QTest::newRow("1500.00") << QStringLiteral("1500.00") << QStringLiteral("3375") << 3375.0
                                 << QStringLiteral("10125");
        // 3224.9925 rounds to 3225.0 with one decimal.
        QTest::newRow("1433.33") << QStringLiteral("1433.33") << QStringLiteral("3225") << 3225.0
                                 << QStringLiteral("9675");
        QTest::newRow("one decimal kept") << QStringLiteral("1433.4") << QStringLiteral("3225.2")
                                          << 3225.2 << QStringLiteral("9675.5");
        QTest::newRow("no irradiation")
            << QStringLiteral("Label1") << QStringLiteral("0") << 0.0 << QStringLiteral("0");
    }
    void phaseEnergy() {
        QFETCH(QString, Ht);
        QFETCH(QString, phase);
        QFETCH(double, stored);
        QFETCH(QString, total);
        const EnergyResult r = S_CalcEnergia(u"9", kThreeKW, Ht, threeKits());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.txtEnerFase[i], phase);
            QCOMPARE(r.gEnergiaFase[i], stored);
        }
        // The total comes from the total power text and is rounded on its own.
        QCOMPARE(r.txtEnergiaI, total);
        QCOMPARE(r.gEnergiaTot, total.toDouble());
        QVERIFY(r.runChecks);
    }

    // No plant power: no energy at all, whatever an earlier design produced.
    void noPowerNoEnergy() {
        for (const QString& p : {QString(), QStringLiteral("0"), QStringLiteral("Text1")}) {
            const EnergyResult r = S_CalcEnergia(p, kThreeKW, u"1500.00", threeKits());
            for (const QString& t : r.txtEnerFase) {
                QVERIFY(t.isEmpty());
            }
            QVERIFY(r.txtEnergiaI.isEmpty());
            QCOMPARE(r.gEnergiaFase, (PerPhase<double>{}));
            QCOMPARE(r.gEnergiaTot, 0.0);
            QVERIFY(!r.runChecks);
        }
    }

    // A phase set back to "no kit" has no modules: it produces nothing, and the energy an
    // earlier kit gave it is gone (it must not reach the composition detail or any sum).
    void phaseWithoutModulesHasNoEnergy() {
        PlantState s = threeKits();
        s.gAreaFase[1] = 0;
        s.gAreaTot = 39.04f;
        const std::array<QString, 3> power{QStringLiteral("3000"), QStringLiteral("0"),
                                           QStringLiteral("3000")};
        const EnergyResult r = S_CalcEnergia(u"6", power, u"1500.00", s);
        QCOMPARE(r.txtEnerFase[0], QStringLiteral("3375"));
        QVERIFY(r.txtEnerFase[1].isEmpty());
        QCOMPARE(r.gEnergiaFase[1], 0.0);
        QCOMPARE(r.txtEnerFase[2], QStringLiteral("3375"));
        // 6 kWp · 0.75 · 1500 = 6750
        QCOMPARE(r.txtEnergiaI, QStringLiteral("6750"));

        PlantState applied = s;
        r.applyTo(applied);
        QCOMPARE(applied.gEnergiaFase, (PerPhase<double>{3375.0, 0.0, 3375.0, 0.0}));
        QCOMPARE(applied.gEnergiaTot, 6750.0);
    }

    void noTotalAreaNoTotal() {
        PlantState s = threeKits();
        s.gAreaTot = 0;
        const EnergyResult r = S_CalcEnergia(u"9", kThreeKW, u"1500.00", s);
        QVERIFY(r.txtEnergiaI.isEmpty());
        QCOMPARE(r.gEnergiaTot, 0.0);
        QVERIFY(r.runChecks);
    }

    void overflowIsAnError() {
        const std::array<QString, 3> huge{QStringLiteral("1e308"), QStringLiteral("0"),
                                          QStringLiteral("0")};
        SOLVAN_EXPECT_RUNERROR(S_CalcEnergia(u"9", huge, u"1e308", threeKits()), err::Overflow);
    }
};

QTEST_GUILESS_MAIN(TestEnergy)
#include "tst_energy.moc"
