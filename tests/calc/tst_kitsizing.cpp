// Kit sizing per phase: the figures of a phase, the plant totals, and the state left
// untouched by a fault.
#include "calctesthelpers.h"

#include "sizing/calc/kitsizing.h"

#include <QTest>

using namespace solvan;
using namespace solvan::calc;

namespace {

// Builds a kit row whose figures all arrive as text, the way the sizing reads them. Module type
// and size, inverter name and the two structure descriptions and prices are fixed, so tests vary
// only the figures passed in.
KitRow kit(const QString& name, const QString& power, const QString& area, const QString& strings,
           const QString& perString, const QString& modules, const QString& voltage,
           const QString& inverterPrice, const QString& terPrice, const QString& falPrice) {
    KitRow k;
    k.nomeKit = name;
    k.PotenzaKit = power;
    k.AreaI = area;
    k.Nstringe = strings;
    k.TipoM = QStringLiteral("Policristallino 250 Wp");
    k.SizeM = QStringLiteral("1640x992x46");
    k.NmoduliStringa = perString;
    k.NmoduliTot = modules;
    k.StringaTensione = voltage;
    k.Inverter = QStringLiteral("Inverter monofase");
    k.PrezzoInverter = inverterPrice;
    k.DescStruTER = QStringLiteral("Telai per tetto piano");
    k.PrezzoStruTerrazzo = QStringLiteral("570");
    k.DescStruFAL = QStringLiteral("Binari per tetto a falda");
    k.PrezzoStruFalda = QStringLiteral("328");
    k.PrezzoTerrazzo = terPrice;
    k.PrezzoFalda = falPrice;
    return k;
}

// The first entry of every kit list.
KitRow noKit() {
    // All figures are "0" and all descriptions are empty. The structure prices are reset to "0"
    // because the helper would otherwise leave 570 and 328 in them.
    KitRow k =
        kit(QStringLiteral("Nessun kit"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    k.TipoM.clear();
    k.SizeM.clear();
    k.Inverter.clear();
    k.DescStruTER.clear();
    k.PrezzoStruTerrazzo = QStringLiteral("0");
    k.DescStruFAL.clear();
    k.PrezzoStruFalda = QStringLiteral("0");
    return k;
}

// One string of 6 modules, 1500 W on 9.76 m², 180 V string voltage. It costs 1350 for the
// inverter, 5710 on a flat roof and 5470 on a pitched one.
KitRow kit15() {
    return kit(QStringLiteral("KIT 1.5 kWp poli"), QStringLiteral("1500"), QStringLiteral("9.76"),
               QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("180"),
               QStringLiteral("1350"), QStringLiteral("5710"), QStringLiteral("5470"));
}

// The 3.0 kWp kit doubles the 1.5 kit's power, area and module count. Its prices are not simply
// doubled: 1950, 10610 and 10150.
KitRow kit30() {
    return kit(QStringLiteral("KIT 3.0 kWp poli"), QStringLiteral("3000"), QStringLiteral("19.52"),
               QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("12"),
               QStringLiteral("360"), QStringLiteral("1950"), QStringLiteral("10610"),
               QStringLiteral("10150"));
}

}  // namespace

class TestKitSizing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fills L1 with two 1.5 kits, then L2 and L3 with one 3.0 kit each. The result checked is that
    // of the last call, for L3.
    void threePhases() {
        PlantState s;
        S_CalcKit(0, 2, u"2", kit15(), s);
        S_CalcKit(1, 5, u"1", kit30(), s);
        // The second argument is the kit's position in its list and the first is the phase. The
        // result's index echoes the phase, 2, and not the position, 5.
        const KitResult r = S_CalcKit(2, 5, u"1", kit30(), s);

        QCOMPARE(r.index, 2);
        QCOMPARE(r.cboKitFase, QStringLiteral("KIT 3.0 kWp poli"));
        QCOMPARE(r.txtPotenzaFase, QStringLiteral("3000"));
        // The total is shown in kW: 1500·2 + 3000 + 3000 = 9000 W becomes "9".
        QCOMPARE(r.txtPotenzaTot, QStringLiteral("9"));
        QCOMPARE(s.gPotenzaFase, (PerPhase<float>{3000, 3000, 3000, 0}));
        QCOMPARE(s.gPotenzaTot, 9.0f);

        QCOMPARE(r.txtmq, QStringLiteral("19.52"));
        // The stored area of L1 is multiplied by the quantity: 9.76 · 2 = 19.52.
        QCOMPARE(s.gAreaFase[0], 19.52f);
        // 19.52 + 19.52 + 19.52 = 58.56.
        QCOMPARE(r.txtTotalMq, QStringLiteral("58.56"));
        QCOMPARE(r.txtStringeL, QStringLiteral("1"));
        // Strings sum as 1·2 + 1 + 1 = 4.
        QCOMPARE(r.txtTotalStringe, QStringLiteral("4"));
        QCOMPARE(r.txtModStringaL, QStringLiteral("12"));
        QCOMPARE(s.gModStringaFase[0], std::int16_t{6});  // not multiplied by the quantity
        QCOMPARE(r.txtModTotL, QStringLiteral("12"));
        // Modules sum as 6·2 + 12 + 12 = 36.
        QCOMPARE(r.txtTotalModTot, QStringLiteral("36"));
        QCOMPARE(r.txtTensMPP, QStringLiteral("360"));
        QCOMPARE(r.txtQtaInv, QStringLiteral("1"));
        QCOMPARE(r.txtSumQtaInv, QStringLiteral("4"));
        QCOMPARE(r.txtTipoInv, QStringLiteral("Inverter monofase"));
        QCOMPARE(r.txtTipoM, QStringLiteral("Policristallino 250 Wp"));
        QCOMPARE(r.txtSizeM, QStringLiteral("1640x992x46"));
        // The size is joined to the module type with a "-".
        QCOMPARE(r.txtSize, QStringLiteral("1640x992x46-Policristallino 250 Wp"));
        // The first four characters of the size, "1640", are read as millimetres and shown in
        // metres.
        QCOMPARE(r.txtL, QStringLiteral("1.64"));
        QVERIFY(!r.clearEnerFase);

        // Prices: the inverter and the kit price go with the quantity, the structure not.
        QCOMPARE(s.gPrezzoInvFase, (PerPhase<std::int32_t>{2700, 1950, 1950, 0}));
        // 1350·2 + 1950 + 1950 = 6600.
        QCOMPARE(s.gPrezzoInvTot, 6600);
        QCOMPARE(s.gPrezzoStruTerFase[0], 570);
        // Each phase counts the structure once, whatever the quantity: 570 · 3 = 1710.
        QCOMPARE(s.gPrezzoStruTerTot, 1710);
        // 328 · 3 = 984.
        QCOMPARE(s.gPrezzoStruFalTot, 984);
        QCOMPARE(s.gDescStruTerFase[2], QStringLiteral("Telai per tetto piano"));
        QCOMPARE(s.gDescStruFalFase[1], QStringLiteral("Binari per tetto a falda"));
        // 5710 · 2 = 11420.
        QCOMPARE(s.gPrezzoTerFase[0], 11420);
        QCOMPARE(s.gPrezzoTerTot, 11420 + 2 * 10610);
        QCOMPARE(s.gPrezzoFalFase[0], 10940);
        QCOMPARE(s.gPrezzoFalTot, 10940 + 2 * 10150);
    }

    void otherPhasesKeepTheirFigures() {
        PlantState s;
        S_CalcKit(0, 2, u"2", kit15(), s);
        S_CalcKit(1, 5, u"1", kit30(), s);
        S_CalcKit(2, 5, u"1", kit30(), s);
        // A snapshot of all three phases before L2 is replaced.
        const PlantState before = s;
        // L2 changes from one 3.0 kit to one 1.5 kit.
        const KitResult r = S_CalcKit(1, 2, u"1", kit15(), s);
        // The totals are rebuilt from the three phases: 3000 + 1500 + 3000 W = 7.5 kW.
        QCOMPARE(r.txtPotenzaTot, QStringLiteral("7.5"));
        QCOMPARE(s.gPotenzaFase[0], before.gPotenzaFase[0]);
        QCOMPARE(s.gPotenzaFase[2], before.gPotenzaFase[2]);
        QCOMPARE(s.gModuliFase[0], before.gModuliFase[0]);
        QCOMPARE(s.gModuliFase[2], before.gModuliFase[2]);
        QCOMPARE(s.gModuliTot, std::int16_t{12 + 6 + 12});
        QCOMPARE(s.gPrezzoTerFase[2], before.gPrezzoTerFase[2]);
        // L2's inverter price drops from 1950 to 1350, while L1 and L3 keep 2700 and 1950.
        QCOMPARE(s.gPrezzoInvTot, 2700 + 1350 + 1950);
    }

    void firstListEntryHasNoInverter() {
        PlantState s;
        // Whatever kit the first entry holds and whatever the quantity.
        const KitResult r = S_CalcKit(0, 0, u"3", kit30(), s);
        QVERIFY(r.clearEnerFase);
        QCOMPARE(r.txtQtaInv, QStringLiteral("0"));
        QCOMPARE(s.gQtaInvFase[0], std::int16_t{0});
        QCOMPARE(s.gPrezzoInvFase[0], 0);
        // The power is still multiplied by the quantity: 3000 · 3.
        QCOMPARE(r.txtPotenzaFase, QStringLiteral("9000"));

        const KitResult none = S_CalcKit(1, 0, u"1", noKit(), s);
        QCOMPARE(none.cboKitFase, QStringLiteral("Nessun kit"));
        QCOMPARE(none.txtPotenzaFase, QStringLiteral("0"));
        // Only L1 holds area, 19.52 · 3 = 58.56, and the empty entry on L2 adds nothing.
        QCOMPARE(none.txtTotalMq, QStringLiteral("58.56"));
        // Size and type are both empty, so only the joining "-" remains.
        QCOMPARE(none.txtSize, QStringLiteral("-"));
        QCOMPARE(none.txtL, QStringLiteral("0"));  // the row spacing then does nothing
    }

    void quantity_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("power");
        QTest::addColumn<int>("inverters");
        QTest::addColumn<int>("kitPrice");
        // A text without a number is no kit at all, but the kit's module, voltage and
        // structure figures are still shown.
        QTest::newRow("empty") << QString() << QStringLiteral("0") << 0 << 0;
        QTest::newRow("letters") << QStringLiteral("tre") << QStringLiteral("0") << 0 << 0;
        // Only the leading number is read: "2 kit" counts as 2.
        QTest::newRow("leading number")
            << QStringLiteral("2 kit") << QStringLiteral("3000") << 2 << 11420;
        // The fractional quantity scales power and price exactly: 1500·1.5 = 2250 and 5710·1.5 =
        // 8565. The inverter count rounds 1.5 to 2.
        QTest::newRow("fraction") << QStringLiteral("1.5") << QStringLiteral("2250") << 2 << 8565;
    }
    void quantity() {
        QFETCH(QString, quantity);
        PlantState s;
        const KitResult r = S_CalcKit(0, 2, quantity, kit15(), s);
        QTEST(r.txtPotenzaFase, "power");
        QCOMPARE(r.txtQtaInv, quantity);  // the quantity text, as it stands
        QFETCH(int, inverters);
        QCOMPARE(int(s.gQtaInvFase[0]), inverters);
        QFETCH(int, kitPrice);
        QCOMPARE(s.gPrezzoTerFase[0], kitPrice);
        // The voltage and structure price of the kit do not depend on the quantity, so they hold
        // in every row.
        QCOMPARE(r.txtTensMPP, QStringLiteral("180"));
        QCOMPARE(s.gPrezzoStruTerFase[0], 570);
    }

    // Figures stored as 16-bit counts round halves to the even neighbour.
    void roundingHalvesToEven() {
        KitRow k = kit15();
        k.Nstringe = QStringLiteral("2.5");
        k.NmoduliTot = QStringLiteral("3.5");
        k.NmoduliStringa = QStringLiteral("6.5");
        PlantState s;
        S_CalcKit(0, 2, u"1", k, s);
        // 2.5 → 2, 3.5 → 4, 6.5 → 6.
        QCOMPARE(s.gStringheFase[0], std::int16_t{2});
        QCOMPARE(s.gModuliFase[0], std::int16_t{4});
        QCOMPARE(s.gModStringaFase[0], std::int16_t{6});
    }

    void moduleLength_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("length");
        QTest::newRow("mono kit") << QStringLiteral("1580x808x35") << QStringLiteral("1.58");
        // Shorter than four characters: the "-" and the type follow within the four.
        QTest::newRow("short") << QStringLiteral("12") << QStringLiteral("0.012");
        QTest::newRow("no number") << QStringLiteral("n.d.") << QStringLiteral("0");
        // "1.6m" reads as 1.6, and 1.6 / 1000 = 0.0016.
        QTest::newRow("decimal in the first four")
            << QStringLiteral("1.6m x 1m") << QStringLiteral("0.0016");
    }
    void moduleLength() {
        QFETCH(QString, size);
        KitRow k = kit15();
        k.SizeM = size;
        PlantState s;
        QTEST(S_CalcKit(0, 2, u"1", k, s).txtL, "length");
    }

    void faultsLeaveThePlantAsItWas_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("error");
        QTest::newRow("power not a number") << QStringLiteral("PotenzaKit") << QStringLiteral("abc")
                                            << QStringLiteral("1") << err::TypeMismatch;
        QTest::newRow("empty price") << QStringLiteral("PrezzoFalda") << QString()
                                     << QStringLiteral("1") << err::TypeMismatch;
        QTest::newRow("voltage with unit")
            << QStringLiteral("StringaTensione") << QStringLiteral("360V") << QStringLiteral("1")
            << err::TypeMismatch;
        // 16-bit figures: one phase beyond 32767 modules, or a total that leaves the range.
        QTest::newRow("modules of a phase")
            << QStringLiteral("NmoduliTot") << QStringLiteral("40000") << QStringLiteral("1")
            << err::Overflow;
        // L1 already holds 20000 modules, so 20000 more on L2 passes 32767.
        QTest::newRow("modules total") << QStringLiteral("NmoduliTot") << QStringLiteral("20000")
                                       << QStringLiteral("1") << err::Overflow;
        // L3 holds 10000 inverters and L1 one. Adding 30000 on L2 passes 32767, though 30000 alone
        // fits.
        QTest::newRow("inverters total")
            << QStringLiteral("none") << QString() << QStringLiteral("30000") << err::Overflow;
        // 32-bit prices: a phase beyond the range, and a total that leaves it.
        QTest::newRow("kit price of a phase")
            << QStringLiteral("PrezzoTerrazzo") << QStringLiteral("3e9") << QStringLiteral("1")
            << err::Overflow;
        // L1's 2000000000 plus the same on L2 exceeds the 32-bit range.
        QTest::newRow("structure total")
            << QStringLiteral("PrezzoStruTerrazzo") << QStringLiteral("2000000000")
            << QStringLiteral("1") << err::Overflow;
        // The power is kept as a single-precision float, which 1e300 exceeds.
        QTest::newRow("power beyond single")
            << QStringLiteral("PotenzaKit") << QStringLiteral("1e300") << QStringLiteral("1")
            << err::Overflow;
    }
    void faultsLeaveThePlantAsItWas() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, quantity);
        QFETCH(int, error);
        // L1 and L3 already hold large figures, so that the totals of L2 can overflow.
        PlantState s;
        KitRow big = kit30();
        big.NmoduliTot = QStringLiteral("20000");
        big.PrezzoStruTerrazzo = QStringLiteral("2000000000");
        // L1 carries the large module and structure figures that the L2 totals build on.
        S_CalcKit(0, 5, u"1", big, s);
        S_CalcKit(1, 5, u"1", kit30(), s);
        KitRow many = kit15();
        many.NmoduliTot = QStringLiteral("0");
        many.Nstringe = QStringLiteral("0");
        // L3 contributes 10000 inverters and no modules or strings, so the module totals stay at
        // L1's 20000.
        S_CalcKit(2, 2, u"10000", many, s);
        const PlantState before = s;

        KitRow k = kit15();
        if (column == u"PotenzaKit") {
            k.PotenzaKit = value;
        } else if (column == u"PrezzoFalda") {
            k.PrezzoFalda = value;
        } else if (column == u"StringaTensione") {
            k.StringaTensione = value;
        } else if (column == u"NmoduliTot") {
            k.NmoduliTot = value;
        } else if (column == u"PrezzoTerrazzo") {
            k.PrezzoTerrazzo = value;
        } else if (column == u"PrezzoStruTerrazzo") {
            k.PrezzoStruTerrazzo = value;
        }
        // All other figures are zeroed so that only the inverter total can overflow.
        if (column == u"none") {
            k.PrezzoTerrazzo = QStringLiteral("0");
            k.PrezzoFalda = QStringLiteral("0");
            k.PrezzoInverter = QStringLiteral("0");
            k.NmoduliTot = QStringLiteral("0");
            k.Nstringe = QStringLiteral("0");
        }
        // The call replaces L2 and must fail with the expected error. The comparisons after it
        // show that no phase figure, total or description was written.
        SOLVAN_EXPECT_RUNERROR(S_CalcKit(1, 2, quantity, k, s), error);
        QCOMPARE(s.gPotenzaFase, before.gPotenzaFase);
        QCOMPARE(s.gPotenzaTot, before.gPotenzaTot);
        QCOMPARE(s.gAreaFase, before.gAreaFase);
        QCOMPARE(s.gModuliFase, before.gModuliFase);
        QCOMPARE(s.gModuliTot, before.gModuliTot);
        QCOMPARE(s.gQtaInvTot, before.gQtaInvTot);
        QCOMPARE(s.gPrezzoTerFase, before.gPrezzoTerFase);
        QCOMPARE(s.gPrezzoStruTerTot, before.gPrezzoStruTerTot);
        QCOMPARE(s.gDescStruTerFase, before.gDescStruTerFase);
    }

    void phaseOutOfRange() {
        PlantState s;
        // PerPhase holds four entries, yet only phases 0 to 2 are accepted, and negative indices
        // are rejected too.
        SOLVAN_EXPECT_RUNERROR(S_CalcKit(3, 1, u"1", kit15(), s), err::SubscriptOutOfRange);
        SOLVAN_EXPECT_RUNERROR(S_CalcKit(-1, 1, u"1", kit15(), s), err::SubscriptOutOfRange);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestKitSizing)
#include "tst_kitsizing.moc"
