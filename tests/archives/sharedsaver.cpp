// Test helper: saves into a database that it does not hold exclusively, as another program
// sharing the file would, until it is killed. Each save is one transaction of 50 projects;
// "saved <n>" is printed once it is committed.
//   sharedsaver DB
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        return 1;
    }
    const QString note(400, QLatin1Char('x'));
    for (int n = 1;; ++n) {
        if (!db.transaction()) {
            continue;  // a reader holds the file: try again
        }
        bool ok = true;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Progetti (NomeProgetto, Note, IDLuogo, Luogo, "
                                 "IDalbedo, IDKitL1, IDKitL2, IDKitL3) VALUES (?, ?, 2, 'Ancona', "
                                 "1, 1, 1, 1)"));
        for (int i = 0; i < 50 && ok; ++i) {
            q.addBindValue(QStringLiteral("CONDIVISO %1-%2").arg(n).arg(i));
            q.addBindValue(note);
            ok = q.exec();
        }
        q.finish();
        if (!ok || !db.commit()) {
            db.rollback();
            continue;
        }
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
}
