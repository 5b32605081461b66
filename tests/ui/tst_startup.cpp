// Start-up: the settings it reads, every way it can fail, and the exclusive hold on the
// database (two real processes).
#include "data/database.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"
#include "shell/startup.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace solvan;
using solvan::test::MessageRecorder;
using solvan::test::Sandbox;

namespace {

const QString kRegistryMessage =
    QStringLiteral("Attenzione errore nel registro di configurazione.");
const QString kUnexpected =
    QStringLiteral("Attenzione errore inaspettato,\r\n Contattare il programmatore.");

QString solvanExecutable() {
    return QStringLiteral(SOLVAN_BINARY_DIR "/solvan");
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;

    void writeSetting(const QString& name, const QString& value) {
        QVERIFY(Sandbox::settings().SaveSetting(QStringLiteral("DataBase"), name, value));
    }

private Q_SLOTS:
    void init() {
        glb::resetAll();
        sandbox_ = std::make_unique<Sandbox>();
        QVERIFY(sandbox_->isValid());
    }
    void cleanup() {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            windows << w;
        }
        for (const auto& w : windows) {
            if (qobject_cast<ui::MDIfrmMain*>(w.data()) != nullptr) {
                delete w.data();
            }
        }
        glb::resetAll();
        sandbox_.reset();
    }

    void startsWithInstalledDatabase() {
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

    void registryMissing_data() {
        QTest::addColumn<QString>("path");  // null: no DataBase section at all
        QTest::newRow("no section") << QString();
        QTest::newRow("path holds 0") << QStringLiteral("0");
    }
    void registryMissing() {
        QFETCH(QString, path);
        if (!path.isNull()) {
            writeSetting(QStringLiteral("PathDbPrivate"), path);
        }
        MessageRecorder messages;
        QVERIFY(ui::Main() == nullptr);
        QCOMPARE(messages.texts(), QStringList{kRegistryMessage});
        QCOMPARE(messages.messages[0].icon, ui::MsgIcon::Critical);
        QCOMPARE(messages.messages[0].title, QStringLiteral("Solvan"));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Every other failure ends with the unexpected-error message and the failure's own text.
    void unexpectedFailure_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("description");
        QTest::newRow("key not a number")
            << QStringLiteral("key:abc") << QStringLiteral("Tipo non corrispondente");
        QTest::newRow("missing file")
            << QStringLiteral("missing") << QStringLiteral("Impossibile trovare");
        QTest::newRow("empty path text is tried as a file")
            << QStringLiteral("emptypath") << QStringLiteral("Impossibile trovare");
        QTest::newRow("not a database")
            << QStringLiteral("text") << QStringLiteral("non riconosciuto");
        QTest::newRow("database without tables")
            << QStringLiteral("empty-sqlite") << QStringLiteral("Manca la tabella UNI10349K");
        QTest::newRow("Progetti without a column")
            << QStringLiteral("no-column") << QStringLiteral("Manca la colonna nomeKitL3");
        QTest::newRow("a folder") << QStringLiteral("folder")
                                  << QStringLiteral("Impossibile trovare");
    }
    void unexpectedFailure() {
        QFETCH(QString, setup);
        QFETCH(QString, description);
        sandbox_->install();
        const QString db = sandbox_->databasePath();
        if (setup == QLatin1String("key:abc")) {
            writeSetting(QStringLiteral("KeyPublic"), QStringLiteral("abc"));
        } else if (setup == QLatin1String("missing")) {
            QVERIFY(QFile::remove(db));
        } else if (setup == QLatin1String("emptypath")) {
            writeSetting(QStringLiteral("PathDbPrivate"), QStringLiteral(" "));
        } else if (setup == QLatin1String("text")) {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, 'x'));
        } else if (setup == QLatin1String("empty-sqlite")) {
            QVERIFY(QFile::remove(db));
            {
                auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
                c.setDatabaseName(db);
                QVERIFY(c.open());
                QVERIFY(QSqlQuery(c).exec(QStringLiteral("CREATE TABLE Altro (x)")));
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("mk"));
        } else if (setup == QLatin1String("no-column")) {
            {
                auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
                c.setDatabaseName(db);
                QVERIFY(c.open());
                QVERIFY(QSqlQuery(c).exec(
                    QStringLiteral("ALTER TABLE Progetti DROP COLUMN nomeKitL3")));
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("mk"));
        } else if (setup == QLatin1String("folder")) {
            writeSetting(QStringLiteral("PathDbPrivate"), sandbox_->path(QString()));
        }
        MessageRecorder messages;
        QVERIFY(ui::Main() == nullptr);
        QCOMPARE(messages.messages.size(), 1);
        const auto& m = messages.messages[0];
        QVERIFY2(m.text.startsWith(kUnexpected), qPrintable(m.text));
        QVERIFY2(m.text.contains(description), qPrintable(m.text));
        QCOMPARE(m.icon, ui::MsgIcon::Critical);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QVERIFY(glb::gDb == nullptr);
    }

    void keyConversion_data() {
        QTest::addColumn<QString>("stored");  // null: value missing
        QTest::addColumn<int>("key");
        QTest::newRow("missing key is 0") << QString() << 0;
        QTest::newRow("plain") << QStringLiteral("987") << 987;
        QTest::newRow("half goes to even (down)") << QStringLiteral("2.5") << 2;
        QTest::newRow("half goes to even (up)") << QStringLiteral("3.5") << 4;
    }
    void keyConversion() {
        QFETCH(QString, stored);
        sandbox_->install();
        Sandbox::settings().DeleteSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic"));
        if (!stored.isNull()) {
            writeSetting(QStringLiteral("KeyPublic"), stored);
        }
        MessageRecorder messages;
        QVERIFY(ui::Main() != nullptr);
        QTEST(int(glb::gKeyPublic), "key");
    }

    // "&Esci" closes the window and releases the file: it can be opened again at once.
    void exitReleasesDatabase() {
        sandbox_->install();
        MessageRecorder messages;
        QPointer<ui::MDIfrmMain> window = ui::Main();
        QVERIFY(window);
        QVERIFY_THROWS_EXCEPTION(RunError, data::Database::openExclusive(sandbox_->databasePath()));
        window->findChild<QAction*>(QStringLiteral("mnuesci"))->trigger();
        QVERIFY(glb::gDb == nullptr);
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        auto db = data::Database::openExclusive(sandbox_->databasePath());
        QVERIFY(db != nullptr);
    }

    // A second copy of the program on the same file fails at its start-up, at once.
    void secondInstanceFails() {
        sandbox_->install();
        QProcess first;
        QProcessEnvironment env = sandbox_->environment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("solvan.startup.info=true"));
        first.setProcessEnvironment(env);
        first.start(solvanExecutable(), {});
        QVERIFY(first.waitForStarted());
        // Ready once it has shown its main window (and so holds the database).
        QByteArray log;
        while (!log.contains("main window shown") && first.state() == QProcess::Running) {
            first.waitForReadyRead(100);
            log += first.readAllStandardError();
        }
        QVERIFY2(log.contains("main window shown"), log.constData());

        QProcess second;
        second.setProcessEnvironment(sandbox_->environment());
        QElapsedTimer clock;
        clock.start();
        second.start(solvanExecutable(), {});
        QVERIFY(second.waitForFinished(10000));
        const QString err = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("Attenzione errore inaspettato,")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("già in uso")), qPrintable(err));
        QVERIFY2(clock.elapsed() < 4000, "the second copy waited on the lock");

        first.kill();
        QVERIFY(first.waitForFinished());
        auto db = data::Database::openExclusive(sandbox_->databasePath());
        QVERIFY(db != nullptr);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
