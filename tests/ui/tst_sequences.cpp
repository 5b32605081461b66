// One design, one set of figures: after any sequence of edits, the sizing window and the
// composition detail show exactly what a freshly opened window shows for the same final
// inputs. Random sequences (seeded, so a failure repeats) are replayed through the handlers a
// person triggers, then compared field by field with a fresh window given only the final
// inputs, in a fixed order.
#include "detail/frmlistino.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/sharedstate.h"
#include "sizing/designsteps.h"
#include "sizing/frmuno.h"
#include "sizing/monthlychart.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <random>

using namespace solvan;

namespace {

// Key handed to the Session that init builds for each test row; every row, named or random, uses
// this same value.
constexpr std::int32_t kKey = 5150;

// Every figure a designer can read: the sizing window's texts, lists, warning and chart, and
// the composition detail filled from it.
QMap<QString, QString> figures(ui::frmUno* w) {
    // Warning visibility is read from isHidden, so it reports whether the label was hidden itself,
    // whether or not the window is on screen.
    QMap<QString, QString> out = test::shownTexts(w);
    const auto& c = w->controls();
    out[QStringLiteral("lblAttenzione.visible")] = c.lblAttenzione->isHidden() ? u"no"_qs : u"yes"_qs;
    out[QStringLiteral("sbStatusBar")] = c.sbStatusBar->panelText(1);
    // Both chart series over twelve points, keyed one-based, from "MSChart1[1,1]" to
    // "MSChart1[2,12]": 24 entries in all.
    for (int column = 1; column <= 2; ++column) {
        for (int row = 1; row <= 12; ++row) {
            out[QStringLiteral("MSChart1[%1,%2]").arg(column).arg(row)] =
                QString::number(c.MSChart1->value(column, row));
        }
    }
    // The detail is refilled by Form_Activate before it is read, and its keys get the
    // "frmListino." prefix so they cannot clash with the sizing window's own names.
    ui::frmListino* detail = ui::frmListino::instance();
    detail->Form_Activate();
    const QMap<QString, QString> shown = test::shownTexts(detail);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        out[QStringLiteral("frmListino.") + it.key()] = it.value();
    }
    return out;
}

// The window's inputs as a script that sets them in a fixed order.
QString finalInputs(ui::frmUno* w) {
    const auto& c = w->controls();
    QStringList s;
    // Locality and kit are written from the item data, not the list position. Surface is written
    // as index plus one, so the first entry reads "superficie 1", matching the 1 to 16 range the
    // random scripts use.
    s << QStringLiteral("localita %1").arg(c.cboCitta->currentData().toInt());
    s << QStringLiteral("superficie %1").arg(c.cboAlbedo->currentIndex() + 1);
    for (int i = 0; i < 3; ++i) {
        s << QStringLiteral("kit L%1 %2").arg(i + 1).arg(c.cboKitFase[i]->currentData().toInt());
        // Quantities and the free-text fields are copied as typed, so empty or non-numeric text is
        // replayed as it stands.
        s << QStringLiteral("qta L%1 %2").arg(i + 1).arg(c.txtLinea[i]->text());
    }
    s << QStringLiteral("tilt ") + c.txtTilt->text() << QStringLiteral("azimut ") + c.txtAzimut->text()
      << QStringLiteral("area ") + c.txtArea->text()
      << QStringLiteral("potenza-impegnata ") + c.txtPtzaImp->text()
      << QStringLiteral("consumo ") + c.txtConsumo->text();
    // Newline-separated, the same form the named rows use, so replay can read it back.
    return s.join(QLatin1Char('\n'));
}

// The whole script is parsed first, then each step is applied in its written order, through the
// same handlers a person triggers.
void replay(ui::frmUno* w, const QString& script) {
    for (const ui::DesignStep& step : ui::parseDesignSteps(script)) {
        ui::applyDesignStep(w, step);
    }
}

// Unloads the detail before the sizing window it is filled from, so the next instance call builds
// a new window with no state left over from the previous replay.
ui::frmUno* freshWindow() {
    ui::frmListino::unload();
    ui::frmUno::unload();
    ui::frmUno* w = ui::frmUno::instance();
    w->show();
    return w;
}

}  // namespace

class TestSequences : public QObject {
    Q_OBJECT

    std::unique_ptr<solvan::test::Session> session_;

private Q_SLOTS:
    // A new Session for each row, dropped in cleanup, so messages recorded by one row never reach
    // the next row's final check.
    void init() { session_ = std::make_unique<solvan::test::Session>(kKey); }
    void cleanup() { session_.reset(); }

    // The sequences the issue found, then random ones.
    void figuresDependOnTheFinalInputsAlone_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("phase set back to no kit")
            << u"kit L3 6\nkit L1 4\nkit L3 1\ndettagli"_qs;
        QTest::newRow("quantity emptied and retyped")
            << u"kit L2 7\nqta L2\nqta L2 2"_qs;
        QTest::newRow("no kit anywhere, then another locality")
            << u"kit L1 6\nkit L1 1\nlocalita 50\nlocalita 3"_qs;
        QTest::newRow("north-facing roof") << u"kit L1 6\nazimut 180\ntilt 60\ngiu azimut"_qs;

        // Fixed seed: the forty random rows are the same on every run. Adding a draw or reordering
        // the cases changes every script generated after that point.
        std::mt19937 random(20261212);
        auto pickOne = [&](const QStringList& from) {
            return from[std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random)];
        };
        const QStringList phases{u"L1"_qs, u"L2"_qs, u"L3"_qs};
        for (int sequence = 0; sequence < 40; ++sequence) {
            QStringList steps;
            const int length = std::uniform_int_distribution<int>(1, 25)(random);
            for (int i = 0; i < length; ++i) {
                // Twelve outcomes. Cases 2 and 3 both give a kit step, so kit changes come up
                // twice as often as any other kind. "1" is listed twice among the kits, so it is
                // drawn one time in three.
                switch (std::uniform_int_distribution<int>(0, 11)(random)) {
                case 0:
                    steps << QStringLiteral("localita %1").arg(std::uniform_int_distribution<int>(1, 66)(random));
                    break;
                case 1:
                    steps << QStringLiteral("superficie %1").arg(std::uniform_int_distribution<int>(1, 16)(random));
                    break;
                case 2:
                case 3:
                    steps << QStringLiteral("kit %1 %2").arg(pickOne(phases)).arg(
                        pickOne({u"1"_qs, u"1"_qs, u"2"_qs, u"6"_qs, u"9"_qs, u"11"_qs}));
                    break;
                case 4:
                    steps << QStringLiteral("qta %1 %2").arg(pickOne(phases),
                                                            pickOne({u""_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"0"_qs, u"12"_qs}));
                    break;
                case 5:
                    steps << u"tilt "_qs + pickOne({u""_qs, u"0"_qs, u"30"_qs, u"45"_qs, u"90"_qs, u"95"_qs, u"3a2"_qs});
                    break;
                case 6:
                    steps << u"azimut "_qs + pickOne({u"-90"_qs, u"0"_qs, u"45"_qs, u"180"_qs, u"-180"_qs, u"-45"_qs});
                    break;
                case 7:
                    steps << pickOne({u"su tilt"_qs, u"giu tilt"_qs, u"su azimut"_qs, u"giu azimut"_qs});
                    break;
                case 8:
                    steps << u"area "_qs + pickOne({u""_qs, u"20"_qs, u"120"_qs, u"12,5"_qs});
                    break;
                case 9:
                    steps << u"potenza-impegnata "_qs + pickOne({u""_qs, u"3"_qs, u"3,5"_qs, u"6"_qs});
                    break;
                case 10:
                    steps << u"consumo "_qs + pickOne({u""_qs, u"2500"_qs, u"12000"_qs});
                    break;
                default:
                    steps << u"dettagli"_qs;
                    break;
                }
            }
            // Row names run from "random 0" to "random 39", so a failing script can be found and
            // rerun by its name.
            QTest::addRow("random %d", sequence) << steps.join(QLatin1Char('\n'));
        }
    }
    // The edited window's inputs are captured after the replay. A second fresh window gets only
    // those inputs, and its figures are the reference.
    void figuresDependOnTheFinalInputsAlone() {
        QFETCH(QString, script);
        ui::frmUno* edited = freshWindow();
        replay(edited, script);
        const QMap<QString, QString> after = figures(edited);
        const QString inputs = finalInputs(edited);

        ui::frmUno* fresh = freshWindow();
        replay(fresh, inputs);
        const QMap<QString, QString> expected = figures(fresh);
        // Only the keys of the reference are checked. A key the edited window lacks reads as empty
        // and fails the comparison.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Prefixing the key makes a failure name its field, for example "sbStatusBar = "
            // followed by each side's panel text.
            QCOMPARE(it.key() + u" = "_qs + after.value(it.key()), it.key() + u" = "_qs + it.value());
        }
        // Neither replay may have raised any message.
        QVERIFY(session_->messages.messages.isEmpty());
    }
};

QTEST_MAIN(TestSequences)
#include "tst_sequences.moc"
