// The program's database: one SQLite file, held exclusively for the whole run.
//
// Start-up opens it once; nobody else (another copy of the program included) can open it
// until the main window unloads and releases it. The exclusive lock is taken at once, with
// a write, so that a second copy fails at its start-up instead of later, and it fails at
// once: the busy time-out is 0.
#pragma once

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QString>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace solvan::data {

class Database {
public:
    // Opens the Solvan database at `path` for reading and writing, exclusively.
    // Raises RunError: err::CouldNotFindFile when no file lies there, err::FileInUse when
    // another program holds it, err::UnrecognizedDatabase when it is not a Solvan database
    // (not SQLite, or missing a table or column the program reads).
    static std::unique_ptr<Database> openExclusive(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QSqlDatabase& sql() { return db_; }
    const QString& path() const { return path_; }

private:
    Database(QSqlDatabase db, QString path) : db_(std::move(db)), path_(std::move(path)) {}
    QSqlDatabase db_;
    QString path_;
};

// Runs `sql` on `db` and raises RunError(err::DatabaseFailure) with the engine's text when
// it fails. For statements without parameters (pragmas, transactions).
void exec(QSqlDatabase& db, const QString& sql);

// Raises RunError(err::DatabaseFailure) describing `what` went wrong with the engine's
// error text.
[[noreturn]] void fail(const QString& what, const QString& engineText);

}  // namespace solvan::data
