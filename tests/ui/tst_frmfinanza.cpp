// The financial analysis window on the design of the sizing window, offscreen.
#include "finance/frmfinanza.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "testsupport.h"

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

    void noEnergyNoFigures() {
        ui::frmUno::instance();  // a fresh design: no kit on any phase
        ui::frmFinanza f;
        QVERIFY(!f.result());
        QVERIFY(f.controls().lblMessaggio->text().contains(QStringLiteral("non produce energia")));
    }
};

QTEST_MAIN(TestFrmFinanza)
#include "tst_frmfinanza.moc"
