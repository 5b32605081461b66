// A process killed in the middle of a series of saves loses nothing that was committed and
// leaves no half-written row.
#include "testsupport.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using solvan::test::Sandbox;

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
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
