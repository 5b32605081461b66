/*
 * Reads the scrambled reference tables through SQL, descrambles each value with the key, and
 * checks every row with the rules of referencerules before handing it out. readRows builds and
 * runs the query and decodes the values into ReferenceRow maps. readAll and readOne add the
 * empty-table and missing-row errors and throw on the first unsound row, while problems() runs the
 * same rowProblem checks but collects messages instead of throwing. TableInfo ties each table to
 * its SQL name, its message label and its check function. Several readers first ask the schema,
 * through hasLocalityColumn, whether the listed and provenance columns exist, so that older
 * archives without them can still be read.
 */
#include "referencetables.h"

#include "core/decodifica.h"
#include "core/numbers.h"
#include "core/runerror.h"
#include "data/database.h"
#include "data/localitysource.h"
#include "localities/derivation.h"
#include "data/referencerules.h"
#include "data/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace solvan::data {

namespace {

// Converts the bytes of a schema name, taken as Latin-1, into a QString for use in SQL text and as
// a map key.
QString name(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

template <typename Names>
QStringList names(const Names& columns) {
    QStringList out;
    for (const auto& c : columns) {
        out << name(c);
    }
    return out;
}

enum class Table { Locality, Surface, Kit };

// The table's SQL name, the word messages use for one of its rows, and the per-column check run on
// each of its values.
struct TableInfo {
    std::string_view table;
    QString label;  // as messages name a row: "località 5"
    QString (*problem)(const QString&, const QString&);
};

// Any value other than Locality or Surface leaves the switch and gets the kit entry.
TableInfo info(Table t) {
    switch (t) {
        case Table::Locality:
            return {schema::kLocalities, QStringLiteral("località"), rules::localityProblem};
        case Table::Surface:
            return {schema::kSurfaces, QStringLiteral("superficie"), rules::surfaceProblem};
        case Table::Kit:
            break;
    }
    return {schema::kKits, QStringLiteral("kit"), rules::kitProblem};
}

struct Problem {
    QString column;
    QString what;
};

// The first problem of a row (its columns in `columns` order, then the months' MJ/kWh pairs
// of a full locality row), or an empty column when the row is sound.
Problem rowProblem(Table t, const ReferenceRow& row, const QStringList& columns) {
    const TableInfo ti = info(t);
    for (const QString& c : columns) {
        const QString what = ti.problem(c, row.values.value(c));
        if (!what.isEmpty()) {
            return {c, what};
        }
    }
    // The month-pair check needs parsed numbers, so it runs only after every column has passed. It
    // runs only for reads that include WHh12, which means the Provincia-only reads skip it.
    if (t == Table::Locality && columns.contains(QStringLiteral("WHh12"))) {
        for (int m = 1; m <= 12; ++m) {
            const QString hh = QStringLiteral("Hh%1").arg(m);
            const QString whh = QStringLiteral("WHh%1").arg(m);
            // For a full row, every Hh and WHh value has already passed its numeric check above,
            // so parseNumber meets only numeric text here.
            const QString what = rules::monthPairProblem(num::parseNumber(row.values.value(hh)),
                                                         num::parseNumber(row.values.value(whh)));
            if (!what.isEmpty()) {
                return {whh, what};
            }
        }
    }
    return {};
}

// For example, table Locality, id 5 and column "WHh7" give "località 5, colonna WHh7".
QString where(Table t, int id, const QString& column) {
    return QStringLiteral("%1 %2, colonna %3").arg(info(t).label).arg(id).arg(column);
}

// Throws DamagedReferenceData, with the row's place in the message and the broken rule in the
// details; returns normally when the row passes.
void requireSound(Table t, const ReferenceRow& row, const QStringList& columns) {
    const Problem p = rowProblem(t, row, columns);
    if (!p.column.isEmpty()) {
        throw RunError(
            err::DamagedReferenceData,
            QStringLiteral("Dati di riferimento danneggiati: %1.").arg(where(t, row.id, p.column)),
            p.what);
    }
}

[[noreturn]] void emptyTable(Table t) {
    throw RunError(err::DamagedReferenceData,
                   QStringLiteral("Dati di riferimento danneggiati: la tabella %1 è vuota.")
                       .arg(name(info(t).table)));
}

// The locality table's provenance columns are stored as they are, not scrambled.
bool isPlain(Table t, const QString& column) {
    return t == Table::Locality && (column == name(schema::kSourceTypeColumn) ||
                                    column == name(schema::kSourceColumn));
}

// The columns of a full locality row: the scrambled ones, and the provenance where the
// archive has it.
QStringList localityColumns(QSqlDatabase db) {
    QStringList columns = names(schema::kLocalityColumns);
    // db is a by-value copy of the handle, so it can bind to the non-const reference that
    // hasSourceColumns takes, even when the caller is a const method.
    if (hasSourceColumns(db)) {
        columns << name(schema::kSourceTypeColumn) << name(schema::kSourceColumn);
    }
    return columns;
}

// Runs SELECT Id plus the given columns, in Id order, optionally filtered by a condition with at
// most one bound value. Entry c of the column list is query field c + 1, because field 0 is Id.
// Provenance columns are read as text; every other column is descrambled from its bytes with key.
// No rule is checked here, so each caller decides whether a bad row throws or is only reported.
QList<ReferenceRow> readRows(QSqlDatabase db, std::int32_t key, Table t, const QStringList& columns,
                             const QString& condition = {}, const QVariant& bound = {}) {
    const QString table = name(info(t).table);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Column and table names are spliced into the SQL text; only the bound value goes through a
    // placeholder.
    QString sql =
        QStringLiteral("SELECT Id, %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table);
    if (!condition.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + condition;
    }
    q.prepare(sql + QStringLiteral(" ORDER BY Id"));
    if (bound.isValid()) {
        q.addBindValue(bound);
    }
    if (!q.exec()) {
        fail(QStringLiteral("Lettura della tabella %1 non riuscita.").arg(table), q.lastError());
    }
    QList<ReferenceRow> rows;
    while (q.next()) {
        ReferenceRow row;
        row.id = q.value(0).toInt();
        for (int c = 0; c < columns.size(); ++c) {
            row.values.insert(columns[c],
                              isPlain(t, columns[c])
                                  ? q.value(c + 1).toString()
                                  : F_DecodificaTesto(q.value(c + 1).toByteArray(), key));
        }
        rows.append(std::move(row));
    }
    return rows;
}

QList<ReferenceRow> readAll(QSqlDatabase db, std::int32_t key, Table t, const QStringList& columns,
                            const QString& condition = {}) {
    // An empty result counts as damage here. Every row is checked before any is returned, so the
    // caller gets either the whole sound table or an exception for the first bad row.
    QList<ReferenceRow> rows = readRows(db, key, t, columns, condition);
    if (rows.isEmpty()) {
        emptyTable(t);
    }
    for (const ReferenceRow& row : rows) {
        requireSound(t, row, columns);
    }
    return rows;
}

ReferenceRow readOne(QSqlDatabase db, std::int32_t key, Table t, const QStringList& columns,
                     int id) {
    // Zero rows means the Id is absent, which is reported as NoCurrentRecord rather than as
    // damage.
    QList<ReferenceRow> rows = readRows(db, key, t, columns, QStringLiteral("Id=?"), id);
    if (rows.isEmpty()) {
        throw RunError(err::NoCurrentRecord,
                       QStringLiteral("Nessun record corrente: la tabella %1 non ha la riga con "
                                      "Id %2.")
                           .arg(name(info(t).table))
                           .arg(id));
    }
    requireSound(t, rows.constFirst(), columns);
    // The row is checked first and only then moved out of the list.
    return rows.takeFirst();
}

}  // namespace

bool hasLocalityColumn(QSqlDatabase& db, std::string_view column) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name(schema::kLocalities)))) {
        fail(QStringLiteral("Lettura dello schema non riuscita."), q.lastError());
    }
    while (q.next()) {
        if (q.value(1).toString().compare(name(column), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool hasListedColumn(QSqlDatabase& db) {
    return hasLocalityColumn(db, schema::kListedColumn);
}

// Both provenance columns must be present; an archive with only one of them is treated as having
// neither.
bool hasSourceColumns(QSqlDatabase& db) {
    return hasLocalityColumn(db, schema::kSourceTypeColumn) &&
           hasLocalityColumn(db, schema::kSourceColumn);
}

// Reading a column the query did not select, such as Latitudine from a kits() or localities() row,
// throws ItemNotFound instead of yielding an empty string.
const QString& ReferenceRow::operator[](const QString& column) const {
    const auto it = values.constFind(column);
    if (it == values.constEnd()) {
        throw RunError(err::ItemNotFound,
                       QStringLiteral("Elemento non trovato in questo insieme: %1.").arg(column));
    }
    return *it;
}

QList<ReferenceRow> ReferenceTables::surfaces() const {
    return readAll(db_, key_, Table::Surface, names(schema::kSurfaceColumns));
}

QList<ReferenceRow> ReferenceTables::localities() const {
    // The handle is copied because hasListedColumn takes a non-const reference, and db_ is const
    // in this method.
    QSqlDatabase db = db_;
    // The bare column name serves as the WHERE condition and selects the rows whose InLista is
    // non-zero. Without that column the condition is empty, and every row is read.
    const QString listed = hasListedColumn(db) ? name(schema::kListedColumn) : QString();
    return readAll(db_, key_, Table::Locality, {QStringLiteral("Provincia")}, listed);
}

QList<ReferenceRow> ReferenceTables::kits() const {
    return readAll(db_, key_, Table::Kit, {QStringLiteral("nomeKit")});
}

ReferenceRow ReferenceTables::surface(int id) const {
    return readOne(db_, key_, Table::Surface, names(schema::kSurfaceColumns), id);
}

ReferenceRow ReferenceTables::locality(int id) const {
    // localityColumns is asked on every call, so an archive without the provenance columns yields
    // rows without Tipo and Provenienza.
    return readOne(db_, key_, Table::Locality, localityColumns(db_), id);
}

QList<ReferenceRow> ReferenceTables::allLocalities() const {
    return readAll(db_, key_, Table::Locality, localityColumns(db_));
}

// If either provenance column is missing, the row is taken to come from an archive built before
// them and gets Tipo stazione and kFormerSource.
LocalitySource sourceOfRow(const ReferenceRow& row) {
    LocalitySource source;
    const auto tipo = row.values.constFind(name(schema::kSourceTypeColumn));
    const auto json = row.values.constFind(name(schema::kSourceColumn));
    if (tipo == row.values.constEnd() || json == row.values.constEnd()) {
        source.tipo = QString::fromLatin1(kTipoStazione);
        source.fonte = QString::fromUtf8(kFormerSource);
        return source;
    }
    source.tipo = *tipo;
    parseSourceJson(*json, source);  // checked with the row
    return source;
}

QList<LocalityName> ReferenceTables::listedLocalityNames() const {
    QSqlDatabase db = db_;
    const QString listed = hasListedColumn(db)
                               ? QStringLiteral(" WHERE %1=1").arg(name(schema::kListedColumn))
                               : QString();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only Id and the scrambled Provincia are read, and each name gets only the Provincia check,
    // which keeps this read light.
    if (!q.exec(QStringLiteral("SELECT Id, Provincia FROM %1%2 ORDER BY Id")
                    .arg(name(schema::kLocalities), listed))) {
        fail(QStringLiteral("Lettura della tabella %1 non riuscita.")
                 .arg(name(schema::kLocalities)),
             q.lastError());
    }
    QList<LocalityName> out;
    // A capacity hint for the row count; the list still grows past it if needed.
    out.reserve(8192);
    const QString column = QStringLiteral("Provincia");
    while (q.next()) {
        LocalityName n{q.value(0).toInt(), F_DecodificaTesto(q.value(1).toByteArray(), key_)};
        const QString what = rules::localityProblem(column, n.name);
        if (!what.isEmpty()) {
            throw RunError(err::DamagedReferenceData,
                           QStringLiteral("Dati di riferimento danneggiati: %1.")
                               .arg(where(Table::Locality, n.id, column)),
                           what);
        }
        out.append(std::move(n));
    }
    // Emptiness is tested after the filter, so a table whose rows are all unlisted is reported as
    // empty too.
    if (out.isEmpty()) {
        emptyTable(Table::Locality);
    }
    return out;
}

LocalitySource ReferenceTables::localitySource(int id) const {
    QSqlDatabase db = db_;
    LocalitySource source;
    if (!hasSourceColumns(db)) {
        // An archive from before the provenance: every row is of the former table.
        locality(id);
        source.tipo = QString::fromLatin1(kTipoStazione);
        source.fonte = QString::fromUtf8(kFormerSource);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE Id=?")
                      .arg(hasListedColumn(db) ? name(schema::kListedColumn) : QStringLiteral("1"),
                           name(schema::kLocalities)));
        q.addBindValue(id);
        source.inLista = q.exec() && q.next() && q.value(0).toInt() != 0;
        return source;
    }
    const QStringList columns{name(schema::kSourceTypeColumn), name(schema::kSourceColumn)};
    // Reading just the two provenance columns runs their checks: Tipo must be one of the four
    // words and Provenienza must parse as a source JSON.
    const ReferenceRow row = readOne(db_, key_, Table::Locality, columns, id);
    source.tipo = row[columns[0]];
    parseSourceJson(row[columns[1]], source);  // checked by readOne
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE Id=?")
                  .arg(name(schema::kListedColumn), name(schema::kLocalities)));
    q.addBindValue(id);
    // Unlike the branch for older archives, a failed read here goes to fail.
    if (!q.exec() || !q.next()) {
        fail(QStringLiteral("Lettura della tabella %1 non riuscita.")
                 .arg(name(schema::kLocalities)),
             q.lastError());
    }
    source.inLista = q.value(0).toInt() != 0;
    return source;
}

std::optional<int> ReferenceTables::comuneOfSameName(int formerId) const {
    QSqlDatabase db = db_;
    if (!hasSourceColumns(db)) {
        return std::nullopt;  // no comuni yet
    }
    // locality() reads and checks the full row, so its Latitudine and Longitudine parse below
    // without error; a missing Id throws NoCurrentRecord.
    const ReferenceRow former = locality(formerId);
    // key here is the place key of the name, not key_, the descrambling key.
    const QString key = placeKey(former[QStringLiteral("Provincia")]);
    const double lat = num::parseNumber(former[QStringLiteral("Latitudine")]);
    const double lon = num::parseNumber(former[QStringLiteral("Longitudine")]);

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only listed comuni are candidates. Their names are scrambled, so the name match happens in
    // the loop after descrambling rather than in SQL.
    q.prepare(QStringLiteral("SELECT Id, Provincia FROM %1 WHERE %2=? AND %3=1 ORDER BY Id")
                  .arg(name(schema::kLocalities), name(schema::kSourceTypeColumn),
                       name(schema::kListedColumn)));
    q.addBindValue(QString::fromLatin1(kTipoComune));
    if (!q.exec()) {
        fail(QStringLiteral("Lettura della tabella %1 non riuscita.")
                 .arg(name(schema::kLocalities)),
             q.lastError());
    }
    QList<int> candidates;
    while (q.next()) {
        if (namesPlace(F_DecodificaTesto(q.value(1).toByteArray(), key_), key)) {
            candidates << q.value(0).toInt();
        }
    }
    // Comuni of the same name in different provinces ("Castro (BG)", "Castro (LE)"): the one
    // nearest the former row's place.
    std::optional<int> best;
    double bestKm = 0.0;
    for (const int id : candidates) {
        // Each candidate is read in full and checked, so a damaged candidate throws instead of
        // being skipped.
        const ReferenceRow c = locality(id);
        const double km =
            localities::haversineKm(lat, lon, num::parseNumber(c[QStringLiteral("Latitudine")]),
                                    num::parseNumber(c[QStringLiteral("Longitudine")]));
        // The strict comparison keeps the lower Id when two comuni are equally near; with no
        // candidates, the result stays empty.
        if (!best || km < bestKm) {
            best = id;
            bestKm = km;
        }
    }
    return best;
}

ReferenceRow ReferenceTables::kit(int id) const {
    return readOne(db_, key_, Table::Kit, names(schema::kKitColumns), id);
}

QStringList ReferenceTables::problems() const {
    QStringList out;
    // Uses readRows rather than readAll, so bad rows are listed instead of thrown. Each row adds
    // at most one line, for its first problem, and an empty table adds one line; query failures
    // still go through fail.
    auto scan = [&](Table t, const QStringList& columns) {
        const QList<ReferenceRow> rows = readRows(db_, key_, t, columns);
        if (rows.isEmpty()) {
            out << QStringLiteral("la tabella %1 è vuota").arg(name(info(t).table));
        }
        for (const ReferenceRow& row : rows) {
            const Problem p = rowProblem(t, row, columns);
            if (!p.column.isEmpty()) {
                out << where(t, row.id, p.column) + QStringLiteral(": ") + p.what;
            }
        }
    };
    // The full locality columns cover every row, listed or not, including the month-pair checks.
    scan(Table::Locality, localityColumns(db_));
    scan(Table::Surface, names(schema::kSurfaceColumns));
    scan(Table::Kit, names(schema::kKitColumns));
    return out;
}

}  // namespace solvan::data
