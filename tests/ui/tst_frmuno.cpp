// The sizing window driven as a designer drives it, offscreen, on the full reference database.
#include "core/decodifica.h"
#include "core/numbers.h"
#include "data/database.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/controls/updown.h"
#include "shell/sharedstate.h"
#include "sizing/calc/irradiation.h"
#include "sizing/frmuno.h"
#include "sizing/monthlychart.h"
#include "sizing/yieldmapview.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>

using namespace solvan;
using solvan::test::MessageRecorder;
using solvan::test::Sandbox;
using Controls = ui::frmUno::Controls;

namespace {

constexpr std::int32_t kKey = 777;

// Stores a new scrambled value in a reference table (to build faulty fixtures).
void setReference(const QString& table, const QString& column, int id, const QString& text) {
    // The query runs on the shared database that the session opened, so call this only inside a
    // test. The table and column names go into the SQL text, while the id and the encoded value
    // are bound.
    QSqlQuery q(glb::gDb->sql());
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Id = ?").arg(table, column));
    // Encoding with kKey, the same key the session is built with, makes the window decode the
    // fixture the way it decodes real rows.
    q.addBindValue(F_CodificaTesto(text, kKey));
    q.addBindValue(id);
    // A QVERIFY in a void helper only returns from the helper: the failure is recorded, but the
    // calling test goes on running.
    QVERIFY(q.exec());
}

// Collects the twelve monthly captions in order, so two sets of labels compare as one QStringList
// and a failure shows every month.
QStringList texts(const std::array<QLabel*, 12>& labels) {
    QStringList out;
    for (QLabel* l : labels) {
        out << l->text();
    }
    return out;
}

}  // namespace

// Each slot gets a fresh session from init and loses it in cleanup, so the fixtures written by
// setReference never reach the next test.
class TestFrmUno : public QObject {
    Q_OBJECT

    std::unique_ptr<solvan::test::Session> session_;
    // Points into session_, so it is valid only between init and cleanup.
    Sandbox* sandbox_ = nullptr;
    MessageRecorder* messages_ = nullptr;

    // The window is a shared instance. Showing it lets focus and simulated keys reach its fields,
    // as they would for a designer.
    ui::frmUno* open() {
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        return w;
    }

private Q_SLOTS:
    // Runs before every test function, including each data row, and gives every test its own
    // sandbox and message recorder.
    void init() {
        session_ = std::make_unique<solvan::test::Session>(kKey);
        sandbox_ = &session_->sandbox;
        messages_ = &session_->messages;
    }
    // Destroying the session leaves sandbox_ and messages_ dangling until the next init.
    void cleanup() { session_.reset(); }

    // With nothing chosen yet, loading picks the first locality, the first albedo and no kit on
    // every phase, and it computes from those.
    void loadingComputesAFirstDesign() {
        const Controls& c = open()->controls();
        QCOMPARE(c.cboCitta->currentIndex(), 0);
        QCOMPARE(c.cboCitta->currentText(), QStringLiteral("Alghero"));
        // The reference database holds 66 localities in the list.
        QCOMPARE(c.cboCitta->count(), 66);
        QCOMPARE(c.cboAlbedo->currentIndex(), 0);
        QCOMPARE(c.cboAlbedo->currentText(), QStringLiteral("0.20 Valore standard (terreno generico)"));
        for (QComboBox* kit : c.cboKitFase) {
            QCOMPARE(kit->currentIndex(), 0);
            QCOMPARE(kit->currentText(), QStringLiteral("Nessun kit"));
        }
        QCOMPARE(c.lblLatitudine->text(), QStringLiteral("40.6333"));
        QCOMPARE(c.lblAslm->text(), QStringLiteral("40"));
        QCOMPARE(c.lblKwh[0]->text(), QStringLiteral("1.31"));
        QCOMPARE(c.lblMj[11]->text(), QStringLiteral("3.9"));
        QCOMPARE(c.txtalbedo->text(), QStringLiteral("0.2"));
        QCOMPARE(c.lblTilt->text(), QStringLiteral("30"));
        QCOMPARE(c.lblAzimut->text(), QStringLiteral("0"));
        QCOMPARE(glb::gIDCitta, 1);
        // "Nessun kit" on every phase: no power, no energy, no warning.
        QCOMPARE(c.txtPotenzaTot->text(), QStringLiteral("0"));
        QVERIFY(c.txtEnergiaI->text().isEmpty());
        // isVisibleTo checks the label's own visibility relative to its window, so it does not
        // depend on whether the offscreen window is mapped.
        QVERIFY(!c.lblAttenzione->isVisibleTo(c.lblAttenzione->window()));
        QVERIFY(messages_->messages.isEmpty());
        // The tilted values are those of the calculation for Alghero at tilt 30.
        calc::IrraInput in;
        in.lblLatitudine = c.lblLatitudine->text();
        in.txtTilt = QStringLiteral("30");
        in.txtAzimut = QStringLiteral("0");
        in.gAlbedo = 0.2f;
        for (int m = 0; m < 12; ++m) {
            in.lblKwh[m] = c.lblKwh[m]->text();
        }
        const calc::IrraResult expected = calc::S_IrraPianoIncli(in);
        QCOMPARE(texts(c.lblKwhIncl), QStringList(expected.lblKwhIncl.begin(), expected.lblKwhIncl.end()));
        QCOMPARE(c.lblsumKwhIncl->text(), expected.lblsumKwhIncl);
        // Series 1 of the chart holds the tilted kWh, and leadingNumber keeps only the number at
        // the start of the text.
        QCOMPARE(c.MSChart1->value(1, 1), double(num::leadingNumber(expected.chart[0].data.text())));
        QCOMPARE(c.MSChart1->value(2, 12), 1.08);
    }

    void upDownStepRecomputes() {
        const Controls& c = open()->controls();
        const QStringList before = texts(c.lblKwhIncl);
        const double januaryBefore = c.MSChart1->value(1, 1);
        // One arrow step raises the tilt by one degree, from the default 30 to 31, and the whole
        // design recomputes.
        c.UpDown2->stepUp();
        QCOMPARE(c.txtTilt->text(), QStringLiteral("31"));
        QCOMPARE(c.lblTilt->text(), QStringLiteral("31"));
        QVERIFY(texts(c.lblKwhIncl) != before);
        QVERIFY(c.MSChart1->value(1, 1) != januaryBefore);
        // The chart and the caption hold the same figure: January's chart value, shown with two
        // decimals, equals the first tilted label.
        QCOMPARE(QString::number(c.MSChart1->value(1, 1), 'f', 2),
                 c.lblKwhIncl[0]->text());
        // The azimuth arrow works in the same way, moving the default 0 to 1.
        c.UpDown1->stepUp();
        QCOMPARE(c.txtAzimut->text(), QStringLiteral("1"));
        QCOMPARE(c.lblAzimut->text(), QStringLiteral("1"));
        // The arrows cover the ranges the fields take.
        QCOMPARE(c.UpDown1->min(), -180);
        QCOMPARE(c.UpDown1->max(), 180);
        QCOMPARE(c.UpDown2->min(), 0);
        QCOMPARE(c.UpDown2->max(), 90);
    }

    // A kit choice sizes the phase and, with a power, the energy and the checks follow.
    void kitChoiceSizesThePhase() {
        const Controls& c = open()->controls();
        // The power is shown per phase in watts and as a total in kW: 3000 W becomes "3".
        c.cboKitFase[0]->setCurrentIndex(5);  // KIT 3.0 kWp poli
        QCOMPARE(c.txtPotenzaFase[0]->text(), QStringLiteral("3000"));
        QCOMPARE(c.txtPotenzaTot->text(), QStringLiteral("3"));
        QCOMPARE(c.txtmq[0]->text(), QStringLiteral("19.52"));
        QCOMPARE(c.txtTotalMq->text(), QStringLiteral("19.52"));
        QCOMPARE(c.txtModTotL[0]->text(), QStringLiteral("12"));
        QCOMPARE(c.txtQtaInv[0]->text(), QStringLiteral("1"));
        QCOMPARE(c.txtL->text(), QStringLiteral("1.64"));
        QVERIFY(!c.txtD->text().isEmpty());
        // Energy = 3 kWp · 0.75 · yearly tilted irradiation, one decimal.
        const double st = num::leadingNumber(c.lblsumKwhIncl->text());
        QCOMPARE(num::leadingNumber(c.txtEnergiaI->text()),
                 num::leadingNumber(num::formatNumber(3 * 0.75 * st, u"###.0")));
        // The shared plant state keeps the phase power in watts, just as the field does.
        QCOMPARE(glb::gPlant.gPotenzaFase[0], 3000.0f);
        // The customer fields are empty: the surface limit is the first broken.
        QVERIFY(c.lblAttenzione->isVisibleTo(c.lblAttenzione->window()));
        QCOMPARE(c.sbStatusBar->panelText(1),
                 QStringLiteral("La superficie disponibile presso l'utente non basta per ospitare "
                                "l'impianto fotovoltaico."));
    }

    // The three checks show one warning at a time, in a fixed order: surface, then power, then
    // consumption. Fixing one reveals the next, and breaking an earlier one brings it back.
    void warningsInOrderAndCleared() {
        const Controls& c = open()->controls();
        c.cboKitFase[0]->setCurrentIndex(5);  // 3000 W, 19.52 m²
        const QString surface = QStringLiteral(
            "La superficie disponibile presso l'utente non basta per ospitare l'impianto fotovoltaico.");
        const QString power = QStringLiteral(
            "La potenza dell'impianto è superiore a quella impegnata presso l'utente.");
        const QString consumption = QStringLiteral(
            "L'energia che fornirebbe l'impianto fotovoltaico è superiore al consumo dell'utente.");
        QCOMPARE(c.sbStatusBar->panelText(1), surface);
        // 20 m² covers the 19.52 m² the kit needs, so the power check is reached.
        c.txtArea->setText(QStringLiteral("20"));
        QCOMPARE(c.sbStatusBar->panelText(1), power);
        c.txtPtzaImp->setText(QStringLiteral("3"));  // equal: passes
        QCOMPARE(c.sbStatusBar->panelText(1), consumption);
        // A consumption of 9000 is above what the 3 kWp plant yields here, so every check passes
        // and the warning label hides.
        c.txtConsumo->setText(QStringLiteral("9000"));
        QCOMPARE(c.sbStatusBar->panelText(1), QString());
        QVERIFY(!c.lblAttenzione->isVisibleTo(c.lblAttenzione->window()));
        // 19 m² is below 19.52, so the surface warning returns first, ahead of the others.
        c.txtArea->setText(QStringLiteral("19"));
        QCOMPARE(c.sbStatusBar->panelText(1), surface);
    }

    // With "Nessun kit" everywhere the power is zero. The checks stay silent even for a 1 m² area
    // and 1 kW contracted power.
    void noChecksBeforeAPowerExists() {
        const Controls& c = open()->controls();
        c.txtArea->setText(QStringLiteral("1"));
        c.txtPtzaImp->setText(QStringLiteral("1"));
        QVERIFY(c.sbStatusBar->panelText(1) != QStringLiteral(
            "La superficie disponibile presso l'utente non basta per ospitare l'impianto fotovoltaico."));
        QVERIFY(!c.lblAttenzione->isVisibleTo(c.lblAttenzione->window()));
    }

    // A quantity of 0 is replaced by 1. The phase power is the kit power times the quantity:
    // 1500·1, then 1500·2 = 3000 W, which totals 3 kW.
    void quantityZeroBecomesOne() {
        const Controls& c = open()->controls();
        c.cboKitFase[1]->setCurrentIndex(2);  // 1.5 kWp
        c.txtLinea[1]->setText(QStringLiteral("0"));
        QCOMPARE(c.txtLinea[1]->text(), QStringLiteral("1"));
        QCOMPARE(c.txtPotenzaFase[1]->text(), QStringLiteral("1500"));
        c.txtLinea[1]->setText(QStringLiteral("2"));
        QCOMPARE(c.txtPotenzaFase[1]->text(), QStringLiteral("3000"));
        QCOMPARE(c.txtPotenzaTot->text(), QStringLiteral("3"));
    }

    // Each row names a line edit by objectName, the keys typed into it and the text left. For
    // example, tilt "95" keeps only "9" because 95 is above 90, and "xmt" keeps only "M" because
    // the line field takes a single M or T.
    void userFieldsFilterKeys_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("contracted power: 5 characters") << QStringLiteral("txtPtzaImp")
                                                        << QStringLiteral("100.55") << QStringLiteral("100.5");
        QTest::newRow("contracted power: decimal comma") << QStringLiteral("txtPtzaImp")
                                                         << QStringLiteral("3,5-x.") << QStringLiteral("3.5");
        QTest::newRow("line: M or T in upper case") << QStringLiteral("txtFase")
                                                    << QStringLiteral("xmt") << QStringLiteral("M");
        QTest::newRow("consumption: 7 characters") << QStringLiteral("txtConsumo")
                                                   << QStringLiteral("123456789") << QStringLiteral("1234567");
        QTest::newRow("surface: letters refused") << QStringLiteral("txtArea") << QStringLiteral("abc")
                                                  << QString();
        QTest::newRow("tilt: whole degrees") << QStringLiteral("txtTilt") << QStringLiteral("3a2.5.7x")
                                             << QStringLiteral("32");
        QTest::newRow("tilt: up to 90") << QStringLiteral("txtTilt") << QStringLiteral("95")
                                        << QStringLiteral("9");
        QTest::newRow("azimuth: from -180") << QStringLiteral("txtAzimut") << QStringLiteral("-185")
                                            << QStringLiteral("-18");
        QTest::newRow("kit quantity: whole number") << QStringLiteral("txtLinea(0)")
                                                    << QStringLiteral("2x5") << QStringLiteral("25");
        QTest::newRow("customer: free text") << QStringLiteral("txtUtente")
                                             << QStringLiteral("Rossi, l'Aquila") << QStringLiteral("Rossi, l'Aquila");
    }
    void userFieldsFilterKeys() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        ui::frmUno* w = open();
        // The lookup is by objectName, so the names in the data rows must match the window's. The
        // row fails if no field has that name.
        auto* edit = w->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setFocus();
        // Without selecting first, the keys would be added to the default value (such as tilt 30),
        // and the "shown" column would not match.
        edit->selectAll();  // typing replaces what the window put there
        QTest::keyClicks(edit, typed);
        // QTEST compares the text with the "shown" column of the current row.
        QTEST(edit->text(), "shown");
    }

    // A paste goes through the same key filter: letters are refused in the surface field, so it
    // stays as empty as it was after loading.
    void pasteObeysTheFilter() {
        const Controls& c = open()->controls();
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        c.txtArea->setFocus();
        QTest::keySequence(c.txtArea, QKeySequence::Paste);
        QVERIFY(c.txtArea->text().isEmpty());
    }

    // Resuming a project reproduces what the designer would see after entering it by hand.
    void resumeReproducesADesign() {
        {
            // The block keeps the Controls reference from outliving the window that unload
            // destroys below.
            const Controls& c = open()->controls();
            // Index 50 and the ids set after the reset must name the same locality, albedo and
            // kits, or the comparison below fails.
            c.cboCitta->setCurrentIndex(50);  // Roma (Ciampino)
            c.cboAlbedo->setCurrentIndex(3);
            c.cboKitFase[0]->setCurrentIndex(5);
            c.txtLinea[1]->setText(QStringLiteral("2"));
            c.cboKitFase[1]->setCurrentIndex(2);
            c.txtUtente->setText(QStringLiteral("Bianchi"));
            c.txtFase->setText(QStringLiteral("T"));
            c.txtPtzaImp->setText(QStringLiteral("6"));
            c.txtConsumo->setText(QStringLiteral("5000"));
            c.txtArea->setText(QStringLiteral("60"));
            c.txtAzimut->setText(QStringLiteral("15"));
            c.txtTilt->setText(QStringLiteral("25"));
        }
        // The snapshot is keyed by objectName. Unnamed labels are skipped because they would all
        // share the empty key, and every line edit is included.
        QMap<QString, QString> byHand;
        for (QLineEdit* e : ui::frmUno::instance()->findChildren<QLineEdit*>()) {
            byHand[e->objectName()] = e->text();
        }
        for (QLabel* l : ui::frmUno::instance()->findChildren<QLabel*>()) {
            if (!l->objectName().isEmpty()) {
                byHand[l->objectName()] = l->text();
            }
        }
        // The status warning is saved too, so the reopened window must reach the same check
        // result.
        const QString warning = ui::frmUno::instance()->controls().sbStatusBar->panelText(1);
        // Unloading destroys the shared instance, so the next instance() builds a new window from
        // the globals alone.
        ui::frmUno::unload();

        // resetAll also drops the database handle, so the database is reopened and the key
        // restored before the saved project is set.
        glb::resetAll();
        glb::gDb = data::Database::openExclusive(sandbox_->databasePath());
        glb::gKeyPublic = kKey;
        glb::gIDLuogo = 51;
        glb::gIDalbedo = 4;
        glb::gCoeffAlbedo = 0.14f;
        glb::gIDKitL1 = 6;
        glb::gQtaL1 = 1;
        glb::gIDKitL2 = 3;
        glb::gQtaL2 = 2;
        glb::gIDKitL3 = 1;
        glb::gQtaL3 = 1;
        glb::gUtente = QStringLiteral("Bianchi");
        glb::gLineaMT = QStringLiteral("T");
        glb::gPtzaImp = 6;
        glb::gConsumo = 5000;
        glb::gAreaDisp = 60;
        glb::gAzimut = 15;
        glb::gTilt = 25;
        // Open mode makes the window take its choices from the globals instead of from the
        // defaults. Once opened, the window leaves the mode set to "AT".
        glb::gModoPro = glb::kModoApri;
        ui::frmUno* w = open();
        QCOMPARE(glb::gModoPro, QStringLiteral("AT"));
        for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
            // Putting the objectName before each value lets a failure name the field that differs.
            QCOMPARE(e->objectName() + QLatin1Char('=') + e->text(),
                     e->objectName() + QLatin1Char('=') + byHand.value(e->objectName()));
        }
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (!l->objectName().isEmpty()) {
                QCOMPARE(l->objectName() + QLatin1Char('=') + l->text(),
                         l->objectName() + QLatin1Char('=') + byHand.value(l->objectName()));
            }
        }
        QCOMPARE(w->controls().sbStatusBar->panelText(1), warning);
        QVERIFY(messages_->messages.isEmpty());
    }

    // A locality stored at latitude 0 is damaged data: it is named once, before any caption
    // changes, and the window keeps working on the next choice.
    void faultAtLatitudeZeroIsReportedOnce() {
        // Encodes a latitude of 0 for locality 2, which the second entry of the list shows.
        setReference(QStringLiteral("UNI10349K"), QStringLiteral("Latitudine"), 2, QStringLiteral("0"));
        const Controls& c = open()->controls();
        // A kit is chosen first so that a design with figures exists, and the fault must leave it
        // intact.
        c.cboKitFase[0]->setCurrentIndex(5);
        const QString shown = c.lblLatitudine->text();
        // Clearing the recorder leaves only the messages caused by the locality choice.
        messages_->clear();
        c.cboCitta->setCurrentIndex(1);
        QCOMPARE(messages_->messages.size(), 1);
        QCOMPARE(messages_->messages[0].text,
                 QStringLiteral("Dati di riferimento danneggiati: località 2, colonna Latitudine."));
        // The latitude caption keeps its previous value, and no NaN reaches the tilted figures.
        QCOMPARE(c.lblLatitudine->text(), shown);
        QVERIFY(!c.lblKwhIncl[0]->text().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
        messages_->clear();
        // The next locality has good data, so the window recovers without any message.
        c.cboCitta->setCurrentIndex(2);
        QVERIFY(messages_->messages.isEmpty());
        QCOMPARE(c.lblLatitudine->text(), QStringLiteral("43.6167"));
    }

    void kitFieldThatIsNotANumber() {
        // Stores a power text that is not a number for kit 2, the second entry of each kit list.
        // Choosing it raises exactly one message naming the kit and column.
        setReference(QStringLiteral("KitImpiantiK"), QStringLiteral("PotenzaKit"), 2, QStringLiteral("mille"));
        const Controls& c = open()->controls();
        c.cboKitFase[0]->setCurrentIndex(1);
        QCOMPARE(messages_->messages.size(), 1);
        QCOMPARE(messages_->messages[0].text,
                 QStringLiteral("Dati di riferimento danneggiati: kit 2, colonna PotenzaKit."));
    }

    // A click on the yield map picks the plane under the pointer: tilt and azimuth take it and
    // the design follows, as if typed; a click beside the plot changes nothing.
    void mapClickSetsTheOrientation() {
        ui::frmUno* w = open();
        const Controls& c = w->controls();
        // The button switches the stacked widget to the map. waitForMap blocks until the map
        // exists, so planeAt has data to answer from.
        c.cmdMappa->click();
        QCOMPARE(c.stkGrafici->currentWidget(), static_cast<QWidget*>(c.picMappaResa));
        c.picMappaResa->waitForMap();
        QVERIFY(c.picMappaResa->map().has_value());

        // The pixel nearest to tilt 60°, azimuth -90° (east): far from the default 30°/0°. A pixel
        // spans more than a degree, so the plane under it is read back.
        QPoint where;
        std::optional<std::pair<int, int>> plane;
        // off is the distance in degrees, |tilt−60| + |azimuth+90|. It starts at 1000, above any
        // distance a real plane can reach.
        int off = 1000;
        const QRect r = c.picMappaResa->rect();
        // Scans every pixel of the widget. planeAt is empty outside the plot, so only pixels on
        // the map take part.
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto p = c.picMappaResa->planeAt(QPointF(x, y));
                if (p && std::abs(p->first - 60) + std::abs(p->second + 90) < off) {
                    off = std::abs(p->first - 60) + std::abs(p->second + 90);
                    plane = p;
                    where = QPoint(x, y);
                }
            }
        }
        QVERIFY(plane.has_value());
        // The nearest plane must lie within 3 degrees of 60°/−90°, and the message shows the
        // distance actually found.
        QVERIFY2(off <= 3, qPrintable(QString::number(off)));
        // The expected field texts are the plane read back under the pixel, not 60 and −90,
        // because a pixel spans more than a degree.
        const QString tilt = QString::number(plane->first);
        const QString azimuth = QString::number(plane->second);
        const QString before = c.lblsumKwhIncl->text();
        QTest::mouseClick(c.picMappaResa, Qt::LeftButton, Qt::NoModifier, where);
        QCOMPARE(c.txtTilt->text(), tilt);
        QCOMPARE(c.txtAzimut->text(), azimuth);
        QVERIFY(c.lblsumKwhIncl->text() != before);

        // The same figures as typing the plane.
        const QStringList tilted = texts(c.lblKwhIncl);
        // Typing back 30/0 restores the yearly sum, and typing the clicked plane restores the same
        // monthly figures, so a click is the same as typing.
        c.txtTilt->setText(QStringLiteral("30"));
        c.txtAzimut->setText(QStringLiteral("0"));
        QCOMPARE(c.lblsumKwhIncl->text(), before);
        c.txtTilt->setText(tilt);
        c.txtAzimut->setText(azimuth);
        QCOMPARE(texts(c.lblKwhIncl), tilted);

        // Beside the plot (the corner holds the axis labels): nothing changes.
        QVERIFY(!c.picMappaResa->planeAt(QPointF(1, 1)).has_value());
        QTest::mouseClick(c.picMappaResa, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(c.txtTilt->text(), tilt);
        QCOMPARE(c.txtAzimut->text(), azimuth);
    }

    void windowFitsASmallScreen() {
        ui::frmUno* w = open();
        // The size hint must fit a 1366×740 screen, and the message prints the size actually asked
        // for.
        QVERIFY2(w->sizeHint().width() <= 1366 && w->sizeHint().height() <= 740,
                 qPrintable(QStringLiteral("%1x%2").arg(w->sizeHint().width()).arg(w->sizeHint().height())));
    }
};

QTEST_MAIN(TestFrmUno)
#include "tst_frmuno.moc"
