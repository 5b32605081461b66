// A whole design from the window's texts: the chain of procedures with the reference kits
// and a reference locality.
#include "calctesthelpers.h"

#include "data/referencebuild.h"
#include "sizing/calc/design.h"
#include "sizing/calc/designtexts.h"

#include <QTest>

using namespace solvan;
using namespace solvan::calc;

namespace {

// A shipped table as the reference build reads and checks it (from the program's resources);
// row 0 is the header.
QList<QStringList> readCsv(const QString& name) {
    const data::ReferenceData d = data::loadReferenceData();
    const data::CsvTable& t = name == QLatin1String("kits.csv")         ? d.kits
                              : name == QLatin1String("localities.csv") ? d.localities
                                                                        : d.surfaces;
    QList<QStringList> rows{t.header};
    for (const QStringList& row : t.rows) {
        rows.append(row);
    }
    return rows;
}

KitRow kitFrom(const QStringList& header, const QStringList& row) {
    return kitRowFrom(
        [&](const char* name) { return row.value(header.indexOf(QLatin1StringView(name))); });
}

}  // namespace

class TestDesign : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threeKitsAtALocality() {
        const auto kits = readCsv(QStringLiteral("kits.csv"));
        const auto places = readCsv(QStringLiteral("localities.csv"));
        QVERIFY(kits.size() > 6);
        QVERIFY(places.size() > 1);
        const QStringList& ph = places[0];
        const QStringList& place = places[1];

        DesignInput in;
        in.irradiation.lblLatitudine = place[ph.indexOf(u"latitudine")];
        in.irradiation.txtTilt = QStringLiteral("30");
        in.irradiation.txtAzimut = QStringLiteral("0");
        in.irradiation.gAlbedo = 0.2f;
        for (int m = 0; m < 12; ++m) {
            in.irradiation.lblKwh[m] = place[ph.indexOf(QStringLiteral("whh%1").arg(m + 1))];
        }
        // 3 kWp on each phase (list position 5 is the sixth kit, id 6).
        for (auto& k : in.kits) {
            k.listPosition = 5;
            k.kit = kitFrom(kits[0], kits[6]);
        }
        in.txtArea = QStringLiteral("100");
        in.txtPtzaImp = QStringLiteral("6");
        in.txtConsumo = QStringLiteral("20000");

        const DesignResult r = recomputeDesign(in);
        QCOMPARE(r.kits[2].txtPotenzaTot, QStringLiteral("9"));
        QCOMPARE(r.kits[2].txtTotalMq, QStringLiteral("58.56"));
        QCOMPARE(r.kits[2].txtL, QStringLiteral("1.64"));
        QCOMPARE(r.txtL, QStringLiteral("1.64"));
        QVERIFY(!r.spacing.txtD.isEmpty());

        // The energy reads the yearly tilted sum back from its two-decimal caption.
        const double Ht = r.irradiation.lblsumKwhIncl.toDouble();
        QVERIFY(Ht > 1000);
        QVERIFY(!r.energy.txtEnergiaI.isEmpty());
        SOLVAN_COMPARE_NEAR(r.state.gEnergiaTot, 9 * 0.75 * Ht, 0.05);
        SOLVAN_COMPARE_NEAR(r.state.gEnergiaFase[0], 3 * 0.75 * Ht, 0.05);

        // 9 kWp on a 6 kW contract: the contracted power is the first limit broken.
        QCOMPARE(r.warning.value_or(QString()),
                 QStringLiteral("La potenza dell'impianto è superiore a quella impegnata presso "
                                "l'utente."));
        QCOMPARE(r.prices.gPrezzoModTot, 36 * 632);
        QCOMPARE(r.state.gPrezzoModTot, 36 * 632);
        QCOMPARE(detailTexts(r.state, in.parameters).prices.txtPrzModTOT.text,
                 std::optional<QString>(QStringLiteral("22752 €")));
    }

    // The rows are spaced for the module of the highest phase that has a kit, whichever
    // phase was chosen last; with no kit anywhere there is no module and no spacing, but the
    // noon sun of the solstice still follows the locality.
    void spacingModule_data() {
        QTest::addColumn<QList<int>>("kitIds");  // kit id of L1, L2, L3 (1 = "Nessun kit")
        QTest::addColumn<QString>("L");
        QTest::addColumn<bool>("spaced");
        QTest::newRow("L3 has the last word") << QList<int>{6, 10, 6} << "1.64" << true;
        QTest::newRow("L3 empty: L2") << QList<int>{6, 10, 1} << "1.58" << true;
        QTest::newRow("only L1") << QList<int>{10, 1, 1} << "1.58" << true;
        QTest::newRow("no kit anywhere") << QList<int>{1, 1, 1} << "" << false;
    }
    void spacingModule() {
        QFETCH(QList<int>, kitIds);
        QFETCH(QString, L);
        QFETCH(bool, spaced);
        const auto kits = readCsv(QStringLiteral("kits.csv"));
        const auto places = readCsv(QStringLiteral("localities.csv"));
        DesignInput in;
        in.irradiation.lblLatitudine = places[1][places[0].indexOf(u"latitudine")];
        in.irradiation.txtTilt = QStringLiteral("30");
        for (int i = 0; i < 3; ++i) {
            in.kits[i].listPosition = kitIds[i] - 1;
            in.kits[i].kit = kitFrom(kits[0], kits[kitIds[i]]);
        }
        const DesignResult r = recomputeDesign(in);
        QCOMPARE(r.txtL, L);
        QCOMPARE(r.txtSize.isEmpty(), !spaced);
        QCOMPARE(r.spacing.txtD.isEmpty(), !spaced);
        QCOMPARE(r.spacing.txtA.isEmpty(), !spaced);
        QVERIFY(!r.spacing.txtAlfa.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDesign)
#include "tst_design.moc"
