/*
 * Reads and writes the archive pages the program edits: kits, surfaces, localities and batteries,
 * plus the two price parameters. readArchive decodes every stored text with the key into
 * ArchivePages, and the pages are then edited in memory and checked by pageProblems and
 * cellProblem. saveArchive writes them back inside one transaction and refuses, with
 * err::InvalidCall, any change that breaks a rule or removes a row a saved project uses.
 * exportPage, importPage, exportParameters and importParameters move the same pages to and from
 * unquoted comma-separated files, checking each line as the pages are checked.
 */
#include "data/archives.h"

#include "core/decodifica.h"
#include "core/numbers.h"
#include "core/runerror.h"
#include "core/windows1252.h"
#include "data/batteries.h"
#include "data/database.h"
#include "data/integrity.h"
#include "data/localitysource.h"
#include "data/localityupdate.h"
#include "data/referencerules.h"
#include "data/referencetables.h"
#include "data/schema.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <map>

namespace solvan::data {

namespace {

// The length comes from the view, so the schema constants need no terminator.
QString sv(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Every rule violation leaves as err::InvalidCall carrying the given message.
[[noreturn]] void refuse(const QString& message) {
    throw RunError(err::InvalidCall, message);
}

// Localities is handled after the switch, so that every path returns a table name even for a value
// outside the enumeration.
QString tableOf(ArchivePage page) {
    switch (page) {
        case ArchivePage::Kits:
            return sv(schema::kKits);
        case ArchivePage::Surfaces:
            return sv(schema::kSurfaces);
        case ArchivePage::Batteries:
            return QString::fromLatin1(kBatteriesTable);
        case ArchivePage::Localities:
            break;
    }
    return sv(schema::kLocalities);
}

// The Italian page name that heads each pageProblems message.
QString pageName(ArchivePage page) {
    switch (page) {
        case ArchivePage::Kits:
            return QStringLiteral("Kit");
        case ArchivePage::Surfaces:
            return QStringLiteral("Superfici");
        case ArchivePage::Batteries:
            return QStringLiteral("Batterie");
        case ArchivePage::Localities:
            break;
    }
    return QStringLiteral("Località");
}

// The CSV header of a page, as the shipped file has it.
QStringList csvHeader(ArchivePage page) {
    // Kits take "id" followed by their own column names; the other pages' headers come from fixed
    // comma-separated texts.
    switch (page) {
        case ArchivePage::Kits:
            return QStringList{QStringLiteral("id")} + pageColumns(page);
        case ArchivePage::Surfaces:
            return {QStringLiteral("id"), QStringLiteral("tipo_superficie"),
                    QStringLiteral("riflettanza")};
        case ArchivePage::Batteries:
            return QString::fromLatin1(kBatteriesHeader).split(QLatin1Char(','));
        case ArchivePage::Localities:
            break;
    }
    return QString::fromLatin1(kLocalitiesHeader).split(QLatin1Char(','));
}

const std::vector<ArchiveRow>& rowsOf(const ArchivePages& p, ArchivePage page) {
    switch (page) {
        case ArchivePage::Kits:
            return p.kits;
        case ArchivePage::Surfaces:
            return p.surfaces;
        case ArchivePage::Batteries:
            return p.batteries;
        case ArchivePage::Localities:
            break;
    }
    return p.localities;
}

// The non-const overload reuses the const one and casts away const on the result; `p` itself is
// non-const here.
std::vector<ArchiveRow>& rowsOf(ArchivePages& p, ArchivePage page) {
    return const_cast<std::vector<ArchiveRow>&>(rowsOf(std::as_const(p), page));
}

// A null result from F_CodificaTesto is replaced by an empty but non-null byte array before it is
// bound.
QByteArray scrambled(const QString& text, std::int32_t key) {
    QByteArray b = F_CodificaTesto(text, key);
    return b.isNull() ? QByteArray("", 0) : b;
}

// Forward-only, because every caller reads the rows once and in order. A prepare failure reports a
// failed read and an exec failure a failed write, whatever the statement is.
QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& bound = {}) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        fail(QStringLiteral("Lettura dell'archivio non riuscita."), q.lastError());
    }
    for (const QVariant& v : bound) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        fail(QStringLiteral("Scrittura dell'archivio non riuscita."), q.lastError());
    }
    return q;
}

// The name is matched without regard to case against the tables in sqlite_master; true when at
// least one row comes back.
bool hasTable(QSqlDatabase& db, const QString& name) {
    QSqlQuery q = run(db,
                      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND "
                                     "name=? COLLATE NOCASE"),
                      {name});
    return q.next();
}

// Builds "SELECT Id, <page columns>[, listed][, source type, source]", so result index c holds
// page column c-1, and decodes each page column with the key. With 3 page columns and both
// optional locality columns, indexes 1..3 are decoded, 4 is the listed flag, and 5 and 6 are the
// source type and source.
std::vector<ArchiveRow> readTable(QSqlDatabase& db, std::int32_t key, ArchivePage page) {
    const QStringList columns = pageColumns(page);
    QString select = QStringLiteral("Id, ") + columns.join(QStringLiteral(", "));
    const bool localities = page == ArchivePage::Localities;
    // The optional locality columns are looked up in the archive itself, so an archive that lacks
    // them still reads.
    const bool listed = localities && hasListedColumn(db);
    const bool sources = localities && hasSourceColumns(db);
    if (listed) {
        select += QStringLiteral(", ") + sv(schema::kListedColumn);
    }
    if (sources) {
        select += QStringLiteral(", %1, %2")
                      .arg(sv(schema::kSourceTypeColumn), sv(schema::kSourceColumn));
    }
    QSqlQuery q =
        run(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY Id").arg(select, tableOf(page)));
    std::vector<ArchiveRow> rows;
    const auto n = int(columns.size());
    while (q.next()) {
        ArchiveRow r;
        r.id = q.value(0).toInt();
        r.values.reserve(n);
        for (int c = 1; c <= n; ++c) {
            r.values << F_DecodificaTesto(q.value(c).toByteArray(), key);
        }
        int next = n + 1;
        if (listed) {
            r.listed = q.value(next++).toInt() != 0;
        }
        if (sources) {
            r.tipo = q.value(next++).toString();
            r.provenienza = q.value(next++).toString();
        } else if (localities) {
            r.tipo = QString::fromLatin1(kTipoStazione);
            r.provenienza = sourceJson(QString::fromLatin1(kFormerSource), {});
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// Only surrounding blanks are removed: " 12 " gives 12 with ok true, while "12.5" gives 0 with ok
// false.
int wholeNumber(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    return t.toInt(ok);
}

// The name is the first page column on every page; `page` is not consulted.
QString nameOf(ArchivePage page, const ArchiveRow& row) {
    (void)page;
    return row.values.value(0);
}

// Names compare after trimming and case folding, so "Kit A" and " kit a" count as the same name.
QString nameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// Projects refer to kits and surfaces by Id; those columns, per page.
QStringList referenceColumns(ArchivePage page) {
    switch (page) {
        case ArchivePage::Kits:
            return {QStringLiteral("IDKitL1"), QStringLiteral("IDKitL2"),
                    QStringLiteral("IDKitL3")};
        case ArchivePage::Surfaces:
            return {QStringLiteral("IDalbedo")};
        case ArchivePage::Batteries:
            return {QString::fromLatin1(kProjectBatteryColumn)};
        case ArchivePage::Localities:
            break;
    }
    return {QStringLiteral("IDLuogo")};
}

// The kit or surface page rewritten under Ids 1..N, with the projects' references renumbered.
void rewriteListPage(QSqlDatabase& db, std::int32_t key, ArchivePage page,
                     const std::vector<ArchiveRow>& before, const std::vector<ArchiveRow>& after) {
    // An unchanged page is left alone, which also skips every update of the projects.
    if (before == after) {
        return;
    }
    QSet<int> kept;
    std::vector<std::pair<int, int>> moved;  // old Id -> new Id
    // A row at position i is written under Id i+1, and a stored row (Id > 0) whose Id differs is
    // recorded as moved. For example, after holding Ids [1, 3, 0] keeps {1, 3}, moves 3 to 2, and
    // the new row gets Id 3.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i].id > 0) {
            kept.insert(after[i].id);
            if (after[i].id != int(i) + 1) {
                moved.emplace_back(after[i].id, int(i) + 1);
            }
        }
    }
    // Every stored row that is not kept is a deletion, refused when a saved project still refers
    // to its Id; this runs before the table is touched.
    for (const ArchiveRow& r : before) {
        if (!kept.contains(r.id)) {
            const QStringList users = projectsUsing(db, page, r.id);
            if (!users.isEmpty()) {
                refuse(usedByMessage(page, nameOf(page, r), users));
            }
        }
    }
    const QString table = tableOf(page);
    // The whole table is emptied and written again, so the Ids end up exactly 1..N in the order of
    // `after`.
    run(db, QStringLiteral("DELETE FROM %1").arg(table));
    const QStringList columns = pageColumns(page);
    // One placeholder for the Id plus one for each page column.
    QStringList marks(columns.size() + 1, QStringLiteral("?"));
    QSqlQuery q(db);
    const QString insert =
        QStringLiteral("INSERT INTO %1 (Id, %2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!q.prepare(insert)) {
        fail(QStringLiteral("Scrittura dell'archivio non riuscita."), q.lastError());
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        q.bindValue(0, int(i) + 1);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // value(c) gives an empty text for a column the row lacks, and that text is encoded
            // like any other.
            q.bindValue(int(c) + 1, scrambled(after[i].values.value(c), key));
        }
        if (!q.exec()) {
            fail(QStringLiteral("Scrittura dell'archivio non riuscita."), q.lastError());
        }
    }
    // Two passes through negative Ids, so that a move never lands on an Id still to be moved.
    const QString projects = sv(schema::kProjects);
    for (const QString& column : referenceColumns(page)) {
        // Example: the moves 3→2 and 2→1 first set 3 to -2 and 2 to -1, and the second statement
        // flips both back to 2 and 1; done directly, the later 2→1 would also catch the row just
        // moved from 3.
        for (const auto& [from, to] : moved) {
            run(db, QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(projects, column),
                {-to, from});
        }
        run(db, QStringLiteral("UPDATE %1 SET %2=-%2 WHERE %2<0").arg(projects, column));
    }
}

// Unlike kits and surfaces, localities keep their Ids. Rows are deleted, updated or inserted one
// by one, new rows take Ids after lastLocalityId, and only rows that differ from their stored
// version are written.
void writeLocalities(QSqlDatabase& db, std::int32_t key, const std::vector<ArchiveRow>& before,
                     const std::vector<ArchiveRow>& after) {
    // Indexes the stored rows by Id; the pointers refer into `before`.
    std::map<int, const ArchiveRow*> stored;
    for (const ArchiveRow& r : before) {
        stored[r.id] = &r;
    }
    QSet<int> kept;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const ArchiveRow& r = after[i];
        // Id 0 marks a new row, which is inserted further down.
        if (r.id == 0) {
            continue;
        }
        const auto it = stored.find(r.id);
        if (it == stored.end()) {
            refuse(QStringLiteral("Località %1: non è nell'archivio.").arg(r.id));
        }
        // Editability is judged on the stored row, not on the edited one, and only when its values
        // changed.
        if (it->second->values != r.values &&
            !isEditable(ArchivePage::Localities, *it->second, i)) {
            refuse(QStringLiteral("La località \"%1\" è calcolata dai dati di riferimento e non si "
                                  "modifica.")
                       .arg(it->second->values.value(0)));
        }
        kept.insert(r.id);
    }
    const QString table = sv(schema::kLocalities);
    // Each stored Id missing from `after` is deleted, unless a saved project uses it.
    for (const ArchiveRow& r : before) {
        if (!kept.contains(r.id)) {
            const QStringList users = projectsUsing(db, ArchivePage::Localities, r.id);
            if (!users.isEmpty()) {
                refuse(usedByMessage(ArchivePage::Localities, r.values.value(0), users));
            }
            run(db, QStringLiteral("DELETE FROM %1 WHERE Id=?").arg(table), {r.id});
        }
    }
    const QStringList columns = pageColumns(ArchivePage::Localities);
    QStringList sets;
    for (const QString& c : columns) {
        sets << c + QStringLiteral("=?");
    }
    // The update sets every page column, then the listed flag, the source type and the source, and
    // takes the Id last, for the WHERE clause.
    sets << sv(schema::kListedColumn) + QStringLiteral("=?")
         << sv(schema::kSourceTypeColumn) + QStringLiteral("=?")
         << sv(schema::kSourceColumn) + QStringLiteral("=?");
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE Id=?")
                            .arg(table, sets.join(QStringLiteral(", "))))) {
        fail(QStringLiteral("Scrittura delle località non riuscita."), update.lastError());
    }
    // The insert names the Id first and then the same columns as the update, so both statements
    // bind their values in the same order, with the Id at opposite ends.
    QStringList names{QStringLiteral("Id")};
    names << columns << sv(schema::kListedColumn) << sv(schema::kSourceTypeColumn)
          << sv(schema::kSourceColumn);
    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(QStringLiteral(", ")),
                     QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))))) {
        fail(QStringLiteral("Scrittura delle località non riuscita."), insert.lastError());
    }
    // `last` starts at the highest stored Id and each new row takes ++last: with last at 250, two
    // new rows get 251 and 252.
    int last = lastLocalityId(db);
    const QString typed = sourceJson(QStringLiteral("Inserita nell'archivio"), {});
    for (const ArchiveRow& r : after) {
        // Every positive Id in `after` was found in `stored` above, so the lookup always hits;
        // unchanged rows are skipped.
        if (r.id > 0 && *stored[r.id] == r) {
            continue;
        }
        QSqlQuery& q = r.id > 0 ? update : insert;
        int i = 0;
        if (r.id == 0) {
            q.bindValue(i++, ++last);
        }
        for (qsizetype c = 0; c < columns.size(); ++c) {
            q.bindValue(i++, scrambled(r.values.value(c), key));
        }
        q.bindValue(i++, r.listed ? 1 : 0);
        // An empty type falls back to the user type, and an empty source to one marked as entered
        // in the archive.
        q.bindValue(i++, r.tipo.isEmpty() ? QString::fromLatin1(kTipoUtente) : r.tipo);
        q.bindValue(i++, r.provenienza.isEmpty() ? typed : r.provenienza);
        if (r.id > 0) {
            q.bindValue(i++, r.id);
        }
        if (!q.exec()) {
            fail(QStringLiteral("Scrittura delle località non riuscita."), q.lastError());
        }
    }
    // Called once every locality has been written, with the final value of `last`.
    writeIntegrity(db, key, last);
}

// Each battery row carries its stored id and the texts from batteryValues; the listed and source
// fields keep their defaults.
std::vector<ArchiveRow> readBatteryPage(QSqlDatabase& db) {
    std::vector<ArchiveRow> rows;
    for (const Battery& b : readBatteries(db)) {
        ArchiveRow r;
        r.id = b.id;
        r.values = batteryValues(b);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Batteries keep their Ids: removed rows go (unless a project uses them), changed rows are
// updated in place, new rows take the next Id never given out.
void writeBatteries(QSqlDatabase& db, const std::vector<ArchiveRow>& before,
                    const std::vector<ArchiveRow>& after) {
    // Skipped only when nothing changed and the table exists; otherwise the table is created first
    // when it is missing.
    if (before == after && hasBatteryTable(db)) {
        return;
    }
    ensureBatteryTable(db);
    std::map<int, const ArchiveRow*> stored;
    for (const ArchiveRow& r : before) {
        stored[r.id] = &r;
    }
    QSet<int> kept;
    // Any positive Id in `after` must already be stored, and an unknown Id is refused.
    for (const ArchiveRow& r : after) {
        if (r.id == 0) {
            continue;
        }
        if (!stored.contains(r.id)) {
            refuse(QStringLiteral("Batteria %1: non è nell'archivio.").arg(r.id));
        }
        kept.insert(r.id);
    }
    const QString table = QString::fromLatin1(kBatteriesTable);
    for (const ArchiveRow& r : before) {
        if (!kept.contains(r.id)) {
            const QStringList users = projectsUsing(db, ArchivePage::Batteries, r.id);
            if (!users.isEmpty()) {
                refuse(usedByMessage(ArchivePage::Batteries, r.values.value(0), users));
            }
            run(db, QStringLiteral("DELETE FROM %1 WHERE id=?").arg(table), {r.id});
        }
    }
    for (const ArchiveRow& r : after) {
        if (r.id > 0 && *stored[r.id] == r) {
            continue;
        }
        // batteryFromValues turns the texts into the typed fields, which are bound in column
        // order; new rows are inserted without an id.
        const Battery b = batteryFromValues(r.id, r.values);
        const QVariantList values{b.nome, b.capacitaKwh, b.potenzaKw, b.rendimento, b.prezzo};
        if (r.id > 0) {
            run(db,
                QStringLiteral("UPDATE %1 SET nome=?, capacita_kwh=?, potenza_kw=?, rendimento=?, "
                               "prezzo=? WHERE id=?")
                    .arg(table),
                values + QVariantList{r.id});
        } else {
            run(db,
                QStringLiteral("INSERT INTO %1 (nome, capacita_kwh, potenza_kw, rendimento, "
                               "prezzo) VALUES (?, ?, ?, ?, ?)")
                    .arg(table),
                values);
        }
    }
}

// The battery page from batterie.csv: the header, then rows whose id is empty (a new row) or
// a whole number; each cell checked as the page checks it.
std::vector<ArchiveRow> parseBatteryPage(const std::vector<ArchiveRow>& stored,
                                         const std::vector<QStringList>& lines,
                                         const QString& fileName) {
    // The first line must equal the header field by field, and an empty file is refused the same
    // way.
    const QStringList header = QString::fromLatin1(kBatteriesHeader).split(QLatin1Char(','));
    if (lines.empty() || lines[0] != header) {
        refuse(QStringLiteral("%1, riga 1: intestazione \"%2\" al posto di \"%3\".")
                   .arg(fileName, lines.empty() ? QString() : lines[0].join(QLatin1Char(',')),
                        QLatin1String(kBatteriesHeader)));
    }
    QSet<int> storedIds;
    for (const ArchiveRow& r : stored) {
        storedIds.insert(r.id);
    }
    std::vector<ArchiveRow> rows;
    QHash<int, int> ids;
    QHash<QString, int> names;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const QStringList& f = lines[i];
        const int line = int(i) + 1;
        // A blank line splits into one empty field and is skipped.
        if (f.size() == 1 && f[0].trimmed().isEmpty()) {
            continue;
        }
        if (f.size() != header.size()) {
            refuse(QStringLiteral("%1, riga %2: %3 campi al posto di %4.")
                       .arg(fileName)
                       .arg(line)
                       .arg(f.size())
                       .arg(header.size()));
        }
        ArchiveRow r;
        if (!f[0].trimmed().isEmpty()) {
            bool ok = false;
            const int id = f[0].trimmed().toInt(&ok);
            if (!ok || id < 1) {
                refuse(QStringLiteral("%1, riga %2, colonna 1 (id): \"%3\" non è un numero "
                                      "intero positivo.")
                           .arg(fileName)
                           .arg(line)
                           .arg(f[0]));
            }
            if (ids.contains(id)) {
                refuse(QStringLiteral("%1, riga %2, colonna 1 (id): %3 è già alla riga %4.")
                           .arg(fileName)
                           .arg(line)
                           .arg(id)
                           .arg(ids[id]));
            }
            ids.insert(id, line);
            // An id the archive does not hold turns the row into a new one (Id 0); duplicates are
            // still caught on the id as written in the file.
            r.id = storedIds.contains(id) ? id : 0;
        }
        r.values = f.mid(1);
        for (qsizetype c = 0; c < r.values.size(); ++c) {
            // Each cell goes through the same cellProblem as the page; the message counts columns
            // from 1 including the id, hence c + 2.
            const QString problem = cellProblem(ArchivePage::Batteries, header[c + 1], r.values[c]);
            if (!problem.isEmpty()) {
                refuse(QStringLiteral("%1, riga %2, colonna %3 (%4): %5.")
                           .arg(fileName)
                           .arg(line)
                           .arg(c + 2)
                           .arg(header[c + 1], problem));
            }
        }
        // Names clash after nameKey, and the message names the first line that used the name.
        const QString key = nameKey(r.values[0]);
        if (names.contains(key)) {
            refuse(QStringLiteral("%1, riga %2, colonna 2 (nome): il nome \"%3\" è già alla riga "
                                  "%4.")
                       .arg(fileName)
                       .arg(line)
                       .arg(r.values[0])
                       .arg(names[key]));
        }
        names.insert(key, line);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Creates the table when it is missing and writes both items with INSERT OR REPLACE keyed on Voce,
// so each save overwrites the previous values with the encoded text of the integers.
void writeParameters(QSqlDatabase& db, std::int32_t key, const ArchiveParameters& p) {
    const QString table = QString::fromLatin1(kParametersTable);
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Voce TEXT PRIMARY KEY, Valore BLOB)")
                .arg(table));
    const QString sql =
        QStringLiteral("INSERT OR REPLACE INTO %1 (Voce, Valore) VALUES (?, ?)").arg(table);
    run(db, sql,
        {QString::fromLatin1(kModulePriceItem), scrambled(QString::number(p.modulePrice), key)});
    run(db, sql,
        {QString::fromLatin1(kPerformanceRatioItem),
         scrambled(QString::number(p.performanceRatio), key)});
}

// Splits CSV content into lines of fields (the shipped files' dialect: no quoting).
std::vector<QStringList> csvLines(const QByteArray& content) {
    // A leading byte-order mark is dropped, and a trailing \r is cut from each line, so both line
    // endings read the same. A final newline leaves one last line holding a single empty field,
    // which the parsers skip as blank.
    std::vector<QStringList> lines;
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        lines.push_back(line.split(QLatin1Char(',')));
    }
    return lines;
}

}  // namespace

// Kits, surfaces and localities take the schema's column names; batteries take their header
// without the leading id.
QStringList pageColumns(ArchivePage page) {
    QStringList names;
    auto add = [&names](const auto& columns) {
        for (const std::string_view c : columns) {
            names << sv(c);
        }
    };
    switch (page) {
        case ArchivePage::Kits:
            add(schema::kKitColumns);
            break;
        case ArchivePage::Surfaces:
            add(schema::kSurfaceColumns);
            break;
        case ArchivePage::Localities:
            add(schema::kLocalityColumns);
            break;
        case ArchivePage::Batteries:
            names = QString::fromLatin1(kBatteriesHeader).split(QLatin1Char(',')).mid(1);
            break;
    }
    return names;
}

// Kits: every row but the first. Surfaces and batteries: all rows. Localities: new rows (Id 0) and
// rows typed as user or table rows. `position` matters only for kits.
bool isEditable(ArchivePage page, const ArchiveRow& row, std::size_t position) {
    switch (page) {
        case ArchivePage::Kits:
            return position != 0;
        case ArchivePage::Surfaces:
        case ArchivePage::Batteries:
            return true;
        case ArchivePage::Localities:
            break;
    }
    return row.id == 0 || row.tipo == QLatin1String(kTipoUtente) ||
           row.tipo == QLatin1String(kTipoTabella);
}

// A missing table gives default parameters. Each stored item is decoded and checked before it is
// converted, so toInt only ever sees a valid whole number. A bad or unknown item raises
// DamagedReferenceData with the problem as its details.
ArchiveParameters readParameters(QSqlDatabase& db, std::int32_t key) {
    ArchiveParameters p;
    const QString table = QString::fromLatin1(kParametersTable);
    if (!hasTable(db, table)) {
        return p;
    }
    QSqlQuery q = run(db, QStringLiteral("SELECT Voce, Valore FROM %1").arg(table));
    while (q.next()) {
        const QString item = q.value(0).toString();
        const QString text = F_DecodificaTesto(q.value(1).toByteArray(), key);
        const QString problem = parameterProblem(item, text);
        if (!problem.isEmpty()) {
            throw RunError(
                err::DamagedReferenceData,
                QStringLiteral("Dati di riferimento danneggiati: parametro %1.").arg(item),
                problem);
        }
        if (item == QLatin1String(kModulePriceItem)) {
            p.modulePrice = text.trimmed().toInt();
        } else if (item == QLatin1String(kPerformanceRatioItem)) {
            p.performanceRatio = text.trimmed().toInt();
        }
    }
    return p;
}

// Reads the pages in a fixed order; any failure is raised from here, so partly filled pages are
// never returned.
ArchivePages readArchive(QSqlDatabase& db, std::int32_t key) {
    ArchivePages p;
    p.kits = readTable(db, key, ArchivePage::Kits);
    p.surfaces = readTable(db, key, ArchivePage::Surfaces);
    p.localities = readTable(db, key, ArchivePage::Localities);
    p.batteries = readBatteryPage(db);
    p.parameters = readParameters(db, key);
    return p;
}

// The page's own rule comes first; only when it passes are the commas and the Windows-1252 fit
// checked, so a cell reports one problem at a time.
QString cellProblem(ArchivePage page, const QString& column, const QString& text) {
    QString problem;
    switch (page) {
        case ArchivePage::Kits:
            problem = rules::kitProblem(column, text);
            break;
        case ArchivePage::Surfaces:
            problem = rules::surfaceProblem(column, text);
            break;
        case ArchivePage::Localities:
            problem = rules::localityProblem(column, text);
            break;
        case ArchivePage::Batteries:
            problem = rules::batteryProblem(column, text);
            break;
    }
    if (!problem.isEmpty()) {
        return problem;
    }
    if (text.contains(QLatin1Char(','))) {  // the CSV files carry no quoting
        return QStringLiteral("il testo non può contenere virgole");
    }
    bool fits = true;
    // The converted bytes are thrown away; only the flag is used.
    cp1252::fromUnicode(text, &fits);
    if (!fits) {
        return QStringLiteral(
                   "il testo \"%1\" contiene caratteri non rappresentabili in "
                   "Windows-1252")
            .arg(text);
    }
    return {};
}

// The module price must be a whole number from 0 to kMaxModulePrice, and the performance ratio one
// from kMinPerformanceRatio to kMaxPerformanceRatio, both ends included. "12.5" fails as not whole
// before any range is looked at, and any other item name is reported as unknown.
QString parameterProblem(const QString& item, const QString& text) {
    bool ok = false;
    const int v = wholeNumber(text, &ok);
    if (item == QLatin1String(kModulePriceItem)) {
        if (!ok) {
            return QStringLiteral("prezzo del modulo mancante o non intero \"%1\"").arg(text);
        }
        if (v < 0 || v > kMaxModulePrice) {
            return QStringLiteral("prezzo del modulo %1 fuori dall'intervallo da 0 a %2 €")
                .arg(text)
                .arg(kMaxModulePrice);
        }
        return {};
    }
    if (item == QLatin1String(kPerformanceRatioItem)) {
        if (!ok) {
            return QStringLiteral("rendimento mancante o non intero \"%1\"").arg(text);
        }
        if (v < kMinPerformanceRatio || v > kMaxPerformanceRatio) {
            return QStringLiteral("rendimento %1 fuori dall'intervallo da %2 a %3 %")
                .arg(text)
                .arg(kMinPerformanceRatio)
                .arg(kMaxPerformanceRatio);
        }
        return {};
    }
    return QStringLiteral("voce sconosciuta \"%1\" (prezzo_modulo o rendimento_pr)").arg(item);
}

// Collects every problem instead of stopping at the first; row numbers in the messages are 1-based
// positions on the page.
QStringList pageProblems(const ArchivePages& pages) {
    QStringList problems;
    for (const ArchivePage page : {ArchivePage::Kits, ArchivePage::Surfaces,
                                   ArchivePage::Localities, ArchivePage::Batteries}) {
        const QStringList columns = pageColumns(page);
        const std::vector<ArchiveRow>& rows = rowsOf(pages, page);
        QHash<QString, std::size_t> names;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ArchiveRow& r = rows[i];
            const QString where = QStringLiteral("%1, riga %2").arg(pageName(page)).arg(i + 1);
            // A row of the wrong width skips its cell checks, which index the values by column.
            if (r.values.size() != columns.size()) {
                problems << QStringLiteral("%1: %2 valori al posto di %3.")
                                .arg(where)
                                .arg(r.values.size())
                                .arg(columns.size());
                continue;
            }
            if (page == ArchivePage::Localities && !isEditable(page, r, i)) {
                continue;  // derived rows were checked when read
            }
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QString problem = cellProblem(page, columns[c], r.values[c]);
                if (!problem.isEmpty()) {
                    problems
                        << QStringLiteral("%1, colonna %2: %3.").arg(where, columns[c], problem);
                }
            }
            // Duplicate names are checked on kits and batteries only, and the message points to
            // the first row with that name.
            if (page == ArchivePage::Kits || page == ArchivePage::Batteries) {
                const QString key = nameKey(r.values[0]);
                if (names.contains(key)) {
                    problems << QStringLiteral(
                                    "%1, colonna %2: il nome \"%3\" è già quello "
                                    "della riga %4.")
                                    .arg(where, columns[0], r.values[0])
                                    .arg(names[key] + 1);
                } else {
                    names.insert(key, i);
                }
            }
            if (page == ArchivePage::Localities) {
                // Month m pairs value 7+m with value 19+m (indexes 8..19 and 20..31), and the pair
                // is checked only when both parse as numbers.
                for (int m = 1; m <= 12; ++m) {
                    bool okMj = false;
                    bool okKwh = false;
                    const double mj = r.values[7 + m].toDouble(&okMj);
                    const double kwh = r.values[19 + m].toDouble(&okKwh);
                    if (okMj && okKwh) {
                        const QString problem = rules::monthPairProblem(mj, kwh);
                        if (!problem.isEmpty()) {
                            problems << QStringLiteral("%1, colonna WHh%2: %3.")
                                            .arg(where)
                                            .arg(m)
                                            .arg(problem);
                        }
                    }
                }
            }
        }
    }
    // The parameters are checked in their text form, under the same rules as on import.
    for (const auto& [item, value] :
         {std::pair{kModulePriceItem, pages.parameters.modulePrice},
          std::pair{kPerformanceRatioItem, pages.parameters.performanceRatio}}) {
        const QString problem = parameterProblem(QString::fromLatin1(item), QString::number(value));
        if (!problem.isEmpty()) {
            problems << QStringLiteral("Prezzi e parametri: %1.").arg(problem);
        }
    }
    return problems;
}

// Lists the projects that refer to `id` in any of the page's reference columns, as "id - name"
// texts ordered by project id; for kits the three columns are OR-ed, so a kit used on any line
// counts.
QStringList projectsUsing(QSqlDatabase& db, ArchivePage page, int id) {
    if (page == ArchivePage::Batteries && !hasProjectBatteryColumn(db)) {
        return {};  // an archive whose projects predate batteries: none uses one
    }
    QStringList where;
    QVariantList bound;
    for (const QString& c : referenceColumns(page)) {
        where << c + QStringLiteral("=?");
        bound << id;
    }
    QSqlQuery q = run(db,
                      QStringLiteral("SELECT id, NomeProgetto FROM %1 WHERE %2 ORDER BY id")
                          .arg(sv(schema::kProjects), where.join(QStringLiteral(" OR "))),
                      bound);
    QStringList projects;
    while (q.next()) {
        projects << QStringLiteral("%1 - %2").arg(q.value(0).toInt()).arg(q.value(1).toString());
    }
    return projects;
}

// Lists at most 10 projects and counts the rest: with 13 users the text ends with "e altri 3".
QString usedByMessage(ArchivePage page, const QString& name, const QStringList& projects) {
    constexpr qsizetype kShown = 10;
    QString what;
    bool feminine = true;  // the participle agrees with the item: usato, usata
    switch (page) {
        case ArchivePage::Kits:
            what = QStringLiteral("Il kit");
            feminine = false;
            break;
        case ArchivePage::Surfaces:
            what = QStringLiteral("La superficie");
            break;
        case ArchivePage::Localities:
            what = QStringLiteral("La località");
            break;
        case ArchivePage::Batteries:
            what = QStringLiteral("La batteria");
            break;
    }
    QString list = projects.mid(0, kShown).join(QStringLiteral(", "));
    if (projects.size() > kShown) {
        list += QStringLiteral(" e altri %1").arg(projects.size() - kShown);
    }
    return QStringLiteral("%1 \"%2\" non si può eliminare: è %3 dai progetti salvati %4.")
        .arg(what, name, feminine ? QStringLiteral("usata") : QStringLiteral("usato"), list);
}

// The checks that need no database run first, then verifyArchive, then one transaction that
// renumbers kits and surfaces before the localities, batteries and parameters are written.
// beforeCommit runs inside that transaction, and anything raised by any step rolls all of it back
// and is raised again.
void saveArchive(Database& db, std::int32_t key, const ArchivePages& before,
                 const ArchivePages& after, const std::function<void()>& beforeCommit) {
    if (db.readOnly()) {
        throw RunError(err::WriteProtected,
                       QStringLiteral("Il database %1 è in sola lettura: gli archivi non sono "
                                      "stati salvati.")
                           .arg(QDir::toNativeSeparators(db.path())));
    }
    const QStringList problems = pageProblems(after);
    if (!problems.isEmpty()) {
        refuse(QStringLiteral("Gli archivi non sono stati salvati: %1").arg(problems.first()));
    }
    // The first kit row must exist on both sides and be identical, so it keeps Id 1.
    if (after.kits.empty() || before.kits.empty() || after.kits.front() != before.kits.front()) {
        refuse(
            QStringLiteral("La prima riga dei kit, \"Nessun kit\", non si modifica né si "
                           "elimina."));
    }
    if (after.surfaces.empty()) {
        refuse(QStringLiteral("Indicare almeno una superficie."));
    }
    QSqlDatabase& sql = db.sql();
    verifyArchive(sql, key, false, db.path());
    if (!sql.transaction()) {
        fail(QStringLiteral("Impossibile iniziare la transazione."), sql.lastError());
    }
    try {
        rewriteListPage(sql, key, ArchivePage::Kits, before.kits, after.kits);
        rewriteListPage(sql, key, ArchivePage::Surfaces, before.surfaces, after.surfaces);
        // Runs before writeLocalities, whose statements name the source columns.
        addSourceColumns(sql);
        writeLocalities(sql, key, before.localities, after.localities);
        writeBatteries(sql, before.batteries, after.batteries);
        writeParameters(sql, key, after.parameters);
        if (beforeCommit) {
            beforeCommit();
        }
        if (!sql.commit()) {
            fail(QStringLiteral("Impossibile salvare gli archivi."), sql.lastError());
        }
    } catch (...) {
        sql.rollback();
        throw;
    }
}

// The id column is the 1-based row position, except for batteries: rows stored as 4 and 7 export
// as 1 and 2 on other pages, stay 4 and 7 for batteries, and a new battery exports with an empty
// id.
QByteArray exportPage(const ArchivePages& pages, ArchivePage page) {
    QByteArray out = csvHeader(page).join(QLatin1Char(',')).toUtf8() + '\n';
    int id = 0;
    for (const ArchiveRow& r : rowsOf(pages, page)) {
        ++id;
        // Batteries keep their stored Ids (none yet for a new row); the other pages number
        // their rows as the shipped files do.
        const QString shownId = page != ArchivePage::Batteries ? QString::number(id)
                                : r.id > 0                     ? QString::number(r.id)
                                                               : QString();
        out += (shownId + QLatin1Char(',') + r.values.join(QLatin1Char(','))).toUtf8() + '\n';
    }
    return out;
}

// Three lines: the prices header, then each item with its whole-number value.
QByteArray exportParameters(const ArchiveParameters& p) {
    return QByteArray(kPricesHeader) + '\n' + kModulePriceItem + ',' +
           QByteArray::number(p.modulePrice) + '\n' + kPerformanceRatioItem + ',' +
           QByteArray::number(p.performanceRatio) + '\n';
}

// Returns a copy of `pages` with only the chosen page replaced; nothing is written to the
// database. Batteries go through the local parser, and the other pages through the shared parsers,
// whose rows begin with the id field.
ArchivePages importPage(const ArchivePages& pages, ArchivePage page, const QByteArray& content,
                        const QString& fileName) {
    if (page == ArchivePage::Batteries) {
        ArchivePages result = pages;
        result.batteries = parseBatteryPage(pages.batteries, csvLines(content), fileName);
        return result;
    }
    CsvTable csv;
    switch (page) {
        // Batteries has already returned above; this case only keeps the switch complete.
        case ArchivePage::Batteries:
            break;
        case ArchivePage::Kits:
            csv = parseKits(content, fileName);
            break;
        case ArchivePage::Surfaces:
            csv = parseSurfaces(content, fileName);
            break;
        case ArchivePage::Localities:
            csv = parseLocalities(content, fileName);
            break;
    }
    ArchivePages result = pages;
    std::vector<ArchiveRow>& rows = rowsOf(result, page);
    std::vector<ArchiveRow> imported;
    if (page == ArchivePage::Localities) {
        // Localities are matched on all their values joined with commas: an identical row keeps
        // its stored Id, type and source, while any other row is new (Id 0) and typed as a table
        // row from this file.
        QHash<QString, const ArchiveRow*> stored;
        for (const ArchiveRow& r : rows) {
            stored.insert(r.values.join(QLatin1Char(',')), &r);
        }
        const QString origin = sourceJson(fileName, {});
        for (const QStringList& fields : csv.rows) {
            ArchiveRow r;
            r.values = fields.mid(1);
            const auto it = stored.constFind(r.values.join(QLatin1Char(',')));
            if (it != stored.constEnd()) {
                r = **it;
            } else {
                r.tipo = QString::fromLatin1(kTipoTabella);
                r.provenienza = origin;
            }
            imported.push_back(std::move(r));
        }
    } else {
        // Kit rows must also have unique names and a first row that is "Nessun kit" unchanged.
        for (std::size_t i = 0; i < csv.rows.size(); ++i) {
            ArchiveRow r;
            r.values = csv.rows[i].mid(1);
            // Kits and surfaces take Ids by position from the current rows, and extra rows are
            // new; a shorter file therefore drops the trailing stored rows, which rewriteListPage
            // refuses when a project uses them.
            r.id = i < rows.size() ? rows[i].id : 0;
            imported.push_back(std::move(r));
        }
        // The first kit row of the file must equal the stored first row, value by value.
        if (page == ArchivePage::Kits &&
            (imported.empty() || rows.empty() || imported.front().values != rows.front().values)) {
            refuse(QStringLiteral("%1, riga 2: la prima riga deve essere \"Nessun kit\" come "
                                  "nell'archivio.")
                       .arg(fileName));
        }
        if (page == ArchivePage::Kits) {
            QHash<QString, int> names;
            for (std::size_t i = 0; i < imported.size(); ++i) {
                const QString key = nameKey(imported[i].values[0]);
                if (names.contains(key)) {
                    refuse(QStringLiteral("%1, riga %2, colonna 2 (nomeKit): il nome \"%3\" è già "
                                          "alla riga %4.")
                               .arg(fileName)
                               .arg(i + 2)
                               .arg(imported[i].values[0])
                               .arg(names[key]));
                }
                // `names` holds file line numbers: item i sits on line i + 2, after the header.
                names.insert(key, int(i) + 2);
            }
        }
    }
    rows = std::move(imported);
    return result;
}

// Each data line is "item,value", and blank lines are skipped.
ArchiveParameters importParameters(const QByteArray& content, const QString& fileName) {
    const std::vector<QStringList> lines = csvLines(content);
    if (lines.empty() || lines[0].join(QLatin1Char(',')) != QLatin1String(kPricesHeader)) {
        refuse(QStringLiteral("%1, riga 1: intestazione \"%2\" al posto di \"%3\".")
                   .arg(fileName, lines.empty() ? QString() : lines[0].join(QLatin1Char(',')),
                        QLatin1String(kPricesHeader)));
    }
    ArchiveParameters p;
    QSet<QString> seen;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const QStringList& f = lines[i];
        const int line = int(i) + 1;
        if (f.size() == 1 && f[0].trimmed().isEmpty()) {
            continue;
        }
        if (f.size() != 2) {
            refuse(QStringLiteral("%1, riga %2: %3 campi al posto di 2.")
                       .arg(fileName)
                       .arg(line)
                       .arg(f.size()));
        }
        const QString problem = parameterProblem(f[0], f[1]);
        if (!problem.isEmpty()) {
            // The message points at column 1 (voce) for an unrecognised item, and at column 2
            // (valore) when the item is known but its value fails.
            const bool unknown = !seen.contains(f[0]) && f[0] != QLatin1String(kModulePriceItem) &&
                                 f[0] != QLatin1String(kPerformanceRatioItem);
            refuse(QStringLiteral("%1, riga %2, colonna %3 (%4): %5.")
                       .arg(fileName)
                       .arg(line)
                       .arg(unknown ? 1 : 2)
                       .arg(unknown ? QStringLiteral("voce") : QStringLiteral("valore"), problem));
        }
        // A repeated item is refused only once its value has passed the check.
        if (seen.contains(f[0])) {
            refuse(QStringLiteral("%1, riga %2, colonna 1 (voce): \"%3\" ripetuta.")
                       .arg(fileName)
                       .arg(line)
                       .arg(f[0]));
        }
        // Only the two known items get this far, so the conditional picks the right field.
        seen.insert(f[0]);
        (f[0] == QLatin1String(kModulePriceItem) ? p.modulePrice : p.performanceRatio) =
            f[1].trimmed().toInt();
    }
    // Both items must appear in the file.
    for (const char* item : {kModulePriceItem, kPerformanceRatioItem}) {
        if (!seen.contains(QLatin1String(item))) {
            refuse(QStringLiteral("%1: manca la riga \"%2\".").arg(fileName, QLatin1String(item)));
        }
    }
    return p;
}

}  // namespace solvan::data
