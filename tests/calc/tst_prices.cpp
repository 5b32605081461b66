// Prices of the composition detail.
#include "calctesthelpers.h"

#include "core/numbers.h"
#include "detail/calc/prices.h"

#include <QTest>

#include <limits>

using namespace solvan;
using namespace solvan::calc;

namespace {

// Builds the expected text the same way the "#0 €" pattern does: the plain integer with no
// thousands separator, then a space and the euro sign.
QString euro(int v) {
    return QString::number(v) + QStringLiteral(" €");
}

// Two phases with 10 and 12 modules, an empty third phase, and 99 modules in element 3, which the
// detail test shows is never priced. The totals match the phases (2700 + 1950 = 4650, 570 + 1080 =
// 1650, 328 + 616 = 944), and the module prices are left for F_PrezziDettaglio to compute.
PlantState pricedPlant() {
    PlantState s;
    s.gModuliFase = {10, 12, 0, 99};
    s.gPrezzoInvFase = {2700, 1950, 0, 0};
    s.gPrezzoInvTot = 4650;
    s.gPrezzoStruTerFase = {570, 1080, 0, 0};
    s.gPrezzoStruTerTot = 1650;
    s.gPrezzoStruFalFase = {328, 616, 0, 0};
    s.gPrezzoStruFalTot = 944;
    s.gPrezzoTerFase = {11420, 10610, 0, 0};
    s.gPrezzoFalFase = {10940, 10150, 0, 0};
    return s;
}

}  // namespace

class TestPrices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void priceText_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // 632 € is the price of a single module, the unit that the detail test multiplies by the
        // number of modules.
        QTest::newRow("one module") << 632 << QStringLiteral("632 €");
        QTest::newRow("zero") << 0 << QStringLiteral("0 €");
        QTest::newRow("no grouping") << 1234567 << QStringLiteral("1234567 €");
        QTest::newRow("negative") << -5 << QStringLiteral("-5 €");
    }
    void priceText() {
        QFETCH(int, value);
        QTEST(F_TestoPrezzo(value), "text");
    }

    // The texts are those of the general "#0 €" pattern, to the ends of the 32-bit range.
    void priceTextIsThePattern() {
        // The values include both ends of int32 and the edges where the digit count changes (9/10,
        // 99999). double(v) is exact for every int32, so the general pattern receives the same
        // value.
        for (const std::int32_t v : {std::numeric_limits<std::int32_t>::min(), -1000001, -1, 9, 10,
                                     99999, std::numeric_limits<std::int32_t>::max()}) {
            QCOMPARE(F_TestoPrezzo(v), solvan::num::formatNumber(double(v), u"#0 €"));
        }
    }

    void detail() {
        const DetailPrices p = F_PrezziDettaglio(pricedPlant());
        // Ten modules at 632 euro.
        QCOMPARE(p.txtPrzMod[0].text, std::optional<QString>(QStringLiteral("6320 €")));
        // 12 modules × 632 = 7584.
        QCOMPARE(p.txtPrzMod[1].text, std::optional<QString>(euro(7584)));
        QCOMPARE(p.txtPrzMod[2].text, std::optional<QString>(QStringLiteral("0 €")));
        // Element 3 gets 0 despite its 99 modules, so only the first three elements are priced.
        QCOMPARE(p.gPrezzoModFase, (PerPhase<std::int32_t>{6320, 7584, 0, 0}));
        QCOMPARE(p.gPrezzoModTot, 13904);
        QCOMPARE(p.txtPrzModTOT.text, std::optional<QString>(euro(13904)));

        QCOMPARE(p.txtPrzInv[0].text, std::optional<QString>(euro(2700)));
        QCOMPARE(p.txtPrzInvTOT.text, std::optional<QString>(euro(4650)));
        QCOMPARE(p.txtPrzStruTER[1].text, std::optional<QString>(euro(1080)));
        QCOMPARE(p.txtSumStruPzT.text, std::optional<QString>(euro(1650)));
        QCOMPARE(p.txtPrzStruFAL[0].text, std::optional<QString>(euro(328)));
        QCOMPARE(p.txtSumStruPzF.text, std::optional<QString>(euro(944)));
        QCOMPARE(p.txtPzTerrazzo[0].text, std::optional<QString>(euro(11420)));
        QCOMPARE(p.txtPzFalda[1].text, std::optional<QString>(euro(10150)));

        // The grand totals are component sums, not the sums of the kit list prices.
        QCOMPARE(p.totaleTerrazzo, std::optional<std::int32_t>(13904 + 4650 + 1650));
        QCOMPARE(p.txtTOTPzTerrazzo.text, std::optional<QString>(euro(13904 + 4650 + 1650)));
        QCOMPARE(p.totaleFalda, std::optional<std::int32_t>(13904 + 4650 + 944));
        QCOMPARE(p.txtTOTPzFalda.text, std::optional<QString>(euro(13904 + 4650 + 944)));

        // applyTo copies the computed module prices back into the state, replacing the module
        // total (0 in pricedPlant) with 13904.
        PlantState s = pricedPlant();
        p.applyTo(s);
        QCOMPARE(s.gPrezzoModTot, 13904);
        QCOMPARE(s.gPrezzoModFase[0], 6320);
    }

    // A default PlantState has no modules, so every module field and the grand total for a pitched
    // roof come out as "0 €" rather than empty.
    void noModulesNoPrice() {
        PlantState s;
        const DetailPrices p = F_PrezziDettaglio(s);
        for (const auto& f : p.txtPrzMod) {
            QCOMPARE(f.text, std::optional<QString>(QStringLiteral("0 €")));
        }
        QCOMPARE(p.txtPrzModTOT.text, std::optional<QString>(QStringLiteral("0 €")));
        QCOMPARE(p.txtTOTPzFalda.text, std::optional<QString>(QStringLiteral("0 €")));
    }

    void overflowFailsOnlyItsField() {
        // The grand total for a flat roof leaves the 32-bit range; the rest is filled.
        PlantState s = pricedPlant();
        // The flat-roof grand total becomes 13904 + 4650 + (max − 100), which goes past int32.
        // Only that field reports Overflow with no text, while the pitched-roof total and the
        // module fields are still computed.
        s.gPrezzoStruTerTot = std::numeric_limits<std::int32_t>::max() - 100;
        const DetailPrices p = F_PrezziDettaglio(s);
        QVERIFY(!p.txtTOTPzTerrazzo.text.has_value());
        QCOMPARE(p.txtTOTPzTerrazzo.error, err::Overflow);
        QVERIFY(!p.totaleTerrazzo.has_value());
        QCOMPARE(p.txtTOTPzFalda.text, std::optional<QString>(euro(13904 + 4650 + 944)));
        QCOMPARE(p.txtPrzModTOT.text, std::optional<QString>(euro(13904)));
        // An error of 0 means the field holds a text and no fault.
        QCOMPARE(p.txtPzFalda[0].error, 0);
    }

    void largestPlant() {
        // Three phases at the 16-bit module limit still fit in 32 bits; the grand totals
        // are where a sum can leave the range.
        PlantState s = pricedPlant();
        // At 632 € each, 3 × 32767 modules cost 62126232, which is well inside int32.
        s.gModuliFase = {32767, 32767, 32767, 0};
        // The module total in the state is not used as an input: the result is recomputed from the
        // modules, so 111 has no effect.
        s.gPrezzoModTot = 111;
        const DetailPrices p = F_PrezziDettaglio(s);
        QCOMPARE(p.gPrezzoModTot, 3 * 32767 * 632);
        QCOMPARE(p.txtPrzModTOT.error, 0);

        // With the inverter total at int32 max, adding anything overflows, so both grand totals
        // fail while the inverter total itself is still shown.
        s.gPrezzoInvTot = std::numeric_limits<std::int32_t>::max();
        const DetailPrices q = F_PrezziDettaglio(s);
        QCOMPARE(q.txtTOTPzTerrazzo.error, err::Overflow);
        QCOMPARE(q.txtTOTPzFalda.error, err::Overflow);
        QCOMPARE(q.txtPrzInvTOT.text, std::optional<QString>(QStringLiteral("2147483647 €")));
    }
};

QTEST_GUILESS_MAIN(TestPrices)
#include "tst_prices.moc"
