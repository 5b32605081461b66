// The cash flows of the financial analysis, against flows worked by hand.
#include "calctesthelpers.h"

#include "finance/calc/finance.h"

#include <QRandomGenerator>
#include <QTest>

using namespace solvan;
using namespace solvan::finance;

namespace {

// Three years in which every term is at work: a deduction over two years, maintenance growing
// with inflation, an inverter replaced in year 3, self-consumption capped by the consumption
// in years 1 and 2 (0.4 · 5000 = 2000 > 1970) but not in year 3 (0.4 · 4900.5 = 1960.2).
Parameters threeYears() {
    Parameters p;
    p.iva = 0.10;
    p.altri_costi = 500;
    p.detrazione = 0.5;
    p.anni_detrazione = 2;
    p.massimale = 10000;
    p.degrado = 0.01;
    p.autoconsumo = 0.4;
    p.prezzo_acquisto = 1.0;
    p.prezzo_vendita = 0.1;
    p.inflazione_energia = 0.05;
    p.manutenzione = 100;
    p.inflazione = 0.10;
    p.anno_inverter = 3;
    p.tasso = 0.05;
    p.anni = 3;
    return p;
}

PlantFigures plant() {
    PlantFigures f;
    f.prezzoFalda = 5000;
    f.prezzoTerrazzo = 6000;
    f.prezzoInverter = 1000;
    f.energia = 5000;
    f.consumo = 1970;
    return f;
}

}  // namespace

class TestFinance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threeYearsByHand() {
        const Result r = analyse(threeYears(), plant());
        // I = (5000 + 500) · 1.10 = 6050
        SOLVAN_COMPARE_NEAR(r.investimento, 6050, 1e-9);
        QCOMPARE(r.flussi.size(), std::size_t(4));
        SOLVAN_COMPARE_NEAR(r.flussi[0].flusso, -6050, 1e-9);
        QCOMPARE(r.flussi[0].energia, 0.0);

        struct Year {
            double energia, autoconsumo, risparmio, vendita, detrazione, manutenzione, sostituzioni,
                flusso;
        };
        const Year expected[] = {
            // E = 5000; S = min(2000, 1970); R = 1970 · 1.00; V = 3030 · 0.10;
            // D = min(6050, 10000) · 0.5 / 2 = 1512.5; M = 100
            {5000, 1970, 1970, 303, 1512.5, 100, 0, 3685.5},
            // E = 4950; S = 1970; R = 1970 · 1.05 = 2068.5; V = 2980 · 0.105 = 312.9; M = 110
            {4950, 1970, 2068.5, 312.9, 1512.5, 110, 0, 3783.9},
            // E = 4900.5; S = 1960.2; R = 1960.2 · 1.1025; V = 2940.3 · 0.11025;
            // M = 121; K = 1000 · 1.10
            {4900.5, 1960.2, 2161.1205, 324.168075, 0, 121, 1100, 1264.288575},
        };
        for (int y = 1; y <= 3; ++y) {
            const YearFlow& f = r.flussi[std::size_t(y)];
            const Year& e = expected[y - 1];
            QCOMPARE(f.anno, y);
            SOLVAN_COMPARE_NEAR(f.energia, e.energia, 1e-9);
            SOLVAN_COMPARE_NEAR(f.autoconsumo, e.autoconsumo, 1e-9);
            SOLVAN_COMPARE_NEAR(f.immessa, e.energia - e.autoconsumo, 1e-9);
            SOLVAN_COMPARE_NEAR(f.risparmio, e.risparmio, 1e-9);
            SOLVAN_COMPARE_NEAR(f.vendita, e.vendita, 1e-9);
            SOLVAN_COMPARE_NEAR(f.detrazione, e.detrazione, 1e-9);
            SOLVAN_COMPARE_NEAR(f.manutenzione, e.manutenzione, 1e-9);
            SOLVAN_COMPARE_NEAR(f.sostituzioni, e.sostituzioni, 1e-9);
            SOLVAN_COMPARE_NEAR(f.flusso, e.flusso, 1e-9);
        }
        // Cumulative: −6050, −2364.5, 1419.4, 2683.688575
        SOLVAN_COMPARE_NEAR(r.flussi[3].cumulato, 2683.688575, 1e-9);
        // VAN = −6050 + 3685.5/1.05 + 3783.9/1.05² + 1264.288575/1.05³
        SOLVAN_COMPARE_NEAR(r.van, 1984.24885001620, 1e-8);
        SOLVAN_COMPARE_NEAR(r.flussi[3].cumulato_attualizzato, r.van, 1e-9);
        // Payback: 1 + 2364.5 / 3783.9; discounted: 1 + 2540 / (3783.9 / 1.1025)
        SOLVAN_COMPARE_NEAR(r.rientro.value_or(-1), 1.62488437855123, 1e-9);
        SOLVAN_COMPARE_NEAR(r.rientro_attualizzato.value_or(-1), 1.74006976928566, 1e-9);
        // The flows change sign once: one rate balances them.
        SOLVAN_COMPARE_NEAR(r.tir.value_or(-1), 0.245835227889406, 1e-6);
        // LCOE = (6050 + (100 − 1512.5)/1.05 + (110 − 1512.5)/1.05² + (121 + 1100)/1.05³)
        //        / (5000/1.05 + 4950/1.05² + 4900.5/1.05³)
        SOLVAN_COMPARE_NEAR(r.lcoe, 0.332771211684443, 1e-9);
    }

    void roofTypePicksItsTotal() {
        Parameters p = threeYears();
        p.tetto = Tetto::Terrazzo;
        // (6000 + 500) · 1.10
        SOLVAN_COMPARE_NEAR(analyse(p, plant()).investimento, 7150, 1e-9);
    }

    void noConsumptionMeansNoCap() {
        PlantFigures f = plant();
        f.consumo = 0;
        const Result r = analyse(threeYears(), f);
        SOLVAN_COMPARE_NEAR(r.flussi[1].autoconsumo, 2000, 1e-9);
    }

    void deductionCapReached() {
        Parameters p = threeYears();
        p.massimale = 4000;
        // min(6050, 4000) · 0.5 / 2 = 1000 a year
        const Result r = analyse(p, plant());
        SOLVAN_COMPARE_NEAR(r.flussi[1].detrazione, 1000, 1e-9);
        SOLVAN_COMPARE_NEAR(r.flussi[2].detrazione, 1000, 1e-9);
        QCOMPARE(r.flussi[3].detrazione, 0.0);
    }

    // Nothing earned: the flows never turn positive, so no rate balances them and the plant
    // never pays back.
    void noReturn() {
        Parameters p = threeYears();
        p.prezzo_acquisto = 0;
        p.prezzo_vendita = 0;
        p.detrazione = 0;
        const Result r = analyse(p, plant());
        QVERIFY(!r.tir);
        QVERIFY(!r.rientro);
        QVERIFY(!r.rientro_attualizzato);
        QVERIFY(r.van < 0);
    }

    void paybackBeyondTheHorizon() {
        Parameters p = threeYears();
        p.detrazione = 0;
        p.prezzo_acquisto = 0.28;
        p.anno_inverter = 0;  // no replacement
        const Result r = analyse(p, plant());
        QVERIFY(!r.rientro);
        QVERIFY(r.flussi.back().cumulato < 0);
        QVERIFY(r.tir && *r.tir < 0);  // the money partly comes back: a negative rate
    }

    void refusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("energy");
        QTest::addColumn<QString>("message");
        QTest::newRow("no energy") << QString() << QString() << 0.0 << u"non produce energia"_qs;
        QTest::newRow("negative price") << u"prezzo_vendita"_qs << u"-0.1"_qs << 5000.0 << u"tra 0 e 10 €/kWh"_qs;
        QTest::newRow("share over 100 %") << u"autoconsumo"_qs << u"120"_qs << 5000.0 << u"tra 0 e 100 %"_qs;
        QTest::newRow("rate at -100 %") << u"tasso"_qs << u"-100"_qs << 5000.0 << u"tra -99 e 100 %"_qs;
        QTest::newRow("half a year") << u"anni"_qs << u"2.5"_qs << 5000.0 << u"numero intero"_qs;
        QTest::newRow("not a number") << u"iva"_qs << u"dieci"_qs << 5000.0 << u"non è un numero"_qs;
        QTest::newRow("unknown key") << u"sconto"_qs << u"5"_qs << 5000.0 << u"sconosciuto"_qs;
        QTest::newRow("unknown roof") << u"tetto"_qs << u"piano"_qs << 5000.0 << u"falda o terrazzo"_qs;
    }
    void refusals() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(double, energy);
        QFETCH(QString, message);
        Parameters p;
        PlantFigures f = plant();
        f.energia = energy;
        try {
            if (!key.isEmpty()) {
                setParameter(p, key, value);
            }
            analyse(p, f);
            QFAIL("refused nothing");
        } catch (const RunError& e) {
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
    }

    // Percentages are typed as percent and kept as fractions; "," is a decimal point too.
    void parametersAsTyped() {
        Parameters p;
        setParameter(p, u"iva"_qs, u"22"_qs);
        setParameter(p, u"autoconsumo"_qs, u"37,5"_qs);
        setParameter(p, u"tetto"_qs, u"Terrazzo"_qs);
        setParameter(p, u"manutenzione"_qs, u"150"_qs);
        QCOMPARE(p.iva, 0.22);
        QCOMPARE(p.autoconsumo, 0.375);
        QCOMPARE(p.tetto, Tetto::Terrazzo);
        QCOMPARE(p.manutenzione, std::optional<double>(150));
        QCOMPARE(parameterText(p, u"autoconsumo"_qs), u"37.5"_qs);
        QCOMPARE(parameterText(p, u"degrado"_qs), u"0.5"_qs);
        setParameter(p, u"manutenzione"_qs, QString());
        QVERIFY(!p.manutenzione);
        // The default maintenance is 1 % of the investment.
        const Result r = analyse(Parameters{}, plant());
        SOLVAN_COMPARE_NEAR(r.flussi[1].manutenzione, 0.01 * r.investimento, 1e-9);
    }

    // A 2,000 € battery on the three-year plant, estimated shares 50 % with it and 30 % without,
    // a consumption that caps nothing (4,000 kWh), the battery replaced in year 2.
    void batteryByHand() {
        Parameters p = threeYears();
        p.anno_batteria = 2;
        PlantFigures f = plant();
        f.consumo = 4000;
        f.prezzoBatteria = 2000;
        f.autoconsumoStimato = 0.5;
        f.autoconsumoStimatoSenza = 0.3;
        const Result r = analyse(p, f);
        QVERIFY(r.autoconsumoStimato);
        QCOMPARE(r.autoconsumo, 0.5);
        // I = (5000 + 500 + 2000) · 1.10 = 8250, all of it deductible:
        // D = min(8250, 10000) · 0.5 / 2 = 2062.5
        SOLVAN_COMPARE_NEAR(r.investimento, 8250, 1e-9);
        SOLVAN_COMPARE_NEAR(r.flussi[1].detrazione, 2062.5, 1e-9);
        // Year 1: S = 2500, R = 2500, V = 2500 · 0.1 = 250, M = 100 (as given, battery or not)
        SOLVAN_COMPARE_NEAR(r.flussi[1].autoconsumo, 2500, 1e-9);
        SOLVAN_COMPARE_NEAR(r.flussi[1].flusso, 2500 + 250 + 2062.5 - 100, 1e-9);
        // Year 2: the battery again, 2000 · 1.10; year 3: the inverter, 1000 · 1.10
        SOLVAN_COMPARE_NEAR(r.flussi[2].sostituzioni, 2200, 1e-9);
        SOLVAN_COMPARE_NEAR(r.flussi[3].sostituzioni, 1100, 1e-9);
        // R = 2475 · 1.05, V = 2475 · 0.105, D = 2062.5, M = 110, K = 2200
        SOLVAN_COMPARE_NEAR(r.flussi[2].flusso, 2611.125, 1e-9);

        // The battery alone: its price with VAT; year 1 adds (2500 + 250) − (1500 + 350) = 900.
        QVERIFY(r.batteria);
        SOLVAN_COMPARE_NEAR(r.batteria->investimento, 2200, 1e-9);
        SOLVAN_COMPARE_NEAR(r.batteria->risparmio.value_or(-1), 900, 1e-9);
        // Its flows: −2200; 4712.5 − 3262.5 = 1450; 2611.125 − 3325.575 = −714.45 (replaced);
        // 1750.5406875 − 778.0364625 = 972.504225: −491.95 at the end, no payback.
        QVERIFY(!r.batteria->rientro);
        SOLVAN_COMPARE_NEAR(r.batteria->van.value_or(0),
                            -2200 + 1450 / 1.05 - 714.45 / 1.1025 + 972.504225 / 1.157625, 1e-8);

        // Never replaced: year 2 adds 1485.55, the battery pays back at 1 + 750 / 1485.55.
        p.anno_batteria = 0;
        const Result kept = analyse(p, f);
        QCOMPARE(kept.flussi[2].sostituzioni, 0.0);
        SOLVAN_COMPARE_NEAR(kept.batteria->rientro.value_or(-1), 1.50486351856215, 1e-9);
    }

    // The share: the estimate unless set by hand; set by hand, the battery's gain is the
    // estimate's (20 points) taken off the hand figure; no estimate, nothing to say what the
    // battery adds.
    void shareEstimatedOrByHand() {
        PlantFigures f = plant();
        f.consumo = 4000;
        f.prezzoBatteria = 2000;
        f.autoconsumoStimato = 0.5;
        f.autoconsumoStimatoSenza = 0.3;
        Parameters p = threeYears();
        p.anno_batteria = 0;
        setParameter(p, u"autoconsumo"_qs, u"60"_qs);
        QVERIFY(p.autoconsumo_manuale);
        Result r = analyse(p, f);
        QVERIFY(!r.autoconsumoStimato);
        QCOMPARE(r.autoconsumo, 0.6);
        // Year 1 with: S = 3000, R + V = 3000 + 200; without: S = 2000, R + V = 2000 + 300.
        SOLVAN_COMPARE_NEAR(r.batteria->risparmio.value_or(-1), 900, 1e-9);

        f.autoconsumoStimato.reset();
        f.autoconsumoStimatoSenza.reset();
        p.autoconsumo_manuale = false;
        r = analyse(p, f);
        QVERIFY(!r.autoconsumoStimato);
        QCOMPARE(r.autoconsumo, 0.6);
        QVERIFY(r.batteria && !r.batteria->risparmio && !r.batteria->rientro);
        SOLVAN_COMPARE_NEAR(r.investimento, 8250, 1e-9);  // the price still counts

        f.prezzoBatteria = 0;
        QVERIFY(!analyse(p, f).batteria);
    }

    // How a project stores the parameters, and how stores from before the estimate read back.
    void storedParameters_data() {
        QTest::addColumn<QStringList>("texts");  // key=value
        QTest::addColumn<bool>("manual");
        QTest::addColumn<double>("share");
        QTest::newRow("older store, default share: the estimate replaces it")
            << QStringList{"autoconsumo=35", "iva=10"} << false << 0.35;
        QTest::newRow("older store, changed share: the designer's")
            << QStringList{"autoconsumo=42", "iva=10"} << true << 0.42;
        QTest::newRow("flag off, whatever the figure")
            << QStringList{"autoconsumo_manuale=0", "autoconsumo=42"} << false << 0.42;
        QTest::newRow("flag on at the default figure")
            << QStringList{"autoconsumo=35", "autoconsumo_manuale=1"} << true << 0.35;
    }
    void storedParameters() {
        QFETCH(QStringList, texts);
        QFETCH(bool, manual);
        QFETCH(double, share);
        QList<QPair<QString, QString>> pairs;
        for (const QString& t : texts) {
            pairs.append({t.section(QLatin1Char('='), 0, 0), t.section(QLatin1Char('='), 1)});
        }
        const Parameters p = parametersFromTexts(pairs);
        QCOMPARE(p.autoconsumo_manuale, manual);
        QCOMPARE(p.autoconsumo, share);
        QCOMPARE(parametersFromTexts(parameterTexts(p)), p);
    }

    void batteryReplacementYear() {
        Parameters p;
        QCOMPARE(p.anno_batteria, 12.0);
        setParameter(p, u"anno_batteria"_qs, u"0"_qs);
        QCOMPARE(p.anno_batteria, 0.0);
        QCOMPARE(parameterText(p, u"anno_batteria"_qs), u"0"_qs);
        try {
            setParameter(p, u"anno_batteria"_qs, u"10.5"_qs);
            QFAIL("refused nothing");
        } catch (const RunError& e) {
            QVERIFY(e.description().contains(u"numero intero"_qs));
        }
        try {
            setParameter(p, u"autoconsumo_manuale"_qs, u"forse"_qs);
            QFAIL("refused nothing");
        } catch (const RunError& e) {
            QVERIFY(e.description().contains(u"1 (sì) o 0 (no)"_qs));
        }
    }

    void internalRateEdges_data() {
        QTest::addColumn<QList<double>>("flows");
        QTest::addColumn<double>("rate");  // -1: none
        QTest::newRow("doubling in a year") << QList<double>{-100, 200} << 1.0;
        QTest::newRow("even") << QList<double>{-100, 100} << 0.0;
        QTest::newRow("all costs") << QList<double>{-100, -5, -5} << -1.0;
        QTest::newRow("all income") << QList<double>{100, 5} << -1.0;
        // −100 + 230/(1+r) − 132/(1+r)² = 0 at r = 10 % and r = 20 %: the lower one.
        QTest::newRow("two rates") << QList<double>{-100, 230, -132} << 0.10;
        QTest::newRow("half lost") << QList<double>{-100, 50} << -0.5;
        QTest::newRow("beyond 1000 %") << QList<double>{-1, 100} << -1.0;
        QTest::newRow("zeros between") << QList<double>{-100, 0, 121} << 0.10;
    }

    // The rate is the one found by walking the steps of 0.5 % from −99 % and halving the first
    // step where the present value changes sign, to the last bit, whatever the flows: an
    // outlay and returns (one change of sign), a replacement in the middle (three), losses.
    void internalRateAsWalked() {
        auto presentValue = [](const std::vector<double>& flows, double rate) {
            const double x = 1.0 / (1.0 + rate);
            double v = 0;
            for (auto it = flows.rbegin(); it != flows.rend(); ++it) {
                v = v * x + *it;
            }
            return v;
        };
        auto walk = [&](const std::vector<double>& flows) -> std::optional<double> {
            double a = -0.99;
            double va = presentValue(flows, a);
            if (va == 0) {
                return a;
            }
            for (int k = 1; a < 10.0; ++k) {
                const double b = std::min(10.0, -0.99 + k * 0.005);
                const double vb = presentValue(flows, b);
                if (vb == 0) {
                    return b;
                }
                if ((va < 0) != (vb < 0)) {
                    double lo = a, hi = b, vlo = va;
                    while (hi - lo > 1e-9) {
                        const double mid = 0.5 * (lo + hi);
                        const double vm = presentValue(flows, mid);
                        ((vm < 0) == (vlo < 0) ? lo : hi) = mid;
                        vlo = (vm < 0) == (vlo < 0) ? vm : vlo;
                    }
                    return 0.5 * (lo + hi);
                }
                a = b;
                va = vb;
            }
            return std::nullopt;
        };
        QRandomGenerator random(26);
        for (int i = 0; i < 300; ++i) {
            std::vector<double> flows{-(1000.0 + random.bounded(49000.0))};
            const double income = random.bounded(8500.0) - 500.0;
            for (int y = 1; y <= 25; ++y) {
                flows.push_back(income * (1 + 0.01 * y) -
                                (i % 2 == 0 && y == 12 ? random.bounded(20000.0) : 0.0));
            }
            QCOMPARE(internalRateOfReturn(flows), walk(flows));
        }
    }
    void internalRateEdges() {
        QFETCH(QList<double>, flows);
        QFETCH(double, rate);
        const auto r = internalRateOfReturn(std::vector<double>(flows.begin(), flows.end()));
        if (rate == -1.0) {
            QVERIFY(!r);
        } else {
            QVERIFY(r);
            SOLVAN_COMPARE_NEAR(*r, rate, 1e-6);
        }
    }
};

QTEST_GUILESS_MAIN(TestFinance)
#include "tst_finance.moc"
