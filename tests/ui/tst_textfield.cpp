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
#include <QVBoxLayout>

using namespace solvan;
using solvan::test::BeepCounter;
using solvan::test::MessageRecorder;
using ui::keymode::None;
using ui::keymode::Numeric;
using ui::keymode::UpperCase;

Q_DECLARE_METATYPE(ui::KeyFilter)

namespace {

// The settings of the fields that use the filter.
const ui::KeyFilter txtnomePro{255, UpperCase, {}};
const ui::KeyFilter txtPtzaImp{4, Numeric, {}};
const ui::KeyFilter txtFase{1, UpperCase, QStringLiteral("MT")};
const ui::KeyFilter txtConsumo{7, Numeric, {}};
const ui::KeyFilter txtArea{4, Numeric, {}};

// The ways text reaches a field other than typing.
enum class Route { CtrlV, ShiftInsert, ContextMenu, Drop, InputMethod };

std::int16_t code(char c) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(c));
}

}  // namespace

Q_DECLARE_METATYPE(Route)

class TestTextField : public QObject {
    Q_OBJECT

    // Types `keys` one character at a time, as a keyboard delivers them: QTest's own key names
    // for ASCII, the bare text (as a keyboard layout or an input method sends it) for the rest.
    static void type(QWidget& field, const QString& keys) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QChar c = keys.at(i);
            if (c.unicode() < 0x80) {
                QTest::keyClick(&field, c.toLatin1());
            } else {
                const qsizetype n = c.isHighSurrogate() ? 2 : 1;
                QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, keys.mid(i, n),
                                    Qt::NoModifier);
                i += n - 1;
            }
        }
    }

    static void deliver(ui::TextField& field, Route route, const QString& text) {
        switch (route) {
            case Route::CtrlV:
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
                break;
            case Route::ShiftInsert:
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
                break;
            case Route::ContextMenu: {
                QGuiApplication::clipboard()->setText(text);
                const QPoint at = field.rect().center();
                QContextMenuEvent ev(QContextMenuEvent::Mouse, at, field.mapToGlobal(at));
                QApplication::sendEvent(&field, &ev);
                auto* menu = field.findChild<QMenu*>();
                QVERIFY(menu);
                QAction* paste = nullptr;
                for (QAction* a : menu->actions()) {
                    if (a->text().startsWith(QLineEdit::tr("&Paste"))) {
                        paste = a;
                    }
                }
                QVERIFY(paste);
                paste->trigger();
                delete menu;
                break;
            }
            case Route::Drop: {
                // A drop reaches the widget that accepted the drag when it entered.
                QMimeData data;
                data.setText(text);
                const QPoint at(field.width() - 2, field.height() / 2);
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &enter);
                QVERIFY(enter.isAccepted());
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &drop);
                break;
            }
            case Route::InputMethod: {
                QInputMethodEvent ev;
                ev.setCommitString(text);
                QApplication::sendEvent(&field, &ev);
                break;
            }
        }
    }

private Q_SLOTS:
    void init() { glb::resetAll(); }

    // S_FiltroTasti on its own, with the settings of each filtered field.
    void filter_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");  // text already in the field
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");  // 0: refused
        QTest::addColumn<int>("beeps");

        const QString full255(255, QLatin1Char('A'));
        QTest::newRow("nomePro letter to upper case")
            << txtnomePro << "" << int(code('m')) << int(code('M')) << 0;
        QTest::newRow("nomePro accented letter") << txtnomePro << "AB" << 0xE8 << 0xC8 << 0;
        QTest::newRow("nomePro y diaeresis") << txtnomePro << "" << 0xFF << 0x9F << 0;
        QTest::newRow("nomePro sharp s has no capital") << txtnomePro << "" << 0xDF << 0xDF << 0;
        QTest::newRow("nomePro digit") << txtnomePro << "" << int(code('7')) << int(code('7')) << 0;
        QTest::newRow("nomePro Enter") << txtnomePro << "" << 13 << 13 << 0;
        QTest::newRow("nomePro full") << txtnomePro << full255 << int(code('a')) << 0 << 1;
        QTest::newRow("nomePro beyond full")
            << txtnomePro << full255 + QLatin1Char('B') << int(code('a')) << int(code('A')) << 0;
        QTest::newRow("nomePro Backspace in full") << txtnomePro << full255 << 8 << 8 << 0;

        QTest::newRow("PtzaImp digit")
            << txtPtzaImp << "3" << int(code('5')) << int(code('5')) << 0;
        QTest::newRow("PtzaImp dot again")
            << txtPtzaImp << "1.." << int(code('.')) << int(code('.')) << 0;
        for (const char c : {'-', '+', ',', 'a', 'E', ' '}) {
            QTest::addRow("PtzaImp refuses '%c'", c) << txtPtzaImp << "1" << int(code(c)) << 0 << 1;
        }
        QTest::newRow("PtzaImp Enter") << txtPtzaImp << "" << 13 << 0 << 1;
        QTest::newRow("PtzaImp full digit beeps twice")
            << txtPtzaImp << "1234" << int(code('5')) << 0 << 2;
        QTest::newRow("PtzaImp full letter beeps twice")
            << txtPtzaImp << "1234" << int(code('x')) << 0 << 2;
        QTest::newRow("PtzaImp Backspace in full") << txtPtzaImp << "1234" << 8 << 8 << 0;

        QTest::newRow("Fase m") << txtFase << "" << int(code('m')) << int(code('M')) << 0;
        QTest::newRow("Fase t") << txtFase << "" << int(code('t')) << int(code('T')) << 0;
        QTest::newRow("Fase T") << txtFase << "" << int(code('T')) << int(code('T')) << 0;
        QTest::newRow("Fase x") << txtFase << "" << int(code('x')) << 0 << 1;
        QTest::newRow("Fase second letter") << txtFase << "M" << int(code('t')) << 0 << 2;
        QTest::newRow("Fase Backspace in full") << txtFase << "M" << 8 << 8 << 0;
        QTest::newRow("list compared after case only in mode 1")
            << ui::KeyFilter{5, None, QStringLiteral("MT")} << "" << int(code('m')) << 0 << 1;

        QTest::newRow("Consumo seventh digit")
            << txtConsumo << "123456" << int(code('7')) << int(code('7')) << 0;
        QTest::newRow("Consumo full") << txtConsumo << "1234567" << int(code('8')) << 0 << 2;
        QTest::newRow("Area full with a dot") << txtArea << "12.5" << int(code('0')) << 0 << 2;
        QTest::newRow("Area comma") << txtArea << "1" << int(code(',')) << 0 << 1;
    }
    void filter() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        QFETCH(int, key);
        QLineEdit field(held);
        BeepCounter beeps;
        MessageRecorder messages;
        auto k = static_cast<std::int16_t>(key);
        ui::S_FiltroTasti(k, &field, settings.maxLength, settings.mode, settings.allowed);
        QTEST(int(k), "result");
        QTEST(beeps.count, "beeps");
        QCOMPARE(field.text(), held);
        QVERIFY(messages.messages.isEmpty());
    }

    // A failure inside the filter is reported and the filter carries on with its next step.
    void filterFailureIsReported_data() {
        QTest::addColumn<bool>("withField");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("report");
        QTest::newRow("no field, numeric step still refuses")
            << false << int(Numeric) << int(code('a')) << 0 << 1
            << "Verificato un errore non definito sull'applicativo n. 91\n";
        QTest::newRow("code beyond the page, upper case")
            << true << int(UpperCase) << 300 << 300 << 0
            << "Verificato un errore non definito sull'applicativo n. 5\n";
        QTest::newRow("code beyond the page, numeric")
            << true << int(Numeric) << 300 << 300 << 0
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
        ui::S_FiltroTasti(k, withField ? &field : nullptr, 4, static_cast<std::int16_t>(mode), {});
        QTEST(int(k), "result");
        QTEST(beeps.count, "beeps");
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages.first().text.startsWith(report),
                 qPrintable(messages.messages.first().text));
    }

    // Keys typed into a field with its settings.
    void typing_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        QTest::newRow("nomePro in upper case") << txtnomePro << QStringLiteral("progetto è più")
                                               << QStringLiteral("PROGETTO È PIÙ") << 0;
        QTest::newRow("PtzaImp number") << txtPtzaImp << "3.5"
                                        << "3.5" << 0;
        QTest::newRow("PtzaImp many dots") << txtPtzaImp << "1..."
                                           << "1..." << 0;
        QTest::newRow("PtzaImp letters dropped") << txtPtzaImp << "1ab2"
                                                 << "12" << 2;
        QTest::newRow("PtzaImp signs dropped") << txtPtzaImp << "-1+,"
                                               << "1" << 3;
        QTest::newRow("PtzaImp fifth digit beeps twice") << txtPtzaImp << "12345"
                                                         << "1234" << 2;
        QTest::newRow("Fase m") << txtFase << "m"
                                << "M" << 0;
        QTest::newRow("Fase t") << txtFase << "t"
                                << "T" << 0;
        QTest::newRow("Fase other letter") << txtFase << "x"
                                           << "" << 1;
        QTest::newRow("Fase second letter") << txtFase << "mt"
                                            << "M" << 2;
        QTest::newRow("Consumo eighth digit") << txtConsumo << "12345678"
                                              << "1234567" << 2;
        QTest::newRow("Area comma") << txtArea << "1,5"
                                    << "15" << 1;
        QTest::newRow("euro sign is in the code page")
            << txtnomePro << QStringLiteral("5€") << QStringLiteral("5€") << 0;
        QTest::newRow("s caron to upper case")
            << txtnomePro << QStringLiteral("š") << QStringLiteral("Š") << 0;
        QTest::newRow("letter outside the code page")
            << txtnomePro << QStringLiteral("ał") << QStringLiteral("A") << 1;
        QTest::newRow("emoji") << txtnomePro << QStringLiteral("\U0001F600") << QString() << 1;
    }
    void typing() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, keys);
        ui::TextField field;
        field.setKeyFilter(settings);
        BeepCounter beeps;
        type(field, keys);
        QTEST(field.text(), "text");
        QTEST(beeps.count, "beeps");
    }

    // Editing keys never reach the filter, even in a full numeric field.
    void keysWithoutCharacter() {
        ui::TextField field(QStringLiteral("1234"));
        field.setKeyFilter(txtPtzaImp);
        BeepCounter beeps;
        QGuiApplication::clipboard()->clear();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                                  Qt::Key_Up, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_F2}) {
            QTest::keyClick(&field, key);
        }
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1234"));
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_Delete);
        QCOMPARE(field.text(), QStringLiteral("234"));
        QCOMPARE(beeps.count, 0);
    }

    void backspaceInFullField_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("text");
        QTest::newRow("PtzaImp") << txtPtzaImp << "1234"
                                 << "123";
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

    // A full field refuses a key that would replace the selection.
    void fullFieldRefusesOverSelection() {
        ui::TextField field(QStringLiteral("1234"));
        field.setKeyFilter(txtPtzaImp);
        field.selectAll();
        BeepCounter beeps;
        QTest::keyClick(&field, Qt::Key_9);
        QCOMPARE(field.text(), QStringLiteral("1234"));
        QCOMPARE(beeps.count, 2);
    }

    // Enter is a typed key: refused (and swallowed) in a numeric field, passed on elsewhere.
    void enterKey_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("beepsPerKey");
        QTest::addColumn<bool>("returnPressed");
        QTest::newRow("numeric") << txtPtzaImp << "12" << 1 << false;
        QTest::newRow("numeric full") << txtPtzaImp << "1234" << 2 << false;
        QTest::newRow("Fase") << txtFase << "" << 1 << false;
        QTest::newRow("nomePro") << txtnomePro << "NOME" << 0 << true;
    }
    void enterKey() {
        QFETCH(ui::KeyFilter, settings);
        QFETCH(QString, held);
        ui::TextField field(held);
        field.setKeyFilter(settings);
        QSignalSpy returns(&field, &QLineEdit::returnPressed);
        BeepCounter beeps;
        QTest::keyClick(&field, Qt::Key_Return);
        QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(field.text(), held);
        QFETCH(int, beepsPerKey);
        QCOMPARE(beeps.count, 2 * beepsPerKey);
        QFETCH(bool, returnPressed);
        QCOMPARE(returns.count(), returnPressed ? 2 : 0);
    }

    // Pasted, dropped or committed text goes through the filter character by character.
    void insertedText_data() {
        QTest::addColumn<Route>("route");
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
            QTest::addRow("%s letters", name) << route << "abc"
                                              << "" << 3;
            QTest::addRow("%s digits and a letter", name) << route << "12a3"
                                                          << "123" << 1;
            QTest::addRow("%s too long", name) << route << "123456"
                                               << "1234" << 4;
        }
    }
    void insertedText() {
        QFETCH(Route, route);
        QFETCH(QString, inserted);
        ui::TextField field;
        field.setKeyFilter(txtPtzaImp);
        field.resize(120, 24);
        QSignalSpy edits(&field, &QLineEdit::textChanged);
        BeepCounter beeps;
        deliver(field, route, inserted);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTEST(field.text(), "text");
        QTEST(beeps.count, "beeps");
        // One change for the whole insertion, none when all was refused.
        QCOMPARE(edits.count(), field.text().isEmpty() ? 0 : 1);
    }

    // The length test follows the text as it grows, starting from what the field holds and
    // from the selection the first character replaces.
    void pasteGrowsTheText_data() {
        QTest::addColumn<ui::KeyFilter>("settings");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        QTest::newRow("appended up to the maximum") << txtPtzaImp << "12" << false << "3456"
                                                    << "1234" << 4;
        QTest::newRow("selection replaced by the first character")
            << txtPtzaImp << "123" << true << "9876"
            << "9876" << 0;
        QTest::newRow("full field with a selection refuses") << txtPtzaImp << "1234" << true << "9"
                                                             << "1234" << 2;
        QTest::newRow("Fase takes the first allowed letter") << txtFase << "" << false << "xmt"
                                                             << "M" << 3;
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

    // Text set by the program is neither filtered nor cut, and stays editable.
    void programTextIsKept() {
        ui::TextField field;
        field.setKeyFilter(txtPtzaImp);
        BeepCounter beeps;
        field.setText(QStringLiteral("123456"));
        QCOMPARE(field.text(), QStringLiteral("123456"));
        QTest::keyClick(&field, Qt::Key_7);
        QCOMPARE(field.text(), QStringLiteral("1234567"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("123456"));
        QCOMPARE(beeps.count, 0);
        // Back at exactly the maximum, the field is full again.
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClick(&field, Qt::Key_5);
        QCOMPARE(field.text(), QStringLiteral("1234"));
        QCOMPARE(beeps.count, 2);

        ui::TextField name;
        name.setKeyFilter(txtnomePro);
        const QString resumed = QString(300, QLatin1Char('x')) + QStringLiteral("è");
        name.setText(resumed);
        QCOMPARE(name.text(), resumed);
        QTest::keyClick(&name, Qt::Key_A);
        QCOMPARE(name.text(), resumed + QLatin1Char('A'));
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
            ui::installFocusColouring(w);
        }
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QColor yellow(255, 255, 0);
        field->setFocus(Qt::OtherFocusReason);
        QCOMPARE(glb::gControlloAttivo.data(), field);
        QCOMPARE(field->palette().color(QPalette::Base), yellow);

        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(glb::gControlloAttivo.data(), list);
        QCOMPARE(list->palette().color(QPalette::Base), yellow);
        QCOMPARE(field->palette().color(QPalette::Base), systemBase);
        QCOMPARE(field->palette().color(QPalette::Inactive, QPalette::Base), systemBase);

        combo->setFocus(Qt::OtherFocusReason);
        QCOMPARE(glb::gControlloAttivo.data(), combo);
        QCOMPARE(combo->palette().color(QPalette::Base), yellow);
        QCOMPARE(combo->palette().color(QPalette::Button), yellow);
        QCOMPARE(list->palette().color(QPalette::Base), systemBase);

        // A field without colouring leaves the last coloured one as the active control.
        plain->setFocus(Qt::OtherFocusReason);
        QCOMPARE(combo->palette().color(QPalette::Button), systemBase);
        QCOMPARE(glb::gControlloAttivo.data(), combo);
        QVERIFY(plain->palette().color(QPalette::Base) != yellow);

        // Switching to another program keeps the highlight.
        field->setFocus(Qt::OtherFocusReason);
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(field, &away);
        QCOMPARE(field->palette().color(QPalette::Base), yellow);
    }

    void activationRecordsTheWindow() {
        QWidget first;
        QWidget second;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        ui::recordActivation(&first);
        QCOMPARE(glb::gFormAttivo.data(), &first);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        ui::recordActivation(&second);
        QCOMPARE(glb::gFormAttivo.data(), &second);
    }
};

QTEST_MAIN(TestTextField)
#include "tst_textfield.moc"
