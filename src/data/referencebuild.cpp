#include "data/referencebuild.h"

#include "core/decodifica.h"
#include "core/numbers.h"
#include "core/runerror.h"
#include "core/windows1252.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVariant>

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
    Ignored,   // the file's own id: the database numbers rows by their position instead
    Name,      // text that must be present (a locality, surface or kit name)
    Text,      // any text, possibly empty
    Number,    // a decimal number with "." as separator
    Latitude,  // a number within kMinLatitude..kMaxLatitude
};

struct ColumnRule {
    QString name;
    Kind kind;
};

QString sv(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

[[noreturn]] void refuse(const QString& message) {
    throw RunError(err::InvalidCall, message);
}

QString at(const CsvTable& t, int line) {
    return QStringLiteral("%1, riga %2").arg(t.fileName).arg(line);
}

QString at(const CsvTable& t, int line, qsizetype column, const QString& name) {
    return QStringLiteral("%1, riga %2, colonna %3 (%4)")
        .arg(t.fileName)
        .arg(line)
        .arg(column + 1)
        .arg(name);
}

QString at(const CsvTable& t, int line, qsizetype column) {
    return QStringLiteral("%1, riga %2, colonna %3").arg(t.fileName).arg(line).arg(column + 1);
}

void checkHeader(const CsvTable& t, const QStringList& fields,
                 const std::vector<ColumnRule>& rules) {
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

void checkField(const CsvTable& t, int line, qsizetype c, const ColumnRule& rule,
                const QString& value) {
    switch (rule.kind) {
        case Kind::Ignored:
        case Kind::Text:
            break;
        case Kind::Name:
            if (value.trimmed().isEmpty()) {
                refuse(QStringLiteral("%1: valore mancante.").arg(at(t, line, c, rule.name)));
            }
            break;
        case Kind::Number:
        case Kind::Latitude: {
            double v = 0.0;
            try {
                v = num::parseNumber(value);
            } catch (const RunError&) {
                refuse(QStringLiteral("%1: valore mancante o non numerico \"%2\".")
                           .arg(at(t, line, c, rule.name), value));
            }
            if (rule.kind == Kind::Latitude && (v < kMinLatitude || v > kMaxLatitude)) {
                refuse(QStringLiteral("%1: latitudine %2 fuori dall'intervallo da %3 a %4 gradi.")
                           .arg(at(t, line, c, rule.name), value, num::generalText(kMinLatitude),
                                num::generalText(kMaxLatitude)));
            }
            break;
        }
    }
    // Every value is stored as Windows-1252 bytes, one per character.
    bool fits = true;
    cp1252::fromUnicode(value, &fits);
    if (!fits) {
        refuse(QStringLiteral("%1: il testo \"%2\" contiene caratteri non rappresentabili in "
                              "Windows-1252.")
                   .arg(at(t, line, c, rule.name), value));
    }
}

CsvTable parseTable(const QByteArray& content, const QString& fileName,
                    const std::vector<ColumnRule>& rules) {
    CsvTable t;
    t.fileName = fileName;
    for (const ColumnRule& r : rules) {
        t.header.append(r.name);
    }
    const auto expected = static_cast<qsizetype>(rules.size());

    QByteArray bytes = content;
    if (bytes.startsWith("\xEF\xBB\xBF")) {  // byte order mark some editors write
        bytes.remove(0, 3);
    }
    const QList<QByteArray> lines = bytes.split('\n');
    bool headerSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        QByteArray raw = lines[i];
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(raw);
        if (utf8.hasError()) {
            refuse(QStringLiteral("%1: il testo non è in UTF-8.").arg(at(t, line)));
        }
        if (!headerSeen) {
            if (text.trimmed().isEmpty()) {
                refuse(QStringLiteral("%1: intestazione mancante.").arg(at(t, line)));
            }
            checkHeader(t, text.split(QLatin1Char(',')), rules);
            headerSeen = true;
            continue;
        }
        if (text.trimmed().isEmpty()) {
            continue;
        }
        const QStringList fields = text.split(QLatin1Char(','));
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
        for (qsizetype c = 0; c < expected; ++c) {
            checkField(t, line, c, rules[static_cast<std::size_t>(c)], fields[c]);
        }
        t.rows.push_back(fields);
    }
    if (!headerSeen) {
        refuse(QStringLiteral("%1: intestazione mancante.").arg(at(t, 1)));
    }
    if (t.rows.empty()) {
        refuse(QStringLiteral("%1: la tabella non ha righe di dati.").arg(t.fileName));
    }
    return t;
}

std::vector<ColumnRule> localityRules() {
    std::vector<ColumnRule> rules;
    const QStringList names = QString::fromLatin1(kLocalitiesHeader).split(QLatin1Char(','));
    for (const QString& n : names) {
        Kind kind = Kind::Number;
        if (n == QLatin1String("id")) {
            kind = Kind::Ignored;
        } else if (n == QLatin1String("provincia")) {
            kind = Kind::Name;
        } else if (n == QLatin1String("latitudine")) {
            kind = Kind::Latitude;
        }
        rules.push_back({n, kind});
    }
    return rules;
}

std::vector<ColumnRule> surfaceRules() {
    return {{QStringLiteral("id"), Kind::Ignored},
            {QStringLiteral("tipo_superficie"), Kind::Name},
            {QStringLiteral("riflettanza"), Kind::Number}};
}

// The kit file's header repeats the table's column names.
std::vector<ColumnRule> kitRules() {
    std::vector<ColumnRule> rules{{QStringLiteral("id"), Kind::Ignored}};
    for (const std::string_view c : schema::kKitColumns) {
        const QString name = sv(c);
        Kind kind = Kind::Number;
        if (name == QLatin1String("nomeKit")) {
            kind = Kind::Name;
        } else if (name == QLatin1String("TipoM") || name == QLatin1String("SizeM") ||
                   name == QLatin1String("Inverter") || name == QLatin1String("DescStruTER") ||
                   name == QLatin1String("DescStruFAL")) {
            kind = Kind::Text;
        }
        rules.push_back({name, kind});
    }
    return rules;
}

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
    std::string_view table;
    std::vector<QString> dbColumns;
    std::vector<qsizetype> csvIndex;
};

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

TableLayout surfaceLayout(const CsvTable& csv) {
    return layout(schema::kSurfaces, schema::kSurfaceColumns, csv,
                  {{QStringLiteral("TipoSuperficie"), QStringLiteral("tipo_superficie")},
                   {QStringLiteral("riflettanza"), QStringLiteral("riflettanza")}});
}

TableLayout kitLayout(const CsvTable& csv) {
    return layout(schema::kKits, schema::kKitColumns, csv, {});
}

[[noreturn]] void databaseFailure(const QString& what, const QSqlError& e) {
    throw RunError(err::DatabaseFailure,
                   QStringLiteral("Errore del database (%1): %2").arg(what, e.text()));
}

void exec(QSqlQuery& q, const QString& statement) {
    if (!q.exec(statement)) {
        databaseFailure(statement, q.lastError());
    }
}

void writeReferenceTable(QSqlDatabase& db, const TableLayout& l, const CsvTable& csv,
                         std::int32_t key) {
    const QString table = sv(l.table);
    QStringList defs{QStringLiteral("Id INTEGER PRIMARY KEY")};
    QStringList names{QStringLiteral("Id")};
    QStringList marks{QStringLiteral("?")};
    for (const QString& c : l.dbColumns) {
        defs.append(c + QStringLiteral(" BLOB"));
        names.append(c);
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
    int id = 0;
    for (const QStringList& row : csv.rows) {
        q.bindValue(0, ++id);
        for (std::size_t c = 0; c < l.csvIndex.size(); ++c) {
            QByteArray scrambled = F_CodificaTesto(row[l.csvIndex[c]], key);
            if (scrambled.isNull()) {  // an empty value is an empty BLOB, never NULL
                scrambled = QByteArray("", 0);
            }
            q.bindValue(static_cast<int>(c) + 1, scrambled);
        }
        if (!q.exec()) {
            databaseFailure(insert, q.lastError());
        }
    }
}

// The sample design: a 3 kWp pitched-roof plant near Rome with one kit on phase L1.
std::map<QString, QVariant> sampleProject(const ReferenceData& d) {
    qsizetype locality = 0;  // row index; falls back to the first locality
    const qsizetype nameColumn = d.localities.header.indexOf(QStringLiteral("provincia"));
    for (std::size_t i = 0; i < d.localities.rows.size(); ++i) {
        if (d.localities.rows[i][nameColumn] == QLatin1String(kSampleLocality)) {
            locality = static_cast<qsizetype>(i);
            break;
        }
    }
    constexpr std::size_t kSurface = 0;  // "Valore standard (terreno generico)"
    constexpr std::size_t kKit = 5;      // the 3.0 kWp kit
    constexpr std::size_t kNoKit = 0;    // "Nessun kit"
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
    q.bindValue(0, 1);
    int i = 1;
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

void writeDatabase(const QString& path, const ReferenceData& data, std::int32_t key,
                   const std::map<QString, QVariant>& sample) {
    const QString driver = QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw RunError(err::DatabaseFailure,
                       QStringLiteral("Il driver SQLite di Qt (QSQLITE) non è disponibile."));
    }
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
    try {
        if (!db.transaction()) {
            databaseFailure(QStringLiteral("BEGIN"), db.lastError());
        }
        writeReferenceTable(db, localityLayout(data.localities), data.localities, key);
        writeReferenceTable(db, surfaceLayout(data.surfaces), data.surfaces, key);
        writeReferenceTable(db, kitLayout(data.kits), data.kits, key);
        writeProjects(db, sample);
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
                       QStringLiteral("Impossibile creare un file nella cartella %1: %2.")
                           .arg(QDir::toNativeSeparators(folder), f.errorString()));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.isEmpty()) {
            QFile::remove(path_ + QStringLiteral("-journal"));
            QFile::remove(path_);
        }
    }
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

// Puts the finished file in the target's place in one step, so that the target is always
// either the old file or the complete new one.
void putInPlace(const QString& temporary, const QString& target, bool force) {
    if (force) {
        std::error_code ec;
        std::filesystem::rename(QFileInfo(temporary).filesystemAbsoluteFilePath(),
                                QFileInfo(target).filesystemAbsoluteFilePath(), ec);
        if (ec) {
            throw RunError(
                err::PathFileAccess,
                QStringLiteral("Impossibile sostituire il file %1: %2.")
                    .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(ec.message())));
        }
        return;
    }
    // QFile::rename never replaces an existing file.
    QFile f(temporary);
    if (!f.rename(target)) {
        throw RunError(err::PathFileAccess,
                       QStringLiteral("Impossibile creare il file %1: %2.")
                           .arg(QDir::toNativeSeparators(target), f.errorString()));
    }
}

}  // namespace

CsvTable parseLocalities(const QByteArray& content, const QString& fileName) {
    return parseTable(content, fileName, localityRules());
}

CsvTable parseSurfaces(const QByteArray& content, const QString& fileName) {
    return parseTable(content, fileName, surfaceRules());
}

CsvTable parseKits(const QByteArray& content, const QString& fileName) {
    return parseTable(content, fileName, kitRules());
}

ReferenceData loadReferenceData(const QString& localitiesPath) {
    const QString localities =
        localitiesPath.isEmpty() ? QString::fromLatin1(kLocalitiesResource) : localitiesPath;
    const QString surfaces = QString::fromLatin1(kSurfacesResource);
    const QString kits = QString::fromLatin1(kKitsResource);
    ReferenceData d;
    d.localities = parseLocalities(readFile(localities), QFileInfo(localities).fileName());
    d.surfaces = parseSurfaces(readFile(surfaces), QFileInfo(surfaces).fileName());
    d.kits = parseKits(readFile(kits), QFileInfo(kits).fileName());
    return d;
}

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
    return static_cast<std::int32_t>(value);
}

void buildReferenceDatabase(const ReferenceData& data, const BuildOptions& options) {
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
    TemporaryFile temporary(folder, target.fileName());
    writeDatabase(temporary.path(), data, options.key, sample);
    if (options.beforeReplace) {
        options.beforeReplace();
    }
    putInPlace(temporary.path(), targetPath, options.force);
    temporary.release();
}

}  // namespace solvan::data
