/*
 * Copies, switches and restores the archive on top of SQLite's backup API. Each operation opens
 * its own short-lived QSqlDatabase connection through Connection, under a random name, and reaches
 * the raw sqlite3 handle through nativeHandle. copyFrom writes into a temporary file, and only
 * renameOver puts that file in place. restoreArchive checks the copy, keeps a dated copy of the
 * current content, backs the copy's pages into the held archive and then checks the result again.
 */
#include "data/archivecopy.h"

#include "core/runerror.h"
#include "data/integrity.h"
#include "data/referencebuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace solvan::data {

namespace {

// Names look like solvan-copy-<hex>; the random 64-bit suffix keeps two live connections from
// sharing a name, which addDatabase would treat as replacing the existing one.
QString connectionName(const char* what) {
    return QStringLiteral("solvan-%1-%2")
        .arg(QLatin1String(what))
        .arg(QRandomGenerator::global()->generate64(), 0, 16);
}

// Runs SQLite's backup from `from` into `to` in one step. `what` heads the message.
void backup(sqlite3* to, sqlite3* from, const QString& what, const QString& path) {
    // A null result means the backup could not start; SQLite then records the error on the
    // destination handle, which is why `to` is queried for the code and message.
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (b == nullptr) {
        throw databaseError(sqlite3_extended_errcode(to), QString::fromUtf8(sqlite3_errmsg(to)),
                            what, path);
    }
    // The backup does not wait for a writer of the source by itself: it is retried while the
    // source is busy, up to the usual wait.
    int rc = sqlite3_backup_step(b, -1);
    // The wait is counted only in 5 ms sleeps, so at most about kDefaultWaitMs/5 further steps are
    // tried; the time spent inside the steps is not counted.
    for (int waited = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < kDefaultWaitMs;
         waited += 5) {
        sqlite3_sleep(5);
        rc = sqlite3_backup_step(b, -1);
    }
    // Finish runs on every path, before any error is raised, so the backup object is always
    // released.
    sqlite3_backup_finish(b);
    // Any result but SQLITE_DONE fails; a source still busy after the wait ends here as
    // SQLITE_BUSY or SQLITE_LOCKED, and an SQLITE_OK result is reported with the destination's
    // extended code.
    if (rc != SQLITE_DONE) {
        throw databaseError(rc == SQLITE_OK ? sqlite3_extended_errcode(to) : rc,
                            QString::fromUtf8(sqlite3_errmsg(to)), what, path);
    }
}

// A plain connection that goes with the object.
struct Connection {
    QString name;
    QSqlDatabase db;
    // Opens on construction and raises on failure; the destructor closes the connection and
    // removes it by name, so the connection cannot outlive the scope that uses it.
    Connection(const QString& path, const QString& options, const char* what)
        : name(connectionName(what)) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            // The handle is dropped before removeDatabase, since Qt removes a connection cleanly
            // only when no QSqlDatabase still refers to it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw databaseError(e, QStringLiteral("Impossibile aprire il database."), path);
        }
    }
    ~Connection() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// std::filesystem::rename replaces an existing target file in one step; when it fails, the
// temporary is removed and the system's message is reported with the target's native path.
void renameOver(const QString& temporary, const QString& target) {
    std::error_code ec;
    std::filesystem::rename(QFileInfo(temporary).filesystemAbsoluteFilePath(),
                            QFileInfo(target).filesystemAbsoluteFilePath(), ec);
    if (ec) {
        QFile::remove(temporary);
        throw RunError(err::PathFileAccess, QStringLiteral("Impossibile scrivere il file %1: %2.")
                                                .arg(QDir::toNativeSeparators(target),
                                                     QString::fromLocal8Bit(ec.message())));
    }
}

void copyFrom(sqlite3* source, const QString& target) {
    const QString what = QStringLiteral("Impossibile salvare la copia dell'archivio.");
    // The temporary lies in the target's folder with 24 random bits in hex, for example
    // archivio.db.3fa9c1.tmp, so the final rename stays within one file system.
    const QString temporary =
        QStringLiteral("%1.%2.tmp")
            .arg(target)
            .arg(QRandomGenerator::global()->generate64() & 0xffffff, 0, 16);
    try {
        {
            Connection out(temporary, {}, "copy");
            backup(nativeHandle(out.db), source, what, target);
        }
        renameOver(temporary, target);
    } catch (...) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
        throw;
    }
}

}  // namespace

void copyArchive(QSqlDatabase& source, const QString& target) {
    sqlite3* h = nativeHandle(source);
    // sqlite3_get_autocommit returns 0 while this connection has a transaction open, and the copy
    // is refused then.
    if (sqlite3_get_autocommit(h) == 0) {
        throw RunError(err::InvalidCall,
                       QStringLiteral("Un salvataggio è in corso: riprovare tra un momento."));
    }
    copyFrom(h, target);
}

void copyArchiveFile(const QString& sourcePath, const QString& target, int waitMs) {
    // Checked before opening, so a missing file is reported as CouldNotFindFile together with its
    // path.
    if (!QFileInfo::exists(sourcePath)) {
        throw RunError(err::CouldNotFindFile,
                       QStringLiteral("Il file %1 non esiste.")
                           .arg(QDir::toNativeSeparators(sourcePath)));
    }
    // Read-only with a busy timeout of waitMs, so a writer elsewhere delays the copy rather than
    // failing it at once.
    Connection in(sourcePath,
                  QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs),
                  "source");
    copyFrom(nativeHandle(in.db), target);
}

std::unique_ptr<Database> openCheckedArchive(const QString& path, std::int32_t key) {
    // The third argument to verifyArchive is true only when the archive was opened writable.
    std::unique_ptr<Database> db = Database::openExclusive(path);
    verifyArchive(db->sql(), key, !db->readOnly(), db->path());
    return db;
}

QString restoreArchive(Database& db, const QString& copyPath, std::int32_t key) {
    // Checked first, so nothing is written for a read-only archive, not even the dated copy.
    if (db.readOnly()) {
        throw RunError(err::WriteProtected,
                       QStringLiteral("Il database %1 è in sola lettura: non è stato ripristinato.")
                           .arg(QDir::toNativeSeparators(db.path())));
    }
    // canonicalFilePath resolves links and relative parts, so two spellings of one file are
    // caught; a missing copy gives an empty path, which never matches here, and is left for
    // openReadOnly to report.
    if (QFileInfo(copyPath).canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath()) {
        throw RunError(err::InvalidCall,
                       QStringLiteral("La copia scelta è l'archivio in uso."));
    }
    {
        std::unique_ptr<Database> copy = Database::openReadOnly(copyPath);
        verifyArchive(copy->sql(), key, false, copy->path());
    }
    // The dated copy is made before any page is overwritten, and its path is the value returned.
    const QString dated = keepDatedCopy(db.path());
    Connection in(copyPath, QStringLiteral("QSQLITE_OPEN_READONLY"), "restore");
    // The destination is the held archive's own connection, so the archive is never released
    // during the restore.
    backup(nativeHandle(db.sql()), nativeHandle(in.db),
           QStringLiteral("Impossibile ripristinare l'archivio."), db.path());
    // Checked again after the pages are written, with the third argument false, as for the copy.
    verifyArchive(db.sql(), key, false, db.path());
    return dated;
}

}  // namespace solvan::data
