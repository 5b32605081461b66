// The composition detail driven from the sizing window, offscreen, on the full reference
// database: hand-over between the two windows, the priced composition, refilling at every
// activation and the overflow of a sum.
#include "data/database.h"
#include "detail/frmlistino.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "testsupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <limits>

using namespace solvan;
using solvan::test::MessageRecorder;
using solvan::test::Sandbox;

namespace {

constexpr std::int32_t kKey = 4711;

// Positions in the kit lists of the reference data.
constexpr int kNessunKit = 0;
constexpr int kKit25Poli = 4;   // 10 modules, inverter 1750 €, structures 910 € / 520 €
constexpr int kKit30Poli = 5;   // 12 modules, inverter 1950 €, structures 1080 € / 616 €
constexpr int kKit36Mono = 10;  // 20 modules, inverter 2250 €, structures 1760 € / 1000 €

QStringList texts(const std::array<QLineEdit*, 3>& fields) {
    return {fields[0]->text(), fields[1]->text(), fields[2]->text()};
}

}  // namespace

class TestFrmListino : public QObject {
    Q_OBJECT

    std::unique_ptr<solvan::test::Session> session_;
    Sandbox* sandbox_ = nullptr;
    MessageRecorder* messages_ = nullptr;

    ui::frmUno* sizing() {
        ui::frmUno* w = ui::frmUno::instance();
        if (!w->isVisible()) {
            w->show();
        }
        return w;
    }
    // "&Dettagli" as the designer clicks it.
    ui::frmListino* details() {
        sizing()->controls().CmdDettagli->click();
        return ui::frmListino::loaded();
    }
    void pickKits(int l1, int l2, int l3) {
        const auto& c = sizing()->controls();
        c.cboKitFase[0]->setCurrentIndex(l1);
        c.cboKitFase[1]->setCurrentIndex(l2);
        c.cboKitFase[2]->setCurrentIndex(l3);
    }

private Q_SLOTS:
    void init() {
        session_ = std::make_unique<solvan::test::Session>(kKey);
        sandbox_ = &session_->sandbox;
        messages_ = &session_->messages;
    }
    void cleanup() { session_.reset(); }

    // Dettagli hides the sizing window and shows the detail; OK hides the detail (it stays
    // loaded) and shows the sizing window with its design untouched. Both stay
    // application-modal, so the main window is blocked throughout.
    void handOverBetweenTheWindows() {
        pickKits(kKit30Poli, kNessunKit, kNessunKit);
        const auto& u = sizing()->controls();
        const QString power = u.txtPotenzaTot->text();

        ui::frmListino* detail = details();
        QVERIFY(detail != nullptr);
        QVERIFY(detail->isVisible());
        QVERIFY(!ui::frmUno::loaded()->isVisible());
        QCOMPARE(detail->windowTitle(),
                 QStringLiteral("ANALISI TECNICA - DETTAGLIO COMPOSIZIONE IMPIANTO PV"));
        QCOMPARE(detail->windowModality(), Qt::ApplicationModal);
        QCOMPARE(glb::gFormAttivo.data(), static_cast<QWidget*>(detail));

        detail->controls().cmdOK->click();
        QVERIFY(!detail->isVisible());
        QCOMPARE(ui::frmListino::loaded(), detail);
        QVERIFY(ui::frmUno::loaded()->isVisible());
        QCOMPARE(ui::frmUno::loaded()->windowModality(), Qt::ApplicationModal);
        QCOMPARE(u.cboKitFase[0]->currentIndex(), kKit30Poli);
        QCOMPARE(u.txtPotenzaTot->text(), power);
        QVERIFY(messages_->messages.isEmpty());

        // The close box and Escape go back to the sizing window in the same way.
        details();
        detail->close();
        QVERIFY(!detail->isVisible());
        QVERIFY(ui::frmUno::loaded()->isVisible());
        details();
        QTest::keyClick(detail, Qt::Key_Escape);
        QVERIFY(!detail->isVisible());
        QVERIFY(ui::frmUno::loaded()->isVisible());
    }

    // Cancel in the sizing window unloads both windows.
    void cancelUnloadsBoth() {
        ui::frmListino* detail = details();
        detail->controls().cmdOK->click();
        QPointer<ui::frmUno> u = ui::frmUno::loaded();
        u->controls().CmdCancel->click();
        QVERIFY(ui::frmListino::loaded() == nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(u.isNull());
        // Cancel with the detail never opened does nothing to it.
        ui::frmUno::instance()->controls().CmdCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ui::frmListino::loaded() == nullptr);
    }

    // One 2.5 kWp kit (10 modules) on L1, two 3.0 kWp kits (24 modules) on L2, one 3.6 kWp
    // kit (20 modules) on L3:
    //   modules   10 · 632 = 6320, 24 · 632 = 15168, 20 · 632 = 12640; total 34128
    //   inverters 1750 + 2 · 1950 + 2250 = 7900
    //   structures as the kit sizing leaves them (one per phase, whatever the quantity):
    //   flat roof 910 + 1080 + 1760 = 3750   -> grand total 34128 + 7900 + 3750 = 45778
    //   pitched   520 + 616 + 1000 = 2136    -> grand total 34128 + 7900 + 2136 = 44164
    void pricedComposition() {
        pickKits(kKit25Poli, kKit30Poli, kKit36Mono);
        sizing()->controls().txtLinea[1]->setText(QStringLiteral("2"));
        const auto& c = details()->controls();

        QCOMPARE(texts(c.txtModTotL), (QStringList{"10", "24", "20"}));
        QCOMPARE(c.txtTotalModTot->text(), QStringLiteral("54"));
        QCOMPARE(texts(c.txtPrzMod), (QStringList{"6320 €", "15168 €", "12640 €"}));
        QCOMPARE(c.txtPrzModTOT->text(), QStringLiteral("34128 €"));
        QCOMPARE(glb::gPlant.gPrezzoModFase[0], 6320);
        QCOMPARE(glb::gPlant.gPrezzoModTot, 34128);

        QCOMPARE(texts(c.txtPrzInv), (QStringList{"1750 €", "3900 €", "2250 €"}));
        QCOMPARE(c.txtPrzInvTOT->text(), QStringLiteral("7900 €"));
        QCOMPARE(texts(c.txtPrzStruTER), (QStringList{"910 €", "1080 €", "1760 €"}));
        QCOMPARE(c.txtSumStruPzT->text(), QStringLiteral("3750 €"));
        QCOMPARE(texts(c.txtPrzStruFAL), (QStringList{"520 €", "616 €", "1000 €"}));
        QCOMPARE(c.txtSumStruPzF->text(), QStringLiteral("2136 €"));
        QCOMPARE(c.txtTOTPzTerrazzo->text(), QStringLiteral("45778 €"));
        QCOMPARE(c.txtTOTPzFalda->text(), QStringLiteral("44164 €"));
        // The kit list prices are shown as the kit sizing left them.
        QCOMPARE(c.txtPzTerrazzo[0]->text(), QStringLiteral("8980 €"));
        QCOMPARE(c.txtPzFalda[0]->text(), QStringLiteral("8590 €"));

        // Kit and quantity repeat in every section; the other texts are the sizing window's.
        const auto& u = sizing()->controls();
        for (int p = 0; p < 3; ++p) {
            for (int section = 0; section < 4; ++section) {
                QCOMPARE(c.lblcboKitFase[p + 3 * section]->text(), u.cboKitFase[p]->currentText());
                QCOMPARE(c.txtLinea[p + 3 * section]->text(), u.txtLinea[p]->text());
            }
            QCOMPARE(c.txtTipoM[p]->text(), u.txtTipoM[p]->text());
            QCOMPARE(c.txtSizeM[p]->text(), u.txtSizeM[p]->text());
            QCOMPARE(c.txtTipoInv[p]->text(), u.txtTipoInv[p]->text());
            QCOMPARE(c.txtPotenzaFase[p]->text(), u.txtPotenzaFase[p]->text());
            QCOMPARE(c.txtEnerFase[p]->text(), u.txtEnerFase[p]->text());
        }
        QCOMPARE(c.txtLinea[10]->text(), QStringLiteral("2"));
        QCOMPARE(c.lblcboKitFase[11]->text(), QStringLiteral("KIT 3.6 kWp mono"));
        QCOMPARE(c.txtPotenzaTot->text(), u.txtPotenzaTot->text());
        QCOMPARE(c.txtEnergiaI->text(), u.txtEnergiaI->text());
        QCOMPARE(c.txtModStringaL[2]->text(), QStringLiteral("10"));
        QCOMPARE(c.txtTensMPP[2]->text(), QStringLiteral("360"));
        QCOMPARE(c.txtStruTer[0]->text(), glb::gPlant.gDescStruTerFase[0]);
        QCOMPARE(c.txtStruFal[0]->text(), glb::gPlant.gDescStruFalFase[0]);
        QVERIFY(c.txtStruTer[0]->text().startsWith(QStringLiteral("Telai")));
        QVERIFY(messages_->messages.isEmpty());
    }

    // No kit anywhere: zero modules and zero prices everywhere.
    void noKitGivesZeros() {
        pickKits(kNessunKit, kNessunKit, kNessunKit);
        const auto& c = details()->controls();
        QCOMPARE(texts(c.txtModTotL), (QStringList{"0", "0", "0"}));
        QCOMPARE(c.txtTotalModTot->text(), QStringLiteral("0"));
        QCOMPARE(texts(c.txtPrzMod), (QStringList{"0 €", "0 €", "0 €"}));
        for (QLineEdit* total : {c.txtPrzModTOT, c.txtPrzInvTOT, c.txtSumStruPzT, c.txtSumStruPzF,
                                 c.txtTOTPzTerrazzo, c.txtTOTPzFalda}) {
            QCOMPARE(total->text(), QStringLiteral("0 €"));
        }
        QCOMPARE(c.lblcboKitFase[0]->text(), QStringLiteral("Nessun kit"));
        QVERIFY(messages_->messages.isEmpty());
    }

    // Nothing is cached: a kit changed in the sizing window shows at the next activation, and
    // an edit made in the detail is overwritten.
    void everyActivationRefills() {
        pickKits(kKit25Poli, kNessunKit, kNessunKit);
        ui::frmListino* detail = details();
        const auto& c = detail->controls();
        QCOMPARE(c.txtPrzMod[0]->text(), QStringLiteral("6320 €"));
        c.txtPrzMod[0]->setText(QStringLiteral("edited"));
        c.cmdOK->click();

        sizing()->controls().cboKitFase[0]->setCurrentIndex(kKit30Poli);
        QCOMPARE(details(), detail);
        QCOMPARE(c.lblcboKitFase[9]->text(), QStringLiteral("KIT 3.0 kWp poli"));
        QCOMPARE(c.txtModTotL[0]->text(), QStringLiteral("12"));
        QCOMPARE(c.txtPrzMod[0]->text(), QStringLiteral("7584 €"));
        // 7584 + 1950 + 1080: the component sum, not the kit's list price of 10610.
        QCOMPARE(c.txtTOTPzTerrazzo->text(), QStringLiteral("10614 €"));
        QCOMPARE(c.txtPzTerrazzo[0]->text(), QStringLiteral("10610 €"));
    }

    // A grand total out of the 32-bit range is reported with the overflow error and keeps
    // its previous text; every other field is still filled.
    void overflowKeepsThePreviousText() {
        ui::frmListino* detail = ui::frmListino::instance();
        const auto& c = detail->controls();
        glb::gPlant.gModuliFase = {1, 0, 0, 0};
        glb::gPlant.gModuliTot = 1;
        detail->Form_Activate();
        QCOMPARE(c.txtTOTPzTerrazzo->text(), QStringLiteral("632 €"));
        QCOMPARE(c.txtTOTPzFalda->text(), QStringLiteral("632 €"));

        glb::gPlant.gModuliFase = {2, 0, 0, 0};
        glb::gPlant.gPrezzoInvFase = {std::numeric_limits<std::int32_t>::max(), 0, 0, 0};
        glb::gPlant.gPrezzoInvTot = std::numeric_limits<std::int32_t>::max();
        glb::gPlant.gPrezzoFalFase = {123, 0, 0, 0};
        detail->Form_Activate();
        QCOMPARE(messages_->messages.size(), 2);
        for (const auto& m : messages_->messages) {
            QVERIFY2(m.text.contains(QStringLiteral(" 6\n")), qPrintable(m.text));
        }
        QCOMPARE(c.txtTOTPzTerrazzo->text(), QStringLiteral("632 €"));
        QCOMPARE(c.txtTOTPzFalda->text(), QStringLiteral("632 €"));
        // Filled before and after the failing totals.
        QCOMPARE(c.txtPrzMod[0]->text(), QStringLiteral("1264 €"));
        QCOMPARE(c.txtPrzInvTOT->text(), QStringLiteral("2147483647 €"));
        QCOMPARE(c.txtPzFalda[0]->text(), QStringLiteral("123 €"));
    }

    // The controls carry their names (arrays as name(index)) and sit in the four sections.
    void controlsAndSections() {
        ui::frmListino* detail = ui::frmListino::instance();
        QStringList captions;
        for (const QGroupBox* box : detail->findChildren<QGroupBox*>()) {
            captions << box->title();
        }
        QCOMPARE(captions, (QStringList{"Moduli fotovoltaici:", "Inverter:",
                                        "Strutture di sostegno:", "LISTINO:"}));
        QCOMPARE(detail->findChild<QLineEdit*>(QStringLiteral("txtLinea(11)")),
                 detail->controls().txtLinea[11]);
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("lblcboKitFase(6)")),
                 detail->controls().lblcboKitFase[6]);
        QCOMPARE(detail->findChild<QLineEdit*>(QStringLiteral("txtPrzStruFAL(2)")),
                 detail->controls().txtPrzStruFAL[2]);
        QCOMPARE(detail->controls().cmdPrint->text(), QStringLiteral("&Stampa"));
        QCOMPARE(detail->controls().cmdOK->text(), QStringLiteral("OK"));
        QCOMPARE(detail->controls().cmdPdf->text(), QStringLiteral("Esporta &PDF..."));
        // Prices read right-aligned; the fields are the program's, not the designer's.
        QVERIFY(detail->controls().txtPrzModTOT->alignment() & Qt::AlignRight);
        QVERIFY(detail->controls().txtPrzModTOT->font().bold());
        QVERIFY(detail->controls().txtPrzMod[0]->isReadOnly());
        // It fits a 1366 x 768 screen with room for the title bar.
        detail->show();
        QVERIFY(detail->width() <= 1366);
        QVERIFY(detail->height() <= 730);
    }

    // "&Stampa" in either window asks the orientation question; No prints nothing and shows
    // nothing more.
    void printQuestionNo() {
        ui::frmListino* detail = details();
        detail->controls().cmdPrint->click();
        sizing()->controls().cmdPrint->click();
        QCOMPARE(messages_->messages.size(), 2);
        for (const auto& m : messages_->messages) {
            QCOMPARE(m.text,
                     QStringLiteral("Impostare l'orientamento di stampa in modo orizzontale "
                                    "sulla stampante predefinita. Avvio la stampa?"));
            QCOMPARE(m.buttons, ui::MsgButtons::YesNo);
            QCOMPARE(m.icon, ui::MsgIcon::None);
        }
        // The PDF button stands beside "&Stampa" in the sizing window too.
        QCOMPARE(sizing()->controls().cmdPdf->objectName(), QStringLiteral("cmdPdf"));
        QCOMPARE(sizing()->controls().cmdPdf->text(), QStringLiteral("Esporta &PDF..."));
    }
};

QTEST_MAIN(TestFrmListino)
#include "tst_frmlistino.moc"
