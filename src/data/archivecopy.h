// Copies of the archive and switching to another one, while the program runs.
//
// A copy is taken with SQLite's backup routine from a connection that reads the archive: page
// by page under one read transaction, so that it is always a committed state, never half a
// save. It is written into a temporary file beside the target and renamed over it only when
// complete: a failure (disk full, no permission) leaves neither a half copy nor a damaged
// older one.
//
// Switching: the other file is opened and checked exactly as at start (held exclusively,
// SQLite's quick check, the tables the program reads, the key against the archive's check
// value and the digest of the reference tables); only when all of that holds does the caller
// give up the current archive, so that a damaged or foreign file never leaves the program
// without one.
//
// Restoring: the chosen copy is checked the same way (read only), a dated copy of the current
// archive is kept beside it, then the copy's pages are written into the held archive in one
// transaction (the backup routine again), so that the archive is always either the old one or
// the whole copy, and the program never lets go of it.
#pragma once

#include "data/database.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <memory>

namespace solvan::data {

// Writes a consistent copy of the database behind `source` to `target` (replaced when it
// exists). Refused (err::InvalidCall) while `source` has a transaction open. Raises RunError:
// err::PathFileAccess when the file cannot be put in place, the translated engine failures.
void copyArchive(QSqlDatabase& source, const QString& target);

// The same from a file that nobody holds exclusively (the installer tool, the tests): opened
// for reading, waiting up to `waitMs` for a writer to commit.
void copyArchiveFile(const QString& sourcePath, const QString& target,
                     int waitMs = kDefaultWaitMs);

// Opens and checks another archive as start-up does: held exclusively (read-only when the
// file cannot be written), schema, quick check, key and digest (an archive without check values
// is adopted when it can be written). Raises the RunError of the first check that fails.
std::unique_ptr<Database> openCheckedArchive(const QString& path, std::int32_t key);

// Replaces the content of the held archive `db` with the copy at `copyPath` after checking the
// copy (schema, quick check, key, digest). Returns the dated copy of the former content.
// Raises RunError: err::WriteProtected for a read-only archive, the copy's check failures, the
// translated engine failures (nothing is changed then).
QString restoreArchive(Database& db, const QString& copyPath, std::int32_t key);

}  // namespace solvan::data
