// What the benchmarks of the windows share.
#pragma once

#include <QString>

#include <cstdint>

class QSqlDatabase;
class QTemporaryDir;

namespace solvan::bench {

// Resident memory of a process (0: this one), in MB, from /proc.
double residentMegabytes(qint64 pid = 0);

// Builds the full reference database in `folder` with `key` and holds it open in the shared
// state as start-up does (no resume pending). Returns its path.
QString openReferenceSession(const QTemporaryDir& folder, std::int32_t key);

// Copies of the sample project (id 1) under their own names until the table holds `total`
// projects, in one transaction.
void fillProjects(QSqlDatabase& db, int total);

}  // namespace solvan::bench
