// The stand-ins for the controls of the sizing window: the arrow pair that steps the
// tilt and azimuth fields, the monthly chart, the status bar with numbered panels.
#include "core/runerror.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/controls/updown.h"
#include "sizing/monthlychart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <QWheelEvent>

using namespace solvan;

namespace {

// A field with its arrows as the sizing window builds them.
struct Field {
    // Owns the edit and the arrows, which are created with it as their Qt parent, so both are
    // deleted along with the Field.
    QWidget host;
    // Not owned here; the host deletes it.
    QLineEdit* edit;
    ui::UpDown* arrows;

    // The range is set before the value, so setValue clamps against these limits and not against
    // whatever range the arrows had before. The buddy comes last, once the edit already holds the
    // starting text.
    Field(int min, int max, int value) {
        edit = new QLineEdit(QString::number(value), &host);
        arrows = new ui::UpDown(&host);
        arrows->setRange(min, max);
        arrows->setIncrement(1);
        arrows->setValue(value);
        // From here on the tests show that a step reads the edit's text and writes the new number
        // back into it.
        arrows->setBuddy(edit);
    }
};

// Values for January to December. The highest is 6.6 here and 7.1 in kHorizontal, and 7.1 is what
// sets the axis top of 8 in chartStoresByColumnAndRow.
const double kTilted[12] = {3.4, 4.5, 5.6, 6.0, 6.4, 6.5, 6.6, 6.4, 5.8, 4.8, 3.6, 3.0};
const double kHorizontal[12] = {2.0, 2.9, 4.2, 5.3, 6.3, 6.9, 7.1, 6.2, 4.9, 3.5, 2.3, 1.8};

// Fills the chart the way the irradiation run does: column, row, then the value as text.
void fill(ui::MonthlyChart& chart, const double* tilted, const double* horizontal) {
    // Rows run 1 to 12, so each array is read at m - 1. Column and row are set before every
    // setData, because setData writes into the current cell.
    for (int m = 1; m <= 12; ++m) {
        chart.setColumn(1);
        chart.setRow(m);
        // QString::number gives the shortest form, such as "3.4", so reading it back yields the
        // same double and the later exact comparisons hold.
        chart.setData(QString::number(tilted[m - 1]));
        chart.setColumn(2);
        chart.setRow(m);
        chart.setData(QString::number(horizontal[m - 1]));
    }
}

// Returns the number of the RunError thrown by f, or 0 when f returns normally. Any other
// exception is not caught and propagates out of the test.
int runErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RunError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

// QTEST_MAIN runs each private slot as a test; a slot named with _data supplies the rows for the
// slot of the same name.
class TestControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One click on an arrow: where it starts (the field's text or the last Value), where it
    // ends, and whether the field's change event fires. Tilt 0..90, azimuth -180..180.
    void upDownStep_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("typed");  // text put into the field before the click
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("after");  // Value after the click

        // The text equals typed, so no textChanged is expected, and Value moves from 30 to 31, so
        // one changed signal is expected.
        QTest::newRow("tilt 30 up") << 0 << 90 << 30 << "30" << true << "31" << 31;
        QTest::newRow("tilt 30 down") << 0 << 90 << 30 << "30" << false << "29" << 29;
        // Already at the top: the text stays "90" and Value stays 90, so neither signal fires.
        QTest::newRow("tilt at 90 up") << 0 << 90 << 90 << "90" << true << "90" << 90;
        QTest::newRow("tilt at 0 down") << 0 << 90 << 0 << "0" << false << "0" << 0;
        QTest::newRow("typed 45 up") << 0 << 90 << 30 << "45" << true << "46" << 46;
        QTest::newRow("typed 45 down") << 0 << 90 << 30 << "45" << false << "44" << 44;
        // Typed 90 while Value is 30: the text is unchanged, but Value jumps from 30 to 90, so one
        // changed signal carries 90.
        QTest::newRow("typed 90 up") << 0 << 90 << 30 << "90" << true << "90" << 90;
        QTest::newRow("typed 0 down") << 0 << 90 << 30 << "0" << false << "0" << 0;
        // Only the leading 12 is read, so a step up gives 13.
        QTest::newRow("typed leading number") << 0 << 90 << 30 << "12abc" << true << "13" << 13;
        // A fraction steps to the next whole number in the step's direction: 30.5 goes to 31 going
        // up and to 30 going down.
        QTest::newRow("typed fraction up") << 0 << 90 << 30 << "30.5" << true << "31" << 31;
        QTest::newRow("typed fraction down") << 0 << 90 << 30 << "30.5" << false << "30" << 30;
        // With no number to read, the step starts from the last Value: 30 becomes 31.
        QTest::newRow("empty field") << 0 << 90 << 30 << "" << true << "31" << 31;
        QTest::newRow("no number") << 0 << 90 << 30 << "abc" << true << "31" << 31;
        // A number beyond a limit (only the program can write one) steps back onto the limit;
        // a step further out does nothing.
        QTest::newRow("above the range down") << 0 << 90 << 30 << "120" << false << "90" << 90;
        // The step goes further out, so nothing changes: the text stays "120" and Value stays 30.
        QTest::newRow("above the range up") << 0 << 90 << 30 << "120" << true << "120" << 30;
        QTest::newRow("below the range up") << 0 << 90 << 30 << "-5" << true << "0" << 0;
        // Same rule below the range: "-5" stepped down is left alone.
        QTest::newRow("below the range down") << 0 << 90 << 30 << "-5" << false << "-5" << 30;

        QTest::newRow("azimuth 0 down") << -180 << 180 << 0 << "0" << false << "-1" << -1;
        QTest::newRow("azimuth -44 down") << -180 << 180 << 0 << "-44" << false << "-45" << -45;
        QTest::newRow("azimuth -45 up") << -180 << 180 << 0 << "-45" << true << "-44" << -44;
        QTest::newRow("azimuth -1 up") << -180 << 180 << 0 << "-1" << true << "0" << 0;
        QTest::newRow("azimuth -179 down") << -180 << 180 << 0 << "-179" << false << "-180" << -180;
        QTest::newRow("azimuth at -180 down") << -180 << 180 << -180 << "-180" << false << "-180"
                                              << -180;
        QTest::newRow("azimuth 179 up") << -180 << 180 << 0 << "179" << true << "180" << 180;
        QTest::newRow("azimuth at 180 up") << -180 << 180 << 180 << "180" << true << "180" << 180;
        // The fraction rule on negatives: -45.5 goes to -45 going up and to -46 going down.
        QTest::newRow("azimuth fraction up") << -180 << 180 << 0 << "-45.5" << true << "-45" << -45;
        QTest::newRow("azimuth fraction down") << -180 << 180 << 0 << "-45.5" << false << "-46"
                                               << -46;
        // A lone minus sign has no number, so the step starts from Value: 10 becomes 9.
        QTest::newRow("azimuth sign only") << -180 << 180 << 10 << "-" << false << "9" << 9;
        QTest::newRow("azimuth below the range up") << -180 << 180 << 0 << "-185" << true << "-180"
                                                    << -180;
        QTest::newRow("azimuth above the range down") << -180 << 180 << 0 << "200" << false << "180"
                                                      << 180;
    }
    // setText runs before the spies exist, so only the click's own signals are counted.
    void upDownStep() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        QFETCH(QString, typed);
        QFETCH(bool, up);
        QFETCH(QString, text);
        QFETCH(int, after);

        Field f(min, max, value);
        f.edit->setText(typed);
        QSignalSpy textSpy(f.edit, &QLineEdit::textChanged);
        QSignalSpy valueSpy(f.arrows, &ui::UpDown::changed);
        up ? f.arrows->stepUp() : f.arrows->stepDown();
        QCOMPARE(f.edit->text(), text);
        // The edit must be rewritten only when the text really changes; rewriting identical text
        // would fire textChanged anyway.
        QCOMPARE(textSpy.count(), text == typed ? 0 : 1);
        QCOMPARE(f.arrows->value(), after);
        // The comparison is against the starting Value, not the typed text. For "typed 45 up", 30
        // becomes 46, so one changed signal arrives with 46.
        if (after != value) {
            QCOMPARE(valueSpy.count(), 1);
            QCOMPARE(valueSpy.at(0).at(0).toInt(), after);
        } else {
            QCOMPARE(valueSpy.count(), 0);
        }
    }

    void upDownSetValue() {
        Field f(0, 90, 30);
        QSignalSpy textSpy(f.edit, &QLineEdit::textChanged);
        f.arrows->setValue(30);  // same text: the window must not recompute
        QCOMPARE(textSpy.count(), 0);
        // 200 is clamped to the maximum: Value becomes 90 and the text is rewritten once.
        f.arrows->setValue(200);
        QCOMPARE(f.arrows->value(), 90);
        QCOMPARE(f.edit->text(), QStringLiteral("90"));
        QCOMPARE(textSpy.count(), 1);
        f.arrows->setIncrement(0);  // a step is at least 1
        // With the increment forced up to 1, a step from 90 gives 89.
        f.arrows->stepDown();
        QCOMPARE(f.edit->text(), QStringLiteral("89"));
        f.arrows->setMax(50);  // Value follows a narrower range
        QCOMPARE(f.arrows->value(), 50);
        // Narrowing the maximum leaves the minimum as it was.
        QCOMPARE(f.arrows->min(), 0);
    }

    // The arrows, the keys and the wheel all step the field; focus stays in the field.
    void upDownInput() {
        // The widget is shown and exposed because mouse clicks and key clicks need real geometry.
        // The buttons are found by their object names, btnUp and btnDown.
        Field f(0, 90, 30);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        auto* up = f.arrows->findChild<QToolButton*>(QStringLiteral("btnUp"));
        auto* down = f.arrows->findChild<QToolButton*>(QStringLiteral("btnDown"));
        QVERIFY(up && down);
        // With NoFocus, clicking an arrow leaves focus in the edit. Auto-repeat makes a held
        // button keep stepping.
        QCOMPARE(up->focusPolicy(), Qt::NoFocus);
        QVERIFY(up->autoRepeat());

        // 30 goes to 31, then two clicks down give 29.
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(f.edit->text(), QStringLiteral("31"));
        QTest::mouseClick(down, Qt::LeftButton);
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(f.edit->text(), QStringLiteral("29"));

        // The arrow keys pressed in the edit step it too: 29 goes to 30, then 31, then back to 30.
        QTest::keyClick(f.edit, Qt::Key_Up);
        QTest::keyClick(f.edit, Qt::Key_Up);
        QCOMPARE(f.edit->text(), QStringLiteral("31"));
        QTest::keyClick(f.edit, Qt::Key_Down);
        QCOMPARE(f.edit->text(), QStringLiteral("30"));

        // The delta goes in angleDelta; by Qt convention, 120 is one notch and a positive value
        // steps up. sendEvent delivers the event straight to the edit, without the cursor.
        auto wheel = [&](int delta) {
            const QPointF at(f.edit->rect().center());
            QWheelEvent e(at, f.edit->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.edit, &e);
        };
        wheel(120);
        QCOMPARE(f.edit->text(), QStringLiteral("31"));
        wheel(-60);  // half a notch does nothing until the other half comes
        QCOMPARE(f.edit->text(), QStringLiteral("31"));
        // The two halves add up to -120, which is one step down, so 31 becomes 30.
        wheel(-60);
        QCOMPARE(f.edit->text(), QStringLiteral("30"));

        // A read-only edit ignores both keys and wheel; it is made editable again afterwards.
        f.edit->setReadOnly(true);
        QTest::keyClick(f.edit, Qt::Key_Up);
        wheel(120);
        QCOMPARE(f.edit->text(), QStringLiteral("30"));
        f.edit->setReadOnly(false);

        // At a limit its arrow greys out, also when the limit was typed.
        f.edit->setText(QStringLiteral("90"));
        // setText alone updates which arrows are enabled, with no step needed.
        QVERIFY(!up->isEnabled());
        QVERIFY(down->isEnabled());
        f.edit->setText(QStringLiteral("0"));
        QVERIFY(up->isEnabled());
        QVERIFY(!down->isEnabled());

        // As tall as the field beside it.
        QCOMPARE(f.arrows->sizeHint().height(), f.edit->height());
    }

    // The azimuth arrows reach every whole degree from -180 to 180, by keys and wheel alike,
    // and grey out only at the ends, also when an end or a number beyond it is in the field.
    void upDownAzimuthRange() {
        // The full azimuth range, which crosses zero.
        Field f(-180, 180, 0);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        auto* up = f.arrows->findChild<QToolButton*>(QStringLiteral("btnUp"));
        auto* down = f.arrows->findChild<QToolButton*>(QStringLiteral("btnDown"));
        QVERIFY(up && down);
        // Takes whole notches, at 120 of delta each.
        auto wheel = [&](int notches) {
            const QPointF at(f.edit->rect().center());
            QWheelEvent e(at, f.edit->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.edit, &e);
        };

        // 45 steps down from 0 cross into the negatives one whole degree at a time, ending at -45.
        for (int i = 0; i < 45; ++i) {
            QTest::keyClick(f.edit, Qt::Key_Down);
        }
        QCOMPARE(f.edit->text(), QStringLiteral("-45"));
        QCOMPARE(f.arrows->value(), -45);
        QTest::keyClick(f.edit, Qt::Key_Up);
        QCOMPARE(f.edit->text(), QStringLiteral("-44"));

        wheel(-200);  // more notches than the range holds: stops at the end
        QCOMPARE(f.edit->text(), QStringLiteral("-180"));
        QVERIFY(!down->isEnabled());
        QVERIFY(up->isEnabled());
        // A click on a disabled button does nothing, so the text stays "-180".
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(f.edit->text(), QStringLiteral("-180"));

        // 400 notches from -180 stop at 180.
        wheel(400);
        QCOMPARE(f.edit->text(), QStringLiteral("180"));
        QVERIFY(!up->isEnabled());
        QVERIFY(down->isEnabled());

        // Beyond an end only the arrow back towards the range is live.
        f.edit->setText(QStringLiteral("-185"));
        // -185 is below the range, so only up is live, and one click lands on the limit -180, not
        // on -184.
        QVERIFY(!down->isEnabled());
        QVERIFY(up->isEnabled());
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(f.edit->text(), QStringLiteral("-180"));
        f.edit->setText(QStringLiteral("200"));
        QVERIFY(!up->isEnabled());
        // The Up key obeys the same rule as the greyed button and leaves "200" alone; Down brings
        // it back to 180.
        QTest::keyClick(f.edit, Qt::Key_Up);
        QCOMPARE(f.edit->text(), QStringLiteral("200"));
        QTest::keyClick(f.edit, Qt::Key_Down);
        QCOMPARE(f.edit->text(), QStringLiteral("180"));
    }

    // value reads the stored numbers at once, while the bar sets update only after processEvents.
    void chartStoresByColumnAndRow() {
        ui::MonthlyChart chart;
        fill(chart, kTilted, kHorizontal);
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(chart.value(1, m), kTilted[m - 1]);
            QCOMPARE(chart.value(2, m), kHorizontal[m - 1]);
        }
        // The bars and the axis follow once control is back in the event loop.
        QCoreApplication::processEvents();
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(chart.barSet(1)->at(m - 1), kTilted[m - 1]);
            QCOMPARE(chart.barSet(2)->at(m - 1), kHorizontal[m - 1]);
        }
        QCOMPARE(chart.valueAxis()->min(), 0.0);
        QCOMPARE(chart.valueAxis()->max(), 8.0);  // highest value 7.1, ticks of 2
        // Ticks at 0, 2, 4, 6 and 8 make five.
        QCOMPARE(chart.valueAxis()->tickCount(), 5);

        // Text is read by its leading number.
        chart.setColumn(2);
        // Row 7 is July, which sits at index 6 in the bar set.
        chart.setRow(7);
        chart.setData(QStringLiteral("12.5 kWh"));
        QCOMPARE(chart.value(2, 7), 12.5);
        chart.setRow(8);
        // Empty text reads as 0.
        chart.setData(QString());
        QCOMPARE(chart.value(2, 8), 0.0);
        // flush applies the pending update without the event loop, so the bars and the axis can be
        // checked straight away.
        chart.flush();
        QCOMPARE(chart.barSet(2)->at(6), 12.5);
        QCOMPARE(chart.valueAxis()->max(), 12.5);  // ticks of 2.5
    }

    // The value axis: 0 to the highest value rounded up to a tick of 1, 2, 2.5 or 5 times a
    // power of ten, at most six intervals, labels with the decimals the tick needs.
    void chartAxisFollowsData_data() {
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("format");
        // With every value at 0, the top is 1, with ticks of 0.2 giving six ticks and one decimal.
        QTest::newRow("all zero") << 0.0 << 1.0 << 6 << "%.1f";
        QTest::newRow("3.6") << 3.6 << 4.0 << 5 << "%.0f";
        QTest::newRow("7.1") << 7.1 << 8.0 << 5 << "%.0f";
        QTest::newRow("exactly 8") << 8.0 << 8.0 << 5 << "%.0f";
        // 8.2 rounds up to 10 with ticks of 2, giving 0 to 10 in five intervals, which is six
        // ticks.
        QTest::newRow("8.2") << 8.2 << 10.0 << 6 << "%.0f";
        QTest::newRow("12.5") << 12.5 << 12.5 << 6 << "%.1f";
        // 0.3 with ticks of 0.05 gives six intervals, which is seven ticks, and labels need two
        // decimals.
        QTest::newRow("0.3") << 0.3 << 0.3 << 7 << "%.2f";
    }
    // The chart is filled with real data first, so each row checks an axis that changes from an
    // earlier state, not only a fresh one.
    void chartAxisFollowsData() {
        QFETCH(double, highest);
        QFETCH(double, top);
        QFETCH(int, ticks);
        QFETCH(QString, format);
        ui::MonthlyChart chart;
        fill(chart, kTilted, kHorizontal);
        QCoreApplication::processEvents();
        // Every month holds half the peak and June holds the peak, so the highest value in both
        // columns is exactly highest.
        double flat[12];
        std::fill(std::begin(flat), std::end(flat), highest / 2);
        flat[5] = highest;
        fill(chart, flat, flat);
        QCoreApplication::processEvents();
        QCOMPARE(chart.valueAxis()->min(), 0.0);
        // top is never 0 in these rows, which matters because qFuzzyCompare does not work against
        // zero.
        QVERIFY2(qFuzzyCompare(chart.valueAxis()->max(), top),
                 qPrintable(QString::number(chart.valueAxis()->max())));
        QCOMPARE(chart.valueAxis()->tickCount(), ticks);
        QCOMPARE(chart.valueAxis()->labelFormat(), format);
    }

    // The grid is columns 1 to 2 by rows 1 to 12. Each rejected call throws SubscriptOutOfRange
    // and leaves the current cell at (2, 12), so the later setData lands there.
    void chartRejectsPointsOutsideTheGrid() {
        ui::MonthlyChart chart;
        chart.setColumn(2);
        chart.setRow(12);
        QCOMPARE(runErrorOf([&] { chart.setColumn(3); }), err::SubscriptOutOfRange);
        QCOMPARE(runErrorOf([&] { chart.setColumn(0); }), err::SubscriptOutOfRange);
        QCOMPARE(runErrorOf([&] { chart.setRow(13); }), err::SubscriptOutOfRange);
        QCOMPARE(runErrorOf([&] { chart.setRow(0); }), err::SubscriptOutOfRange);
        QCOMPARE(runErrorOf([&] { chart.value(1, 13); }), err::SubscriptOutOfRange);
        QCOMPARE(chart.column(), 2);
        QCOMPARE(chart.row(), 12);
        chart.setData(QStringLiteral("4.25"));
        QCOMPARE(chart.value(2, 12), 4.25);
    }

    void chartLayout() {
        ui::MonthlyChart chart;
        QChart* c = chart.chart();
        QCOMPARE(c->title(),
                 QStringLiteral("Irraggiamento su piano orizzontale - inclinato ed orientato"));
        QCOMPARE(chart.valueAxis()->titleText(), QStringLiteral("kWh/m2/giorno"));
        QCOMPARE(chart.monthAxis()->categories(),
                 (QStringList{"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott",
                              "Nov", "Dic"}));
        QCOMPARE(chart.series()->count(), 2);
        QCOMPARE(chart.barSet(1)->label(), QStringLiteral("Inclinato e orientato"));
        QCOMPARE(chart.barSet(2)->label(), QStringLiteral("Orizzontale"));
        // barSet(1) is the first set in the series.
        QCOMPARE(chart.series()->barSets().first(), chart.barSet(1));
        QVERIFY(chart.barSet(1)->color() != chart.barSet(2)->color());
        QCOMPARE(c->legend()->alignment(), Qt::AlignBottom);
        QVERIFY(c->legend()->isVisible());
        // The month axis and the value axis.
        QCOMPARE(chart.series()->attachedAxes().size(), 2);
    }

    void statusBarPanels() {
        ui::PanelStatusBar bar;
        // addPanel returns the new panel's index, counting from 1.
        QCOMPARE(bar.addPanel(QStringLiteral("Stato"), 1), 1);
        QCOMPARE(bar.addPanel(QStringLiteral("NUM"), 0), 2);
        QCOMPARE(bar.panelCount(), 2);
        QCOMPARE(bar.panelText(1), QStringLiteral("Stato"));
        // Each panel is named "Panel" plus its index, so findChild can locate it.
        QCOMPARE(bar.panel(2)->objectName(), QStringLiteral("Panel2"));
        QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("Panel1")), bar.panel(1));

        const QString warning = QStringLiteral(
            "Superato lo scompenso di potenza tollerato al massimo tra le fasi (Direttiva Enel "
            "5950).");
        // The text also becomes the tooltip, and panel 2 keeps its own text.
        bar.setPanelText(1, warning);
        QCOMPARE(bar.panelText(1), warning);
        QCOMPARE(bar.panel(1)->toolTip(), warning);
        QCOMPARE(bar.panelText(2), QStringLiteral("NUM"));
        bar.setPanelText(1, QString());
        QCOMPARE(bar.panelText(1), QString());

        // With two panels, both 0 and 3 lie outside the 1-based range.
        QCOMPARE(runErrorOf([&] { bar.panelText(0); }), err::SubscriptOutOfRange);
        QCOMPARE(runErrorOf([&] { bar.setPanelText(3, QStringLiteral("x")); }),
                 err::SubscriptOutOfRange);
    }

    // In a window of ordinary width the longest warning shows whole in panel 1.
    void statusBarShowsWholeSentence() {
        ui::PanelStatusBar bar;
        bar.addPanel(QString(), 1);
        bar.addPanel(QStringLiteral("NUM"), 0);
        const QString warning = QStringLiteral(
            "La superficie disponibile presso l'utente non basta per ospitare l'impianto "
            "fotovoltaico.");
        bar.setPanelText(1, warning);
        // 1000 pixels wide, at the height the bar asks for.
        bar.resize(1000, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QLabel* p1 = bar.panel(1);
        // With no word wrap the sentence stays on one line, so its full advance has to fit in the
        // panel's content width.
        QVERIFY(!p1->wordWrap());
        QVERIFY2(p1->contentsRect().width() >= p1->fontMetrics().horizontalAdvance(warning),
                 qPrintable(QString::number(p1->contentsRect().width())));
        // Panel 2 sits to the right of panel 1.
        QVERIFY(bar.panel(2)->geometry().left() > p1->geometry().left());
        // A narrow window does not grow to fit the sentence.
        QCOMPARE(bar.minimumSizeHint().width() < 300, true);
    }
};

// Creates the application and runs every test slot. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
