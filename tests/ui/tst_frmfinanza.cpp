// The financial analysis window on the design of the sizing window, offscreen.
#include "finance/frmfinanza.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "testsupport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace solvan;

class TestFrmFinanza : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Session> session_;

    // 2 × 3 kWp on L1 at the first locality.
    void design() {
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        w->controls().cboKitFase[0]->setCurrentIndex(5);
        w->controls().txtLinea[0]->setText(QStringLiteral("2"));
    }

    // 3 kWp on L1 for a home of 2,700 kWh on a 3 kW contract, with a battery of the catalogue
    // (position 2: 10 kWh, 5,400 € before VAT).
    void homeWithBattery() {
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        const auto& c = w->controls();
        c.cboKitFase[0]->setCurrentIndex(5);
        c.txtPtzaImp->setText(QStringLiteral("3"));
        c.txtConsumo->setText(QStringLiteral("2700"));
        c.cboBatteria->setCurrentIndex(2);
    }

private Q_SLOTS:
    void init() { session_ = std::make_unique<test::Session>(2026); }
    void cleanup() { session_.reset(); }

    void showsTheAnalysisOfTheDesign() {
        design();
        ui::frmFinanza f;
        QVERIFY(f.result());
        QCOMPARE(f.controls().tblFlussi->rowCount(), 26);
        QVERIFY(f.controls().lblVan->text().endsWith(QStringLiteral(" €")));
        QVERIFY(f.controls().lblMessaggio->text().isEmpty());
        // Every change recomputes: VAT from 10 % to 22 %.
        const double before = f.result()->investimento;
        QLineEdit* vat = f.controls().parametri.at(QStringLiteral("iva"));
        vat->selectAll();
        QTest::keyClicks(vat, QStringLiteral("22"));
        QVERIFY(qAbs(f.result()->investimento - before * 1.22 / 1.10) < 1e-6);
        // The roof type picks the other grand total.
        f.controls().cboTetto->setCurrentIndex(1);
        QCOMPARE(f.parameters().tetto, finance::Tetto::Terrazzo);
    }

    void aWrongValueShowsWhyAndNoFigures() {
        design();
        ui::frmFinanza f;
        QLineEdit* share = f.controls().parametri.at(QStringLiteral("autoconsumo"));
        share->selectAll();
        QTest::keyClicks(share, QStringLiteral("150"));
        QVERIFY(!f.result());
        QVERIFY(f.controls().lblVan->text().isEmpty());
        QVERIFY(f.controls().lblMessaggio->text().contains(QStringLiteral("Quota autoconsumata")));
        QCOMPARE(f.controls().tblFlussi->rowCount(), 0);
        // Put right, the figures come back.
        share->selectAll();
        QTest::keyClicks(share, QStringLiteral("40"));
        QVERIFY(f.result());
    }

    void okKeepsTheParametersAnnullaDropsThem() {
        design();
        {
            ui::frmFinanza f;
            QLineEdit* years = f.controls().parametri.at(QStringLiteral("anni"));
            years->selectAll();
            QTest::keyClicks(years, QStringLiteral("20"));
            f.reject();
        }
        QCOMPARE(glb::gFinanza.anni, 25.0);
        {
            ui::frmFinanza f;
            QLineEdit* years = f.controls().parametri.at(QStringLiteral("anni"));
            years->selectAll();
            QTest::keyClicks(years, QStringLiteral("20"));
            f.cmdOK_Click();
        }
        QCOMPARE(glb::gFinanza.anni, 20.0);
    }

    // The share: estimated with the battery unless set by hand, the notice says which; the
    // battery's own lines; the monthly chart of the estimate.
    void estimatedShareAndTheBattery() {
        homeWithBattery();
        const selfconsumption::Stima estimate = ui::frmUno::instance()->currentEstimate();
        QVERIFY(estimate.conBatteria);
        {
            ui::frmFinanza f;
            QVERIFY(f.result());
            QVERIFY(f.controls().chkStima->isEnabled());
            QVERIFY(f.controls().chkStima->isChecked());
            QLineEdit* share = f.controls().parametri.at(QStringLiteral("autoconsumo"));
            QVERIFY(share->isReadOnly());
            const selfconsumption::Flussi& y = estimate.conBatteria->anno;
            QCOMPARE(f.result()->autoconsumo, (y.autoconsumata - y.perdite) / y.produzione);
            QVERIFY(f.result()->autoconsumoStimato);
            QVERIFY(f.controls().lblStima->text().startsWith(
                QStringLiteral("Quota autoconsumata stimata dal progetto, con la batteria")));
            QCOMPARE(f.controls().lblBatteria->text(), QStringLiteral("5940 €"));
            QVERIFY(f.controls().lblRisparmioBatteria->text().endsWith(QStringLiteral(" €/anno")));
            QVERIFY(!f.controls().lblRientroBatteria->text().isEmpty());
            // The chart shows the balance with the battery, month by month.
            const auto* bars =
                qobject_cast<QBarSeries*>(f.controls().chtMensile->chart()->series().value(0));
            QVERIFY(bars);
            const QList<QBarSet*> sets = bars->barSets();
            QCOMPARE(sets.size(), 3);
            // Twelve groups, each under its own month.
            const auto* months = qobject_cast<QBarCategoryAxis*>(
                f.controls().chtMensile->chart()->axes(Qt::Horizontal).value(0));
            QVERIFY(months);
            QCOMPARE(months->count(), 12);
            QCOMPARE(months->at(4), QStringLiteral("Mag"));
            double produced = 0, used = 0;
            for (int m = 0; m < 12; ++m) {
                produced += sets[0]->at(m);
                used += sets[1]->at(m);
            }
            QVERIFY(qAbs(produced - estimate.conBatteria->anno.produzione) < 1e-6);
            QVERIFY(qAbs(used - estimate.conBatteria->anno.autoconsumata) < 1e-6);

            // Set by hand: the designer's figure, and the window says so.
            f.controls().chkStima->setChecked(false);
            QVERIFY(!share->isReadOnly());
            QCOMPARE(share->text(), QStringLiteral("35"));
            share->selectAll();
            QTest::keyClicks(share, QStringLiteral("50"));
            QCOMPARE(f.result()->autoconsumo, 0.5);
            QVERIFY(!f.result()->autoconsumoStimato);
            QVERIFY(f.controls().lblStima->text().startsWith(
                QStringLiteral("Quota autoconsumata impostata a mano (50.0 %)")));
            f.cmdOK_Click();
        }
        QVERIFY(glb::gFinanza.autoconsumo_manuale);
        QCOMPARE(glb::gFinanza.autoconsumo, 0.5);
        {
            // Opened again: still the hand value; back to the estimate with the box.
            ui::frmFinanza f;
            QVERIFY(!f.controls().chkStima->isChecked());
            QCOMPARE(f.result()->autoconsumo, 0.5);
            f.controls().chkStima->setChecked(true);
            const selfconsumption::Flussi& y = estimate.conBatteria->anno;
            QCOMPARE(f.result()->autoconsumo, (y.autoconsumata - y.perdite) / y.produzione);
            f.cmdOK_Click();
        }
        QVERIFY(!glb::gFinanza.autoconsumo_manuale);
    }

    // Without the consumption there is no estimate: the share given stays, and the window says why.
    void noConsumptionKeepsTheShareGiven() {
        homeWithBattery();
        ui::frmUno::instance()->controls().txtConsumo->clear();
        ui::frmFinanza f;
        QVERIFY(f.result());
        QVERIFY(!f.controls().chkStima->isEnabled());
        QCOMPARE(f.result()->autoconsumo, 0.35);
        QVERIFY2(f.controls().lblStima->text().startsWith(
                     QStringLiteral("Nessuna stima dell'autoconsumo: Manca il consumo annuo")),
                 qPrintable(f.controls().lblStima->text()));
        QCOMPARE(f.controls().lblRisparmioBatteria->text(), QStringLiteral("non stimabile"));
        QVERIFY(
            f.controls().chtMensile->chart()->title().contains(QStringLiteral("nessuna stima")));
    }

    // With the monthly chart and the battery's lines it still fits a 1366 × 768 screen.
    void windowFitsASmallScreen() {
        homeWithBattery();
        ui::frmFinanza f;
        const QSize hint = f.minimumSizeHint();
        QVERIFY2(hint.width() <= 1366 && hint.height() <= 740,
                 qPrintable(QStringLiteral("%1x%2").arg(hint.width()).arg(hint.height())));
        QVERIFY2(f.height() <= 740, qPrintable(QString::number(f.height())));
    }

    void noEnergyNoFigures() {
        ui::frmUno::instance();  // a fresh design: no kit on any phase
        ui::frmFinanza f;
        QVERIFY(!f.result());
        QVERIFY(f.controls().lblMessaggio->text().contains(QStringLiteral("non produce energia")));
    }
};

QTEST_MAIN(TestFrmFinanza)
#include "tst_frmfinanza.moc"
