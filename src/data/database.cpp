#include "database.h"

#include "core/runerror.h"
#include "data/schema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDatabase, "solvan.database", QtWarningMsg)

namespace solvan::data {

namespace {

QString name(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool isBusy(const QSqlError& e) {
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6): another connection holds the file.
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6") ||
           e.databaseText().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

// The columns (lower case) of a table; empty when the table does not exist.
QStringList columnsOf(QSqlDatabase& db, std::string_view table) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name(table)))) {
        throw RunError(err::UnrecognizedDatabase,
                       RunError::standardDescription(err::UnrecognizedDatabase) + QLatin1Char(' ') +
                           q.lastError().databaseText());
    }
    QStringList cols;
    while (q.next()) {
        cols << q.value(1).toString().toLower();
    }
    return cols;
}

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
        throw RunError(err::UnrecognizedDatabase,
                       RunError::standardDescription(err::UnrecognizedDatabase) + QLatin1Char(' ') +
                           what.at(0).toUpper() + what.mid(1));
    }
}

void requireSchema(QSqlDatabase& db) {
    requireTable(db, schema::kLocalities, "Id", schema::kLocalityColumns);
    requireTable(db, schema::kSurfaces, "Id", schema::kSurfaceColumns);
    requireTable(db, schema::kKits, "Id", schema::kKitColumns);
    std::array<std::string_view, schema::kProjectColumns.size()> projectColumns{};
    for (std::size_t i = 0; i < projectColumns.size(); ++i) {
        projectColumns[i] = schema::kProjectColumns[i].name;
    }
    requireTable(db, schema::kProjects, "id", projectColumns);
}

}  // namespace

void fail(const QString& what, const QString& engineText) {
    qCWarning(lcDatabase) << what << engineText;
    QString text = what;
    if (!engineText.isEmpty()) {
        text += QStringLiteral(" (") + engineText + QLatin1Char(')');
    }
    throw RunError(err::DatabaseFailure, text);
}

void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (isBusy(q.lastError())) {
            throw RunError(err::FileInUse);
        }
        fail(QStringLiteral("Errore del database."), q.lastError().databaseText());
    }
}

std::unique_ptr<Database> Database::openExclusive(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        throw RunError(err::CouldNotFindFile,
                       QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
    }

    const QString connection = QStringLiteral("solvan-") + QUuid::createUuid().toString();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(info.absoluteFilePath());
    // No waiting on a lock held by someone else: a second copy must fail at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    auto drop = [&connection, &db] {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    };
    if (!db.open()) {
        const QString text = db.lastError().databaseText();
        drop();
        throw RunError(err::FileInUse,
                       QStringLiteral("Impossibile aprire il file '%1': %2").arg(path, text));
    }

    try {
        // The lock must be exclusive from now on. In exclusive locking mode SQLite keeps every
        // lock it takes until the connection closes, but a read takes only a shared lock:
        // a write transaction raises it to exclusive at once. user_version is rewritten with
        // its own value, which changes nothing but the file's change counter.
        exec(db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            const QSqlError e = q.lastError();
            if (isBusy(e)) {
                throw RunError(err::FileInUse, QStringLiteral("Impossibile utilizzare '%1'; "
                                                              "file già in uso.")
                                                   .arg(path));
            }
            throw RunError(err::UnrecognizedDatabase,
                           QStringLiteral("Formato di database '%1' non riconosciuto. %2")
                               .arg(path, e.databaseText()));
        }
        try {
            if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                throw RunError(err::UnrecognizedDatabase,
                               QStringLiteral("Formato di database '%1' non riconosciuto. %2")
                                   .arg(path, q.lastError().databaseText()));
            }
            const int version = q.value(0).toInt();
            q.finish();
            requireSchema(db);
            exec(db, QStringLiteral("PRAGMA user_version=%1").arg(version));
            exec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (...) {
        drop();
        throw;
    }
    qCInfo(lcDatabase) << "opened exclusively" << info.absoluteFilePath();
    return std::unique_ptr<Database>(new Database(db, info.absoluteFilePath()));
}

Database::~Database() {
    const QString connection = db_.connectionName();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    qCInfo(lcDatabase) << "released" << path_;
}

}  // namespace solvan::data
