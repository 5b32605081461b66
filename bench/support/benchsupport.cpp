/*
 * Helpers for the window benchmarks: reading a process's resident memory from /proc, building the
 * reference database in a temporary folder and opening it into the shared state, and filling the
 * project table by bulk copy. openReferenceSession comes first in each benchmark's main, since the
 * copies need the open database.
 */
#include "benchsupport.h"

#include "data/database.h"
#include "data/referencebuild.h"
#include "shell/sharedstate.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace solvan::bench {

// VmRSS is given in kB: "VmRSS:   51200 kB" gives 51200 / 1024 = 50 MB; an unreadable file or a
// missing line gives 0.
double residentMegabytes(qint64 pid) {
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status")
                          : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// Sets the key and the start-up mode along with the database, as the windows expect them in the
// shared state.
QString openReferenceSession(const QTemporaryDir& folder, std::int32_t key) {
    data::BuildOptions options;
    options.target = folder.filePath(QStringLiteral("solvan.db"));
    options.key = key;
    options.force = true;
    data::buildReferenceDatabase(data::loadReferenceData(), options);
    glb::gDb = data::Database::openExclusive(options.target);
    glb::gKeyPublic = key;
    glb::gModoPro = glb::kModoAT;
    return options.target;
}

// The recursive CTE counts i from 1 to total - 1, each a copy of row 1 named "PROGETTO i": with
// total 10,000 and one stored row the table ends at 10,000.
void fillProjects(QSqlDatabase& db, int total) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("BEGIN"));
    q.exec(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO Progetti (NomeProgetto, Utente, PtzaImp, LineaMT, Consumo, AreaDisp, "
               "Note, IDLuogo, Luogo, Azimut, Tilt, coeffAlbedo, IDalbedo, DescAlbedo, QtaL1, "
               "IDKitL1, nomeKitL1, QtaL2, IDKitL2, nomeKitL2, QtaL3, IDKitL3, nomeKitL3) "
               "SELECT 'PROGETTO ' || i, Utente, PtzaImp, LineaMT, Consumo, AreaDisp, Note, "
               "IDLuogo, Luogo, Azimut, Tilt, coeffAlbedo, IDalbedo, DescAlbedo, QtaL1, IDKitL1, "
               "nomeKitL1, QtaL2, IDKitL2, nomeKitL2, QtaL3, IDKitL3, nomeKitL3 "
               "FROM n, Progetti WHERE Progetti.id = 1")
               .arg(total - 1));
    q.exec(QStringLiteral("COMMIT"));
}

}  // namespace solvan::bench
