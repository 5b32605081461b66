// Test helper: writes projects one after the other into a database until it is killed,
// printing a line once each write has been committed.
//   savestorm DB [salva]     inserts "TEMPESTA n", prints "saved <id>"
//   savestorm DB applica     rewrites project 1 as the sizing window's Apply does, with
//                            Utente "Utente n" and Consumo 1000 + n, prints "applied <n>"
//   savestorm DB cancella    inserts 400 projects, then deletes them one by one from the
//                            first, printing "deleted <id>"
#include "core/runerror.h"
#include "data/database.h"
#include "data/projects.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

solvan::data::ProjectRecord storm(int n) {
    solvan::data::ProjectRecord p;
    p.NomeProgetto = QStringLiteral("TEMPESTA %1").arg(n);
    p.Utente = QStringLiteral("Utente %1").arg(n);
    p.Note = QString(200, QLatin1Char('x'));
    p.Luogo = QStringLiteral("Ancona");
    p.IDLuogo = 2;
    p.IDalbedo = 1;
    p.IDKitL1 = p.IDKitL2 = p.IDKitL3 = 1;
    p.PtzaImp = 3;
    p.Consumo = 1000 + n;
    p.Tilt = 30;
    return p;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("salva");
    try {
        auto db = solvan::data::Database::openExclusive(QString::fromLocal8Bit(argv[1]));
        solvan::data::Projects projects(db->sql());
        if (mode == "applica") {
            for (int n = 1;; ++n) {
                solvan::data::ProjectTexts t;
                t.Utente = QStringLiteral("Utente %1").arg(n);
                t.PtzaImp = QStringLiteral("3");
                t.LineaMT = QStringLiteral("M");
                t.Consumo = QString::number(1000 + n);
                t.AreaDisp = QStringLiteral("30");
                t.Note = QString(200, QLatin1Char('a' + n % 26));
                t.Luogo = QStringLiteral("Ancona");
                t.IDLuogo = 2;
                t.Azimut = QStringLiteral("0");
                t.Tilt = QStringLiteral("30");
                t.coeffAlbedo = QStringLiteral("0.2");
                t.IDalbedo = 1;
                t.QtaL1 = t.QtaL2 = t.QtaL3 = QStringLiteral("1");
                t.IDKitL1 = t.IDKitL2 = t.IDKitL3 = 1;
                projects.update(1, t);
                std::printf("applied %d\n", n);
                std::fflush(stdout);
            }
        }
        if (mode == "cancella") {
            QList<std::int32_t> ids;
            for (int n = 1; n <= 400; ++n) {
                ids << projects.insert(storm(n));
            }
            std::printf("ready\n");
            std::fflush(stdout);
            for (const std::int32_t id : ids) {
                projects.remove(id);
                std::printf("deleted %d\n", id);
                std::fflush(stdout);
            }
            return 0;
        }
        for (int n = 1;; ++n) {
            const std::int32_t id = projects.insert(storm(n));
            std::printf("saved %d\n", id);
            std::fflush(stdout);
        }
    } catch (const solvan::RunError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.description()));
        return 1;
    }
}
