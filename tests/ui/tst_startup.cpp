// Start-up: the settings it reads, every way it can fail, and the exclusive hold on the
// database (two real processes).
#include "data/database.h"
#include "data/installation.h"
#include "data/integrity.h"
#include "data/localityupdate.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"
#include "shell/startup.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace solvan;
using solvan::test::MessageRecorder;
using solvan::test::Sandbox;

namespace {

// Both texts are compared exactly. kUnexpected carries a CRLF inside it, and failureAtStart checks
// it only as a prefix.
const QString kRegistryMessage =
    QStringLiteral("Attenzione errore nel registro di configurazione.");
const QString kUnexpected =
    QStringLiteral("Attenzione errore inaspettato,\r\n Contattare il programmatore.");

// SOLVAN_BINARY_DIR is joined to the literal at compile time. The result is the built program that
// secondInstanceFails launches twice.
QString solvanExecutable() {
    return QStringLiteral(SOLVAN_BINARY_DIR "/solvan");
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;

    // The pointers are collected before any delete, because deleting one window can delete other
    // top-level widgets. A QPointer to a destroyed widget is then null, qobject_cast returns null
    // for it, and it is skipped. Only main windows are deleted.
    static void closeMainWindows() {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            windows << w;
        }
        for (const auto& w : windows) {
            if (qobject_cast<ui::MDIfrmMain*>(w.data()) != nullptr) {
                delete w.data();
            }
        }
    }

    // A failing QVERIFY here returns from this helper alone. The test is already marked failed,
    // but the caller goes on. Every value goes under the "DataBase" group.
    void writeSetting(const QString& name, const QString& value) {
        QVERIFY(Sandbox::settings().SaveSetting(QStringLiteral("DataBase"), name, value));
    }

private Q_SLOTS:
    // Globals are cleared before a new sandbox exists, so no path or key from an earlier test
    // carries over.
    void init() {
        glb::resetAll();
        sandbox_ = std::make_unique<Sandbox>();
        QVERIFY(sandbox_->isValid());
    }
    // Order matters: windows first, then globals, then the sandbox that holds the files they may
    // still have open.
    void cleanup() {
        closeMainWindows();
        glb::resetAll();
        sandbox_.reset();
    }

    void startsWithInstalledDatabase() {
        // The key given to install must come back unchanged in gKeyPublic, alongside the sandbox's
        // database path.
        sandbox_->install(123456);
        MessageRecorder messages;
        ui::MDIfrmMain* window = ui::Main();
        QVERIFY(window != nullptr);
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(window->windowTitle(), QStringLiteral("Solvan - Norvesta - nuovo progetto"));
        QVERIFY(window->isVisible());
        QCOMPARE(glb::gModoPro, QStringLiteral("AT"));
        QCOMPARE(glb::gKeyPublic, 123456);
        QCOMPARE(glb::gPathDb, sandbox_->databasePath());
        QVERIFY(glb::gDb != nullptr);
    }

    // An archive of the release before the comuni is offered the upgrade at start: No keeps it
    // as it is, Yes upgrades it in place and says where the dated copy lies.
    void formerLocalityTableIsOfferedTheComuni() {
        // Both passes use the same archive, and the No pass must run first. Yes upgrades in place,
        // so afterwards the former table is gone, as the compare with !yes shows.
        sandbox_->installFormerRelease(4321);
        for (const bool yes : {false, true}) {
            MessageRecorder messages;
            if (yes) {
                // Only the Yes pass queues an answer. In the first pass, the compare below expects
                // the former table to be kept.
                messages.answers << ui::MsgResult::Yes;
            }
            ui::MDIfrmMain* window = ui::Main();
            QVERIFY(window);
            QVERIFY(messages.texts().value(0).contains(QStringLiteral("tabella delle località precedente")));
            QCOMPARE(data::hasFormerLocalityTable(glb::gDb->sql()), !yes);
            if (yes) {
                QVERIFY(messages.texts().value(1).startsWith(QStringLiteral("Archivio aggiornato: 7894 comuni aggiunti.")));
            }
            // Deleting the window lets the second pass start a new main window on the same
            // archive.
            delete window;
        }
    }

    void registryMissing_data() {
        QTest::addColumn<QString>("path");
        // Both "0" and a lone space count as no configured path: one critical message titled
        // "Solvan", and no window left.
        QTest::newRow("path holds 0") << QStringLiteral("0");
        QTest::newRow("blank path") << QStringLiteral(" ");
    }
    void registryMissing() {
        QFETCH(QString, path);
        writeSetting(QStringLiteral("PathDbPrivate"), path);
        MessageRecorder messages;
        QVERIFY(ui::Main() == nullptr);
        QCOMPARE(messages.texts(), QStringList{kRegistryMessage});
        QCOMPARE(messages.messages[0].icon, ui::MsgIcon::Critical);
        QCOMPARE(messages.messages[0].title, QStringLiteral("Solvan"));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The first start from the menu: the program builds the database at the default location
    // with a random key, writes the settings, says where, and opens on them. A file found at
    // the default location without settings is kept in a dated copy.
    void firstStartCreatesInstallation_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("no settings, no database") << QStringLiteral("nothing");
        QTest::newRow("settings name the default file, gone") << QStringLiteral("gone");
        QTest::newRow("stray file at the default place") << QStringLiteral("stray");
    }
    void firstStartCreatesInstallation() {
        QFETCH(QString, before);
        const QString target = data::defaultDatabasePath();
        // The default location must lie inside the sandbox's "data" folder, so the first start
        // never touches a real installation.
        QVERIFY(target.startsWith(sandbox_->path(QStringLiteral("data"))));
        if (before == QLatin1String("gone")) {
            // "gone" names the default file in the settings, with key 777, while no file exists
            // there.
            writeSetting(QStringLiteral("PathDbPrivate"), target);
            writeSetting(QStringLiteral("KeyPublic"), QStringLiteral("777"));
        } else if (before == QLatin1String("stray")) {
            // "stray" leaves a non-database file at the default place, with no settings pointing
            // to it.
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an archive whose settings were lost");
        }
        MessageRecorder messages;
        ui::MDIfrmMain* window = ui::Main();
        QVERIFY(window != nullptr);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].icon, ui::MsgIcon::Information);
        const QString text = messages.messages[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Primo avvio: Solvan ha creato")),
                 qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(target)), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(Sandbox::settings().location())),
                 qPrintable(text));
        // The message mentions a .bak copy only in the stray case.
        QCOMPARE(text.contains(QStringLiteral(".bak")), before == QLatin1String("stray"));

        const CRegSettings settings = Sandbox::settings();
        QCOMPARE(settings.databasePath(), target);
        const int key =
            settings.GetSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic")).toInt();
        // The key is read back from the written settings. It must fall within 1 to kMaxRandomKey
        // and equal the key now in use.
        QVERIFY(key >= 1 && key <= data::kMaxRandomKey);
        QCOMPARE(glb::gKeyPublic, key);
        QCOMPARE(glb::gPathDb, target);
        QVERIFY(glb::gDb != nullptr);
        if (before == QLatin1String("stray")) {
            // Exactly one dated copy matching "solvan.db.*.bak" must exist, holding the stray
            // file's bytes unchanged.
            const QStringList copies = QFileInfo(target).absoluteDir().entryList(
                {QStringLiteral("solvan.db.*.bak")}, QDir::Files);
            QCOMPARE(copies.size(), 1);
            QFile copy(QFileInfo(target).absoluteDir().filePath(copies[0]));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), QByteArray("an archive whose settings were lost"));
        }
    }

    // A later start finds what the first one made and says nothing.
    void secondStartIsQuiet() {
        {
            // The first start sits in its own block, so its recorder, which expects the single
            // first-start notice, has ended before the second start.
            MessageRecorder messages;
            QVERIFY(ui::Main() != nullptr);
            QCOMPARE(messages.messages.size(), 1);
        }
        // Closing the windows and clearing the globals stands in for quitting, so the second Main
        // call starts from settings and file alone.
        closeMainWindows();
        glb::resetAll();
        MessageRecorder messages;
        QVERIFY(ui::Main() != nullptr);
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
        // The second start must not treat the file the first one made as a stray and copy it
        // aside.
        QVERIFY(QFileInfo(data::defaultDatabasePath())
                    .absoluteDir()
                    .entryList({QStringLiteral("*.bak")}, QDir::Files)
                    .isEmpty());
    }

    // Expected situations get one plain sentence (the engine's text, if any, in the details);
    // anything else ends with the unexpected-error message and the failure's own text.
    void failureAtStart_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("description");
        // expected true means a plain sentence. false means the message must begin with
        // kUnexpected.
        QTest::addColumn<bool>("expected");
        const QString wrongKey = QStringLiteral(
            "La chiave dei dati di riferimento non corrisponde a questo database (impostazione "
            "DataBase/KeyPublic).");
        // setup.mid(4) is written as the key: "key:abc" gives "abc" and "key:" gives an empty
        // value. All four key rows must end in the same wrong-key sentence.
        QTest::newRow("key not a number") << QStringLiteral("key:abc") << wrongKey << true;
        QTest::newRow("key missing") << QStringLiteral("key:") << wrongKey << true;
        QTest::newRow("key with a fraction") << QStringLiteral("key:2.5") << wrongKey << true;
        QTest::newRow("another key") << QStringLiteral("key:4243") << wrongKey << true;
        QTest::newRow("missing file")
            << QStringLiteral("missing") << QStringLiteral("non esiste: controllare") << true;
        QTest::newRow("not a database")
            << QStringLiteral("text") << QStringLiteral("è danneggiato o non è un database")
            << true;
        QTest::newRow("damaged page (quick check)")
            << QStringLiteral("corrupt") << QStringLiteral("è danneggiato o non è un database")
            << true;
        QTest::newRow("reference value changed")
            << QStringLiteral("digest")
            << QStringLiteral("Dati di riferimento danneggiati: le tabelle") << true;
        QTest::newRow("database without tables")
            << QStringLiteral("empty-sqlite") << QStringLiteral("Manca la tabella UNI10349K")
            << false;
        QTest::newRow("Progetti without a column")
            << QStringLiteral("no-column") << QStringLiteral("Manca la colonna nomeKitL3")
            << false;
        // Points the path setting at the sandbox folder itself, a directory rather than a file.
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("non esiste")
                                  << true;
    }
    void failureAtStart() {
        QFETCH(QString, setup);
        QFETCH(QString, description);
        QFETCH(bool, expected);
        // Every row starts from a working archive with key 4242, then breaks one thing.
        sandbox_->install(4242);
        const QString db = sandbox_->databasePath();
        // Runs one statement on a separate connection named "mk". The inner block destroys the
        // connection object before removeDatabase, which Qt needs so the name is not still in use.
        // A failing QVERIFY here returns from the lambda only.
        auto onDatabase = [&](const QString& sql) {
            {
                auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
                c.setDatabaseName(db);
                QVERIFY(c.open());
                QVERIFY(QSqlQuery(c).exec(sql));
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("mk"));
        };
        if (setup.startsWith(QLatin1String("key:"))) {
            writeSetting(QStringLiteral("KeyPublic"), setup.mid(4));
        } else if (setup == QLatin1String("missing")) {
            QVERIFY(QFile::remove(db));
        } else if (setup == QLatin1String("text")) {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 4096 bytes of 'x' replace the whole file, so it has no SQLite header at all.
            f.write(QByteArray(4096, 'x'));
        } else if (setup == QLatin1String("corrupt")) {
            // The cell pointers of the surface table's page overwritten: its rows point
            // outside the page.
            int page = 0;
            {
                // Finds the page number where the surface table's rows begin.
                auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
                c.setDatabaseName(db);
                QVERIFY(c.open());
                QSqlQuery q(c);
                QVERIFY(q.exec(QStringLiteral(
                    "SELECT rootpage FROM sqlite_master WHERE name='RiflettanzaK'")));
                QVERIFY(q.next());
                page = q.value(0).toInt();
                // The query is finished before close, so no statement is still open on the
                // connection.
                q.finish();
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("mk"));
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, and 4096-byte pages are assumed. The +8 skips a leaf
            // page's 8-byte header, so the 20 0xff bytes land on the cell pointer array. For
            // rootpage 3 the seek is 2·4096+8 = 8200.
            QVERIFY(f.seek(qint64(page - 1) * 4096 + 8));
            f.write(QByteArray(20, '\xff'));
        } else if (setup == QLatin1String("digest")) {
            // One scrambled value swapped for another row's: both plausible, only the digest
            // sees it.
            onDatabase(QStringLiteral("UPDATE UNI10349K SET WHh7=(SELECT WHh7 FROM UNI10349K "
                                      "WHERE Id=2) WHERE Id=1"));
        } else if (setup == QLatin1String("empty-sqlite")) {
            // Removing the file first makes the statement create a new database whose only table
            // is Altro.
            QVERIFY(QFile::remove(db));
            onDatabase(QStringLiteral("CREATE TABLE Altro (x)"));
        } else if (setup == QLatin1String("no-column")) {
            onDatabase(QStringLiteral("ALTER TABLE Progetti DROP COLUMN nomeKitL3"));
        } else if (setup == QLatin1String("folder")) {
            writeSetting(QStringLiteral("PathDbPrivate"), sandbox_->path(QString()));
        }
        MessageRecorder messages;
        // Every row must fail the same way: one message, no main window, no open database.
        QVERIFY(ui::Main() == nullptr);
        QCOMPARE(messages.messages.size(), 1);
        const auto& m = messages.messages[0];
        QCOMPARE(m.text.startsWith(kUnexpected), !expected);
        QVERIFY2(m.text.contains(description), qPrintable(m.text));
        // No row's message may contain "ASSISTENZA".
        QVERIFY2(!m.text.contains(QStringLiteral("ASSISTENZA")), qPrintable(m.text));
        QCOMPARE(m.icon, ui::MsgIcon::Critical);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QVERIFY(glb::gDb == nullptr);
    }

    // An archive built before the check values existed is accepted when its rows read well
    // with the key, and gets them at this start; a relative path lies beside the settings.
    void olderArchiveIsAdopted() {
        // Dropping Integrita and the InLista column makes the archive look as if it were built
        // before the check values existed.
        sandbox_->install(4242);
        {
            auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
            c.setDatabaseName(sandbox_->databasePath());
            QVERIFY(c.open());
            QVERIFY(QSqlQuery(c).exec(QStringLiteral("DROP TABLE Integrita")));
            QVERIFY(QSqlQuery(c).exec(QStringLiteral("ALTER TABLE UNI10349K DROP COLUMN InLista")));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mk"));
        const QString settingsFolder = QFileInfo(Sandbox::settings().location()).absolutePath();
        // The file is moved beside the settings and the path is set to just "rel.db", so the start
        // must resolve a relative path against the settings folder.
        QVERIFY(QFile::rename(sandbox_->databasePath(), settingsFolder + QStringLiteral("/rel.db")));
        writeSetting(QStringLiteral("PathDbPrivate"), QStringLiteral("rel.db"));
        MessageRecorder messages;
        ui::MDIfrmMain* window = ui::Main();
        QVERIFY(window != nullptr);
        QVERIFY(messages.messages.isEmpty());
        // After this start the check values exist and verify against key 4242.
        QVERIFY(data::hasIntegrity(glb::gDb->sql()));
        QCOMPARE(data::verifyArchive(glb::gDb->sql(), 4242, false, glb::gPathDb),
                 data::IntegrityState::Verified);
    }
    // An archive that cannot be written (an archived copy, a read-only share) opens for
    // consultation, with a notice that saving is disabled.
    void readOnlyArchiveOpensForConsultation() {
        sandbox_->install(4242);
        const QString db = sandbox_->databasePath();
        // If the file is still writable after this, as it is for root, write access is restored
        // and the test is skipped.
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup));
        if (QFileInfo(db).isWritable()) {
            QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
            QSKIP("file permissions do not bind this user (root)");
        }
        // A snapshot of the bytes before start, so the test can show that opening wrote nothing at
        // all.
        const QByteArray before = [&] {
            QFile f(db);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        MessageRecorder messages;
        ui::MDIfrmMain* window = ui::Main();
        QVERIFY(window != nullptr);
        QVERIFY(glb::gDb->readOnly());
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].text.contains(QStringLiteral("il salvataggio è disabilitato")),
                 qPrintable(messages.messages[0].text));
        // The window is deleted and the globals cleared before the file is read back, so the
        // database is closed first.
        delete window;
        glb::resetAll();
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
        // Write access is restored so the sandbox can remove the file during cleanup.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    }

    // "&Esci" closes the window and releases the file: it can be opened again at once.
    void exitReleasesDatabase() {
        sandbox_->install();
        MessageRecorder messages;
        QPointer<ui::MDIfrmMain> window = ui::Main();
        QVERIFY(window);
        // While the window is open, a second exclusive open must throw RunError. This proves the
        // hold that the menu exit has to release.
        QVERIFY_THROWS_EXCEPTION(RunError,
                                 data::Database::openExclusive(sandbox_->databasePath(), 0));
        // Fired through the action's object name, as a menu click would, rather than by closing
        // the window directly.
        window->findChild<QAction*>(QStringLiteral("mnuesci"))->trigger();
        QVERIFY(glb::gDb == nullptr);
        // QTRY_VERIFY keeps the event loop running until the window is gone or hidden, or its
        // timeout passes.
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        // The same file must now open exclusively at once.
        auto db = data::Database::openExclusive(sandbox_->databasePath());
        QVERIFY(db != nullptr);
    }

    // A second copy of the program on the same file brings the first one to the front, says
    // so plainly and ends at once.
    void secondInstanceFails() {
        sandbox_->install();
        QProcess first;
        QProcessEnvironment env = sandbox_->environment();
        // Turns on the solvan.startup info category, so the first process reports on stderr when
        // its main window is shown.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("solvan.startup.info=true"));
        first.setProcessEnvironment(env);
        first.start(solvanExecutable(), {});
        QVERIFY(first.waitForStarted());
        // Ready once it has shown its main window (and so holds the database).
        QByteArray log;
        // Reads stderr in 100 ms waits until that line appears or the process stops running. The
        // check below prints whatever was logged.
        while (!log.contains("main window shown") && first.state() == QProcess::Running) {
            first.waitForReadyRead(100);
            log += first.readAllStandardError();
        }
        QVERIFY2(log.contains("main window shown"), log.constData());

        QProcess second;
        // The second copy gets the plain environment, without the logging rule.
        second.setProcessEnvironment(sandbox_->environment());
        QElapsedTimer clock;
        clock.start();
        second.start(solvanExecutable(), {});
        // Up to 10 s for the second copy to end. It must end with code 1 and the plain "already
        // open" text, not the unexpected-error message.
        QVERIFY(second.waitForFinished(10000));
        const QString err = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(!err.contains(QStringLiteral("errore inaspettato")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Solvan è già aperto su questo archivio")),
                 qPrintable(err));
        // Under 4 s, so the second copy reports the held file without waiting for it to be freed.
        QVERIFY2(clock.elapsed() < 4000, "the second copy waited on the lock");

        // Once the first process has been killed and has ended, the file must be free for an
        // exclusive open.
        first.kill();
        QVERIFY(first.waitForFinished());
        auto db = data::Database::openExclusive(sandbox_->databasePath());
        QVERIFY(db != nullptr);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
