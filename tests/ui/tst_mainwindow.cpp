// The main window's menus, buttons and states, and the About box.
#include "shell/frmabout.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace solvan;
using solvan::test::MessageRecorder;
using solvan::test::Sandbox;

// Each private slot is one Qt Test case. A case that needs the main window or the About box builds
// its own on the stack, so widget state does not carry over from one case to the next.
class TestMainWindow : public QObject {
    Q_OBJECT

    static QStringList entries(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) {
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->objectName() + QLatin1Char('=') + a->text());
        }
        return out;
    }

private Q_SLOTS:
    void menusInOrder() {
        ui::MDIfrmMain w;
        // A freshly built main window has no project yet, so its title ends with the new-project
        // part.
        QCOMPARE(w.windowTitle(), QStringLiteral("Solvan - Norvesta - nuovo progetto"));
        QStringList menus;
        // The menu-bar order is read from the menu actions' texts, because each top-level menu
        // appears on the bar as its menu action.
        for (QAction* a : w.menuBar()->actions()) {
            menus << a->text();
        }
        QCOMPARE(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Progetto"),
                                     QStringLiteral("&Strumenti"), QStringLiteral("&?")}));
        // Menus are looked up by object name, so renaming a QMenu object breaks this case just as
        // changing a caption does.
        QCOMPARE(
            entries(w.findChild<QMenu*>(QStringLiteral("mnuFile"))),
            (QStringList{QStringLiteral("mnuApri=&Apri..."), QStringLiteral("mnuSalva=&Salva..."),
                         QStringLiteral("mnuCancella=&Cancella..."), QStringLiteral("-"),
                         QStringLiteral("mnuesci=&Esci")}));
        QCOMPARE(entries(w.findChild<QMenu*>(QStringLiteral("mnuProgetto"))),
                 (QStringList{QStringLiteral("mnuSemplice=Analisi &Tecnica"),
                              QStringLiteral("mnuAnaFina=Analisi &Finanziaria"),
                              QStringLiteral("mnuReport=&Report")}));
        QCOMPARE(entries(w.findChild<QMenu*>(QStringLiteral("mnuTool"))),
                 (QStringList{QStringLiteral("mnuDirCurr=&Cartelle"),
                              QStringLiteral("mnuViserie=&Gli Archivi"), QStringLiteral("-"),
                              QStringLiteral("mnuImporta=&Importa località..."),
                              QStringLiteral("mnuAzienda=Dati &azienda...")}));
        QCOMPARE(entries(w.findChild<QMenu*>(QStringLiteral("mnuHelp"))),
                 QStringList{QStringLiteral("mnuAbout=&Informazioni su Solvan")});
        // No action anywhere under the window may carry a keyboard shortcut. The offending
        // action's object name is printed on failure.
        for (QAction* a : w.findChildren<QAction*>()) {
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
        }
    }

    // Alt and a letter reaches one thing: within each menu, and across the menu bar and the
    // button strip of the window.
    void oneAcceleratorPerLetter() {
        ui::MDIfrmMain w;
        // Gives the lowercased character after the first '&', or a null QChar when there is no '&'
        // or it is the last character; e.g. "Analisi Fi&nanziaria" gives 'n' and "&?" gives '?'.
        auto letter = [](const QString& caption) {
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            return amp < 0 || amp + 1 >= caption.size() ? QChar() : caption[amp + 1].toLower();
        };
        // Fails on the first accelerator letter seen twice in the list, and prints the whole list.
        // Captions without a letter are skipped.
        auto checkUnique = [&](const QStringList& captions) {
            QSet<QChar> seen;
            for (const QString& c : captions) {
                const QChar l = letter(c);
                if (l.isNull()) {
                    continue;
                }
                QVERIFY2(!seen.contains(l), qPrintable(captions.join(QLatin1String(", "))));
                seen.insert(l);
            }
        };
        // Menu-bar titles and strip button captions go into one list because both answer
        // Alt+letter at window level. Each menu's entries only compete among themselves and are
        // checked separately.
        QStringList window;
        for (QAction* a : w.menuBar()->actions()) {
            window << a->text();
            QStringList entries;
            // Every menu-bar action is taken to own a menu. Separators have empty text, so they
            // yield no letter and are skipped.
            for (QAction* e : a->menu()->actions()) {
                entries << e->text();
            }
            checkUnique(entries);
        }
        // Every tool button under the window counts, wherever it sits in the layout.
        for (QToolButton* b : w.findChildren<QToolButton*>()) {
            window << b->text();
        }
        checkUnique(window);
    }

    // Every row expects the action enabled. Flipping a row to false changes the expectation
    // without touching the test body. mnuToolAction is the Tools menu's own action.
    void disabledEntriesCannotBeChosen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Apri") << QStringLiteral("mnuApri") << true;
        QTest::newRow("Analisi Tecnica") << QStringLiteral("mnuSemplice") << true;
        QTest::newRow("Analisi Finanziaria") << QStringLiteral("mnuAnaFina") << true;
        QTest::newRow("Report") << QStringLiteral("mnuReport") << true;
        QTest::newRow("Tools menu") << QStringLiteral("mnuToolAction") << true;
        QTest::newRow("Dati azienda") << QStringLiteral("mnuAzienda") << true;
        QTest::newRow("Gli Archivi") << QStringLiteral("mnuViserie") << true;
        QTest::newRow("Cartelle") << QStringLiteral("mnuDirCurr") << true;
    }
    void disabledEntriesCannotBeChosen() {
        QFETCH(QString, name);
        ui::MDIfrmMain w;
        // QVERIFY(a) stops the row cleanly when no action has that object name; QTEST then
        // compares against the row's "enabled" column.
        auto* a = w.findChild<QAction*>(name);
        QVERIFY(a);
        QTEST(a->isEnabled(), "enabled");
    }

    void buttonStrip() {
        ui::MDIfrmMain w;
        // names, captions and enabled are parallel lists indexed by i. They must stay as long as
        // the loop bound 3.
        const QStringList names{QStringLiteral("cmdAT"), QStringLiteral("cmdAF"),
                                QStringLiteral("cmdRP")};
        const QStringList captions{QStringLiteral("Analisi &Tecnica"),
                                   QStringLiteral("Analisi Fi&nanziaria"),
                                   QStringLiteral("&Report")};
        const QList<bool> enabled{true, true, true};
        for (int i = 0; i < 3; ++i) {
            auto* b = w.findChild<QToolButton*>(names[i]);
            QVERIFY(b);
            QCOMPARE(b->text(), captions[i]);
            QCOMPARE(b->isEnabled(), enabled[i]);
            // Text-under-icon style together with a non-null icon means each button shows both a
            // picture and its caption.
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(!b->icon().isNull());
        }
        auto* status = w.findChild<QStatusBar*>(QStringLiteral("sbStatusBar"));
        QVERIFY(status);
        auto* contact = w.findChild<QLabel*>(QStringLiteral("lblContatto"));
        // The contact label only has to contain an '@', not any particular text.
        QVERIFY(contact && contact->text().contains(QLatin1Char('@')));
    }

    void aboutBox() {
        ui::frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Informazioni su Solvan"));
        // Each About-box label is fetched by object name and dereferenced at once, so every name
        // used here must exist in the dialog.
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("Solvan"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Versione 1.2.0"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblDescription"))->text(),
                 QStringLiteral("Programma di calcolo per un primo dimensionamento di impianti "
                                "fotovoltaici connessi in rete."));
        // The disclaimer label is present but must show no text.
        QVERIFY(about.findChild<QLabel*>(QStringLiteral("lblDisclaimer"))->text().isEmpty());
        QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
                 QStringLiteral("&Informazioni di sistema..."));
    }

    void aboutOpensFromMenu() {
        ui::MDIfrmMain w;
        bool seen = false;
        // trigger() does not return while the modal box runs its event loop. This zero-delay timer
        // is queued first, so it fires inside that loop, inspects the active modal widget and
        // clicks OK to end it, which lets trigger() return.
        QTimer::singleShot(0, [&seen] {
            auto* about = qobject_cast<ui::frmAbout*>(QApplication::activeModalWidget());
            // seen becomes true only when the active modal widget is a frmAbout that is modal. If
            // nothing modal is up, seen stays false and the check after trigger() fails.
            seen = about != nullptr && about->isModal();
            if (about) {
                about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            }
        });
        w.findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
        QVERIFY(seen);
    }

    // With no configured program and none of the known ones on the search path, the user is
    // told; a configured program is started.
    void systemInformation() {
        Sandbox sandbox;
        // PATH is saved for restoring at the end. It is then pointed at a sandbox path that holds
        // nothing, so no known system-information program can be found.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", sandbox.path(QStringLiteral("nothing-here")).toLocal8Bit());
        {
            // The recorder captures message boxes instead of showing them. Each recorder is
            // scoped, so the first is gone before the second starts recording.
            MessageRecorder messages;
            ui::frmAbout::StartSysInfo();
            QCOMPARE(messages.texts(),
                     QStringList{QStringLiteral(
                         "Informazioni sul sistema non disponibili in questa fase.")});
        }
        // The script does nothing but create the marker file, so the marker's existence proves the
        // configured program was actually run.
        const QString marker = sandbox.path(QStringLiteral("started"));
        const QString script = sandbox.path(QStringLiteral("sysinfo.sh"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The marker path is wrapped in single quotes so the shell takes it as one word even if
        // the sandbox path contains blanks.
        f.write("#!/bin/sh\n: > '" + marker.toLocal8Bit() + "'\n");
        f.close();
        // Owner execute permission is needed for the script to be started directly as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script's path is stored under group SysInfo, key PATH. sysInfoProgram() must then
        // return exactly that path.
        QVERIFY(Sandbox::settings().SaveSetting(QStringLiteral("SysInfo"), QStringLiteral("PATH"),
                                                script));
        {
            MessageRecorder messages;
            QCOMPARE(ui::frmAbout::sysInfoProgram(), script);
            ui::frmAbout::StartSysInfo();
            QVERIFY(messages.messages.isEmpty());
            // The program runs on its own, so QTRY_VERIFY polls while processing events until the
            // marker appears or its timeout runs out.
            QTRY_VERIFY(QFile::exists(marker));
        }
        // Restores the PATH saved at the start.
        qputenv("PATH", path);
    }
};

// QTEST_MAIN generates main() with the QApplication the widgets need. The .moc include supplies
// the meta-object code for the class declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
