// A process killed in the middle of a series of saves, applies or deletions loses nothing that
// was committed and leaves no half-written row; the installer step after such a crash, or
// against a file in use, never loses a project.
#include "data/database.h"
#include "testsupport.h"

#include <QDir>

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using solvan::test::Sandbox;

namespace {

// The helper process writing into `db`, and the last number it reported after `prefix`.
class Storm {
public:
    Storm(const QString& db, const QString& mode) {
        process.start(QStringLiteral(SOLVAN_BINARY_DIR "/tests/savestorm"), {db, mode});
        process.waitForStarted();
    }
    ~Storm() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Waits for `count` reports starting with `prefix`; false if the process ended first.
    bool waitFor(const QByteArray& prefix, int count) {
        while (seen < count && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            read(prefix);
        }
        return seen >= count;
    }
    void kill(const QByteArray& prefix) {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        read(prefix);  // what it reported before dying
    }
    QProcess process;
    int last = 0;
    int seen = 0;

private:
    void read(const QByteArray& prefix) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(prefix + ' ')) {
                last = line.mid(prefix.size() + 1).toInt();
                ++seen;
            }
        }
    }
};

// A plain connection for the checks, closed with the object.
class Check {
public:
    explicit Check(const QString& path) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.open();
    }
    ~Check() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    QVariant value(const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    QSqlDatabase db;
};

struct SetupRun {
    int exitCode = -1;
    QString out, err;
};

SetupRun setup(const Sandbox& sandbox, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(sandbox.environment());
    p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-setup"), args);
    if (!p.waitForFinished(60000)) {
        return {};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QStringList copiesBeside(const QString& db) {
    return QDir(QFileInfo(db).absolutePath())
        .entryList({QFileInfo(db).fileName() + QStringLiteral(".*.bak")}, QDir::Files);
}

}  // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileSaving_data() {
        QTest::addColumn<int>("savesBeforeKill");
        QTest::newRow("after 5") << 5;
        QTest::newRow("after 60") << 60;
        QTest::newRow("after 200") << 200;
    }
    void killedWhileSaving() {
        QFETCH(int, savesBeforeKill);
        Sandbox sandbox;
        sandbox.install();
        QProcess storm;
        storm.start(QStringLiteral(SOLVAN_BINARY_DIR "/tests/savestorm"), {sandbox.databasePath()});
        QVERIFY(storm.waitForStarted());
        int lastCommitted = 0;  // id of the last save the process reported committed
        int seen = 0;
        auto readReports = [&] {
            while (storm.canReadLine()) {
                const QByteArray line = storm.readLine().trimmed();
                if (line.startsWith("saved ")) {
                    lastCommitted = line.mid(6).toInt();
                    ++seen;
                }
            }
        };
        while (seen < savesBeforeKill && storm.state() == QProcess::Running) {
            storm.waitForReadyRead(1000);
            readReports();
        }
        QVERIFY(seen >= savesBeforeKill);
        ::kill(pid_t(storm.processId()), SIGKILL);
        QVERIFY(storm.waitForFinished());
        readReports();  // what it reported before dying

        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(sandbox.databasePath());
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            // Every committed save is there, with every column as written.
            QVERIFY(q.exec(QStringLiteral("SELECT id, NomeProgetto, Utente, Note, Consumo FROM Progetti "
                                          "WHERE id > 1 ORDER BY id")));
            int rows = 0;
            while (q.next()) {
                ++rows;
                const int n = rows;
                QCOMPARE(q.value(1).toString(), QStringLiteral("TEMPESTA %1").arg(n));
                QCOMPARE(q.value(2).toString(), QStringLiteral("Utente %1").arg(n));
                QCOMPARE(q.value(3).toString().size(), 200);
                QCOMPARE(q.value(4).toInt(), 1000 + n);
            }
            // The save under way when the process died is either whole or absent.
            QVERIFY2(rows == lastCommitted - 1 || rows == lastCommitted,
                     qPrintable(QStringLiteral("%1 rows, last committed id %2").arg(rows).arg(lastCommitted)));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // Apply rewrites the open project in place: after a kill it is the last applied version
    // or the one under way, whole.
    void killedWhileApplying_data() {
        QTest::addColumn<int>("appliesBeforeKill");
        QTest::newRow("after 5") << 5;
        QTest::newRow("after 150") << 150;
    }
    void killedWhileApplying() {
        QFETCH(int, appliesBeforeKill);
        Sandbox sandbox;
        sandbox.install();
        Storm storm(sandbox.databasePath(), QStringLiteral("applica"));
        QVERIFY(storm.waitFor("applied", appliesBeforeKill));
        storm.kill("applied");
        Check check(sandbox.databasePath());
        QCOMPARE(check.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        const int n = check.value(QStringLiteral("SELECT Consumo FROM Progetti WHERE id=1")).toInt() -
                      1000;
        QVERIFY2(n == storm.last || n == storm.last + 1,
                 qPrintable(QStringLiteral("version %1, last applied %2").arg(n).arg(storm.last)));
        QCOMPARE(check.value(QStringLiteral("SELECT Utente FROM Progetti WHERE id=1")).toString(),
                 QStringLiteral("Utente %1").arg(n));
        QCOMPARE(check.value(QStringLiteral("SELECT Note FROM Progetti WHERE id=1")).toString(),
                 QString(200, QLatin1Char('a' + n % 26)));
    }

    // Deleting one project after the other: after a kill the projects left are exactly those
    // not yet deleted (the one under way either whole or gone), each whole.
    void killedWhileDeleting_data() {
        QTest::addColumn<int>("deletesBeforeKill");
        QTest::newRow("after 5") << 5;
        QTest::newRow("after 150") << 150;
    }
    void killedWhileDeleting() {
        QFETCH(int, deletesBeforeKill);
        Sandbox sandbox;
        sandbox.install();
        Storm storm(sandbox.databasePath(), QStringLiteral("cancella"));
        QVERIFY(storm.waitFor("deleted", deletesBeforeKill));
        storm.kill("deleted");
        Check check(sandbox.databasePath());
        QCOMPARE(check.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        const int first = check.value(QStringLiteral("SELECT min(id) FROM Progetti WHERE id>1")).toInt();
        const int count = check.value(QStringLiteral("SELECT count(*) FROM Progetti WHERE id>1")).toInt();
        const int last = check.value(QStringLiteral("SELECT max(id) FROM Progetti")).toInt();
        QVERIFY2(first == storm.last + 1 || first == storm.last + 2,
                 qPrintable(QStringLiteral("first left %1, last deleted %2").arg(first).arg(storm.last)));
        QCOMPARE(count, last - first + 1);  // no gap: nothing else went
        QCOMPARE(check.value(QStringLiteral("SELECT count(*) FROM Progetti WHERE id>1 AND "
                                            "(Utente <> 'Utente ' || (Consumo - 1000) OR "
                                            "length(Note) <> 200)"))
                     .toInt(),
                 0);
    }

    // A crash leaves a journal beside the database. The installer step after it: --force builds
    // a new file that opens cleanly (the old projects in the dated copy), --localita keeps every
    // project in the archive.
    void installerStepAfterACrash_data() {
        QTest::addColumn<bool>("force");
        QTest::newRow("--force") << true;
        QTest::newRow("--localita") << false;
    }
    void installerStepAfterACrash() {
        QFETCH(bool, force);
        Sandbox sandbox;
        sandbox.install(4242);
        const QString db = sandbox.databasePath();
        Storm storm(db, QStringLiteral("salva"));
        QVERIFY(storm.waitFor("saved", 80));
        storm.kill("saved");
        QVERIFY(QFileInfo::exists(db + QStringLiteral("-journal")));

        const QStringList args =
            force ? QStringList{QStringLiteral("--db"), db, QStringLiteral("--force"),
                                QStringLiteral("--key"), QStringLiteral("99")}
                  : QStringList{QStringLiteral("--db"), db, QStringLiteral("--localita"),
                                QStringLiteral(SOLVAN_SHARED_DATA "/localities.csv")};
        const SetupRun r = setup(sandbox, args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList copies = copiesBeside(db);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(r.out.contains(copies.first()), qPrintable(r.out));

        // The archive opens as the program opens it (quick check included).
        auto opened = solvan::data::Database::openExclusive(db, 0);
        QSqlQuery q(opened->sql());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM Progetti")) && q.next());
        const int projects = q.value(0).toInt();
        q.finish();
        opened.reset();
        if (force) {
            QVERIFY2(r.out.contains(QStringLiteral("NON sono stati riportati")), qPrintable(r.out));
            QCOMPARE(projects, 1);  // the sample only
        } else {
            QVERIFY(projects == storm.last || projects == storm.last - 1);
        }
        // The dated copy keeps every committed save.
        Check copy(QFileInfo(db).absolutePath() + QLatin1Char('/') + copies.first());
        QCOMPARE(copy.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QVERIFY(copy.value(QStringLiteral("SELECT count(*) FROM Progetti")).toInt() >= storm.last - 1);
    }

    // The installer step never replaces a file the program holds: refused, nothing changed.
    void installerStepRefusedWhileHeld() {
        Sandbox sandbox;
        sandbox.install(4242);
        const QString db = sandbox.databasePath();
        Storm storm(db, QStringLiteral("salva"));
        QVERIFY(storm.waitFor("saved", 5));
        for (const QStringList& extra :
             {QStringList{QStringLiteral("--force")},
              QStringList{QStringLiteral("--localita"),
                          QStringLiteral(SOLVAN_SHARED_DATA "/localities.csv")}}) {
            const SetupRun r = setup(sandbox, QStringList{QStringLiteral("--db"), db} + extra);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("Il database è in uso da Solvan: chiuderlo e "
                                                   "riprovare.")),
                     qPrintable(r.err));
        }
        storm.kill("saved");
        QVERIFY(copiesBeside(db).isEmpty());
        Check check(db);
        QVERIFY(check.value(QStringLiteral("SELECT count(*) FROM Progetti")).toInt() >= storm.last);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
