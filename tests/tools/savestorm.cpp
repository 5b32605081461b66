// Test helper: saves projects one after the other into a database, printing "saved <id>" once
// each save has been committed, until it is killed.
#include "core/runerror.h"
#include "data/database.h"
#include "data/projects.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    try {
        auto db = solvan::data::Database::openExclusive(QString::fromLocal8Bit(argv[1]));
        solvan::data::Projects projects(db->sql());
        for (int n = 1;; ++n) {
            solvan::data::ProjectRecord p;
            p.NomeProgetto = QStringLiteral("TEMPESTA %1").arg(n);
            p.Utente = QStringLiteral("Utente %1").arg(n);
            p.Note = QString(200, QLatin1Char('x'));
            p.Luogo = QStringLiteral("Ancona");
            p.IDLuogo = 2;
            p.PtzaImp = 3;
            p.Consumo = 1000 + n;
            p.Tilt = 30;
            const std::int32_t id = projects.insert(p);
            std::printf("saved %d\n", id);
            std::fflush(stdout);
        }
    } catch (const solvan::RunError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.description()));
        return 1;
    }
}
