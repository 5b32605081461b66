/*
 * Computes and checks the values that tie a database to its key and guard its reference tables. A
 * Voce/Valore table holds three items: a key check value, a BLAKE2b-256 digest over the
 * localities, surfaces and kits tables, and the highest locality id recorded. writeIntegrity
 * creates these items. verifyArchive compares them when an archive is opened. For an archive
 * without that table, it checks every row through ReferenceTables and, when writing is allowed,
 * adopts the archive by writing the items in one transaction. referenceDigest walks the tables
 * through the SQLite C interface so each value is serialised without ambiguity.
 */
#include "data/integrity.h"

#include "core/decodifica.h"
#include "core/runerror.h"
#include "data/database.h"
#include "data/referencetables.h"
#include "data/schema.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <sqlite3.h>

#include <string>

namespace solvan::data {

namespace {

QString name(std::string_view s) {
    // A string_view need not end in a null byte, so its size is passed explicitly.
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Any fixed text does; this one uses every byte value class the scrambling mixes.
constexpr const char* kKeyCheckText = "Solvan 0123456789 chiave di controllo àèìòù";

// BLAKE2b-256: as strong as SHA-256 and, in software, about twice as fast over a locality
// table of thousands of rows.
constexpr auto kDigestAlgorithm = QCryptographicHash::Blake2b_256;

const QString kKeyItem = QStringLiteral("ControlloChiave");
const QString kDigestItem = QStringLiteral("Impronta");
const QString kLastLocalityItem = QStringLiteral("UltimoIdLocalita");

QVariant item(QSqlDatabase& db, const QString& voce) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Valore FROM %1 WHERE Voce=?").arg(name(schema::kIntegrity)));
    q.addBindValue(voce);
    if (!q.exec()) {
        fail(QStringLiteral("Lettura dei valori di controllo non riuscita."), q.lastError());
    }
    // A missing entry yields an invalid QVariant. lastLocalityId reads it as 0, and verifyArchive
    // reads it as an empty byte array.
    return q.next() ? q.value(0) : QVariant();
}

void setItem(QSqlDatabase& db, const QString& voce, const QVariant& value) {
    QSqlQuery q(db);
    // INSERT OR REPLACE on the Voce key overwrites any earlier value, so writeIntegrity can run
    // again on an archive that already has the table.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (Voce, Valore) VALUES (?, ?)")
                  .arg(name(schema::kIntegrity)));
    q.addBindValue(voce);
    q.addBindValue(value);
    if (!q.exec()) {
        fail(QStringLiteral("Scrittura dei valori di controllo non riuscita."), q.lastError());
    }
}

// One value as hashed. A text or BLOB shorter than 250 bytes (nearly every scrambled value):
// one byte holding its length, then its bytes. Anything else: one byte 250 + its SQLite type
// (251..255), its length in 4 bytes little-endian, its bytes. No two sequences of values give
// the same bytes, and the short form keeps the hashed data close to the stored data.
void appendValue(std::string& buffer, int type, const void* bytes, int size) {
    constexpr int kShort = 250;
    // Examples: the text "ABC" becomes 03 'A' 'B' 'C'. The integer 42, hashed as its decimal text
    // "42", becomes 251 (250 + SQLITE_INTEGER), then 02 00 00 00, then '4' '2'. A 300-byte BLOB
    // gets 254, then 2C 01 00 00, then its bytes.
    if ((type == SQLITE_BLOB || type == SQLITE_TEXT) && size < kShort) {
        buffer.push_back(char(size));
    } else {
        char head[5];
        head[0] = char(kShort + type);
        qToLittleEndian<quint32>(quint32(size), head + 1);
        buffer.append(head, 5);
    }
    // A NULL has size 0 and adds only its five-byte head: 255 followed by four zero bytes.
    if (size > 0) {
        buffer.append(static_cast<const char*>(bytes), std::size_t(size));
    }
}

void hashTable(sqlite3* h, std::string_view table, QCryptographicHash& hash) {
    const QByteArray sql = QByteArray("SELECT * FROM ") +
                           QByteArray(table.data(), qsizetype(table.size())) +
                           QByteArray(" ORDER BY Id");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(h);
        throw databaseError(code, QString::fromUtf8(sqlite3_errmsg(h)),
                            QStringLiteral("Lettura dei dati di riferimento non riuscita."));
    }
    // The table name goes into the hash first, then each column name ended by a zero byte.
    // Renaming, adding or reordering columns therefore changes the digest even when no value
    // changes.
    hash.addData(QByteArrayView(table.data(), qsizetype(table.size())));
    const int columns = sqlite3_column_count(st);
    for (int c = 0; c < columns; ++c) {
        hash.addData(QByteArrayView(sqlite3_column_name(st, c)));
        hash.addData(QByteArrayView("\0", 1));
    }
    // Values are gathered into a buffer and hashed in large pieces: hashing each of the
    // hundreds of thousands of small values on its own costs more than the hash itself.
    std::string buffer;
    buffer.reserve((1 << 16) + 4096);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(st, c);
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                const QByteArray number =
                    type == SQLITE_INTEGER
                        ? QByteArray::number(sqlite3_column_int64(st, c))
                        : QByteArray::number(sqlite3_column_double(st, c), 'g', 17);
                appendValue(buffer, type, number.constData(), int(number.size()));
            } else if (type == SQLITE_NULL) {
                appendValue(buffer, type, nullptr, 0);
            } else {
                // Text and BLOB values are hashed as their stored bytes. The pointer is fetched
                // before the size, so the size matches those bytes.
                appendValue(buffer, type, sqlite3_column_blob(st, c), sqlite3_column_bytes(st, c));
            }
        }
        // The buffer is flushed into the hash once it passes 64 KiB. A single large value may push
        // it past the reserve, and the string grows to hold it.
        if (buffer.size() >= (1 << 16)) {
            hash.addData(QByteArrayView(buffer.data(), qsizetype(buffer.size())));
            buffer.clear();
        }
    }
    hash.addData(QByteArrayView(buffer.data(), qsizetype(buffer.size())));
    // Code and message are read before sqlite3_finalize, so the error reported is the one from the
    // last step.
    const int code = sqlite3_errcode(h);
    const QString text = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    // Any ending other than SQLITE_DONE means the walk stopped early, so no digest built from part
    // of the table is returned.
    if (rc != SQLITE_DONE) {
        throw databaseError(code, text,
                            QStringLiteral("Lettura dei dati di riferimento non riuscita."));
    }
}

QString damagedTablesText(const QString& path) {
    return QStringLiteral(
               "Dati di riferimento danneggiati: le tabelle delle località, delle "
               "superfici o dei kit non corrispondono alla loro impronta. %1.")
        .arg(damagedFileAdvice(path).at(0).toUpper() + damagedFileAdvice(path).mid(1));
}

}  // namespace

QByteArray referenceDigest(QSqlDatabase& db) {
    sqlite3* h = nativeHandle(db);
    QCryptographicHash hash(kDigestAlgorithm);
    // The three tables feed one hash in this fixed order. Changing the order would change every
    // digest computed from then on.
    hashTable(h, schema::kLocalities, hash);
    hashTable(h, schema::kSurfaces, hash);
    hashTable(h, schema::kKits, hash);
    return hash.result();
}

QByteArray keyCheckValue(std::int32_t key) {
    // writeIntegrity stores this result for the key it is given. verifyArchive recomputes it for
    // the key offered and compares the bytes.
    return F_CodificaTesto(QString::fromUtf8(kKeyCheckText), key);
}

bool hasIntegrity(QSqlDatabase& db) {
    QSqlQuery q(db);
    // The check looks up sqlite_master, so an archive without the table is detected without
    // running a query that would fail.
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(name(schema::kIntegrity));
    if (!q.exec()) {
        fail(QStringLiteral("Lettura dello schema non riuscita."), q.lastError());
    }
    return q.next();
}

int lastLocalityId(QSqlDatabase& db) {
    int last = 0;
    if (hasIntegrity(db)) {
        last = item(db, kLastLocalityItem).toInt();
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT max(Id) FROM %1").arg(name(schema::kLocalities)))) {
        fail(QStringLiteral("Lettura delle località non riuscita."), q.lastError());
    }
    if (q.next()) {
        // The larger of the recorded id and the current maximum wins, so ids of deleted localities
        // stay counted. Example: recorded 812 and max(Id) 790 give 812; with no integrity table
        // and an empty table the result is 0.
        last = std::max(last, q.value(0).toInt());
    }
    return last;
}

void writeIntegrity(QSqlDatabase& db, std::int32_t key, int lastId) {
    // An archive lacking the listed column gains it first, with every existing locality set to 1.
    // The digest is computed afterwards and so covers that column too.
    if (!hasListedColumn(db)) {
        exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 1")
                     .arg(name(schema::kLocalities), name(schema::kListedColumn)));
    }
    // A lastId of 0 or less means no value was given, so it is taken from the archive.
    if (lastId <= 0) {
        lastId = lastLocalityId(db);
    }
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Voce TEXT PRIMARY KEY, Valore)")
                 .arg(name(schema::kIntegrity)));
    setItem(db, kKeyItem, keyCheckValue(key));
    setItem(db, kLastLocalityItem, lastId);
    // The digest is computed last, after the column change, and stored as hex text.
    setItem(db, kDigestItem, QString::fromLatin1(referenceDigest(db).toHex()));
}

IntegrityState verifyArchive(QSqlDatabase& db, std::int32_t key, bool mayWrite,
                             const QString& path) {
    if (hasIntegrity(db)) {
        const QVariant stored = item(db, kKeyItem);
        // Any mismatch with the stored check value is reported as a wrong key before the digest is
        // computed.
        if (stored.toByteArray() != keyCheckValue(key)) {
            throw RunError(err::WrongKey);
        }
        const QString digest = item(db, kDigestItem).toString();
        const QString actual = QString::fromLatin1(referenceDigest(db).toHex());
        if (digest != actual) {
            // Both hex digests go into the detail text, so the mismatch can be inspected.
            throw RunError(
                err::DamagedReferenceData, damagedTablesText(path),
                QStringLiteral("impronta registrata %1, calcolata %2").arg(digest, actual));
        }
        return IntegrityState::Verified;
    }
    // An archive from before the check values: the rows themselves must pass. A wrong key
    // garbles every row, the first one included; damage touches a few.
    const QStringList problems = ReferenceTables(db, key).problems();
    if (!problems.isEmpty()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT min(Id) FROM %1").arg(name(schema::kLocalities)));
        // Problem lines start with "località N,". If the first one names the lowest id (1 when the
        // table is empty), the very first row failed, and this is reported as a wrong key rather
        // than as damage.
        const QString first = QStringLiteral("località %1,").arg(q.next() ? q.value(0).toInt() : 1);
        if (problems.constFirst().startsWith(first)) {
            throw RunError(err::WrongKey, QString(), problems.join(QLatin1Char('\n')));
        }
        // For damage, the message keeps only the first problem's text up to its first colon; the
        // full list goes into the detail.
        const QString head = problems.constFirst().section(QLatin1Char(':'), 0, 0);
        throw RunError(err::DamagedReferenceData,
                       QStringLiteral("Dati di riferimento danneggiati: %1.").arg(head),
                       problems.join(QLatin1Char('\n')));
    }
    // A read-only open ends here: the rows passed, but no check values are stored.
    if (!mayWrite) {
        return IntegrityState::Unverified;
    }
    // The column change and the three items are written in one transaction, so the archive is
    // either fully adopted or left as it was.
    if (!db.transaction()) {
        fail(QStringLiteral("Impossibile iniziare la transazione."), db.lastError());
    }
    try {
        writeIntegrity(db, key);
        if (!db.commit()) {
            fail(QStringLiteral("Impossibile salvare i valori di controllo."), db.lastError());
        }
    } catch (...) {
        // Any failure rolls everything back, then the original error is rethrown.
        db.rollback();
        throw;
    }
    return IntegrityState::Adopted;
}

}  // namespace solvan::data
