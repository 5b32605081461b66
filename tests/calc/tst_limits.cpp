// Design limit checks: order, equality, the messages.
#include "calctesthelpers.h"

#include "sizing/calc/limits.h"

#include <QTest>

#include <optional>

using namespace solvan;
using namespace solvan::calc;

namespace {

// The five expected warnings are compared character for character with what S_CtrlOVER and the
// single checks return, so any change to a message's wording must be made here as well.
const QString kSurface = QStringLiteral(
    "La superficie disponibile presso l'utente non basta per ospitare l'impianto fotovoltaico.");
const QString kContracted =
    QStringLiteral("La potenza dell'impianto è superiore a quella impegnata presso l'utente.");
const QString kImbalance = QStringLiteral(
    "Superato lo scompenso di potenza tollerato al massimo tra le fasi (Direttiva Enel 5950).");
const QString k20k = QStringLiteral(
    "La potenza dell'impianto è superiore a 20kWp. L'opera non godrebbe di contributo pubblico.");
const QString kConsumption = QStringLiteral(
    "L'energia che fornirebbe l'impianto fotovoltaico è superiore al consumo dell'utente.");

// A design that breaks no limit: 9 kWp on 58.56 m², 10125 kWh a year.
LimitInputs withinLimits() {
    // Each check passes with room here: an area of 100 against 58.56 m² needed, 10 contracted
    // against 9 kWp, equal phases, 9 kWp under 20, and 10125 kWh a year under a consumption of
    // 12000.
    LimitInputs in;
    in.txtArea = QStringLiteral("100");
    in.txtTotalMq = QStringLiteral("58.56");
    in.txtPtzaImp = QStringLiteral("10");
    in.txtPotenzaTot = QStringLiteral("9");
    in.txtConsumo = QStringLiteral("12000");
    in.txtEnergiaI = QStringLiteral("10125");
    in.gPotenzaFase = {3000, 3000, 3000, 0};
    return in;
}

}  // namespace

// Registers LimitInputs with Qt's meta-type system so that it can be a column type in the QTest
// data tables below.
Q_DECLARE_METATYPE(solvan::calc::LimitInputs)

class TestLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each group of rows starts again from withinLimits and changes only the fields of one check,
    // so the expected message depends on that check alone. Within a group the rows reuse `in` one
    // after another, so their order matters.
    void firstBrokenLimit_data() {
        QTest::addColumn<LimitInputs>("in");
        QTest::addColumn<QString>("message");  // empty: no warning

        // An empty QString stands for "no warning"; firstBrokenLimit turns it into the expectation
        // that the optional is empty.
        QTest::newRow("none") << withinLimits() << QString();

        LimitInputs in = withinLimits();
        // An area equal to the needed 58.56 passes, and 58.5 fails, so the surface check fires
        // only when the area is strictly smaller.
        in.txtArea = QStringLiteral("58.56");
        QTest::newRow("surface equal passes") << in << QString();
        in.txtArea = QStringLiteral("58.5");
        QTest::newRow("surface short") << in << kSurface;
        // An empty area field does not skip the check: it counts as no space at all.
        in.txtArea = QString();
        QTest::newRow("surface empty") << in << kSurface;
        // The total surface is shown with "##.#0": ".50" is half a square metre.
        in = withinLimits();
        in.txtArea = QStringLiteral("0.4");
        in.txtTotalMq = QStringLiteral(".50");
        QTest::newRow("surface below 1") << in << kSurface;

        in = withinLimits();
        // With 9 contracted against 9 kWp there is no warning, while 8.9 gives one, so this
        // comparison is strict as well.
        in.txtPtzaImp = QStringLiteral("9");
        QTest::newRow("contracted equal passes") << in << QString();
        in.txtPtzaImp = QStringLiteral("8.9");
        QTest::newRow("contracted power short") << in << kContracted;

        in = withinLimits();
        // The gap between phases is 6000 − 1000 = 5000 W, which is tolerated; in the next row 6001
        // − 1000 = 5001 W goes over.
        in.gPotenzaFase = {6000, 1000, 1000, 0};
        QTest::newRow("imbalance of exactly 5000 W") << in << QString();
        in.gPotenzaFase = {6001, 1000, 1000, 0};
        QTest::newRow("imbalance L1-L2") << in << kImbalance;
        in.gPotenzaFase = {1000, 1000, 6001, 0};
        QTest::newRow("imbalance L2-L3") << in << kImbalance;
        // Element 3 is never a phase.
        in.gPotenzaFase = {1000, 1000, 1000, 90000};
        QTest::newRow("element 3 ignored") << in << QString();

        in = withinLimits();
        // The contracted power is raised with the total so that the contracted check stays quiet,
        // and 6000/7000/7000 keeps the phase gap at 1000 W; only the 20 kWp limit is then in play.
        in.txtPotenzaTot = QStringLiteral("20");
        in.txtPtzaImp = QStringLiteral("20");
        in.gPotenzaFase = {6000, 7000, 7000, 0};
        QTest::newRow("20 kWp passes") << in << QString();
        in.txtPotenzaTot = QStringLiteral("20.1");
        // Raising the contracted power to 30 keeps 20.1 kWp from also breaking the contracted
        // check, so k20k is the only warning that can be given.
        in.txtPtzaImp = QStringLiteral("30");
        QTest::newRow("over 20 kWp") << in << k20k;
        // Both the surface and the 20 kWp are broken: only the first is shown.
        in.txtArea = QStringLiteral("10");
        QTest::newRow("surface before 20 kWp") << in << kSurface;

        in = withinLimits();
        // Consumption equal to the plant's yearly energy passes; 10000 under 10125 fails.
        in.txtConsumo = QStringLiteral("10125");
        QTest::newRow("consumption equal passes") << in << QString();
        in.txtConsumo = QStringLiteral("10000");
        QTest::newRow("consumption short") << in << kConsumption;
        // Contracted 5 against 9 kWp now breaks as well, and the contracted message wins over the
        // consumption one, which fixes the order of these two checks.
        in.txtPtzaImp = QStringLiteral("5");
        QTest::newRow("contracted before consumption") << in << kContracted;
    }
    void firstBrokenLimit() {
        QFETCH(LimitInputs, in);
        QFETCH(QString, message);
        const std::optional<QString> warning = S_CtrlOVER(in);
        // Both comparisons are needed: value_or alone could not tell a missing warning from an
        // empty one.
        QCOMPARE(warning.value_or(QString()), message);
        QCOMPARE(warning.has_value(), !message.isEmpty());
    }

    void checksAlone() {
        // Each check called on its own with text fields; the texts "", "Text1" and "x" are read by
        // their leading number, so they count as 0 rather than raising an error.
        QCOMPARE(S_OverMq(u"", u"0"), std::nullopt);
        QCOMPARE(S_OverPi(u"3", u"3.5").value_or(QString()), kContracted);
        QCOMPARE(S_Over5k({0, 0, 5000.5f, 0}).value_or(QString()), kImbalance);
        QCOMPARE(S_Over20k(u"Text1"), std::nullopt);
        QCOMPARE(S_OverEnergia(u"x", u"0.1").value_or(QString()), kConsumption);
    }

    void imbalanceBeyondTheSingleRange() {
        // 3e38 − (−3e38) = 6e38 is beyond the largest single, so the phase difference raises
        // Overflow instead of turning into an infinity.
        SOLVAN_EXPECT_RUNERROR(S_Over5k({3e38f, -3e38f, 0, 0}), err::Overflow);
    }
};

// Builds main() around a QCoreApplication, with no GUI, and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
