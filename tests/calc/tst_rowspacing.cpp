// Distance between rows of modules at noon of the winter solstice.
#include "calctesthelpers.h"

#include "sizing/calc/rowspacing.h"

#include <QTest>

using namespace solvan;
using namespace solvan::calc;

class TestRowSpacing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spacing_data() {
        QTest::addColumn<QString>("L");
        QTest::addColumn<QString>("tilt");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("alfa");
        QTest::addColumn<QString>("A");
        QTest::addColumn<QString>("D");
        QTest::addColumn<QString>("D_L");
        QTest::newRow("latitude 42, tilt 30")
            << QStringLiteral("1") << QStringLiteral("30") << QStringLiteral("42")
            << QStringLiteral("24.55") << QStringLiteral("0.50") << QStringLiteral("1.96")
            << QStringLiteral("1.96");
        // A flat module casts no shadow: the rows touch.
        QTest::newRow("tilt 0") << QStringLiteral("1.58") << QStringLiteral("0")
                                << QStringLiteral("42") << QStringLiteral("24.55")
                                << QStringLiteral("0.00") << QStringLiteral("1.58")
                                << QStringLiteral("1.00");
        // 2.92738 / 1.64 = 1.78499, where the rounded 2.93 / 1.64 would give 1.79.
        QTest::newRow("kit module at 38")
            << QStringLiteral("1.64") << QStringLiteral("30") << QStringLiteral("38")
            << QStringLiteral("28.55") << QStringLiteral("0.82") << QStringLiteral("2.93")
            << QStringLiteral("1.78");
        // D/L comes from the unrounded D (0.0196 / 0.01), not from the "0.02" shown.
        QTest::newRow("ratio from unrounded D")
            << QStringLiteral("0.01") << QStringLiteral("30") << QStringLiteral("42")
            << QStringLiteral("24.55") << QStringLiteral("0.01") << QStringLiteral("0.02")
            << QStringLiteral("1.96");
        // The fields are read as the window reads them: the number a text begins with.
        QTest::newRow("leading numbers")
            << QStringLiteral("1m") << QStringLiteral("30°") << QStringLiteral("42 N")
            << QStringLiteral("24.55") << QStringLiteral("0.50") << QStringLiteral("1.96")
            << QStringLiteral("1.96");
    }
    void spacing() {
        QFETCH(QString, L);
        QFETCH(QString, tilt);
        QFETCH(QString, latitude);
        const SpacingResult r = S_distanzaTraStringhe(L, tilt, latitude);
        QTEST(r.txtAlfa, "alfa");
        QTEST(r.txtA, "A");
        QTEST(r.txtD, "D");
        QTEST(r.txtD_L, "D_L");
    }

    // Without a module there is no row to space, but the noon sun of the solstice still
    // belongs to the locality: its altitude follows the latitude, A, D and D/L are empty.
    void noModuleGivesTheSunAlone_data() {
        QTest::addColumn<QString>("L");
        QTest::newRow("empty") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("no kit") << QStringLiteral("0.000");
        QTest::newRow("no number") << QStringLiteral("x");
    }
    void noModuleGivesTheSunAlone() {
        QFETCH(QString, L);
        const SpacingResult r = S_distanzaTraStringhe(L, u"30", u"42");
        QCOMPARE(r.txtAlfa, QStringLiteral("24.55"));
        QVERIFY(r.txtA.isEmpty());
        QVERIFY(r.txtD.isEmpty());
        QVERIFY(r.txtD_L.isEmpty());
    }

    void sunOnTheHorizonDividesByZero() {
        // Just north of the polar circle (for the model's declination of 21 December) the
        // noon sun sits on the horizon and 1 / tan α has no value.
        SOLVAN_EXPECT_RUNERROR(S_distanzaTraStringhe(u"1", u"30", u"66.55022"),
                               err::DivisionByZero);
    }
};

QTEST_GUILESS_MAIN(TestRowSpacing)
#include "tst_rowspacing.moc"
