// The behaviour shared by the text fields and project lists: key filter, focus colouring and
// the record of the window activated last.
#include "shell/sharedstate.h"
#include "shell/textfield.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace solvan;
using solvan::test::BeepCounter;
using solvan::test::MessageRecorder;
using ui::KeyFilter;
using ui::NumberRange;
using ui::keymode::DecimalNumber;
using ui::keymode::None;
using ui::keymode::SignedWholeNumber;
using ui::keymode::UpperCase;
using ui::keymode::WholeNumber;

// Registers KeyFilter as a metatype so the data tables below can hold it in a column and QFETCH
// can read it back; addColumn<ui::KeyFilter> needs this at compile time.
Q_DECLARE_METATYPE(ui::KeyFilter)

namespace {

// The settings of the fields that use the filter, as the windows give them.
const KeyFilter txtnomePro{255, UpperCase};
// One character, upper case, and only letters found in "MT". The list is checked after the letter
// is upper-cased, so a typed 'm' is taken as 'M'; the "list compared after case only in mode 1"
// row shows that without UpperCase the 'm' is refused.
const KeyFilter txtFase{1, UpperCase, QStringLiteral("MT")};
// Five characters in all, with the decimal point counting as one, so "100.5" already fills the
// field.
const KeyFilter txtPtzaImp = KeyFilter::number(DecimalNumber, 5);
// Whole numbers whose only limit is the length; no range is given.
const KeyFilter txtConsumo = KeyFilter::number(WholeNumber, 7);
const KeyFilter txtArea = KeyFilter::number(WholeNumber, 4);
// Two digits, and the value must lie between 0 and 90. The degree sign appears only in the reason
// text kTiltRange.
const KeyFilter txtTilt =
    KeyFilter::number(WholeNumber, 2, NumberRange(0, 90, QStringLiteral("°")));
// Four characters so that "-180" fits. The sign counts toward the length, so "-0045" stops at
// "-004".
const KeyFilter txtAzimut =
    KeyFilter::number(SignedWholeNumber, 4, NumberRange(-180, 180, QStringLiteral("°")));
// With two digits the range 0..99 can never be exceeded, so a third digit is refused for its
// length ("Linea third digit"), not for its range.
const KeyFilter txtLinea = KeyFilter::number(WholeNumber, 2, NumberRange(0, 99));

// The reasons the user reads.
const QString kWhole = QStringLiteral("Solo cifre: numero intero");
// These strings are compared word for word with the filter's reason and with the refused signal,
// so any change to that wording must be made here as well.
const QString kSigned = QStringLiteral("Solo cifre: numero intero, con - davanti se negativo");
const QString kDecimal = QStringLiteral("Solo cifre e una virgola decimale");
const QString kOnePoint = QStringLiteral("Una sola virgola decimale");
const QString kSignInFront = QStringLiteral("Il segno - va solo all'inizio");
const QString kTiltRange = QStringLiteral("Valore fuori intervallo: da 0 a 90°");
const QString kAzimutRange = QStringLiteral("Valore fuori intervallo: da -180 a 180°");
const QString kMT = QStringLiteral("Caratteri ammessi: M, T");
// Singular wording for a limit of 1 (used by the Fase rows); every other limit gets the plural
// with the count, for example atMost(5) for PtzaImp.
QString atMost(int n) {
    return n == 1 ? QStringLiteral("Al massimo 1 carattere")
                  : QStringLiteral("Al massimo %1 caratteri").arg(n);
}

// The ways text reaches a field other than typing.
enum class Route { CtrlV, ShiftInsert, ContextMenu, Drop, InputMethod };

// Goes through unsigned char so that a byte above 127 would become 128..255 rather than a negative
// number, matching the non-negative key codes the filter takes as int16.
std::int16_t code(char c) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(c));
}

// Puts the cursor at `cursor` (-1: the end) and selects `selected` characters from there.
void place(QLineEdit& field, int cursor, int selected) {
    // QString::size() is a qsizetype; here it is narrowed to int because the QLineEdit cursor
    // calls take int.
    const int at = cursor < 0 ? int(field.text().size()) : cursor;
    // A positive count selects from `at`; otherwise only the cursor moves and nothing is selected.
    if (selected > 0) {
        field.setSelection(at, selected);
    } else {
        field.setCursorPosition(at);
    }
}

}  // namespace

Q_DECLARE_METATYPE(Route)

class TestTextField : public QObject {
    Q_OBJECT

    // Types `keys` one character at a time, as a keyboard delivers them: QTest's own key names
    // for ASCII, the bare text (as a keyboard layout or an input method sends it) for the rest.
    static void type(QWidget& field, const QString& keys) {
        // An index is used instead of a range loop because a character outside the BMP takes two
        // QChars, and both must go in one event.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QChar c = keys.at(i);
            // ASCII goes through keyClick with a char, which QTest turns into both a key code and
            // its text, as a physical key would.
            if (c.unicode() < 0x80) {
                QTest::keyClick(&field, c.toLatin1());
            } else {
                // A high surrogate is sent together with its low partner, so the field sees one
                // whole character (the emoji row expects one refusal, not two).
                const qsizetype n = c.isHighSurrogate() ? 2 : 1;
                // Key_unknown with only the text is how a layout or an input method delivers a
                // character that has no Qt key name.
                QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, keys.mid(i, n),
                                    Qt::NoModifier);
                // Steps past the low surrogate that was already sent.
                i += n - 1;
            }
        }
    }

    // Puts `text` into the field by one of the non-typing routes, always through the field's own
    // event handling, so the filter applies exactly as it would for a user.
    static void deliver(ui::TextField& field, Route route, const QString& text) {
        switch (route) {
            case Route::CtrlV:
                // The clipboard is filled before the shortcut because QLineEdit's paste reads it
                // at that moment.
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
                break;
            case Route::ShiftInsert:
                QGuiApplication::clipboard()->setText(text);
                // Shift+Insert is QLineEdit's second paste binding; it must obey the same rule as
                // Ctrl+V.
                QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
                break;
            // The context-menu route opens the field's standard menu, finds it as a child of the
            // field once the event returns, and triggers its Paste action.
            case Route::ContextMenu: {
                QGuiApplication::clipboard()->setText(text);
                const QPoint at = field.rect().center();
                QContextMenuEvent ev(QContextMenuEvent::Mouse, at, field.mapToGlobal(at));
                QApplication::sendEvent(&field, &ev);
                auto* menu = field.findChild<QMenu*>();
                QVERIFY(menu);
                QAction* paste = nullptr;
                for (QAction* a : menu->actions()) {
                    // Matched through QLineEdit::tr so it works under any installed translation,
                    // and with startsWith because the action text may carry more after the label.
                    if (a->text().startsWith(QLineEdit::tr("&Paste"))) {
                        paste = a;
                    }
                }
                // A failed QVERIFY here leaves only this helper, not the test; insertedText checks
                // QTest::currentTestFailed() after each call for that reason.
                QVERIFY(paste);
                paste->trigger();
                // Deleting the menu closes it, so no popup stays open into the following rows.
                delete menu;
                break;
            }
            case Route::Drop: {
                // A drop reaches the widget that accepted the drag when it entered.
                QMimeData data;
                data.setText(text);
                // A point inside the field near its right edge, so the drop lands at the end of
                // the text; insertedText resizes the field to 120×24 so the point lies within it.
                const QPoint at(field.width() - 2, field.height() / 2);
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &enter);
                // A drop is only delivered to the widget that accepted the drag when it entered;
                // if the field refused the drag, the row fails here.
                QVERIFY(enter.isAccepted());
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &drop);
                break;
            }
            case Route::InputMethod: {
                // A commit string with no preedit is inserted text; when it holds a single
                // character it is judged as a typed key (see the "input method one key" rows).
                QInputMethodEvent ev;
                ev.setCommitString(text);
                QApplication::sendEvent(&field, &ev);
                break;
            }
        }
    }

private Q_SLOTS:
    // Runs before each test function, so the shared records checked later (gControlloAttivo,
    // gFormAttivo) start from glb::resetAll's state every time.
    void init() { glb::resetAll(); }

    // S_FiltroTasti on its own, with the settings of each filtered field and the cursor at the
    // end of what the field holds.
    void filter_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");  // text already in the field
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");  // 0: refused
        QTest::addColumn<QString>("reason");

        // Exactly 255 characters, the nomePro maximum, so the field counts as full.
        const QString full255(255, QLatin1Char('A'));
        QTest::newRow("nomePro letter to upper case")
            << txtnomePro << "" << int(code('m')) << int(code('M')) << "";
        // Codes above 127 are passed as plain ints. The expected result for each is what the
        // filter should return, as the row name describes.
        QTest::newRow("nomePro accented letter") << txtnomePro << "AB" << 0xE8 << 0xC8 << "";
        QTest::newRow("nomePro y diaeresis") << txtnomePro << "" << 0xFF << 0x9F << "";
        QTest::newRow("nomePro sharp s has no capital") << txtnomePro << "" << 0xDF << 0xDF << "";
        QTest::newRow("nomePro digit") << txtnomePro << "" << int(code('7')) << int(code('7')) << "";
        // In upper-case mode, Enter (13) is passed through unchanged, even in a full field (see
        // the next-but-one row).
        QTest::newRow("nomePro Enter") << txtnomePro << "" << 13 << 13 << "";
        QTest::newRow("nomePro full") << txtnomePro << full255 << int(code('a')) << 0 << atMost(255);
        QTest::newRow("nomePro Enter in full adds nothing") << txtnomePro << full255 << 13 << 13 << "";
        // A text the program made longer than the maximum is never made longer still.
        QTest::newRow("nomePro beyond full")
            << txtnomePro << full255 + QLatin1Char('B') << int(code('a')) << 0 << atMost(255);
        // Backspace (8) always passes, because it removes text rather than adding any.
        QTest::newRow("nomePro Backspace in full") << txtnomePro << full255 << 8 << 8 << "";

        QTest::newRow("PtzaImp digit") << txtPtzaImp << "3" << int(code('5')) << int(code('5')) << "";
        // A comma is rewritten to a point, so the key that reaches the field is the point.
        QTest::newRow("PtzaImp comma is the decimal point")
            << txtPtzaImp << "3" << int(code(',')) << int(code('.')) << "";
        QTest::newRow("PtzaImp point first") << txtPtzaImp << "" << int(code('.')) << int(code('.')) << "";
        QTest::newRow("PtzaImp second point") << txtPtzaImp << "1." << int(code('.')) << 0 << kOnePoint;
        QTest::newRow("PtzaImp second comma") << txtPtzaImp << "12.5" << int(code(',')) << 0 << kOnePoint;
        // addRow formats the character into the row name with %c; each of these five keys gets the
        // number reason, not a length or sign reason.
        for (const char c : {'-', '+', 'a', 'E', ' '}) {
            QTest::addRow("PtzaImp refuses '%c'", c) << txtPtzaImp << "1" << int(code(c)) << 0 << kDecimal;
        }
        // In a number field Enter is refused like any non-digit, with the decimal reason.
        QTest::newRow("PtzaImp Enter") << txtPtzaImp << "" << 13 << 0 << kDecimal;
        QTest::newRow("PtzaImp fifth character") << txtPtzaImp << "100." << int(code('5')) << int(code('5')) << "";
        QTest::newRow("PtzaImp full digit") << txtPtzaImp << "100.5" << int(code('5')) << 0 << atMost(5);
        // In the same full field, '5' gets atMost(5) but 'x' gets kDecimal. The kind of character
        // is judged before the length.
        QTest::newRow("PtzaImp full letter") << txtPtzaImp << "100.5" << int(code('x')) << 0 << kDecimal;
        QTest::newRow("PtzaImp Backspace in full") << txtPtzaImp << "100.5" << 8 << 8 << "";

        QTest::newRow("Fase m") << txtFase << "" << int(code('m')) << int(code('M')) << "";
        QTest::newRow("Fase t") << txtFase << "" << int(code('t')) << int(code('T')) << "";
        QTest::newRow("Fase T") << txtFase << "" << int(code('T')) << int(code('T')) << "";
        QTest::newRow("Fase x") << txtFase << "" << int(code('x')) << 0 << kMT;
        QTest::newRow("Fase Enter") << txtFase << "" << 13 << 0 << kMT;
        // 't' is in the list but the field already holds one letter, so the length reason wins.
        QTest::newRow("Fase second letter") << txtFase << "M" << int(code('t')) << 0 << atMost(1);
        QTest::newRow("Fase Backspace in full") << txtFase << "M" << 8 << 8 << "";
        // With None the 'm' is not upper-cased, so it is not found in "MT" and is refused.
        QTest::newRow("list compared after case only in mode 1")
            << ui::KeyFilter{5, None, QStringLiteral("MT")} << "" << int(code('m')) << 0 << kMT;

        QTest::newRow("Consumo seventh digit")
            << txtConsumo << "123456" << int(code('7')) << int(code('7')) << "";
        QTest::newRow("Consumo full") << txtConsumo << "1234567" << int(code('8')) << 0 << atMost(7);
        // A whole-number field refuses the point with kWhole, not with the one-point reason.
        QTest::newRow("Consumo point") << txtConsumo << "12" << int(code('.')) << 0 << kWhole;
        QTest::newRow("Area comma") << txtArea << "1" << int(code(',')) << 0 << kWhole;
        QTest::newRow("Area minus") << txtArea << "" << int(code('-')) << 0 << kWhole;

        // The range is checked on the text the key would produce: "9"+"0" = 90 is allowed, while
        // "91" goes past 90.
        QTest::newRow("Tilt 90") << txtTilt << "9" << int(code('0')) << int(code('0')) << "";
        QTest::newRow("Tilt 91") << txtTilt << "9" << int(code('1')) << 0 << kTiltRange;
        QTest::newRow("Tilt minus") << txtTilt << "" << int(code('-')) << 0 << kWhole;
        // A minus is allowed only as the first character of a signed field.
        QTest::newRow("Azimut minus first") << txtAzimut << "" << int(code('-')) << int(code('-')) << "";
        QTest::newRow("Azimut -180") << txtAzimut << "-18" << int(code('0')) << int(code('0')) << "";
        // "-185" fits in four characters but lies below -180.
        QTest::newRow("Azimut -185") << txtAzimut << "-18" << int(code('5')) << 0 << kAzimutRange;
        QTest::newRow("Azimut 181") << txtAzimut << "18" << int(code('1')) << 0 << kAzimutRange;
        // A minus after a digit gets its own reason rather than the general signed one.
        QTest::newRow("Azimut minus after a digit") << txtAzimut << "4" << int(code('-')) << 0 << kSignInFront;
        QTest::newRow("Azimut second minus") << txtAzimut << "-" << int(code('-')) << 0 << kSignInFront;
        // A point is refused in a signed whole field with kSigned.
        QTest::newRow("Azimut point") << txtAzimut << "-4" << int(code('.')) << 0 << kSigned;
        QTest::newRow("Linea 99") << txtLinea << "9" << int(code('9')) << int(code('9')) << "";
        // "100" would be three characters; the length is refused before any range check.
        QTest::newRow("Linea third digit") << txtLinea << "10" << int(code('0')) << 0 << atMost(2);
    }
    // Uses a plain QLineEdit: the filter only judges and rewrites the key, and never edits the
    // field, which is why the held text must come out unchanged.
    void filter() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        QFETCH(int, key);
        QFETCH(QString, reason);
        QLineEdit field(held);
        BeepCounter beeps;
        MessageRecorder messages;
        auto k = static_cast<std::int16_t>(key);
        // A sentinel value. An accepted key must overwrite it with an empty string, which shows
        // the filter writes the reason on every call, not only on refusal.
        QString why = QStringLiteral("not written");
        ui::S_FiltroTasti(k, &field, settings, &why);
        QTEST(int(k), "result");
        QCOMPARE(why, reason);
        // Exactly one beep for a refused key and none for a taken one.
        QCOMPARE(beeps.count, reason.isEmpty() ? 0 : 1);  // one beep for each refused key
        QCOMPARE(field.text(), held);
        // Ordinary refusals raise no message box; only failures inside the filter do (see
        // filterFailureIsReported).
        QVERIFY(messages.messages.isEmpty());
    }

    // The key is judged on the text the field would hold: the selection replaced, at the cursor.
    void filterReadsTheSelection_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        // With "M" selected the would-be text is just "T", so length 1 is respected.
        QTest::newRow("Fase letter over the selected one")
            << txtFase << "M" << 0 << 1 << int(code('t')) << int(code('T'));
        QTest::newRow("PtzaImp full, last digit selected")
            << txtPtzaImp << "120.5" << 4 << 1 << int(code('7')) << int(code('7'));
        // Replacing the selected point "12[.]5" by a comma leaves one point, "12.5", so it is
        // accepted as '.'.
        QTest::newRow("PtzaImp selected point replaced by a comma")
            << txtPtzaImp << "12.5" << 2 << 1 << int(code(',')) << int(code('.'));
        // A point at position 0 would give ".12.5", which has two points, so it is refused.
        QTest::newRow("PtzaImp point before the existing one")
            << txtPtzaImp << "12.5" << 0 << 0 << int(code('.')) << 0;
        QTest::newRow("Azimut minus in front") << txtAzimut << "45" << 0 << 0 << int(code('-'))
                                               << int(code('-'));
        // "-185" is out of range, so the sign is refused even though it sits in front.
        QTest::newRow("Azimut minus in front of 185")
            << txtAzimut << "185" << 0 << 0 << int(code('-')) << 0;
        QTest::newRow("Tilt digit in the middle") << txtTilt << "9" << 0 << 0 << int(code('8'))
                                                  << int(code('8'));
        // Inserted at the cursor before "9": '1' gives 19, within 0..90, while '9' gives 99 (next
        // row) and is refused.
        QTest::newRow("Tilt 1 before 9 makes 19") << txtTilt << "9" << 0 << 0 << int(code('1'))
                                                  << int(code('1'));
        QTest::newRow("Tilt 9 before 9 makes 99") << txtTilt << "9" << 0 << 0 << int(code('9')) << 0;
    }
    // This overload takes no reason argument; a beep happens exactly when the key comes back as 0.
    void filterReadsTheSelection() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        QFETCH(int, cursor);
        QFETCH(int, selected);
        QFETCH(int, key);
        QLineEdit field(held);
        place(field, cursor, selected);
        BeepCounter beeps;
        auto k = static_cast<std::int16_t>(key);
        ui::S_FiltroTasti(k, &field, settings);
        QTEST(int(k), "result");
        QCOMPARE(beeps.count, k == 0 ? 1 : 0);
    }

    // A failure inside the filter is reported and the filter carries on.
    void filterFailureIsReported_data() {
        QTest::addColumn<bool>("withField");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("report");
        // With no field the text is treated as empty, so 'a' is simply refused in a decimal field
        // with one beep, and a report is added as well.
        QTest::newRow("no field, judged as an empty one")
            << false << int(DecimalNumber) << int(code('a')) << 0 << 1
            << "Verificato un errore non definito sull'applicativo n. 91\n";
        // A code beyond the single-byte page is left unchanged, with no beep, and is reported.
        QTest::newRow("code beyond the page, upper case")
            << true << int(UpperCase) << 300 << 300 << 0
            << "Verificato un errore non definito sull'applicativo n. 5\n";
        QTest::newRow("code beyond the page, number")
            << true << int(DecimalNumber) << 300 << 300 << 0
            << "Verificato un errore non definito sull'applicativo n. 5\n";
    }
    void filterFailureIsReported() {
        QFETCH(bool, withField);
        QFETCH(int, mode);
        QFETCH(int, key);
        QFETCH(QString, report);
        QLineEdit field;
        BeepCounter beeps;
        MessageRecorder messages;
        auto k = static_cast<std::int16_t>(key);
        // The overload taking the length, the mode and the character list separately; the list
        // here is empty and the length is 4.
        ui::S_FiltroTasti(k, withField ? &field : nullptr, 4, static_cast<std::int16_t>(mode), {});
        QTEST(int(k), "result");
        QTEST(beeps.count, "beeps");
        // Exactly one message per failing call.
        QCOMPARE(messages.messages.size(), 1);
        // Compared with startsWith because the message may carry more after the newline; QVERIFY2
        // prints the actual text when the check fails.
        QVERIFY2(messages.messages.first().text.startsWith(report),
                 qPrintable(messages.messages.first().text));
    }

    // Keys typed into a field with its settings, over what it holds (the cursor at `cursor`,
    // -1 the end, with `selected` characters selected from there).
    void typing_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("reason");  // of the last refusal

        auto row = [](const char* name, const ui::KeyFilter& settings, const QString& keys,
                      const QString& text, int beeps, const QString& reason = {}) {
            QTest::newRow(name) << settings << QString() << -1 << 0 << keys << text << beeps
                                << reason;
        };
        auto over = [](const char* name, const ui::KeyFilter& settings, const QString& held,
                       int cursor, int selected, const QString& keys, const QString& text,
                       int beeps, const QString& reason = {}) {
            QTest::newRow(name) << settings << held << cursor << selected << keys << text
                                << beeps << reason;
        };

        // Non-ASCII letters go through the text-only key path and are still upper-cased.
        row("nomePro in upper case", txtnomePro, QStringLiteral("progetto è più"),
            QStringLiteral("PROGETTO È PIÙ"), 0);
        row("euro sign is in the code page", txtnomePro, QStringLiteral("5€"), QStringLiteral("5€"), 0);
        row("s caron to upper case", txtnomePro, QStringLiteral("š"), QStringLiteral("Š"), 0);
        // 'ł' has no code in the page, so it is refused with a reason that is not among the
        // constants above; 'a' is taken as 'A'.
        row("letter outside the code page", txtnomePro, QStringLiteral("ał"), QStringLiteral("A"), 1,
            QStringLiteral("Carattere non ammesso"));
        // The emoji arrives as one event with two QChars and is refused once.
        row("emoji", txtnomePro, QStringLiteral("\U0001F600"), QString(), 1,
            QStringLiteral("Carattere non ammesso"));

        // "3,5" is three and a half, never 35.
        row("PtzaImp comma", txtPtzaImp, "3,5", "3.5", 0);
        row("PtzaImp point", txtPtzaImp, "3.5", "3.5", 0);
        row("PtzaImp comma first", txtPtzaImp, ",5", ".5", 0);
        // The second point is refused and the typing goes on: "1.5" + "37" = "1.537", five
        // characters, with one beep.
        row("PtzaImp second point", txtPtzaImp, "1.5.37", "1.537", 1, kOnePoint);
        row("PtzaImp second comma", txtPtzaImp, "1,2,5", "1.25", 1, kOnePoint);
        // Two letters give two beeps; the reason kept is that of the last refusal.
        row("PtzaImp letters dropped", txtPtzaImp, "1ab2", "12", 2, kDecimal);
        // '-' and '+' are refused, '1' is taken and ',' becomes '.': the result is "1." with two
        // beeps.
        row("PtzaImp signs dropped", txtPtzaImp, "-1+,", "1.", 2, kDecimal);
        row("PtzaImp 120.5 whole", txtPtzaImp, "120.5", "120.5", 0);
        row("PtzaImp sixth character", txtPtzaImp, "100.55", "100.5", 1, atMost(5));
        over("PtzaImp full, last digit replaced", txtPtzaImp, "120.5", 4, 1, "7", "120.7", 0);
        over("PtzaImp full, all replaced", txtPtzaImp, "120.5", 0, 5, "3,5", "3.5", 0);
        // The cursor is in the middle with nothing selected; the full field still refuses the
        // digit.
        over("PtzaImp full, key after the cursor", txtPtzaImp, "120.5", 2, 0, "9", "120.5", 1,
             atMost(5));

        row("Fase m", txtFase, "m", "M", 0);
        row("Fase t", txtFase, "t", "T", 0);
        row("Fase other letter", txtFase, "x", "", 1, kMT);
        // 'm' becomes 'M' and fills the field, so 't' is refused for its length.
        row("Fase second letter", txtFase, "mt", "M", 1, atMost(1));
        over("Fase selected M replaced by t", txtFase, "M", 0, 1, "t", "T", 0);
        // The refused 'x' does not remove the selected "M"; a refused key leaves the field
        // untouched.
        over("Fase selected M replaced by x", txtFase, "M", 0, 1, "x", "M", 1, kMT);

        row("Consumo eighth digit", txtConsumo, "12345678", "1234567", 1, atMost(7));
        row("Consumo decimals refused", txtConsumo, "12,5", "125", 1, kWhole);
        // The selection "345" (from 2, 3 long) is replaced by '9': "12"+"9"+"67" = "12967".
        over("Consumo full, middle replaced", txtConsumo, "1234567", 2, 3, "9", "12967", 0);
        row("Area comma", txtArea, "1,5", "15", 1, kWhole);
        over("Area full, all replaced", txtArea, "1234", 0, 4, "80", "80", 0);

        // '3' and '2' are taken. 'a', '.', '5', '.', '7' and 'x' are refused (the '5' for its
        // length), six beeps, and the last reason is kWhole from 'x'.
        row("Tilt letters and points", txtTilt, "3a2.5.7x", "32", 6, kWhole);
        row("Tilt 90", txtTilt, "90", "90", 0);
        // '9' is taken; then "95" goes past 90.
        row("Tilt 95 stops at 9", txtTilt, "95", "9", 1, kTiltRange);
        row("Tilt negative", txtTilt, "-5", "5", 1, kWhole);
        // The first key replaces the whole selection, giving "9"; then '5' would make 95.
        over("Tilt 30 replaced by 95", txtTilt, "30", 0, 2, "95", "9", 1, kTiltRange);

        row("Azimut -45", txtAzimut, "-45", "-45", 0);
        row("Azimut -185 refused at the 5", txtAzimut, "-185", "-18", 1, kAzimutRange);
        row("Azimut -180", txtAzimut, "-180", "-180", 0);
        row("Azimut 180", txtAzimut, "180", "180", 0);
        // Each prefix is judged: "2" and "20" fit, while "200" goes past 180.
        row("Azimut 200", txtAzimut, "200", "20", 1, kAzimutRange);
        row("Azimut minus inside", txtAzimut, "4-5", "45", 1, kSignInFront);
        row("Azimut two minus", txtAzimut, "--45", "-45", 1, kSignInFront);
        // The sign counts toward the four characters, so the final '5' is the fifth and is
        // refused.
        row("Azimut fifth character", txtAzimut, "-0045", "-004", 1, atMost(4));
        over("Azimut minus put in front", txtAzimut, "45", 0, 0, "-", "-45", 0);
        // "-0" is accepted, although it has the same value as "0".
        over("Azimut minus in front of 0", txtAzimut, "0", 0, 0, "-", "-0", 0);

        row("Linea 2x5", txtLinea, "2x5", "25", 1, kWhole);
        row("Linea 100", txtLinea, "100", "10", 1, atMost(2));
        over("Linea 1 replaced by 0", txtLinea, "1", 0, 1, "0", "0", 0);
        // Only ASCII digits count as digits, so a digit from another script is refused as not a
        // whole number.
        row("Linea digit of another script", txtLinea, QStringLiteral("٣"), "", 1, kWhole);
    }
    // Through a real TextField; each refusal beeps and emits `refused` with the reason as its
    // first argument, so the two counts must match.
    void typing() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        QFETCH(int, cursor);
        QFETCH(int, selected);
        QFETCH(QString, keys);
        ui::TextField field(held);
        field.setKeyFilter(settings);
        place(field, cursor, selected);
        BeepCounter beeps;
        QSignalSpy refusals(&field, &ui::TextField::refused);
        type(field, keys);
        QTEST(field.text(), "text");
        QTEST(beeps.count, "beeps");
        QCOMPARE(refusals.count(), beeps.count);
        // The reason of the last key: the last refusal when the last key was refused.
        QFETCH(QString, reason);
        // Checked only when the row names a reason; rows whose keys were all taken have none to
        // compare.
        if (!reason.isEmpty()) {
            QCOMPARE(refusals.constLast().at(0).toString(), reason);
        }
    }

    // Editing keys never reach the filter, even in a full number field.
    void keysWithoutCharacter() {
        ui::TextField field(QStringLiteral("100.5"));
        field.setKeyFilter(txtPtzaImp);
        BeepCounter beeps;
        // Cleared first, so the later compare proves the Ctrl+A, Ctrl+C pair really copied the
        // text.
        QGuiApplication::clipboard()->clear();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                                  Qt::Key_Up, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_F2}) {
            QTest::keyClick(&field, key);
        }
        // Shortcuts with Ctrl carry no character for the filter; select-all and copy work
        // unchanged in a full field.
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("100.5"));
        QTest::keyClick(&field, Qt::Key_Home);
        // Delete removes a character and never makes the text longer, so even a full field allows
        // it.
        QTest::keyClick(&field, Qt::Key_Delete);
        QCOMPARE(field.text(), QStringLiteral("00.5"));
        QCOMPARE(beeps.count, 0);
    }

    // Backspace in each full field removes the last character without a beep; for nomePro, 255
    // characters become 254.
    void backspaceInFullField_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("text");
        QTest::newRow("PtzaImp") << txtPtzaImp << "100.5"
                                 << "100.";
        QTest::newRow("Azimut") << txtAzimut << "-180"
                                << "-18";
        QTest::newRow("Fase") << txtFase << "M"
                              << "";
        QTest::newRow("nomePro") << txtnomePro << QString(255, QLatin1Char('A'))
                                 << QString(254, QLatin1Char('A'));
    }
    void backspaceInFullField() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        ui::TextField field(held);
        field.setKeyFilter(settings);
        BeepCounter beeps;
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTEST(field.text(), "text");
        QCOMPARE(beeps.count, 0);
    }

    // Enter is a typed key: refused (and swallowed) in a number field and where a list of
    // characters lacks it, passed on elsewhere, also in a full field.
    void enterKey_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("returnPressed");
        QTest::newRow("number") << txtPtzaImp << "12" << false;
        QTest::newRow("number full") << txtPtzaImp << "100.5" << false;
        QTest::newRow("Fase") << txtFase << "" << false;
        QTest::newRow("nomePro") << txtnomePro << "NOME" << true;
        QTest::newRow("nomePro full") << txtnomePro << QString(255, QLatin1Char('A')) << true;
    }
    void enterKey() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        QFETCH(bool, returnPressed);
        ui::TextField field(held);
        field.setKeyFilter(settings);
        QSignalSpy returns(&field, &QLineEdit::returnPressed);
        BeepCounter beeps;
        QTest::keyClick(&field, Qt::Key_Return);
        // The keypad key carries KeypadModifier, as a real keypad sends it, and must be judged the
        // same as Return.
        QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(field.text(), held);
        QCOMPARE(beeps.count, returnPressed ? 0 : 2);
        QCOMPARE(returns.count(), returnPressed ? 2 : 0);
    }

    // Text pasted into a number field goes in whole, as a number of its kind within length
    // and range, or not at all.
    void numberPaste_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");  // empty: taken

        auto row = [](const char* name, const ui::KeyFilter& settings, const QString& held,
                      int cursor, int selected, const QString& pasted, const QString& text,
                      const QString& reason = {}) {
            QTest::newRow(name) << settings << held << cursor << selected << pasted << text
                                << reason;
        };
        row("PtzaImp comma", txtPtzaImp, "", -1, 0, "3,5", "3.5");
        // Blanks, tabs and newlines around the pasted text are trimmed before the number is
        // judged.
        row("PtzaImp blanks trimmed", txtPtzaImp, "", -1, 0, QStringLiteral(" 3,5\t\n"), "3.5");
        row("PtzaImp second point", txtPtzaImp, "12.5", -1, 0, ",37", "12.5", kOnePoint);
        // After the comma becomes a point, "1.234.5" has two points, so nothing is pasted.
        row("PtzaImp grouped thousands", txtPtzaImp, "", -1, 0, "1.234,5", "", kOnePoint);
        row("PtzaImp too long", txtPtzaImp, "", -1, 0, "123456", "", atMost(5));
        row("PtzaImp over the selection", txtPtzaImp, "100.5", 0, 5, "2,75", "2.75");
        row("PtzaImp letters", txtPtzaImp, "", -1, 0, "abc", "", kDecimal);
        // Only blanks means nothing remains to be a number, so the paste is refused with kDecimal
        // and "7" stays.
        row("PtzaImp blanks only", txtPtzaImp, "7", -1, 0, "   ", "7", kDecimal);
        // "123" (from 0, 3 long) is replaced by "99": "99"+"4567" = "994567".
        row("Consumo inside the digits", txtConsumo, "1234567", 0, 3, "99", "994567");
        row("Consumo full", txtConsumo, "1234567", -1, 0, "8", "1234567", atMost(7));
        row("Area decimals", txtArea, "", -1, 0, "12.5", "", kWhole);
        row("Tilt 90", txtTilt, "30", 0, 2, "90", "90");
        // "95" goes past 90, so the selected "30" is kept whole.
        row("Tilt 95", txtTilt, "30", 0, 2, "95", "30", kTiltRange);
        row("Tilt negative", txtTilt, "", -1, 0, "-5", "", kWhole);
        row("Tilt letters in the number", txtTilt, "", -1, 0, "3a2", "", kWhole);
        row("Azimut -45", txtAzimut, "0", 0, 1, "-45", "-45");
        row("Azimut -180 with blanks", txtAzimut, "", -1, 0, " -180 ", "-180");
        row("Azimut -185", txtAzimut, "", -1, 0, "-185", "", kAzimutRange);
        row("Azimut digit after the sign", txtAzimut, "-4", -1, 0, "5", "-45");
        // A pasted sign alone is refused as not a number, unlike a typed minus, which is allowed
        // as the first key.
        row("Azimut sign alone", txtAzimut, "", -1, 0, "-", "", kSigned);
        row("Azimut sign in front", txtAzimut, "45", 0, 0, "-", "-45");
        // Pasted at position 1 the sign would give "4-5", so it is refused with kSignInFront.
        row("Azimut sign inside", txtAzimut, "45", 1, 0, "-", "45", kSignInFront);
        row("Linea 2x5", txtLinea, "1", 0, 1, "2x5", "1", kWhole);
        row("Linea 12", txtLinea, "1", 0, 1, "12", "12");
    }
    // An accepted paste gives exactly one textChanged and no refusal. A refused one gives one
    // beep, one `refused` signal and no change at all.
    void numberPaste() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        QFETCH(int, cursor);
        QFETCH(int, selected);
        QFETCH(QString, pasted);
        QFETCH(QString, reason);
        ui::TextField field(held);
        field.setKeyFilter(settings);
        place(field, cursor, selected);
        BeepCounter beeps;
        QSignalSpy refusals(&field, &ui::TextField::refused);
        QSignalSpy edits(&field, &QLineEdit::textChanged);
        deliver(field, Route::CtrlV, pasted);
        QTEST(field.text(), "text");
        QCOMPARE(field.lastRefusal(), reason);
        QCOMPARE(beeps.count, reason.isEmpty() ? 0 : 1);
        QCOMPARE(refusals.count(), reason.isEmpty() ? 0 : 1);
        QCOMPARE(edits.count(), reason.isEmpty() ? 1 : 0);
    }

    // Every way of inserting text obeys the same rule: whole or nothing into a number field,
    // character by character into a text field, in one edit.
    void insertedText_data() {
        QTest::addColumn<Route>("route");
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        const std::pair<const char*, Route> routes[] = {
            {"Ctrl+V", Route::CtrlV},
            {"Shift+Insert", Route::ShiftInsert},
            {"context menu", Route::ContextMenu},
            {"drop", Route::Drop},
            {"input method", Route::InputMethod},
        };
        for (const auto& [name, route] : routes) {
            QTest::addRow("%s number with a comma", name) << route << txtPtzaImp << " 3,5 "
                                                          << "3.5" << 0;
            QTest::addRow("%s letters into a number", name) << route << txtPtzaImp << "abc"
                                                            << "" << 1;
            QTest::addRow("%s digits and a letter", name) << route << txtLinea << "2x5"
                                                          << "" << 1;
            QTest::addRow("%s number too long", name) << route << txtPtzaImp << "123456"
                                                      << "" << 1;
            QTest::addRow("%s out of range", name) << route << txtAzimut << "-185"
                                                   << "" << 1;
            // "bał c": 'ł' is refused and the rest is upper-cased to "BA C", with one beep and a
            // single change.
            QTest::addRow("%s text filtered", name)
                << route << txtnomePro << QStringLiteral("bał c") << QStringLiteral("BA C") << 1;
        }
        // A touch keyboard commits each key on its own, judged as typed.
        QTest::newRow("input method one key: the sign")
            << Route::InputMethod << txtAzimut << "-" << "-" << 0;
        QTest::newRow("input method one key: the comma")
            << Route::InputMethod << txtPtzaImp << "," << "." << 0;
        QTest::newRow("input method one key: a letter")
            << Route::InputMethod << txtPtzaImp << "x" << "" << 1;
    }
    // Starts empty, so a non-empty result means the insertion was taken, which gives exactly one
    // textChanged.
    void insertedText() {
        QFETCH(Route, route);
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, inserted);
        ui::TextField field;
        field.setKeyFilter(settings);
        // Gives the field a size so the drop point in deliver falls inside it.
        field.resize(120, 24);
        QSignalSpy edits(&field, &QLineEdit::textChanged);
        BeepCounter beeps;
        deliver(field, route, inserted);
        // A QVERIFY failing inside deliver only leaves deliver; the test stops here instead of
        // checking a field that was never reached.
        if (QTest::currentTestFailed()) {
            return;
        }
        QTEST(field.text(), "text");
        QTEST(beeps.count, "beeps");
        // lastRefusal is empty exactly when nothing beeped.
        QCOMPARE(field.lastRefusal().isEmpty(), beeps.count == 0);
        // One change for the whole insertion, none when all was refused.
        QCOMPARE(edits.count(), field.text().isEmpty() ? 0 : 1);
    }

    // Into a text field the length test follows the text as it grows, starting from what the
    // field holds and from the selection the first character replaces.
    void pasteGrowsTheText_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        const ui::KeyFilter four{4, None};
        // "ab" plus "cd" fills the four characters; 'e' and 'f' are refused, giving 2 beeps.
        QTest::newRow("appended up to the maximum") << four << "ab" << false << "cdef"
                                                    << "abcd" << 2;
        // 'w' replaces the selected "abc", and "xyz" then grows the text to exactly four.
        QTest::newRow("selection replaced by the first character")
            << four << "abc" << true << "wxyz"
            << "wxyz" << 0;
        QTest::newRow("full field with a selection takes the paste") << four << "abcd" << true
                                                                     << "z"
                                                                     << "z" << 0;
        // 'x' is refused, 'm' becomes 'M', and 't' is refused for the length of 1.
        QTest::newRow("Fase takes the first allowed letter") << txtFase << "" << false << "xmt"
                                                             << "M" << 2;
        QTest::newRow("Fase selected letter replaced") << txtFase << "M" << true << "t"
                                                       << "T" << 0;
        QTest::newRow("nomePro in upper case")
            << txtnomePro << "A" << false << QStringLiteral("bè c") << QStringLiteral("ABÈ C") << 0;
    }
    void pasteGrowsTheText() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        QFETCH(bool, selectAll);
        QFETCH(QString, pasted);
        ui::TextField field(held);
        field.setKeyFilter(settings);
        if (selectAll) {
            field.selectAll();
        }
        BeepCounter beeps;
        deliver(field, Route::CtrlV, pasted);
        QTEST(field.text(), "text");
        QTEST(beeps.count, "beeps");
    }

    // A refusal shows its reason at the field; the next input that is taken clears it.
    void refusalIsShownAtTheField() {
        ui::TextField field;
        field.setKeyFilter(txtTilt);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        BeepCounter beeps;
        type(field, QStringLiteral("95"));
        QCOMPARE(field.text(), QStringLiteral("9"));
        QCOMPARE(field.lastRefusal(), kTiltRange);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), kTiltRange);
        // An accepted key clears the last refusal; the tooltip is not checked again.
        QTest::keyClick(&field, Qt::Key_0);
        QCOMPARE(field.text(), QStringLiteral("90"));
        QVERIFY(field.lastRefusal().isEmpty());
        QCOMPARE(beeps.count, 1);
        // Hides the tooltip so it does not carry into the next test.
        QToolTip::hideText();
    }

    // Text set by the program is neither filtered nor cut, and stays editable: a key may
    // replace characters in it but never makes it longer.
    void programTextIsKept() {
        ui::TextField field;
        field.setKeyFilter(txtPtzaImp);
        BeepCounter beeps;
        field.setText(QStringLiteral("3.33333"));
        QCOMPARE(field.text(), QStringLiteral("3.33333"));
        // The text already has 7 characters, more than 5, so an added key is refused with
        // atMost(5).
        QTest::keyClick(&field, Qt::Key_7);
        QCOMPARE(field.text(), QStringLiteral("3.33333"));
        QCOMPARE(field.lastRefusal(), atMost(5));
        // Replacing the selected last character keeps the length at 7, so '4' is taken even though
        // the text is over the maximum.
        field.setSelection(6, 1);
        QTest::keyClick(&field, Qt::Key_4);
        QCOMPARE(field.text(), QStringLiteral("3.33334"));
        // Three backspaces bring "3.33334" down to "3.33", four characters.
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("3.33"));
        // "3.335" reaches five characters; the next '5' would make six and is refused. That
        // refusal and the '7' earlier give the two beeps.
        QTest::keyClick(&field, Qt::Key_5);
        QCOMPARE(field.text(), QStringLiteral("3.335"));
        QTest::keyClick(&field, Qt::Key_5);
        QCOMPARE(field.text(), QStringLiteral("3.335"));
        QCOMPARE(beeps.count, 2);

        // Whatever the program writes stays, even out of range or not a number.
        ui::TextField tilt;
        tilt.setKeyFilter(txtTilt);
        tilt.setText(QStringLiteral("120"));
        QCOMPARE(tilt.text(), QStringLiteral("120"));
        tilt.setText(QStringLiteral("Text1"));
        QCOMPARE(tilt.text(), QStringLiteral("Text1"));

        ui::TextField name;
        name.setKeyFilter(txtnomePro);
        // 300 'x' and an 'è', far beyond 255. Replacing the selected 'è' by 'A' keeps the length,
        // while 'B' would add one and is refused.
        const QString resumed = QString(300, QLatin1Char('x')) + QStringLiteral("è");
        name.setText(resumed);
        QCOMPARE(name.text(), resumed);
        name.setSelection(300, 1);
        QTest::keyClick(&name, Qt::Key_A);
        QCOMPARE(name.text(), QString(300, QLatin1Char('x')) + QLatin1Char('A'));
        QTest::keyClick(&name, Qt::Key_B);
        QCOMPARE(name.text(), QString(300, QLatin1Char('x')) + QLatin1Char('A'));
    }

    // Without settings a TextField is an ordinary QLineEdit.
    void noFilterWithoutSettings() {
        ui::TextField field;
        BeepCounter beeps;
        type(field, QStringLiteral("ab-1,è"));
        QCOMPARE(field.text(), QStringLiteral("ab-1,è"));
        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("ab-1,èxyz"));
        QCOMPARE(beeps.count, 0);
        QVERIFY(!field.keyFilter());
    }

    // The field with the focus is yellow; the one that lost it gets the system colour back.
    void focusColouring() {
        const QPalette original = QApplication::palette();
        QPalette system = original;
        const QColor systemBase(230, 236, 245);  // not white, to tell a fixed white apart
        system.setColor(QPalette::Base, systemBase);
        system.setColor(QPalette::Button, systemBase);
        QApplication::setPalette(system);
        auto restore = qScopeGuard([&] { QApplication::setPalette(original); });

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The widgets belong to the layout on `window` and are destroyed with it.
        auto* field = new ui::TextField;
        auto* list = new QListWidget;
        auto* combo = new QComboBox;
        auto* plain = new QLineEdit;  // no colouring
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(list),
                           static_cast<QWidget*>(combo), static_cast<QWidget*>(plain)}) {
            layout->addWidget(w);
        }
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(list),
                           static_cast<QWidget*>(combo)}) {
            // Colouring goes only on these three; `plain` is left out on purpose, to check the
            // active-control record.
            ui::installFocusColouring(w);
        }
        window.show();
        window.activateWindow();
        // The window must be active before focus changes produce focus events.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QColor yellow(255, 255, 0);
        field->setFocus(Qt::OtherFocusReason);
        // gControlloAttivo follows the coloured widget that gained focus.
        QCOMPARE(glb::gControlloAttivo.data(), field);
        QCOMPARE(field->palette().color(QPalette::Base), yellow);

        // Tab moves focus in layout order, from the field to the list.
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(glb::gControlloAttivo.data(), list);
        QCOMPARE(list->palette().color(QPalette::Base), yellow);
        // Both the Active and the Inactive groups go back to the system colour, not only the
        // current one.
        QCOMPARE(field->palette().color(QPalette::Base), systemBase);
        QCOMPARE(field->palette().color(QPalette::Inactive, QPalette::Base), systemBase);

        combo->setFocus(Qt::OtherFocusReason);
        QCOMPARE(glb::gControlloAttivo.data(), combo);
        QCOMPARE(combo->palette().color(QPalette::Base), yellow);
        // A combo box is coloured in Button as well as in Base.
        QCOMPARE(combo->palette().color(QPalette::Button), yellow);
        QCOMPARE(list->palette().color(QPalette::Base), systemBase);

        // A field without colouring leaves the last coloured one as the active control.
        plain->setFocus(Qt::OtherFocusReason);
        QCOMPARE(combo->palette().color(QPalette::Button), systemBase);
        QCOMPARE(glb::gControlloAttivo.data(), combo);
        QVERIFY(plain->palette().color(QPalette::Base) != yellow);

        // Switching to another program keeps the highlight.
        field->setFocus(Qt::OtherFocusReason);
        // A FocusOut for ActiveWindowFocusReason stands for leaving the application; the colour
        // stays so the field is still marked on return.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(field, &away);
        QCOMPARE(field->palette().color(QPalette::Base), yellow);
    }

    // Two override cursors are pushed; after recordActivation none remains, so it removes every
    // override cursor, not just the top one, besides recording the window in gFormAttivo.
    void activationRecordsTheWindow() {
        QWidget first;
        QWidget second;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        ui::recordActivation(&first);
        QCOMPARE(glb::gFormAttivo.data(), &first);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // A later activation replaces the earlier record.
        ui::recordActivation(&second);
        QCOMPARE(glb::gFormAttivo.data(), &second);
    }
};

// Creates the application object and runs each private slot as a test function, calling init
// before each.
QTEST_MAIN(TestTextField)
#include "tst_textfield.moc"
