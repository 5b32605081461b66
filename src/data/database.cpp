/*
 * Opens the program's SQLite file and turns engine failures into RunError values the user can act
 * on. openExclusive first checks that the path is an existing file, and falls back to openReadOnly
 * when the file or its folder cannot be written. Otherwise it opens with a busy timeout and
 * switches to exclusive locking. Inside a BEGIN EXCLUSIVE transaction it then checks the schema,
 * runs the quick check and rewrites user_version before committing. openReadOnly opens a read-only
 * URI, makes one read so the shared lock is taken, and checks the schema. Both build the Qt
 * connection in a Connection, which drops it on any throw until release() hands it to Database,
 * whose destructor drops it in the same order. databaseError maps primary result codes to
 * situations; fail and exec raise through it.
 */
#include "database.h"

#include "core/runerror.h"
#include "data/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

// The category defaults to QtWarningMsg, so the qCInfo lines below are silent unless logging rules
// enable them.
Q_LOGGING_CATEGORY(lcDatabase, "solvan.database", QtWarningMsg)

namespace solvan::data {

namespace {

QString name(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The primary result code of a failure (the low byte of an extended code), 0 when unknown.
int codeOf(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    if (ok) {
        return code & 0xFF;
    }
    // Some failures come without a code; their text still says what happened.
    const QString text = e.databaseText();
    // A "locked" message without a code is treated as SQLITE_BUSY, so it still reaches the
    // file-in-use sentence.
    if (text.contains(QLatin1String("locked"), Qt::CaseInsensitive)) {
        return SQLITE_BUSY;
    }
    return 0;
}

// The driver text stands in when the engine gave none. A code is appended, giving for example
// "database is locked (SQLite 5)".
QString engineText(const QSqlError& e) {
    QString text = e.databaseText();
    if (text.isEmpty()) {
        text = e.driverText();
    }
    if (!e.nativeErrorCode().isEmpty()) {
        text += QStringLiteral(" (SQLite %1)").arg(e.nativeErrorCode());
    }
    return text;
}

// The columns (lower case) of a table; empty when the table does not exist.
QStringList columnsOf(QSqlDatabase& db, std::string_view table) {
    QSqlQuery q(db);
    // SQLite returns no rows, and no error, for a table that does not exist. That is why an empty
    // list stands for a missing table.
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name(table)))) {
        throw databaseError(q.lastError(), QStringLiteral("Lettura dello schema non riuscita."));
    }
    QStringList cols;
    while (q.next()) {
        // Names are lowered here and in requireTable, so the comparison ignores case.
        cols << q.value(1).toString().toLower();
    }
    return cols;
}

// Checks in turn the table, then its key, then the other columns, and reports only the first thing
// missing.
template <typename Names>
void requireTable(QSqlDatabase& db, std::string_view table, std::string_view key,
                  const Names& columns) {
    const QStringList have = columnsOf(db, table);
    auto missing = [&](std::string_view col) { return !have.contains(name(col).toLower()); };
    QString what;
    if (have.isEmpty()) {
        what = QStringLiteral("manca la tabella %1.").arg(name(table));
    } else if (missing(key)) {
        what = QStringLiteral("manca la colonna %1 della tabella %2.").arg(name(key), name(table));
    } else {
        for (const auto& c : columns) {
            if (missing(c)) {
                what = QStringLiteral("manca la colonna %1 della tabella %2.")
                           .arg(name(c), name(table));
                break;
            }
        }
    }
    if (!what.isEmpty()) {
        // The fragments start in lower case so they can follow the standard description; only
        // their first letter is raised.
        throw RunError(err::UnrecognizedDatabase,
                       RunError::standardDescription(err::UnrecognizedDatabase) + QLatin1Char(' ') +
                           what.at(0).toUpper() + what.mid(1));
    }
}

void requireSchema(QSqlDatabase& db) {
    requireTable(db, schema::kLocalities, "Id", schema::kLocalityColumns);
    requireTable(db, schema::kSurfaces, "Id", schema::kSurfaceColumns);
    requireTable(db, schema::kKits, "Id", schema::kKitColumns);
    // The project columns are records with a name. Their names are copied into a fixed-size array
    // so requireTable can iterate plain views.
    std::array<std::string_view, schema::kProjectColumns.size()> projectColumns{};
    for (std::size_t i = 0; i < projectColumns.size(); ++i) {
        projectColumns[i] = schema::kProjectColumns[i].name;
    }
    requireTable(db, schema::kProjects, "id", projectColumns);
}

// SQLite's quick check: page structure, record formats, NOT NULL and UNIQUE, without the
// index-to-table cross check of the full integrity check. Its cost grows with the file.
void quickCheck(QSqlDatabase& db, const QString& path) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The argument 1 stops the check at its first problem, so a single row comes back: "ok" or
    // that problem.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
        throw databaseError(q.lastError(), QStringLiteral("Controllo del database non riuscito."),
                            path);
    }
    // A check that returns no row is not "ok", so it is treated as damage.
    const QString result = q.next() ? q.value(0).toString() : QStringLiteral("nessun esito");
    if (result != QLatin1String("ok")) {
        // Raised as SQLITE_CORRUPT, so it maps to err::DamagedDatabase, with the check's own
        // message in the details.
        throw databaseError(SQLITE_CORRUPT, result, QString(), path);
    }
}

// A Qt connection of its own, removed again with the object unless kept by release().
class Connection {
public:
    // A UUID in the name keeps each instance separate in Qt's registry of named connections.
    Connection() : name_(QStringLiteral("solvan-") + QUuid::createUuid().toString()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    }
    ~Connection() {
        // An empty name means release() handed the connection on, so it must not be removed here.
        // The handle is reset before removeDatabase so no QSqlDatabase still refers to the
        // connection.
        if (!name_.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    QSqlDatabase release() {
        name_.clear();
        return std::move(db);
    }
    QSqlDatabase db;

private:
    QString name_;
};

QString missingFileText(const QString& path) {
    return QStringLiteral(
               "Il file del database %1 non esiste: controllare l'impostazione "
               "DataBase/PathDbPrivate oppure crearlo con solvan-setup.")
        .arg(shown(path));
}

// The journal file is created beside the database, hence the folder test.
bool writable(const QFileInfo& info) {
    // Writing needs the file and, for the journal beside it, the folder.
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

}  // namespace

sqlite3* nativeHandle(QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    // The driver's handle is checked by type name before the cast, since the variant would hold
    // some other type for another driver, or nothing.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) {
        throw RunError(err::DatabaseFailure, QStringLiteral("Connessione SQLite non disponibile."));
    }
    return *static_cast<sqlite3* const*>(v.constData());
}

QString damagedFileAdvice(const QString& path) {
    QString advice = QStringLiteral("ripristinare una copia del database");
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        const QStringList copies =
            QDir(info.absolutePath())
                .entryList({info.fileName() + QStringLiteral(".*.bak")}, QDir::Files, QDir::Name);
        if (!copies.isEmpty()) {
            advice += QStringLiteral(" (l'ultima copia datata è %1)")
                          .arg(shown(QDir(info.absolutePath()).filePath(copies.constLast())));
        }
    }
    return advice + QStringLiteral(" oppure ricrearlo con solvan-setup --force");
}

RunError databaseError(int code, const QString& engine, const QString& what, const QString& path) {
    // The leading space lets the sentences read "database <path>" or just "database" when no path
    // is known.
    const QString file = path.isEmpty() ? QString() : QLatin1Char(' ') + shown(path);
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return RunError(
                err::FileInUse,
                QStringLiteral("Il database è in uso da Solvan: chiuderlo e riprovare."), engine);
        case SQLITE_FULL:
            return RunError(err::DiskFull,
                            QStringLiteral("Il disco del database%1 è pieno: le modifiche non sono "
                                           "state salvate, i dati già salvati sono intatti. "
                                           "Liberare spazio e riprovare.")
                                .arg(file),
                            engine);
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return RunError(err::WriteProtected,
                            QStringLiteral("Il database%1 è in sola lettura (file protetto o "
                                           "supporto non scrivibile): le modifiche non sono state "
                                           "salvate, i dati già salvati sono intatti. Per salvare, "
                                           "copiarlo in una cartella scrivibile.")
                                .arg(file),
                            engine);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return RunError(err::DamagedDatabase,
                            QStringLiteral("Il file del database%1 è danneggiato o non è un "
                                           "database di Solvan: %2.")
                                .arg(file, damagedFileAdvice(path)),
                            engine);
        case SQLITE_CANTOPEN:
            // CANTOPEN on a path that no longer exists is reported as a missing file. Any other
            // CANTOPEN is treated as a permission problem.
            if (!path.isEmpty() && !QFileInfo::exists(path)) {
                return RunError(err::CouldNotFindFile, missingFileText(path), engine);
            }
            return RunError(err::WriteProtected,
                            QStringLiteral("Impossibile aprire o scrivere il database%1 (la sua "
                                           "cartella non è accessibile o è in sola lettura): "
                                           "controllare i permessi e riprovare.")
                                .arg(file),
                            engine);
        default:
            break;
    }
    // Every other code, including 0 for unknown, becomes err::DatabaseFailure: `what` followed by
    // the engine text in brackets.
    QString text = what.isEmpty() ? QStringLiteral("Errore del database.") : what;
    if (!engine.isEmpty()) {
        text += QStringLiteral(" (") + engine + QLatin1Char(')');
    }
    return RunError(err::DatabaseFailure, text, engine);
}

RunError databaseError(const QSqlError& e, const QString& what, const QString& path) {
    qCInfo(lcDatabase) << what << e.databaseText() << e.nativeErrorCode();
    return databaseError(codeOf(e), engineText(e), what, path);
}

void fail(const QString& what, const QSqlError& e) {
    throw databaseError(e, what);
}

void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        throw databaseError(q.lastError(), QStringLiteral("Errore del database."),
                            db.databaseName());
    }
}

std::unique_ptr<Database> Database::openExclusive(const QString& path, int waitMs) {
    const QFileInfo info(path);
    // An empty path, a missing file or a folder all fail here, before any connection is made.
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        throw RunError(err::CouldNotFindFile, missingFileText(path));
    }
    // A file or folder that cannot be written goes straight to the read-only open, without trying
    // a write.
    if (!writable(info)) {
        qCInfo(lcDatabase) << "not writable, opening read-only" << info.absoluteFilePath();
        return openReadOnly(path);
    }
    const QString absolute = info.absoluteFilePath();
    Connection c;
    c.db.setDatabaseName(absolute);
    // A negative wait is clamped to 0, which means the open does not wait at all.
    c.db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(0, waitMs)));
    if (!c.db.open()) {
        throw databaseError(c.db.lastError(), QStringLiteral("Impossibile aprire il database."),
                            absolute);
    }
    // The lock must be exclusive from now on. In exclusive locking mode SQLite keeps every
    // lock it takes until the connection closes, but a read takes only a shared lock: a write
    // transaction raises it to exclusive at once. user_version is rewritten with its own value,
    // which changes nothing but the file's change counter. A journal left by a crash is rolled
    // back by the first read under the lock.
    exec(c.db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    QSqlQuery q(c.db);
    // BEGIN EXCLUSIVE waits up to the busy timeout. A holder that outlasts it surfaces as
    // SQLITE_BUSY and so as err::FileInUse.
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        const QSqlError e = q.lastError();
        // A medium that refuses writes despite the permission tests gives SQLITE_READONLY here.
        // The query is dropped before close so no statement still uses the connection, and the
        // file is then reopened read-only.
        if (codeOf(e) == SQLITE_READONLY) {
            q = QSqlQuery();
            c.db.close();
            return openReadOnly(path);
        }
        throw databaseError(e, QStringLiteral("Impossibile aprire il database."), absolute);
    }
    try {
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            throw databaseError(q.lastError(), QStringLiteral("Impossibile leggere il database."),
                                absolute);
        }
        const int version = q.value(0).toInt();
        q.finish();
        requireSchema(c.db);
        quickCheck(c.db, absolute);
        exec(c.db, QStringLiteral("PRAGMA user_version=%1").arg(version));
        exec(c.db, QStringLiteral("COMMIT"));
    } catch (...) {
        // Any failure inside the transaction is rolled back before the Connection is destroyed,
        // and the original error is rethrown.
        QSqlQuery(c.db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    // No query may remain on the connection once Database owns it.
    q = QSqlQuery();
    qCInfo(lcDatabase) << "opened exclusively" << absolute;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<Database>(new Database(c.release(), absolute, false));
}

std::unique_ptr<Database> Database::openReadOnly(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        throw RunError(err::CouldNotFindFile, missingFileText(path));
    }
    const QString absolute = info.absoluteFilePath();
    Connection c;
    // mode=ro: the file is opened read-only, nothing is ever written beside it.
    c.db.setDatabaseName(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) +
                         QStringLiteral("?mode=ro"));
    c.db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
    if (!c.db.open()) {
        throw databaseError(c.db.lastError(), QStringLiteral("Impossibile aprire il database."),
                            absolute);
    }
    // Exclusive locking mode on a reader keeps its shared lock from the first read until the
    // connection closes: the reading is never cut in two by a writer.
    exec(c.db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    {
        QSqlQuery q(c.db);
        // This first read takes the shared lock that exclusive mode then keeps. It also makes a
        // file that is not a database fail here rather than later.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
            throw databaseError(q.lastError(), QStringLiteral("Impossibile leggere il database."),
                                absolute);
        }
    }
    // The schema is checked, but unlike openExclusive no quick check is run.
    requireSchema(c.db);
    qCInfo(lcDatabase) << "opened read-only" << absolute;
    return std::unique_ptr<Database>(new Database(c.release(), absolute, true));
}

Database::~Database() {
    // The name is taken before the handle is reset, because afterwards it can no longer be read
    // from db_.
    const QString connection = db_.connectionName();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    qCInfo(lcDatabase) << "released" << path_;
}

}  // namespace solvan::data
