// A design of the sizing calculations as the self-consumption estimate reads it, and the
// estimate's shares as the financial analysis takes them.
#include "calctesthelpers.h"

#include "data/referencebuild.h"
#include "finance/calc/plantfigures.h"
#include "selfconsumption/calc/designestimate.h"

#include <QTest>

using namespace solvan;
using namespace solvan::selfconsumption;

namespace {

// 3 kWp (the sixth shipped kit on L1) at the first shipped locality, south 30°.
std::pair<calc::DesignInput, calc::DesignResult> design(const QString& consumo,
                                                        const QString& ptzaImp) {
    const data::ReferenceData d = data::loadReferenceData();
    const data::CsvTable& kits = d.kits;
    const data::CsvTable& places = d.localities;
    calc::DesignInput in;
    in.irradiation.lblLatitudine = places.rows[0][places.header.indexOf(u"latitudine")];
    in.irradiation.txtTilt = QStringLiteral("30");
    in.irradiation.txtAzimut = QStringLiteral("0");
    in.irradiation.gAlbedo = 0.2f;
    for (int m = 0; m < 12; ++m) {
        in.irradiation.lblKwh[m] =
            places.rows[0][places.header.indexOf(QStringLiteral("whh%1").arg(m + 1))];
    }
    // A kit row as the kit list holds it; row 0 is "Nessun kit".
    auto kitRow = [&](int row) {
        return solvan::calc::kitRowFrom([&](const char* name) {
            return kits.rows[std::size_t(row)].value(kits.header.indexOf(QLatin1StringView(name)));
        });
    };
    for (calc::KitChoice& choice : in.kits) {
        choice.kit = kitRow(0);
    }
    in.kits[0].kit = kitRow(5);
    in.kits[0].listPosition = 5;
    in.txtArea = QStringLiteral("100");
    in.txtPtzaImp = ptzaImp;
    in.txtConsumo = consumo;
    calc::DesignResult r = calc::recomputeDesign(in);
    return {std::move(in), std::move(r)};
}

}  // namespace

class TestDesignEstimate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The yearly energy shared out like the plane's irradiation; the site as the design read
    // it; the class from the contracted power.
    void inputOfADesign() {
        const auto [in, r] = design(QStringLiteral("2700"), QStringLiteral("4.5"));
        QVERIFY(r.state.gEnergiaTot > 3000);
        const Ingresso e = ingressoDelProgetto(in, r, 12.5, Batteria{5, 2.5, 0.9}, 2026);
        double sum = 0;
        for (int m = 0; m < 12; ++m) {
            sum += e.energiaMese[m];
            // E_m / E_(m') = Ht_m · days_m / (Ht_m' · days_m')
            SOLVAN_COMPARE_NEAR(e.energiaMese[m] / e.energiaMese[6],
                                double(r.irradiation.Ht[m]) * calc::kGiorniMese[m] /
                                    (double(r.irradiation.Ht[6]) * 31),
                                1e-12);
            SOLVAN_COMPARE_NEAR(e.irraOrizzontale[m], in.irradiation.lblKwh[m].toDouble(), 0);
        }
        SOLVAN_COMPARE_NEAR(sum, r.state.gEnergiaTot, 1e-9);
        QCOMPARE(e.latitudine, in.irradiation.lblLatitudine.toDouble());
        QCOMPARE(e.longitudine, 12.5);
        QCOMPARE(e.tilt, 30.0);
        QCOMPARE(e.albedo, double(0.2f));
        QCOMPARE(e.consumoAnnuo, 2700.0);
        QCOMPARE(e.classe, ClasseContratto::Da3a4_5kW);
        QCOMPARE(e.anno, 2026);
        QVERIFY(e.batteria.has_value());
    }

    // The shares the analysis takes: with the battery, without it; none without consumption.
    void sharesForTheAnalysis() {
        auto [in, r] = design(QStringLiteral("2700"), QStringLiteral("3"));
        const Stima s =
            stimaAutoconsumo(ingressoDelProgetto(in, r, 8, Batteria{5, 2.5, 0.9}, 2026));
        QVERIFY(s.disponibile && s.conBatteria);
        finance::PlantFigures f;
        finance::applyEstimate(f, 3000, s);
        QCOMPARE(f.prezzoBatteria, 3000.0);
        // Net of the battery's losses: what is no longer bought.
        const selfconsumption::Flussi& y = s.conBatteria->anno;
        QCOMPARE(f.autoconsumoStimato.value_or(-1), (y.autoconsumata - y.perdite) / y.produzione);
        QVERIFY(y.perdite > 0 && *f.autoconsumoStimato < s.conBatteria->scr);
        QCOMPARE(f.autoconsumoStimatoSenza.value_or(-1), s.senza.scr);
        QVERIFY(*f.autoconsumoStimato > *f.autoconsumoStimatoSenza);
        // Cautious never above the estimate.
        QVERIFY(s.prudente.ssrSenza <= s.senza.ssr);
        QVERIFY(*s.prudente.ssrConBatteria <= s.conBatteria->ssr);

        const auto [in0, r0] = design(QString(), QStringLiteral("3"));
        const Stima none = stimaAutoconsumo(ingressoDelProgetto(in0, r0, 8, std::nullopt, 2026));
        QVERIFY(!none.disponibile);
        finance::applyEstimate(f, 0, none);
        QVERIFY(!f.autoconsumoStimato && !f.autoconsumoStimatoSenza);
        QCOMPARE(f.motivoStima, none.motivo);
        QVERIFY(f.motivoStima.contains(QStringLiteral("consumo annuo")));
    }
};

QTEST_GUILESS_MAIN(TestDesignEstimate)
#include "tst_designestimate.moc"
