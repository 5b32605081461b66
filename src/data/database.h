// The program's database: one SQLite file, held exclusively for the whole run.
//
// Start-up opens it once; nobody else (another copy of the program, the installer step) can
// open it until the main window unloads and releases it. The exclusive lock is taken at once,
// with a write, so that a second copy fails at its start-up instead of later. A reader that
// holds the file only for a moment (solvan-calc) is waited for, a few seconds at most.
//
// Opening also runs SQLite's quick check, so that a damaged file is named at start and not at
// the next save. A file that cannot be written (a read-only file, folder or medium) is opened
// for reading only: the archive can be consulted, saves are refused with a plain message.
//
// Engine failures are translated here into the situations the user meets (file in use, disk
// full, read-only, damaged, missing), each a RunError with one plain Italian sentence and the
// engine's own text in its details.
#pragma once

#include "core/runerror.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QString>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

class QSqlError;
struct sqlite3;

namespace solvan::data {

// How long a program opening the archive waits for a reader that holds it, ms.
inline constexpr int kDefaultWaitMs = 5000;

class Database {
public:
    // Opens the Solvan database at `path` for reading and writing, exclusively; a file that
    // cannot be written is opened read-only instead (readOnly()). Waits up to `waitMs` for a
    // reader to let go. Raises RunError: err::CouldNotFindFile when no file lies there,
    // err::FileInUse when another program holds it, err::DamagedDatabase when it is not a
    // SQLite file or fails the quick check, err::UnrecognizedDatabase when a table or column
    // the program reads is missing.
    static std::unique_ptr<Database> openExclusive(const QString& path,
                                                   int waitMs = kDefaultWaitMs);

    // Opens it for reading only and never writes to it (not even a journal): several readers
    // may hold it at once, the program's exclusive hold refuses them at once (err::FileInUse).
    // A shared lock is held until the object goes, so that the program cannot take the file
    // in the middle of a reading.
    static std::unique_ptr<Database> openReadOnly(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QSqlDatabase& sql() { return db_; }
    const QString& path() const { return path_; }
    bool readOnly() const { return readOnly_; }

private:
    Database(QSqlDatabase db, QString path, bool readOnly)
        : db_(std::move(db)), path_(std::move(path)), readOnly_(readOnly) {}
    QSqlDatabase db_;
    QString path_;
    bool readOnly_ = false;
};

// The engine's own handle behind a Qt connection (for the backup and digest routines).
sqlite3* nativeHandle(QSqlDatabase& db);

// The situation an engine failure stands for, as a RunError: err::FileInUse, err::DiskFull,
// err::WriteProtected, err::DamagedDatabase, err::CouldNotFindFile with a plain sentence, or
// err::DatabaseFailure starting with `what`. The engine's text goes into the details.
// `path` is the database file, for the sentence.
RunError databaseError(const QSqlError& e, const QString& what, const QString& path = {});
RunError databaseError(int sqliteCode, const QString& engineText, const QString& what,
                       const QString& path = {});

// What to do with a damaged file: restore the newest dated copy beside it, or rebuild.
QString damagedFileAdvice(const QString& path);

// Runs `sql` on `db` and raises databaseError() when it fails. For statements without
// parameters (pragmas, transactions).
void exec(QSqlDatabase& db, const QString& sql);

// Raises databaseError(e, what).
[[noreturn]] void fail(const QString& what, const QSqlError& e);

}  // namespace solvan::data
