/*
 * Builds the program's reference archive, an SQLite file, from three CSV tables: localities,
 * surface types and kits. Each table is parsed from UTF-8 text, checked column by column against
 * the rules in referencerules.h, then written into a new file in the target's folder. Text values
 * are stored as BLOBs scrambled with the numeric key, along with a sample project, the battery
 * table and the integrity record, all in one transaction. The finished file is moved into place by
 * rename when the target is missing. An existing archive is first held exclusively and given a
 * dated backup, then overwritten page by page. replaceLocalities swaps only the locality rows of
 * an existing archive, keeping the ids that saved projects refer to.
 */
#include "data/referencebuild.h"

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
#include "data/schema.h"
#include "localities/derivation.h"
#include "localities/sourcecsv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

namespace solvan::data {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading and checking the CSV tables

enum class Kind {
    // The column is checked only against the count of rows accepted so far, not by a table rule.
    Sequence,  // the row's own id: 1, 2, 3 ... in file order, the Id it is stored under
    Checked,   // checked by the table's rule (referencerules.h)
};

using Rule = QString (*)(const QString&, const QString&);

// One header column and how its values are checked; a table's rules give the exact header, in
// order.
struct ColumnRule {
    QString name;
    Kind kind;
};

// Converts a Latin-1 name from the schema constants into a QString.
QString sv(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Every refusal of the input data is raised as err::InvalidCall with a message locating the fault.
[[noreturn]] void refuse(const QString& message) {
    throw RunError(err::InvalidCall, message);
}

// Location prefix for a whole line; line numbers count from 1, header included.
QString at(const CsvTable& t, int line) {
    return QStringLiteral("%1, riga %2").arg(t.fileName).arg(line);
}

// The column index is zero-based and printed one-based: index 0 is "colonna 1".
QString at(const CsvTable& t, int line, qsizetype column, const QString& name) {
    return QStringLiteral("%1, riga %2, colonna %3 (%4)")
        .arg(t.fileName)
        .arg(line)
        .arg(column + 1)
        .arg(name);
}

// Used where the column has no name in the rules, as for a surplus column.
QString at(const CsvTable& t, int line, qsizetype column) {
    return QStringLiteral("%1, riga %2, colonna %3").arg(t.fileName).arg(line).arg(column + 1);
}

// Stops at the first column where the header and the rules disagree. For example, with 3 rules and
// 4 fields, columns 0 to 2 must match and column 3 is refused as surplus. With 3 rules and 2
// fields, column 2 is reported missing.
void checkHeader(const CsvTable& t, const QStringList& fields,
                 const std::vector<ColumnRule>& rules) {
    // The loop runs to the larger count so that both surplus and missing names are reached. The
    // surplus test comes first so that `rules` is never indexed past its end.
    const auto expected = static_cast<qsizetype>(rules.size());
    for (qsizetype c = 0; c < std::max(fields.size(), expected); ++c) {
        if (c >= expected) {
            refuse(QStringLiteral("%1: colonna in più \"%2\" nell'intestazione.")
                       .arg(at(t, 1, c), fields[c]));
        }
        const QString& want = rules[static_cast<std::size_t>(c)].name;
        if (c >= fields.size()) {
            refuse(QStringLiteral("%1: intestazione mancante.").arg(at(t, 1, c, want)));
        }
        if (fields[c] != want) {
            refuse(QStringLiteral("%1: intestazione \"%2\" al posto di \"%3\".")
                       .arg(at(t, 1, c, want), fields[c], want));
        }
    }
}

// `check` returns an empty string when the value is acceptable and a description of the problem
// otherwise. The description is placed after the location.
void checkField(const CsvTable& t, int line, qsizetype c, const ColumnRule& rule, Rule check,
                const QString& value) {
    if (rule.kind == Kind::Sequence) {
        // t.rows holds only the rows accepted before this one, so the third data row must read
        // "3". Surrounding spaces are ignored, so " 3 " passes, and the value is still stored
        // untrimmed.
        const QString want = QString::number(t.rows.size() + 1);
        if (value.trimmed() != want) {
            refuse(QStringLiteral("%1: id \"%2\" al posto di %3 (gli id vanno numerati 1, 2, 3 "
                                  "... nell'ordine del file).")
                       .arg(at(t, line, c, rule.name), value, want));
        }
        return;
    }
    const QString problem = check(rule.name, value);
    if (!problem.isEmpty()) {
        refuse(QStringLiteral("%1: %2.").arg(at(t, line, c, rule.name), problem));
    }
    // Every value is stored as Windows-1252 bytes, one per character.
    bool fits = true;
    // Only the `fits` flag is used; the converted bytes are discarded.
    cp1252::fromUnicode(value, &fits);
    if (!fits) {
        refuse(QStringLiteral("%1: il testo \"%2\" contiene caratteri non rappresentabili in "
                              "Windows-1252.")
                   .arg(at(t, line, c, rule.name), value));
    }
}

// A locality's monthly MJ and kWh values must describe the same irradiation.
void checkMonthPairs(const CsvTable& t, int line, const QStringList& fields) {
    // The month columns are found by name in t.header, which parseTable fills from the rules, so
    // the lookup relies on the locality header containing hh1..hh12 and whh1..whh12.
    for (int m = 1; m <= 12; ++m) {
        const qsizetype hh = t.header.indexOf(QStringLiteral("hh%1").arg(m));
        const qsizetype whh = t.header.indexOf(QStringLiteral("whh%1").arg(m));
        const QString problem =
            rules::monthPairProblem(num::parseNumber(fields[hh]), num::parseNumber(fields[whh]));
        if (!problem.isEmpty()) {
            refuse(QStringLiteral("%1: %2.").arg(at(t, line, whh, t.header[whh]), problem));
        }
    }
}

// Parses and checks a whole table, throwing on the first fault, so a returned table has a valid
// header, at least one data row, and every field checked. `monthPairs` adds the cross-check of the
// locality irradiation columns.
CsvTable parseTable(const QByteArray& content, const QString& fileName,
                    const std::vector<ColumnRule>& rules, Rule check, bool monthPairs = false) {
    CsvTable t;
    t.fileName = fileName;
    for (const ColumnRule& r : rules) {
        t.header.append(r.name);
    }
    const auto expected = static_cast<qsizetype>(rules.size());

    QByteArray bytes = content;
    // A UTF-8 byte order mark at the very start is dropped before the header is read.
    if (bytes.startsWith("\xEF\xBB\xBF")) {  // byte order mark some editors write
        bytes.remove(0, 3);
    }
    // A final newline leaves an empty last piece, which the blank-line test below skips. A "\r"
    // left by CRLF line ends is chopped per line.
    const QList<QByteArray> lines = bytes.split('\n');
    bool headerSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        QByteArray raw = lines[i];
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        // A fresh decoder for each line, so an error is reported on the line that holds the bad
        // bytes.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(raw);
        if (utf8.hasError()) {
            refuse(QStringLiteral("%1: il testo non è in UTF-8.").arg(at(t, line)));
        }
        if (!headerSeen) {
            // The first line must be the header; a blank first line is refused rather than
            // skipped.
            if (text.trimmed().isEmpty()) {
                refuse(QStringLiteral("%1: intestazione mancante.").arg(at(t, line)));
            }
            checkHeader(t, text.split(QLatin1Char(',')), rules);
            headerSeen = true;
            continue;
        }
        // After the header, lines holding only whitespace are skipped wherever they occur.
        if (text.trimmed().isEmpty() && !text.contains(QChar(0))) {
            continue;
        }
        // The split honours no quoting, so a value can never contain a comma: any comma starts a
        // new column.
        const QStringList fields = text.split(QLatin1Char(','));
        // Points at the first absent column. For example, 2 fields where 3 are expected reports
        // column 3 with the rule's name.
        if (fields.size() < expected) {
            const qsizetype c = fields.size();
            refuse(QStringLiteral("%1: valore mancante (la riga ha %2 colonne invece di %3).")
                       .arg(at(t, line, c, rules[static_cast<std::size_t>(c)].name))
                       .arg(fields.size())
                       .arg(expected));
        }
        if (fields.size() > expected) {
            refuse(QStringLiteral("%1: colonna in più (la riga ha %2 colonne invece di %3).")
                       .arg(at(t, line, expected))
                       .arg(fields.size())
                       .arg(expected));
        }
        // Fields are checked left to right, and the first failure throws.
        for (qsizetype c = 0; c < expected; ++c) {
            checkField(t, line, c, rules[static_cast<std::size_t>(c)], check, fields[c]);
        }
        if (monthPairs) {
            checkMonthPairs(t, line, fields);
        }
        // Rows keep the raw texts, untrimmed, exactly as they will be scrambled and stored.
        t.rows.push_back(fields);
    }
    // Reached only when the content has no line at all.
    if (!headerSeen) {
        refuse(QStringLiteral("%1: intestazione mancante.").arg(at(t, 1)));
    }
    // A table with a header and no data rows is refused, so callers may take the first row of any
    // parsed table.
    if (t.rows.empty()) {
        refuse(QStringLiteral("%1: la tabella non ha righe di dati.").arg(t.fileName));
    }
    return t;
}

// Only a column named exactly "id" gets the sequence check; every other column goes through the
// table's rule function.
std::vector<ColumnRule> rulesOf(const QStringList& names) {
    std::vector<ColumnRule> rules;
    for (const QString& n : names) {
        rules.push_back({n, n == QLatin1String("id") ? Kind::Sequence : Kind::Checked});
    }
    return rules;
}

// The locality header is kLocalitiesHeader split on commas.
std::vector<ColumnRule> localityRules() {
    return rulesOf(QString::fromLatin1(kLocalitiesHeader).split(QLatin1Char(',')));
}

std::vector<ColumnRule> surfaceRules() {
    return rulesOf(
        {QStringLiteral("id"), QStringLiteral("tipo_superficie"), QStringLiteral("riflettanza")});
}

// The kit file's header repeats the table's column names.
std::vector<ColumnRule> kitRules() {
    // "id" first, then the kit columns in schema order.
    QStringList names{QStringLiteral("id")};
    for (const std::string_view c : schema::kKitColumns) {
        names << sv(c);
    }
    return rulesOf(names);
}

// A file that cannot be opened raises err::FileNotFound with the native path and the reason Qt
// gives.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw RunError(err::FileNotFound,
                       QStringLiteral("Impossibile leggere il file %1: %2.")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
    }
    return f.readAll();
}

// ---------------------------------------------------------------------------------------------
// Writing the database

// CSV column that feeds each scrambled column of a table, in the table's column order.
struct TableLayout {
    // The name of the table to create.
    std::string_view table;
    // Database column names, in schema order.
    std::vector<QString> dbColumns;
    // For each database column, at the same position, the index of the CSV column that feeds it.
    std::vector<qsizetype> csvIndex;
};

// Maps each database column to its CSV column. Columns listed in `renamed` are looked up under the
// CSV name given there; all others are looked up under their own name. A CSV header lacking the
// column raises err::InvalidCall.
TableLayout layout(std::string_view table, const auto& dbColumns, const CsvTable& csv,
                   const std::map<QString, QString>& renamed) {
    TableLayout l{table, {}, {}};
    for (const std::string_view c : dbColumns) {
        const QString db = sv(c);
        const auto it = renamed.find(db);
        const QString csvName = it == renamed.end() ? db : it->second;
        const qsizetype index = csv.header.indexOf(csvName);
        if (index < 0) {
            throw RunError(err::InvalidCall,
                           QStringLiteral("%1: manca la colonna %2.").arg(csv.fileName, csvName));
        }
        l.dbColumns.push_back(db);
        l.csvIndex.push_back(index);
    }
    return l;
}

// The database uses capitalised names where the CSV uses lower case. For example, the database
// column Hh3 is fed by CSV column hh3, and LatGradi by lat_gradi.
TableLayout localityLayout(const CsvTable& csv) {
    std::map<QString, QString> renamed{
        {QStringLiteral("Provincia"), QStringLiteral("provincia")},
        {QStringLiteral("Altitudine"), QStringLiteral("altitudine")},
        {QStringLiteral("LatGradi"), QStringLiteral("lat_gradi")},
        {QStringLiteral("LatPrimi"), QStringLiteral("lat_primi")},
        {QStringLiteral("Latitudine"), QStringLiteral("latitudine")},
        {QStringLiteral("LonGradi"), QStringLiteral("lon_gradi")},
        {QStringLiteral("LonPrimi"), QStringLiteral("lon_primi")},
        {QStringLiteral("Longitudine"), QStringLiteral("longitudine")},
    };
    for (int m = 1; m <= 12; ++m) {
        renamed[QStringLiteral("Hh%1").arg(m)] = QStringLiteral("hh%1").arg(m);
        renamed[QStringLiteral("WHh%1").arg(m)] = QStringLiteral("whh%1").arg(m);
    }
    return layout(schema::kLocalities, schema::kLocalityColumns, csv, renamed);
}

// Surface columns: TipoSuperficie reads tipo_superficie; riflettanza has the same name in both.
TableLayout surfaceLayout(const CsvTable& csv) {
    return layout(schema::kSurfaces, schema::kSurfaceColumns, csv,
                  {{QStringLiteral("TipoSuperficie"), QStringLiteral("tipo_superficie")},
                   {QStringLiteral("riflettanza"), QStringLiteral("riflettanza")}});
}

// Kit columns carry the same names in the CSV and the table.
TableLayout kitLayout(const CsvTable& csv) {
    return layout(schema::kKits, schema::kKitColumns, csv, {});
}

// Raises the database error with the failing statement or step in its message.
[[noreturn]] void databaseFailure(const QString& what, const QSqlError& e) {
    throw databaseError(e, QStringLiteral("Errore del database (%1).").arg(what));
}

// Runs one unprepared statement and throws on failure.
void exec(QSqlQuery& q, const QString& statement) {
    if (!q.exec(statement)) {
        databaseFailure(statement, q.lastError());
    }
}

// Creates one reference table and fills it with every CSV row in file order. Row n is stored under
// Id n, the same number the sequence check required in its id column. The locality table also gets
// the listed flag and the two provenance columns, and needs one origin per row.
void writeReferenceTable(QSqlDatabase& db, const TableLayout& l, const CsvTable& csv,
                         std::int32_t key, const std::vector<LocalityOrigin>* origins = nullptr) {
    const QString table = sv(l.table);
    QStringList defs{QStringLiteral("Id INTEGER PRIMARY KEY")};
    QStringList names{QStringLiteral("Id")};
    QStringList marks{QStringLiteral("?")};
    for (const QString& c : l.dbColumns) {
        defs.append(c + QStringLiteral(" BLOB"));
        names.append(c);
        marks.append(QStringLiteral("?"));
    }
    if (l.table == schema::kLocalities) {
        defs.append(sv(schema::kListedColumn) + QStringLiteral(" INTEGER NOT NULL DEFAULT 1"));
        defs.append(sv(schema::kSourceTypeColumn) + QStringLiteral(" TEXT"));
        defs.append(sv(schema::kSourceColumn) + QStringLiteral(" TEXT"));
        // Origins are matched to rows by position, so their count must equal the row count
        // exactly.
        if (origins == nullptr || origins->size() != csv.rows.size()) {
            throw RunError(err::InvalidCall, QStringLiteral("%1: manca la provenienza delle località.")
                                                 .arg(csv.fileName));
        }
        names.append(sv(schema::kSourceTypeColumn));
        names.append(sv(schema::kSourceColumn));
        marks.append(QStringLiteral("?"));
        marks.append(QStringLiteral("?"));
    }
    QSqlQuery q(db);
    exec(q, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", "))));

    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!q.prepare(insert)) {
        databaseFailure(insert, q.lastError());
    }
    // Ids run 1, 2, 3 ... in row order; id - 1 is also the index of the row's origin.
    int id = 0;
    for (const QStringList& row : csv.rows) {
        q.bindValue(0, ++id);
        for (std::size_t c = 0; c < l.csvIndex.size(); ++c) {
            // Each value is scrambled with the key before binding; the CSV's own id column is not
            // stored as a value.
            QByteArray scrambled = F_CodificaTesto(row[l.csvIndex[c]], key);
            if (scrambled.isNull()) {  // an empty value is an empty BLOB, never NULL
                scrambled = QByteArray("", 0);
            }
            q.bindValue(static_cast<int>(c) + 1, scrambled);
        }
        // The listed column is never bound, so its DEFAULT 1 marks every row built here as listed.
        if (origins != nullptr) {
            const LocalityOrigin& o = (*origins)[static_cast<std::size_t>(id - 1)];
            q.bindValue(static_cast<int>(l.csvIndex.size()) + 1, o.tipo);
            q.bindValue(static_cast<int>(l.csvIndex.size()) + 2, o.provenienza);
        }
        if (!q.exec()) {
            databaseFailure(insert, q.lastError());
        }
    }
}

// The sample design: a 3 kWp pitched-roof plant near Rome with one kit on phase L1.
std::map<QString, QVariant> sampleProject(const ReferenceData& d) {
    // The first row whose name matches kSampleLocality under placeKey is used; with no match, row
    // 0 is used.
    qsizetype locality = 0;  // row index; falls back to the first locality
    const qsizetype nameColumn = d.localities.header.indexOf(QStringLiteral("provincia"));
    const QString sampleKey = placeKey(QString::fromLatin1(kSampleLocality));
    for (std::size_t i = 0; i < d.localities.rows.size(); ++i) {
        if (placeKey(d.localities.rows[i][nameColumn]) == sampleKey) {
            locality = static_cast<qsizetype>(i);
            break;
        }
    }
    // These are row indices; the stored ids are one higher. kKit 5 becomes IDKitL1 6, and kNoKit 0
    // becomes id 1.
    constexpr std::size_t kSurface = 0;  // "Valore standard (terreno generico)"
    constexpr std::size_t kKit = 5;      // the 3.0 kWp kit
    constexpr std::size_t kNoKit = 0;    // "Nessun kit"
    // Checked before anything is written: kit index 5 needs at least 6 kit rows, and the surface
    // needs one row.
    if (d.surfaces.rows.empty() || d.kits.rows.size() <= kKit) {
        throw RunError(
            err::InvalidCall,
            QStringLiteral("%1: mancano i kit del progetto di esempio.").arg(d.kits.fileName));
    }
    const QStringList& surface = d.surfaces.rows[kSurface];
    const QString reflectance = surface[d.surfaces.header.indexOf(QStringLiteral("riflettanza"))];
    const QString surfaceName =
        surface[d.surfaces.header.indexOf(QStringLiteral("tipo_superficie"))];
    const qsizetype kitName = d.kits.header.indexOf(QStringLiteral("nomeKit"));

    // Keys are Progetti column names. writeProjects requires a value for every column in the
    // schema and ignores any other key.
    return {
        {QStringLiteral("NomeProgetto"), QString::fromLatin1(kSampleProjectName)},
        {QStringLiteral("Utente"), QStringLiteral("Rossi Mario")},
        {QStringLiteral("PtzaImp"), 3.0},
        {QStringLiteral("LineaMT"), QStringLiteral("M")},
        {QStringLiteral("Consumo"), 4000},
        {QStringLiteral("AreaDisp"), 30},
        {QStringLiteral("Note"),
         QStringLiteral("Tetto a falda esposto a sud, nessun ombreggiamento")},
        {QStringLiteral("IDLuogo"), static_cast<int>(locality + 1)},
        {QStringLiteral("Luogo"),
         d.localities.rows[static_cast<std::size_t>(locality)][nameColumn]},
        {QStringLiteral("Azimut"), 0},
        {QStringLiteral("Tilt"), 30},
        {QStringLiteral("coeffAlbedo"), num::parseNumber(reflectance)},
        {QStringLiteral("IDalbedo"), static_cast<int>(kSurface + 1)},
        // As the sizing window lists the surface: reflectance, one space, description.
        {QStringLiteral("DescAlbedo"), reflectance + QLatin1Char(' ') + surfaceName},
        {QStringLiteral("QtaL1"), 1},
        {QStringLiteral("IDKitL1"), static_cast<int>(kKit + 1)},
        {QStringLiteral("nomeKitL1"), d.kits.rows[kKit][kitName]},
        {QStringLiteral("QtaL2"), 1},
        {QStringLiteral("IDKitL2"), static_cast<int>(kNoKit + 1)},
        {QStringLiteral("nomeKitL2"), d.kits.rows[kNoKit][kitName]},
        {QStringLiteral("QtaL3"), 1},
        {QStringLiteral("IDKitL3"), static_cast<int>(kNoKit + 1)},
        {QStringLiteral("nomeKitL3"), d.kits.rows[kNoKit][kitName]},
    };
}

// Creates Progetti from the schema's column list and stores the sample as its single row, with id
// 1.
void writeProjects(QSqlDatabase& db, const std::map<QString, QVariant>& sample) {
    QStringList defs{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    QStringList names{QStringLiteral("id")};
    QStringList marks{QStringLiteral("?")};
    for (const schema::Column& c : schema::kProjectColumns) {
        const QString name = sv(c.name);
        QString def = name + QLatin1Char(' ') + sv(c.type);
        if (name == QLatin1String("NomeProgetto")) {
            // The save dialog compares names without regard to case.
            def += QStringLiteral(" NOT NULL COLLATE NOCASE");
        }
        defs.append(def);
        names.append(name);
        marks.append(QStringLiteral("?"));
    }
    QSqlQuery q(db);
    exec(q, QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(sv(schema::kProjects), defs.join(QStringLiteral(", "))));

    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(sv(schema::kProjects), names.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")));
    if (!q.prepare(insert)) {
        databaseFailure(insert, q.lastError());
    }
    // The sample's id is bound explicitly rather than left to AUTOINCREMENT.
    q.bindValue(0, 1);
    int i = 1;
    // Binds in schema order; a schema column missing from the sample raises err::InvalidCall
    // before the insert runs.
    for (const schema::Column& c : schema::kProjectColumns) {
        const auto it = sample.find(sv(c.name));
        if (it == sample.end()) {
            throw RunError(
                err::InvalidCall,
                QStringLiteral("Progetto di esempio senza la colonna %1.").arg(sv(c.name)));
        }
        q.bindValue(i++, it->second);
    }
    if (!q.exec()) {
        databaseFailure(insert, q.lastError());
    }
}

// Writes the whole archive into `path` inside one transaction. Any failure rolls it back and
// rethrows, so the file holds either everything or no committed data.
void writeDatabase(const QString& path, const ReferenceData& data, std::int32_t key,
                   const std::map<QString, QVariant>& sample) {
    const QString driver = QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw RunError(err::DatabaseFailure,
                       QStringLiteral("Il driver SQLite di Qt (QSQLITE) non è disponibile."));
    }
    // A random connection name keeps this connection apart from any other named connection in the
    // process.
    const QString connection = QStringLiteral("solvan-referencebuild-%1")
                                   .arg(QRandomGenerator::global()->generate64(), 0, 16);
    // Removing the connection must come after the last QSqlDatabase copy is gone.
    struct Release {
        QString name;
        ~Release() { QSqlDatabase::removeDatabase(name); }
    } release{connection};

    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        databaseFailure(QDir::toNativeSeparators(path), db.lastError());
    }
    // Any exception, whether a database failure or a RunError from a layout, rolls back, closes
    // and is rethrown.
    try {
        if (!db.transaction()) {
            databaseFailure(QStringLiteral("BEGIN"), db.lastError());
        }
        writeReferenceTable(db, localityLayout(data.localities), data.localities, key,
                            &data.origins);
        writeReferenceTable(db, surfaceLayout(data.surfaces), data.surfaces, key);
        writeReferenceTable(db, kitLayout(data.kits), data.kits, key);
        writeProjects(db, sample);
        // The battery catalogue and the projects' battery column: a new archive has both.
        ensureBatteryTable(db);
        ensureProjectBatteryColumn(db);
        // The integrity record is written last, over the tables already written in this
        // transaction.
        writeIntegrity(db, key);
        if (!db.commit()) {
            databaseFailure(QStringLiteral("COMMIT"), db.lastError());
        }
    } catch (...) {
        db.rollback();
        db.close();
        throw;
    }
    db.close();
}

// A new, empty file in `folder`, created exclusively so that two builds never share it; removed
// again (with any journal SQLite left beside it) unless release() is called.
class TemporaryFile {
public:
    // Makes up to 100 attempts with random six-hex-digit names, such as "<base>.0a3f9c.tmp".
    // NewOnly makes the open fail if the name already exists, in which case another name is tried;
    // any other open failure stops at once. All failures end in err::PathFileAccess.
    TemporaryFile(const QString& folder, const QString& baseName) {
        QFile f;
        for (int attempt = 0; attempt < 100; ++attempt) {
            f.setFileName(
                QStringLiteral("%1/%2.%3.tmp")
                    .arg(folder, baseName)
                    .arg(QRandomGenerator::global()->bounded(0x1000000), 6, 16, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                path_ = f.fileName();
                return;
            }
            if (f.exists()) {
                continue;
            }
            break;
        }
        throw RunError(err::PathFileAccess,
                       QStringLiteral("Impossibile creare un file nella cartella %1 (%2): la "
                                      "cartella è in sola lettura o il disco è pieno. Il database "
                                      "esistente non è stato toccato; scegliere un'altra "
                                      "cartella con --db o liberare spazio.")
                           .arg(QDir::toNativeSeparators(folder), f.errorString()));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Deletes the file and a "-journal" beside it unless release() has cleared the path.
    ~TemporaryFile() {
        if (!path_.isEmpty()) {
            QFile::remove(path_ + QStringLiteral("-journal"));
            QFile::remove(path_);
        }
    }
    const QString& path() const { return path_; }
    // Called after the file has been renamed into place, so the destructor leaves it alone.
    void release() { path_.clear(); }

private:
    QString path_;
};

// Copies `target` to "<target>.<yyyyMMdd-HHmmss>.bak". If that name exists, "-2", "-3" ... is
// added before ".bak" until a free name is found. A failed copy is removed and raises
// err::PathFileAccess. Returns the copy's path.
QString datedCopy(const QString& target) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = target + QLatin1Char('.') + stamp + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(copy); ++n) {
        copy = target + QLatin1Char('.') + stamp + QLatin1Char('-') + QString::number(n) +
               QStringLiteral(".bak");
    }
    QFile f(target);
    if (!f.copy(copy)) {
        const QString why = f.errorString();
        QFile::remove(copy);
        throw RunError(err::PathFileAccess,
                       QStringLiteral("Impossibile fare la copia di sicurezza %1 (%2): il database "
                                      "non è stato toccato. Controllare lo spazio libero e i "
                                      "permessi della cartella.")
                           .arg(QDir::toNativeSeparators(copy), why));
    }
    return copy;
}

// The existing archive, held exclusively as the program holds it: a journal left by a crash is
// rolled back first, and nobody else can open the file until the hold ends. A file that is not
// a database cannot be held (nor opened by anyone): `held()` is then false.
class Hold {
public:
    // Opens the archive with a busy timeout of `waitMs`. Under locking_mode EXCLUSIVE, SQLite
    // keeps the lock taken by BEGIN EXCLUSIVE even after COMMIT, until the connection closes. An
    // error classified as err::DamagedDatabase leaves held_ false instead of throwing; any other
    // error throws.
    Hold(const QString& path, int waitMs)
        : name_(QStringLiteral("solvan-hold-%1")
                    .arg(QRandomGenerator::global()->generate64(), 0, 16)) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs));
        if (!db_.open()) {
            throw databaseError(db_.lastError(), QStringLiteral("Impossibile aprire il database."),
                                path);
        }
        QSqlQuery q(db_);
        q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            const RunError e = databaseError(q.lastError(), QString(), path);
            if (e.number() != err::DamagedDatabase) {
                throw e;
            }
            return;
        }
        // Reading the schema makes SQLite actually read the file, which is where a non-database
        // file is detected.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const RunError e = databaseError(q.lastError(), QString(), path);
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
            if (e.number() != err::DamagedDatabase) {
                throw e;
            }
            return;
        }
        // The SELECT statement is released before COMMIT so that the commit is not held up by an
        // active statement.
        q.finish();
        if (!q.exec(QStringLiteral("COMMIT"))) {
            throw databaseError(q.lastError(), QString(), path);
        }
        held_ = true;
    }
    // The handle copy is dropped before removeDatabase, as Qt requires that no QSqlDatabase for
    // the connection remain alive.
    ~Hold() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool held() const { return held_; }
    // The held connection, which copyInto writes through.
    QSqlDatabase& db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
    bool held_ = false;
};

// Copies every page of the finished file `source` into the held archive with SQLite's backup
// routine: one write transaction on the archive, journalled like any other, so that a crash or
// a full disk leaves the old content whole, and no journal of the old file can ever be played
// into the new one.
void copyInto(Hold& hold, const QString& source, const QString& target) {
    // Opens the finished file on a connection of its own and copies it into the held archive's
    // main database, using the raw SQLite handles of both connections.
    const QString connection =
        QStringLiteral("solvan-source-%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    struct Release {
        QString name;
        ~Release() { QSqlDatabase::removeDatabase(name); }
    } release{connection};
    QSqlDatabase src = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    src.setDatabaseName(source);
    if (!src.open()) {
        databaseFailure(QDir::toNativeSeparators(source), src.lastError());
    }
    sqlite3* to = nativeHandle(hold.db());
    // A null result means the backup could not start; the reason is read from the destination
    // handle.
    sqlite3_backup* b = sqlite3_backup_init(to, "main", nativeHandle(src), "main");
    if (b == nullptr) {
        const int code = sqlite3_extended_errcode(to);
        const QString text = QString::fromUtf8(sqlite3_errmsg(to));
        src.close();
        throw databaseError(code, text, QStringLiteral("Impossibile sostituire il database."),
                            target);
    }
    // A page count of -1 copies all pages in one step; SQLITE_DONE means the copy is complete.
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    // The error code and message are read after finish, from the destination handle.
    const int code = sqlite3_extended_errcode(to);
    const QString text = QString::fromUtf8(sqlite3_errmsg(to));
    src.close();
    // The source handle is dropped before Release removes the connection.
    src = QSqlDatabase();
    if (rc != SQLITE_DONE) {
        // The step's own code is reported, or the handle's extended code when the step returned
        // SQLITE_OK without finishing.
        throw databaseError(rc == SQLITE_OK ? code : rc, text,
                            QStringLiteral("Impossibile sostituire il database."), target);
    }
}

// Puts a finished file where no file lies yet. A journal beside the target belongs to no
// file any more and would be played into the new one: it goes first.
void putInPlace(const QString& temporary, const QString& target) {
    // If the rename fails, the temporary file stays where it is and TemporaryFile removes it.
    QFile::remove(target + QStringLiteral("-journal"));
    QFile f(temporary);
    // QFile::rename never replaces an existing file.
    if (!f.rename(target)) {
        throw RunError(err::PathFileAccess,
                       QStringLiteral("Impossibile creare il file %1: %2.")
                           .arg(QDir::toNativeSeparators(target), f.errorString()));
    }
}

// Replaces a file that SQLite cannot open (not a database at all) in one rename.
void renameOver(const QString& temporary, const QString& target) {
    // Unlike QFile::rename, std::filesystem::rename replaces an existing file at the target.
    QFile::remove(target + QStringLiteral("-journal"));
    std::error_code ec;
    std::filesystem::rename(QFileInfo(temporary).filesystemAbsoluteFilePath(),
                            QFileInfo(target).filesystemAbsoluteFilePath(), ec);
    if (ec) {
        throw RunError(err::PathFileAccess, QStringLiteral("Impossibile sostituire il file %1: %2.")
                                                .arg(QDir::toNativeSeparators(target),
                                                     QString::fromLocal8Bit(ec.message())));
    }
}

// The plain values of a locality row as the table stores them, for comparison.
QStringList localityValues(const TableLayout& l, const QStringList& csvRow) {
    // Values in database column order, so that they compare directly with a stored row decoded
    // column by column.
    QStringList out;
    for (const qsizetype i : l.csvIndex) {
        out << csvRow[i];
    }
    return out;
}

}  // namespace

// Locality files also get the MJ/kWh month cross-check.
CsvTable parseLocalities(const QByteArray& content, const QString& fileName) {
    return parseTable(content, fileName, localityRules(), rules::localityProblem, true);
}

CsvTable parseSurfaces(const QByteArray& content, const QString& fileName) {
    return parseTable(content, fileName, surfaceRules(), rules::surfaceProblem);
}

CsvTable parseKits(const QByteArray& content, const QString& fileName) {
    return parseTable(content, fileName, kitRules(), rules::kitProblem);
}

// Public entry to datedCopy, with the same naming and failure rules.
QString keepDatedCopy(const QString& target) {
    return datedCopy(target);
}

// Derives localities from the comune and station resources. It writes them as locality CSV text
// and parses that text back, so they pass the same checks as a file would. When `origins` is
// given, it receives one entry per row, in row order: the comune type and a JSON source naming
// each station used with its distance.
CsvTable comuniLocalities(std::vector<LocalityOrigin>* origins) {
    const std::vector<localities::Station> stations =
        localities::readStations(QString::fromLatin1(kStationsResource));
    const std::vector<localities::Comune> comuni =
        localities::readComuni(QString::fromLatin1(kComuniResource));
    const std::vector<localities::DerivedLocality> derived =
        localities::deriveLocalities(comuni, stations);

    // The rows in the table's CSV form, checked by the same rules as a file of the designer's.
    QByteArray csv = QByteArray(kLocalitiesHeader) + '\n';
    // An estimate of about 200 bytes per row to limit reallocation.
    csv.reserve(derived.size() * 200);
    const QString fonte = QString::fromLatin1(localities::kStationSource);
    if (origins != nullptr) {
        origins->clear();
        origins->reserve(derived.size());
    }
    for (std::size_t i = 0; i < derived.size(); ++i) {
        const localities::DerivedLocality& d = derived[i];
        // Ids are i + 1, the numbering the sequence check requires.
        QStringList f{QString::number(i + 1),
                      d.name,
                      QString::number(d.altitude),
                      QString::number(d.lat.degrees),
                      QString::number(d.lat.minutes),
                      d.latitude,
                      QString::number(d.lon.degrees),
                      QString::number(d.lon.minutes),
                      d.longitude};
        for (const double hh : d.hh) {
            f << localities::hhText(hh);
        }
        for (const double whh : d.whh) {
            f << localities::whhText(whh);
        }
        csv += f.join(QLatin1Char(',')).toUtf8() + '\n';
        if (origins != nullptr) {
            QList<QPair<QString, double>> used;
            for (const localities::StationUse& s : d.stations) {
                used.append({s.name, s.km});
            }
            origins->push_back({QString::fromLatin1(kTipoComune), sourceJson(fonte, used)});
        }
    }
    // "comuni.csv" is the file name that appears in any error message.
    return parseLocalities(csv, QStringLiteral("comuni.csv"));
}

// Gives every row the same origin: the table type, with a source naming the file.
std::vector<LocalityOrigin> tableOrigins(const CsvTable& table) {
    const LocalityOrigin o{QString::fromLatin1(kTipoTabella), sourceJson(table.fileName, {})};
    return std::vector<LocalityOrigin>(table.rows.size(), o);
}

// An empty `localitiesPath` selects the derived comuni. Surfaces and kits are always read from
// their resources. Any read or check failure throws before anything is written.
ReferenceData loadReferenceData(const QString& localitiesPath) {
    const QString surfaces = QString::fromLatin1(kSurfacesResource);
    const QString kits = QString::fromLatin1(kKitsResource);
    ReferenceData d;
    if (localitiesPath.isEmpty()) {
        d.localities = comuniLocalities(&d.origins);
    } else {
        d.localities =
            parseLocalities(readFile(localitiesPath), QFileInfo(localitiesPath).fileName());
        d.origins = tableOrigins(d.localities);
    }
    d.surfaces = parseSurfaces(readFile(surfaces), QFileInfo(surfaces).fileName());
    d.kits = parseKits(readFile(kits), QFileInfo(kits).fileName());
    return d;
}

// Accepts only a plain decimal integer from 0 to INT32_MAX, after trimming. The checks run in
// order: empty, not a number or too large to parse, negative, fractional, above INT32_MAX, then
// characters other than ASCII 0-9. The last check refuses signs, separators and non-ASCII digits,
// even when the numeric checks passed.
std::int32_t parseKey(const QString& text) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    const QString t = text.trimmed();
    auto refuseKey = [&](const QString& why) {
        refuse(QStringLiteral("Chiave non valida \"%1\": %2. Indicare un numero intero da 0 a %3.")
                   .arg(text, why)
                   .arg(kMax));
    };
    if (t.isEmpty()) {
        refuseKey(QStringLiteral("manca il valore"));
    }
    double value = 0.0;
    try {
        value = num::parseNumber(t);
    } catch (const RunError& e) {
        refuseKey(e.number() == err::Overflow ? QStringLiteral("il numero è troppo grande")
                                              : QStringLiteral("non è un numero"));
    }
    if (value < 0.0) {
        refuseKey(QStringLiteral("la chiave non può essere negativa"));
    }
    if (value != std::floor(value)) {
        refuseKey(QStringLiteral("la chiave deve essere un numero intero"));
    }
    if (value > kMax) {
        refuseKey(QStringLiteral("la chiave supera %1").arg(kMax));
    }
    for (const QChar c : t) {
        if (!c.isDigit() || c.unicode() > 0x7F) {
            refuseKey(QStringLiteral("la chiave va scritta con sole cifre decimali"));
        }
    }
    // The value is a whole number in 0..INT32_MAX here, so the cast is exact.
    return static_cast<std::int32_t>(value);
}

// Builds a complete archive in a temporary file beside the target, then moves it into place. The
// temporary file is removed on any failure. An existing target is replaced only with `force`; the
// result's `backup` is then the dated copy. `beforeReplace` runs after the new file is built and
// immediately before the target is touched.
BuildResult buildReferenceDatabase(const ReferenceData& data, const BuildOptions& options) {
    if (options.key < 0) {
        refuse(QStringLiteral("La chiave non può essere negativa (%1).").arg(options.key));
    }
    if (options.target.trimmed().isEmpty()) {
        refuse(QStringLiteral("Percorso del database mancante."));
    }
    const QFileInfo target(options.target);
    const QString targetPath = target.absoluteFilePath();
    if (target.isDir()) {
        throw RunError(err::PathFileAccess, QStringLiteral("%1 è una cartella, non un file.")
                                                .arg(QDir::toNativeSeparators(targetPath)));
    }
    // Checked first here and rechecked after the build: if the file appeared meanwhile, the
    // hold-and-copy path is taken.
    if (target.exists() && !options.force) {
        throw RunError(err::PathFileAccess,
                       QStringLiteral("Il file %1 esiste già e non viene sostituito.")
                           .arg(QDir::toNativeSeparators(targetPath)));
    }
    // Everything that depends only on the data is settled before the first byte is written.
    const std::map<QString, QVariant> sample = sampleProject(data);

    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) {
        throw RunError(err::PathFileAccess, QStringLiteral("Impossibile creare la cartella %1.")
                                                .arg(QDir::toNativeSeparators(folder)));
    }
    // The temporary file is created in the target's own folder, so the final rename stays within
    // one file system.
    TemporaryFile temporary(folder, target.fileName());
    writeDatabase(temporary.path(), data, options.key, sample);

    BuildResult result;
    // No file at the target: the finished file is renamed there, and a rename that meets a file
    // raises instead of replacing it.
    if (!target.exists()) {
        if (options.beforeReplace) {
            options.beforeReplace();
        }
        putInPlace(temporary.path(), targetPath);
        temporary.release();
        return result;
    }
    // An existing file: held as the program holds it, copied aside, then overwritten page by
    // page in one transaction.
    Hold hold(targetPath, kSetupWaitMs);
    result.backup = datedCopy(targetPath);
    try {
        if (options.beforeReplace) {
            options.beforeReplace();
        }
        // A held archive receives the pages and the temporary file is deleted afterwards. A file
        // SQLite cannot read as a database is replaced by a plain rename.
        if (hold.held()) {
            copyInto(hold, temporary.path(), targetPath);
        } else {
            renameOver(temporary.path(), targetPath);
            temporary.release();
        }
    } catch (...) {
        // The old file is still in place, whole: its copy is not needed.
        QFile::remove(result.backup);
        throw;
    }
    return result;
}

// Replaces the localities of an existing archive inside one transaction, after a dated backup. A
// new row identical to a stored one keeps its id. Stored rows no longer in the file stay unlisted
// if a project uses them and are deleted otherwise. The designer's own rows stay untouched. The
// result counts rows added, rows kept listed and rows made unlisted.
ReplaceResult replaceLocalities(const CsvTable& localities, const ReplaceOptions& options) {
    const QString targetPath = QFileInfo(options.target).absoluteFilePath();
    std::unique_ptr<Database> db = Database::openExclusive(targetPath, options.waitMs);
    if (db->readOnly()) {
        throw RunError(err::WriteProtected,
                       QStringLiteral("Il database %1 è in sola lettura: le località non sono "
                                      "state caricate.")
                           .arg(QDir::toNativeSeparators(targetPath)));
    }
    QSqlDatabase& sql = db->sql();
    // The key must be the archive's: the new rows are scrambled with it.
    verifyArchive(sql, options.key, true, targetPath);

    ReplaceResult result;
    result.backup = datedCopy(targetPath);

    const TableLayout l = localityLayout(localities);
    const QString table = sv(schema::kLocalities);
    const QString listed = sv(schema::kListedColumn);
    if (!sql.transaction()) {
        fail(QStringLiteral("Impossibile iniziare la transazione."), sql.lastError());
    }
    try {
        // An archive from before the provenance columns: its rows are the former table's.
        addSourceColumns(sql);
        // The rows there are now, by their plain values; the ids saved projects use.
        QSqlQuery q(sql);
        q.setForwardOnly(true);
        // The locality ids that saved projects use; such a row cannot be deleted.
        if (!q.exec(QStringLiteral("SELECT DISTINCT IDLuogo FROM %1").arg(sv(schema::kProjects)))) {
            databaseFailure(QStringLiteral("IDLuogo"), q.lastError());
        }
        QSet<int> referenced;
        while (q.next()) {
            referenced.insert(q.value(0).toInt());
        }
        QStringList columns;
        for (const QString& c : l.dbColumns) {
            columns << c;
        }
        if (!q.exec(QStringLiteral("SELECT Id, %1 FROM %2 ORDER BY Id")
                        .arg(columns.join(QStringLiteral(", ")), table))) {
            databaseFailure(table, q.lastError());
        }
        // Decoded values of each stored row, mapped to its Id. If two stored rows are equal, the
        // later Id wins, because the rows arrive in Id order and insert replaces.
        QHash<QStringList, int> existing;
        QList<int> oldIds;
        // The designer's own imported rows are not part of any table: they stay, listed.
        QSet<int> own;
        {
            QSqlQuery u(sql);
            u.prepare(QStringLiteral("SELECT Id FROM %1 WHERE %2=?")
                          .arg(table, sv(schema::kSourceTypeColumn)));
            u.addBindValue(QString::fromLatin1(kTipoUtente));
            if (!u.exec()) {
                databaseFailure(table, u.lastError());
            }
            while (u.next()) {
                own.insert(u.value(0).toInt());
            }
        }
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < columns.size(); ++c) {
                values << F_DecodificaTesto(q.value(c + 1).toByteArray(), options.key);
            }
            existing.insert(values, q.value(0).toInt());
            oldIds << q.value(0).toInt();
        }
        // New ids continue from lastLocalityId, so an id once given out is never reused.
        int last = lastLocalityId(sql);

        // A row of the new file that is already stored, value for value, keeps its id; any
        // other row gets a new one: ids are never given out twice.
        QSet<int> kept;
        QSqlQuery insert(sql);
        QStringList marks;
        // One mark for Id plus one for each value column; listed is written as the literal 1,
        // followed by the two origin marks.
        for (int c = 0; c <= columns.size(); ++c) {
            marks << QStringLiteral("?");
        }
        insert.prepare(QStringLiteral("INSERT INTO %1 (Id, %2, %3, %4, %5) VALUES (%6, 1, ?, ?)")
                           .arg(table, columns.join(QStringLiteral(", ")), listed,
                                sv(schema::kSourceTypeColumn), sv(schema::kSourceColumn),
                                marks.join(QStringLiteral(", "))));
        // All rows share one origin; the table has at least one row, since parsing refuses an
        // empty table.
        const LocalityOrigin origin = tableOrigins(localities).front();
        for (const QStringList& row : localities.rows) {
            const QStringList values = localityValues(l, row);
            const auto it = existing.constFind(values);
            // A stored row can be claimed by only one new row. If the file repeats a stored row,
            // for example one stored at Id 7, the first copy keeps Id 7 and the second is inserted
            // under last + 1.
            if (it != existing.constEnd() && !kept.contains(*it)) {
                kept.insert(*it);
                continue;
            }
            insert.bindValue(0, ++last);
            for (int c = 0; c < values.size(); ++c) {
                QByteArray scrambled = F_CodificaTesto(values[c], options.key);
                if (scrambled.isNull()) {
                    scrambled = QByteArray("", 0);
                }
                insert.bindValue(c + 1, scrambled);
            }
            insert.bindValue(int(values.size()) + 1, origin.tipo);
            insert.bindValue(int(values.size()) + 2, origin.provenienza);
            if (!insert.exec()) {
                databaseFailure(table, insert.lastError());
            }
            ++result.added;
        }
        // Old rows: kept and listed when the new file holds them, kept unlisted when a
        // project refers to them, gone otherwise.
        QSqlQuery update(sql);
        update.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE Id=?").arg(table, listed));
        QSqlQuery remove(sql);
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE Id=?").arg(table));
        // For example, old Id 4 kept gets listed=1 and adds to `kept`. Id 5, absent from the file
        // but used by a project, gets listed=0 and adds to `unlisted`. Id 6, absent and unused, is
        // deleted.
        for (const int id : oldIds) {
            if (own.contains(id)) {
                continue;
            }
            if (kept.contains(id) || referenced.contains(id)) {
                update.bindValue(0, kept.contains(id) ? 1 : 0);
                update.bindValue(1, id);
                if (!update.exec()) {
                    databaseFailure(table, update.lastError());
                }
                result.kept += kept.contains(id) ? 1 : 0;
                result.unlisted += kept.contains(id) ? 0 : 1;
            } else {
                remove.bindValue(0, id);
                if (!remove.exec()) {
                    databaseFailure(table, remove.lastError());
                }
            }
        }
        // The integrity record is rewritten with the key and the highest id now given out.
        writeIntegrity(sql, options.key, last);
        // A hook run inside the transaction; an exception from it rolls everything back.
        if (options.beforeCommit) {
            options.beforeCommit();
        }
        if (!sql.commit()) {
            fail(QStringLiteral("Impossibile salvare le località."), sql.lastError());
        }
    } catch (...) {
        // The dated copy made above is left in place.
        sql.rollback();
        throw;
    }
    return result;
}

}  // namespace solvan::data
