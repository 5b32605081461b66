/*
 * Makes the two kinds of change to a locality table in use: upgrading an archive with the former
 * station table to the comuni, and adding one locality imported from a climate file. Each entry
 * point first checks that the archive is writable, checks its arguments and the key
 * (verifyArchive), and reads all its input. Only then does it take a dated copy. inTransaction
 * then runs addSourceColumns, the row inserts through RowWriter, writeIntegrity and finally the
 * caller's beforeCommit, and rolls everything back on any exception. New Ids continue after
 * lastLocalityId, so existing rows keep theirs.
 */
#include "data/localityupdate.h"

#include "core/decodifica.h"
#include "core/numbers.h"
#include "core/runerror.h"
#include "core/windows1252.h"
#include "data/database.h"
#include "data/integrity.h"
#include "data/localitysource.h"
#include "data/referencebuild.h"
#include "data/referencerules.h"
#include "data/referencetables.h"
#include "data/schema.h"
#include "localities/derivation.h"
#include "localities/importers.h"
#include "localities/search.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace solvan::data {

namespace {

// The bytes of a schema name are read as Latin-1.
QString sv(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Every refusal raised before anything is written uses err::InvalidCall.
[[noreturn]] void refuse(const QString& message) {
    throw RunError(err::InvalidCall, message);
}

// Called first in both entry points, so a read-only archive is refused before any reading or
// copying.
void requireWritable(Database& db, const QString& what) {
    if (db.readOnly()) {
        throw RunError(err::WriteProtected, QStringLiteral("Il database %1 è in sola lettura: %2.")
                                                .arg(QDir::toNativeSeparators(db.path()), what));
    }
}

// Stores locality rows: the 32 scrambled values in schema order, listed or not, with their
// provenance.
class RowWriter {
public:
    // Prepares one INSERT that each write() call reuses. The columns are Id, each of
    // kLocalityColumns, then the listed flag, the source type and the source, and the placeholders
    // are counted the same way. The bind order in write() must follow this list.
    RowWriter(QSqlDatabase& db, std::int32_t key) : q_(db), key_(key) {
        QStringList names{QStringLiteral("Id")};
        QStringList marks{QStringLiteral("?")};
        for (const std::string_view c : schema::kLocalityColumns) {
            names << sv(c);
            marks << QStringLiteral("?");
        }
        names << sv(schema::kListedColumn) << sv(schema::kSourceTypeColumn)
              << sv(schema::kSourceColumn);
        marks << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("?");
        if (!q_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(sv(schema::kLocalities), names.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", "))))) {
            fail(QStringLiteral("Scrittura delle località non riuscita."), q_.lastError());
        }
    }
    // `values`: the CSV fields of a locality row after its id (kLocalitiesHeader order, which
    // is the table's column order).
    void write(int id, const QStringList& values, bool listed, const LocalityOrigin& origin) {
        // Binds by position: 0 is the Id, then one position for each value, then the three
        // trailing columns. `values` must hold exactly one item per kLocalityColumns entry, or
        // every later position shifts.
        int i = 0;
        q_.bindValue(i++, id);
        for (const QString& v : values) {
            QByteArray scrambled = F_CodificaTesto(v, key_);
            if (scrambled.isNull()) {
                // A null result from scrambling becomes an empty non-null byte array, so the
                // column gets an empty value rather than a null one.
                scrambled = QByteArray("", 0);
            }
            q_.bindValue(i++, scrambled);
        }
        q_.bindValue(i++, listed ? 1 : 0);
        q_.bindValue(i++, origin.tipo);
        q_.bindValue(i++, origin.provenienza);
        if (!q_.exec()) {
            fail(QStringLiteral("Scrittura delle località non riuscita."), q_.lastError());
        }
    }

private:
    QSqlQuery q_;
    std::int32_t key_;
};

// Runs `body` in one transaction on `db`, then `beforeCommit`, then commits; rolls back on any
// failure.
template <typename Body>
void inTransaction(QSqlDatabase& db, const std::function<void()>& beforeCommit, Body body) {
    // If the transaction cannot begin, the failure is raised before the body runs, so nothing is
    // written.
    if (!db.transaction()) {
        fail(QStringLiteral("Impossibile iniziare la transazione."), db.lastError());
    }
    try {
        body();
        // beforeCommit runs after every row and the check values are written but still inside the
        // transaction, so an exception from it undoes them all.
        if (beforeCommit) {
            beforeCommit();
        }
        if (!db.commit()) {
            fail(QStringLiteral("Impossibile salvare le località."), db.lastError());
        }
    } catch (...) {
        // The rollback's own result is ignored, and the original exception propagates.
        db.rollback();
        throw;
    }
}

// Returns the first column of the first row as an int. A failed query, or one with no row, raises.
int count(QSqlDatabase& db, const QString& sql, const QVariantList& bound = {}) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : bound) {
        q.addBindValue(v);
    }
    if (!q.exec() || !q.next()) {
        fail(QStringLiteral("Lettura delle località non riuscita."), q.lastError());
    }
    return q.value(0).toInt();
}

}  // namespace

bool hasFormerLocalityTable(QSqlDatabase& db) {
    // Without the provenance columns, every row predates the comuni, so the table counts as the
    // former one.
    if (!hasSourceColumns(db)) {
        return true;
    }
    // The table is former when no row has Tipo comune or tabella. An archive of stazione rows plus
    // one utente import still gives 0 here, so it still counts as former.
    return count(db,
                 QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IN (?, ?)")
                     .arg(sv(schema::kLocalities), sv(schema::kSourceTypeColumn)),
                 {QString::fromLatin1(kTipoComune), QString::fromLatin1(kTipoTabella)}) == 0;
}

void addSourceColumns(QSqlDatabase& db) {
    const QString table = sv(schema::kLocalities);
    // InLista is checked apart from the source columns, since an archive may have one without the
    // others. DEFAULT 1 makes every existing row listed.
    if (!hasListedColumn(db)) {
        exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 1")
                     .arg(table, sv(schema::kListedColumn)));
    }
    if (hasSourceColumns(db)) {
        return;
    }
    exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                 .arg(table, sv(schema::kSourceTypeColumn)));
    exec(db,
         QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, sv(schema::kSourceColumn)));
    // The UPDATE has no WHERE: every row is marked stazione with the former source. That holds
    // only because, without these columns, every row belongs to the former table.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET %2=?, %3=?")
                  .arg(table, sv(schema::kSourceTypeColumn), sv(schema::kSourceColumn)));
    q.addBindValue(QString::fromLatin1(kTipoStazione));
    // With no stations this stores {"fonte":"...","stazioni":[]}.
    q.addBindValue(sourceJson(QString::fromUtf8(kFormerSource), {}));
    if (!q.exec()) {
        fail(QStringLiteral("Scrittura delle località non riuscita."), q.lastError());
    }
}

UpgradeResult upgradeLocalities(Database& db, std::int32_t key,
                                const std::function<void()>& beforeCommit) {
    QSqlDatabase& sql = db.sql();
    requireWritable(db, QStringLiteral("le località non sono state aggiornate"));
    if (!hasFormerLocalityTable(sql)) {
        refuse(QStringLiteral("Il database %1 ha già le località dei comuni: non c'è nulla da "
                              "aggiornare.")
                   .arg(QDir::toNativeSeparators(db.path())));
    }
    // The new rows are scrambled with the archive's key: it must be that one. Nothing is
    // written before the dated copy (an archive without check values gets them in the
    // transaction).
    verifyArchive(sql, key, false, db.path());
    std::vector<LocalityOrigin> origins;
    // comuniLocalities fills `origins` in step with the rows, so origins[i] belongs to
    // comuni.rows[i], as the loop below relies on.
    const CsvTable comuni = comuniLocalities(&origins);

    UpgradeResult result;
    result.backup = keepDatedCopy(db.path());
    inTransaction(sql, beforeCommit, [&] {
        // Adding the columns first marks the old rows stazione, so the UPDATE below takes them off
        // the list.
        addSourceColumns(sql);
        const QString table = sv(schema::kLocalities);
        // The former rows leave the list; the designer's own stay in it.
        QSqlQuery q(sql);
        // Only stazione rows leave the list. Rows of type utente keep their InLista value.
        q.prepare(QStringLiteral("UPDATE %1 SET %2=0 WHERE %3=?")
                      .arg(table, sv(schema::kListedColumn), sv(schema::kSourceTypeColumn)));
        q.addBindValue(QString::fromLatin1(kTipoStazione));
        if (!q.exec()) {
            fail(QStringLiteral("Scrittura delle località non riuscita."), q.lastError());
        }
        result.former = q.numRowsAffected();
        // The new Ids start after the highest Id ever given out, not just the highest present. For
        // example, if that is 70, the comuni get 71, 72 and so on, and firstId is 71.
        int last = lastLocalityId(sql);
        result.firstId = last + 1;
        RowWriter writer(sql, key);
        for (std::size_t i = 0; i < comuni.rows.size(); ++i) {
            // mid(1) drops the CSV's own id field, and each comune takes the next free Id in CSV
            // order.
            writer.write(++last, comuni.rows[i].mid(1), true, origins[i]);
        }
        result.added = int(comuni.rows.size());
        // Passing `last` records the highest Id given out, the last comune's, together with the
        // new digest.
        writeIntegrity(sql, key, last);
    });
    return result;
}

ImportResult importLocality(Database& db, std::int32_t key, const ImportRequest& request,
                            const std::function<void()>& beforeCommit) {
    QSqlDatabase& sql = db.sql();
    requireWritable(db, QStringLiteral("la località non è stata aggiunta"));

    // The name: present, storable, new.
    const QString name = request.name.trimmed();
    // The name is trimmed before every check and stored trimmed.
    if (name.isEmpty()) {
        refuse(QStringLiteral("Indicare il nome della nuova località."));
    }
    if (rules::hasControlCharacter(name)) {
        refuse(QStringLiteral("Il nome \"%1\" contiene caratteri di controllo.").arg(name));
    }
    bool fits = true;
    // Only the `fits` flag matters here; the converted bytes are discarded.
    cp1252::fromUnicode(name, &fits);
    if (!fits) {
        refuse(QStringLiteral("Il nome \"%1\" contiene lettere che l'archivio non può "
                              "memorizzare (Windows-1252): scriverle senza segni diacritici.")
                   .arg(name));
    }
    // The key is checked before the names are read, because they are decoded with it.
    verifyArchive(sql, key, false, db.path());
    {
        // Reads Id and Provincia from every row, unlisted ones included. Each Provincia is decoded
        // with the key and compared with the new name, both passed through foldForSearch. Any
        // match refuses and shows the stored text and its Id.
        const QString folded = localities::foldForSearch(name);
        QSqlQuery q(sql);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT Id, Provincia FROM %1").arg(sv(schema::kLocalities)))) {
            fail(QStringLiteral("Lettura delle località non riuscita."), q.lastError());
        }
        while (q.next()) {
            const QString existing = F_DecodificaTesto(q.value(1).toByteArray(), key);
            if (localities::foldForSearch(existing) == folded) {
                refuse(QStringLiteral("Esiste già una località di nome \"%1\" (Id %2): scegliere "
                                      "un altro nome.")
                           .arg(existing)
                           .arg(q.value(0).toInt()));
            }
        }
    }

    const localities::ImportedClimate climate = localities::importClimateFile(request.file);
    const QString fileName = QFileInfo(request.file).fileName();
    // An altitude given in the request overrides the file's elevation.
    std::optional<double> altitude = request.altitude ? request.altitude : climate.elevation;
    if (!altitude) {
        refuse(QStringLiteral("%1: il file non indica l'altitudine del luogo; indicarla in metri.")
                   .arg(fileName));
    }

    // The row in the table's text form, checked by the table's rules.
    auto angle = [](double degrees) {
        QString t = QString::number(degrees, 'f', 5);
        while (t.endsWith(QLatin1Char('0')) && !t.endsWith(QLatin1String(".0"))) {
            t.chop(1);
        }
        return t;
    };
    const QString lat = angle(climate.latitude);
    const QString lon = angle(climate.longitude);
    // Degrees and minutes come from the rounded text, not from the double, so they agree with the
    // stored decimal.
    const localities::DegreesMinutes latDm = localities::toDegreesMinutes(lat);
    const localities::DegreesMinutes lonDm = localities::toDegreesMinutes(lon);
    // Positions must match kLocalityColumns: name, altitude rounded by lround (12.5 gives 13),
    // latitude degrees, minutes and decimal, then the same three for longitude. After them come 12
    // hh texts and 12 whh texts, for 32 values in all.
    QStringList values{name,
                       QString::number(std::lround(*altitude)),
                       QString::number(latDm.degrees),
                       QString::number(latDm.minutes),
                       lat,
                       QString::number(lonDm.degrees),
                       QString::number(lonDm.minutes),
                       lon};
    // Each month's kWh per day is converted once with storedMonthly, and both its hh and whh texts
    // come from that one pair.
    std::array<localities::MonthlyPair, 12> months{};
    for (int m = 0; m < 12; ++m) {
        months[std::size_t(m)] = localities::storedMonthly(climate.kwhPerDay[std::size_t(m)]);
        values << localities::hhText(months[std::size_t(m)].hh);
    }
    for (int m = 0; m < 12; ++m) {
        values << localities::whhText(months[std::size_t(m)].whh);
    }
    // Each value is checked against the rule of the column at its position. The first problem
    // refuses the import, with a note that the place must be in Italy.
    for (qsizetype c = 0; c < values.size(); ++c) {
        const QString column = sv(schema::kLocalityColumns[std::size_t(c)]);
        const QString problem = rules::localityProblem(column, values[c]);
        if (!problem.isEmpty()) {
            refuse(QStringLiteral("%1: %2 (il luogo del file deve essere in Italia).")
                       .arg(fileName, problem));
        }
    }

    ImportResult result;
    result.name = name;
    LocalitySource source;
    source.tipo = QString::fromLatin1(kTipoUtente);
    // For example "TMY PVGIS 2005-2023 (tmy.csv)". With no stations, provenanceLine returns this
    // fonte unchanged.
    source.fonte = QStringLiteral("%1 (%2)").arg(climate.provenance, fileName);
    result.provenance = provenanceLine(source);
    // The stored origin is the tipo plus the fonte's JSON with an empty station list.
    const LocalityOrigin origin{source.tipo, sourceJson(source.fonte, {})};

    result.backup = keepDatedCopy(db.path());
    inTransaction(sql, beforeCommit, [&] {
        addSourceColumns(sql);
        // The new Id follows the highest ever given out, and writeIntegrity then records it as the
        // new highest.
        result.id = lastLocalityId(sql) + 1;
        RowWriter(sql, key).write(result.id, values, true, origin);
        writeIntegrity(sql, key, result.id);
    });
    return result;
}

}  // namespace solvan::data
