// The installer step: the scrambling that stores the reference tables, the checks on a locality
// table, the database the build writes, and the solvan-setup tool that ties it to the settings.
#include "core/decodifica.h"
#include "core/regsettings.h"
#include "core/runerror.h"
#include "data/referencebuild.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>

using namespace solvan;
using namespace solvan::data;

namespace {

// Converts a schema name held as a std::string_view to a QString byte for byte as Latin-1. The
// explicit length means the view needs no terminating NUL.
QString sv(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Reads a whole file from the shared data folder. If the file cannot be opened, qFatal stops the
// entire test run rather than failing one case, because every later check is built from these
// tables.
QByteArray shippedCsv(const QString& name) {
    QFile f(QStringLiteral(SOLVAN_SHARED_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(f.fileName()));
    }
    return f.readAll();
}

// The shipped CSV as rows of fields, header included.
QList<QStringList> csvRows(const QString& name) {
    QList<QStringList> rows;
    // Splits on '\n' only. Trimming each line drops the '\r' of CRLF files, and blank lines are
    // skipped. Fields are split on every comma with no quoting, so a value that contains a comma
    // becomes two fields.
    for (const QByteArray& line : shippedCsv(name).split('\n')) {
        if (!line.trimmed().isEmpty()) {
            rows.append(QString::fromUtf8(line.trimmed()).split(QLatin1Char(',')));
        }
    }
    return rows;
}

// Truncates any earlier content, so a file written twice under one name holds only the second
// bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a vanished file compares equal to an
// empty one rather than stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are listed too, and only "." and ".." are left out. A leftover temporary, journal
// or backup file beside the database therefore shows up in the comparisons that use this.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The former locality table (66 stations) with one line changed by `edit` (lines counted from 1, the
// header being line 1).
QByteArray localitiesWith(int line, const std::function<void(QStringList&)>& edit) {
    // Lines stay raw bytes split on '\n', so any trailing blank line or '\r' survives the round
    // trip and the join rebuilds the file unchanged apart from the edited line. For example,
    // localitiesWithCell(5, 12, "x") replaces field 12 of the fourth data row, that is f[11], and
    // leaves the header and the other 65 station lines as shipped.
    QList<QByteArray> lines = shippedCsv(QStringLiteral("localities.csv")).split('\n');
    QStringList fields = QString::fromUtf8(lines[line - 1]).split(QLatin1Char(','));
    edit(fields);
    lines[line - 1] = fields.join(QLatin1Char(',')).toUtf8();
    return lines.join('\n');
}

QByteArray localitiesWithCell(int line, int column, const QString& value) {
    // Columns are counted from 1 like lines, so column 12 is f[11].
    return localitiesWith(line, [&](QStringList& f) { f[column - 1] = value; });
}

// A read-only view of a built database.
class Db {
public:
    // Each view registers its own connection name, with a random 64-bit suffix, so several open
    // views and the test's writable connection never share a name. The read-only open option keeps
    // the checks from altering the file under test. A file that cannot be opened stops the whole
    // run.
    explicit Db(const QString& path)
        : name_(QStringLiteral("tst-%1").arg(QRandomGenerator::global()->generate64())) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            qFatal("cannot open %s", qPrintable(path));
        }
    }
    ~Db() {
        // The named connection is closed and then removed. rows() lets its QSqlQuery go out of
        // scope before it returns, so no query still holds the connection at this point.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // Copies are forbidden because two copies would share name_ and the second destructor would
    // remove a connection that no longer exists.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    QList<QVariantList> rows(const QString& sql) const {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql)) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i) {
                row.append(q.value(i));
            }
            out.append(row);
        }
        return out;
    }
    QVariant value(const QString& sql) const {
        const QList<QVariantList> r = rows(sql);
        // Gives the first column of the first row, or an invalid QVariant when the query returns
        // no rows.
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    QString text(const QString& sql, std::int32_t key) const {
        // Reads one stored BLOB as bytes and descrambles it to text with the given key. A key
        // other than the one the database was built with gives different text.
        return F_DecodificaTesto(value(sql).toByteArray(), key);
    }

private:
    // The connection name, unique per view.
    QString name_;
};

// The settings file the tool writes below a configuration folder, read as plain text so that
// no settings cache of this process stands between the file and the test.
QMap<QString, QString> settingsIn(const QString& configHome) {
    // Collects only the key=value lines inside the [DataBase] section. Any later '[' header ends
    // the section. section(0, 0) takes the text before the first '=' and section(1) keeps
    // everything after it, so a value that itself holds '=' is kept whole.
    QMap<QString, QString> values;
    const QByteArray text = readAll(configHome + QStringLiteral("/Norvesta/Solvan/1.2.conf"));
    bool inSection = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QLatin1String("[DataBase]");
        } else if (inSection && line.contains(QLatin1Char('='))) {
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }
    return values;
}

struct Run {
    // Stays -1 when the tool did not start, timed out or crashed, so every exit-code comparison in
    // the tool tests fails in those cases.
    int exitCode = -1;
    QString out;
    QString err;
};

}  // namespace

// Each private slot is one test case run in declaration order. A slot ending in _data feeds rows,
// by tag, to the slot of the same name without the suffix.
class TestReferenceBuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void codificaRoundTrip_data();
    void codificaRoundTrip();
    void codificaWindows1252Text();
    void shortTexts();

    void buildsShippedTables();
    void sampleProject();
    void ownLocalityTable();
    void malformedLocalities_data();
    void malformedLocalities();
    void keyText_data();
    void keyText();
    void existingFileNeedsForce();
    void failedBuildLeavesTargetAlone();

    void setupInstallsAndChecks();
    void setupKeepsExistingDatabase();
    void setupLoadsLocalitiesKeepingProjects();
    void setupRefusesBadKey_data();
    void setupRefusesBadKey();
    void setupRefusesMalformedLocalities();

private:
    // Runs solvan-setup with its settings and data folders below `home`.
    Run setup(const QStringList& args, const QString& home) const;
    // A fresh folder for one case.
    QString folder(const QString& name) const;

    // The one temporary root under which every case gets its folder; it is deleted with the test
    // object.
    QTemporaryDir tmp_;
    // The shipped tables, loaded once in initTestCase and reused by every build that does not
    // bring its own locality table.
    ReferenceData shipped_;
};

void TestReferenceBuild::initTestCase() {
    // Every folder() call and every settings path depends on the temporary root existing.
    QVERIFY(tmp_.isValid());
    // This process reads the tool's settings through CRegSettings below the same folders as the
    // tool in setupInstallsAndChecks; set before anything here touches the settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp_.filePath(QStringLiteral("main/config"))));
    // Both variables must point at main before CRegSettings or any other settings object is first
    // used in this process. Otherwise the process would read the user's real configuration instead
    // of the file the tool writes.
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp_.filePath(QStringLiteral("main/data"))));
    // Db and the writable connection both need the SQLite driver, so its absence stops the run
    // here rather than in each case.
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
    // No argument: the shipped locality table is the source, as opposed to ownLocalityTable, which
    // passes a file of its own.
    shipped_ = loadReferenceData();
}

QString TestReferenceBuild::folder(const QString& name) const {
    const QString path = tmp_.filePath(name);
    // mkpath also creates missing parents and succeeds when the folder already exists. Calling
    // this twice with one name therefore returns the same folder, with whatever it already holds.
    if (!QDir().mkpath(path)) {
        qFatal("cannot create %s", qPrintable(path));
    }
    return path;
}

Run TestReferenceBuild::setup(const QStringList& args, const QString& home) const {
    QProcess p;
    // The child inherits this process's environment with only the two XDG folders replaced. The
    // tool therefore writes its settings to home/config and its default database to home/data,
    // never to the user's folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-setup"), args);
    Run r;
    // waitForFinished also returns false when the program could not be started. That case, a
    // timeout after 60 s and a crash all return r with exitCode -1.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        qWarning("solvan-setup did not finish: %s", qPrintable(p.errorString()));
        return r;
    }
    r.exitCode = p.exitCode();
    // Output is read only after the process has ended, so both streams are complete.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// ---------------------------------------------------------------------------------------------
// Scrambling

void TestReferenceBuild::codificaRoundTrip_data() {
    // The key is passed through unchanged to F_Codifica and F_Decodifica.
    QTest::addColumn<std::int32_t>("key");
    // Around the moduli of the four multipliers (233, 486, 52, 998), and big keys.
    for (const std::int32_t key : {0, 1, 51, 52, 232, 233, 485, 486, 997, 998, 4711, 999999,
                                   123456789, std::numeric_limits<std::int32_t>::max()}) {
        QTest::addRow("key %d", key) << key;
    }
}

void TestReferenceBuild::codificaRoundTrip() {
    QFETCH(std::int32_t, key);
    // The generator seed depends only on the key, so every row draws the same bytes on every run
    // and a failing length and sample can be reproduced.
    QRandomGenerator gen(static_cast<quint32>(key) ^ 0x5eedu);
    // Lengths 0 to 40, with 20 random byte strings each, cover the empty string, the one- and
    // two-byte cases that shortTexts spells out, and every byte value including 0.
    for (int length = 0; length <= 40; ++length) {
        for (int sample = 0; sample < 20; ++sample) {
            QByteArray plain(length, Qt::Uninitialized);
            for (char& c : plain) {
                c = static_cast<char>(gen.bounded(256));
            }
            // Scrambling keeps the length, so a BLOB holds exactly one byte per plain byte.
            const QByteArray stored = F_Codifica(plain, key);
            QCOMPARE(stored.size(), plain.size());
            QCOMPARE(F_Decodifica(stored, key), plain);
            // Both directions: the two are inverse permutations of the byte strings.
            QCOMPARE(F_Codifica(F_Decodifica(plain, key), key), plain);
        }
    }
}

void TestReferenceBuild::codificaWindows1252Text() {
    const QStringList texts{QStringLiteral("Forlì"),
                            QStringLiteral("30°"),
                            QStringLiteral("€"),
                            QStringLiteral("Città di Castello"),
                            QStringLiteral("Sant’Antioco"),  // U+2019, byte 0x92
                            QStringLiteral("Telai in alluminio inclinati 30° zavorrabili"),
                            QString()};
    // Keys 0, 7 and 999999. The last is the top of the range the tool draws random keys from, as
    // checked in setupInstallsAndChecks.
    for (const std::int32_t key : {0, 7, 999999}) {
        for (const QString& text : texts) {
            bool ok = false;
            // F_CodificaTesto maps each character to one Windows-1252 byte before scrambling and
            // reports through ok whether every character had such a byte. The empty QString gives
            // an empty array and succeeds.
            const QByteArray stored = F_CodificaTesto(text, key, &ok);
            QVERIFY2(ok, qPrintable(text));
            QCOMPARE(stored.size(), text.size());  // one byte per character
            QCOMPARE(F_DecodificaTesto(stored, key), text);
        }
    }
    // ok starts true, so the check below proves the function itself sets it to false.
    bool ok = true;
    F_CodificaTesto(QStringLiteral("Łódź"), 0, &ok);  // Ł is not in the code page
    QVERIFY(!ok);
}

void TestReferenceBuild::shortTexts() {
    // One character: no pass reaches it.
    for (const std::int32_t key : {0, 5, 999999}) {
        // Every one of the 256 byte values, for three keys, comes back unchanged in both
        // directions.
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, static_cast<char>(b));
            QCOMPARE(F_Decodifica(one, key), one);
            QCOMPARE(F_Codifica(one, key), one);
        }
    }
    // Two characters, key 0 (k1 = 11, k2 = 7): passes A and B have no third byte to work on.
    //   C: a1 = (66*7 mod 256) xor 66 xor 65 = 206 xor 66 xor 65 = 205
    //   D: a2 = (205*11 mod 256) xor 205 xor 66 = 207 xor 205 xor 66 = 64
    const QByteArray two("\xCD\x40", 2);
    // F_Decodifica applied to the plain text gives the bytes worked out above, and F_Codifica on
    // those bytes gives the text back, so the two directions are checked against hand-computed
    // numbers and not only against each other.
    QCOMPARE(F_Decodifica(QByteArrayLiteral("AB"), 0), two);
    QCOMPARE(F_Codifica(two, 0), QByteArrayLiteral("AB"));
    // Three characters, key 0 (k3 = 5, k4 = 3), so that A and B act too:
    //   A: a1 = (98*3 mod 256) xor 99 xor 97 = 36
    //   B: a3 = (98*5 mod 256) xor 36 xor 99 = 173
    //   C: a1 = (98*7 mod 256) xor 98 xor 36 = 232; a2 = (173*7 mod 256) xor 173 xor 98 = 116
    //   D: a3 = (116*11 mod 256) xor 116 xor 173 = 37; a2 = (232*11 mod 256) xor 232 xor 116 = 100
    const QByteArray three("\xE8\x64\x25", 3);
    // The same check for three bytes, where all four passes change something.
    QCOMPARE(F_Decodifica(QByteArrayLiteral("abc"), 0), three);
    QCOMPARE(F_Codifica(three, 0), QByteArrayLiteral("abc"));
}

// ---------------------------------------------------------------------------------------------
// The build

void TestReferenceBuild::buildsShippedTables() {
    // Build options in order: target path, key, whether an existing file may be replaced, and a
    // hook run once the new file is complete (see failedBuildLeavesTargetAlone).
    constexpr std::int32_t key = 4711;
    const QString dir = folder(QStringLiteral("shipped"));
    const QString path = dir + QStringLiteral("/solvan.db");
    buildReferenceDatabase(shipped_, {path, key, false, {}});
    QCOMPARE(entries(dir), QStringList{QStringLiteral("solvan.db")});  // no temporary left

    Db db(path);
    // With the rollback journal in "delete" mode, no journal or WAL file is left beside the
    // database once the build has finished, which matches the single entry checked above.
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));

    // One expected table. columns are the stored names in table order, and csvColumns give,
    // position by position, the header name whose value each stored column must descramble to.
    struct Table {
        std::string_view name;
        QString csv;  // the shipped CSV file; empty: the derived locality table
        int rows;
        QStringList columns;     // scrambled columns, in table order
        QStringList csvColumns;  // the CSV column that feeds each
    };
    // The locality columns are fed in order by the header fields after id. Removing id leaves one
    // CSV name per stored column.
    QStringList localityCsv = QString::fromLatin1(kLocalitiesHeader).split(QLatin1Char(','));
    localityCsv.removeFirst();  // id
    QStringList localityColumns, surfaceColumns, kitColumns;
    for (const auto c : schema::kLocalityColumns) {
        localityColumns.append(sv(c));
    }
    for (const auto c : schema::kSurfaceColumns) {
        surfaceColumns.append(sv(c));
    }
    for (const auto c : schema::kKitColumns) {
        kitColumns.append(sv(c));
    }
    // The locality table is derived, with 7894 rows in place of the 66 stations of the shipped
    // file, so its expected text comes from shipped_ rather than from a CSV. Surfaces map two
    // stored columns onto differently named CSV columns. Kits use the same names on both sides.
    const std::vector<Table> tables{
        {schema::kLocalities, QString(), 7894, localityColumns, localityCsv},
        {schema::kSurfaces,
         QStringLiteral("surfaces.csv"),
         16,
         surfaceColumns,
         {QStringLiteral("tipo_superficie"), QStringLiteral("riflettanza")}},
        {schema::kKits, QStringLiteral("kits.csv"), 11, kitColumns, kitColumns},
    };
    for (const Table& t : tables) {
        const QString table = sv(t.name);
        // Id INTEGER PRIMARY KEY, then every value column as a BLOB, in the schema's order.
        QStringList names, types;
        // table_info gives one row per column in declared order: cid, name, type and so on. So
        // c[1] is the name and c[2] the declared type.
        for (const QVariantList& c : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            names.append(c[1].toString());
            types.append(c[2].toString());
        }
        // The three extra locality columns sit at the end. Taking them off in reverse order,
        // Provenienza, Tipo, InLista, leaves the same Id-plus-BLOBs shape that the generic check
        // below expects of every table.
        if (t.name == schema::kLocalities) {
            // Then whether the sizing window lists the row (1 for every row of a new build) and
            // the row's provenance, plain.
            QCOMPARE(names.takeLast(), QStringLiteral("Provenienza"));
            QCOMPARE(types.takeLast(), QStringLiteral("TEXT"));
            QCOMPARE(names.takeLast(), QStringLiteral("Tipo"));
            QCOMPARE(types.takeLast(), QStringLiteral("TEXT"));
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM UNI10349K WHERE Tipo<>'comune'"))
                         .toInt(),
                     0);
            QCOMPARE(names.takeLast(), QStringLiteral("InLista"));
            QCOMPARE(types.takeLast(), QStringLiteral("INTEGER"));
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM UNI10349K WHERE InLista<>1"))
                         .toInt(),
                     0);
        }
        QCOMPARE(names, QStringList{QStringLiteral("Id")} + t.columns);
        QCOMPARE(types.takeFirst(), QStringLiteral("INTEGER"));
        QCOMPARE(types, QStringList(t.columns.size(), QStringLiteral("BLOB")));

        // Ids 1..N in file order; every value descrambles to the CSV text exactly as written
        // (for the localities, as the derivation writes it).
        QList<QStringList> csv;
        // The expected locality text is the derivation's output held in memory, with its header in
        // row 0 so that indexing matches csvRows, which also keeps the header.
        if (t.csv.isEmpty()) {
            csv.append(shipped_.localities.header);
            for (const QStringList& row : shipped_.localities.rows) {
                csv.append(row);
            }
        } else {
            csv = csvRows(t.csv);
        }
        const QStringList header = csv.first();
        // With Id declared INTEGER PRIMARY KEY, rowid is the Id itself. Ordering by rowid and
        // requiring r + 1 proves the ids run 1..N with no gap, in the order the rows were written.
        const QList<QVariantList> rows =
            db.rows(QStringLiteral("SELECT Id, %1 FROM %2 ORDER BY rowid")
                        .arg(t.columns.join(QLatin1Char(',')), table));
        QCOMPARE(rows.size(), t.rows);
        QCOMPARE(csv.size() - 1, t.rows);
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r][0].toInt(), r + 1);
            for (int c = 0; c < t.columns.size(); ++c) {
                const QVariant v = rows[r][c + 1];
                QCOMPARE(v.typeId(), QMetaType::QByteArray);  // a BLOB, never NULL, even if empty
                // The expected cell is found by header name, so the CSV may order its columns
                // differently from the table.
                const QString expected = csv[r + 1][header.indexOf(t.csvColumns[c])];
                // For example, an empty CSV field must descramble to an empty string from an empty
                // BLOB, which is the case of TipoM for kit 1 below.
                QCOMPARE(F_DecodificaTesto(v.toByteArray(), key), expected);
            }
        }
        for (const QString& c : t.columns) {
            // typeof asks SQLite itself, independently of how the driver maps values to QVariant,
            // that no value of the column is stored as NULL, text or a number.
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM %1 WHERE typeof(%2) <> 'blob'")
                                  .arg(table, c))
                         .toInt(),
                     0);
        }
    }

    // A few cells spelled out, independent of the CSV reading above.
    const auto cell = [&](const char* table, const char* column, int id) {
        // Id is inserted as a number into the SQL. Every cell below is read with the build's key
        // 4711.
        return db.text(QStringLiteral("SELECT %1 FROM %2 WHERE Id=%3")
                           .arg(QLatin1String(column), QLatin1String(table))
                           .arg(id),
                       key);
    };
    // Agliè 001001, 45.36800 7.76800, 315 m: 45° 22.08' → 45° 22'.
    QCOMPARE(cell("UNI10349K", "Provincia", 1), QStringLiteral("Agliè (TO)"));
    // Altitude is kept as the plain integer text of the source.
    QCOMPARE(cell("UNI10349K", "Altitudine", 1), QStringLiteral("315"));
    QCOMPARE(cell("UNI10349K", "Latitudine", 1), QStringLiteral("45.36800"));
    QCOMPARE(cell("UNI10349K", "LatPrimi", 1), QStringLiteral("22"));
    // Roma 058091 is the 4718th comune; January 1.909689 → 1.910, 6.876 → 6.88 (tst_derivation).
    QCOMPARE(cell("UNI10349K", "Provincia", 4718), QStringLiteral("Roma (RM)"));
    QCOMPARE(cell("UNI10349K", "WHh1", 4718), QStringLiteral("1.910"));
    QCOMPARE(cell("UNI10349K", "Hh1", 4718), QStringLiteral("6.88"));
    QCOMPARE(cell("RiflettanzaK", "riflettanza", 1), QStringLiteral("0.20"));
    QCOMPARE(cell("RiflettanzaK", "TipoSuperficie", 1),
             QStringLiteral("Valore standard (terreno generico)"));
    QCOMPARE(cell("KitImpiantiK", "nomeKit", 6), QStringLiteral("KIT 3.0 kWp poli"));
    QCOMPARE(cell("KitImpiantiK", "DescStruTER", 2),
             QStringLiteral("Telai in alluminio inclinati 30° zavorrabili per tetto piano"));
    // An empty kit field is stored as an empty BLOB and comes back as an empty string, not as a
    // null.
    QCOMPARE(cell("KitImpiantiK", "TipoM", 1), QString());
    // Stored scrambled, not in plain text.
    QVERIFY(db.value(QStringLiteral("SELECT Provincia FROM UNI10349K WHERE Id=1")).toByteArray() !=
            QByteArrayLiteral("Agli\xe8 (TO)"));
}

void TestReferenceBuild::sampleProject() {
    const QString path = folder(QStringLiteral("sample")) + QStringLiteral("/solvan.db");
    // Key 3. The sample project is written alongside the reference tables, so its row can be
    // checked here.
    buildReferenceDatabase(shipped_, {path, 3, false, {}});
    Db db(path);

    QStringList names, types;
    for (const QVariantList& c : db.rows(QStringLiteral("PRAGMA table_info(Progetti)"))) {
        names.append(c[1].toString());
        types.append(c[2].toString());
    }
    // The expected layout is id INTEGER first, then the schema's project columns with their
    // declared types, and IDBatteria last.
    QStringList expectedNames{QStringLiteral("id")}, expectedTypes{QStringLiteral("INTEGER")};
    for (const schema::Column& c : schema::kProjectColumns) {
        expectedNames.append(sv(c.name));
        expectedTypes.append(sv(c.type));
    }
    // The battery of a project comes last (archives of earlier releases lack it).
    expectedNames.append(QStringLiteral("IDBatteria"));
    expectedTypes.append(QStringLiteral("INTEGER"));
    QCOMPARE(names, expectedNames);
    QCOMPARE(types, expectedTypes);

    // SELECT * returns the columns in the same order that table_info listed them, so expected
    // lines up with names.
    const QList<QVariantList> rows = db.rows(QStringLiteral("SELECT * FROM Progetti"));
    QCOMPARE(rows.size(), 1);
    const QVariantList& p = rows.first();
    const QVariantList expected{
        1,
        QStringLiteral("PROGETTO ESEMPIO"),
        QStringLiteral("Rossi Mario"),
        3.0,
        QStringLiteral("M"),
        4000,
        30,
        QStringLiteral("Tetto a falda esposto a sud, nessun ombreggiamento"),
        4718,
        QStringLiteral("Roma (RM)"),
        0,
        30,
        0.2,
        1,
        QStringLiteral("0.20 Valore standard (terreno generico)"),
        1,
        6,
        QStringLiteral("KIT 3.0 kWp poli"),
        1,
        1,
        QStringLiteral("Nessun kit"),
        1,
        1,
        QStringLiteral("Nessun kit"),
        0};
    QCOMPARE(p.size(), expected.size());
    for (int i = 0; i < p.size(); ++i) {
        // A mismatch reports the column name and the value read.
        QVERIFY2(p[i] == expected[i],
                 qPrintable(QStringLiteral("column %1: %2").arg(names[i], p[i].toString())));
    }
    // Numbers are stored as numbers, not as text.
    QCOMPARE(db.value(QStringLiteral("SELECT typeof(PtzaImp) || typeof(Consumo) FROM Progetti")),
             QVariant(QStringLiteral("realinteger")));
    // Names are compared without regard to case, as the save dialog's duplicate check does.
    QCOMPARE(db.value(QStringLiteral(
                          "SELECT count(*) FROM progetti WHERE NomeProgetto='progetto esempio'"))
                 .toInt(),
             1);
}

void TestReferenceBuild::ownLocalityTable() {
    // Two localities, neither of them Rome, one with a name beyond ASCII and latitudes on the
    // edges of the accepted band.
    const QList<QByteArray> shipped = shippedCsv(QStringLiteral("localities.csv")).split('\n');
    QStringList forli = QString::fromUtf8(shipped[1]).split(QLatin1Char(','));
    forli[1] = QStringLiteral("Forlì");
    // 35 and 48.0 are the ends of the accepted band; 34.9 and 48.1 are refused in
    // malformedLocalities.
    forli[5] = QStringLiteral("35");
    QStringList north = QString::fromUtf8(shipped[8]).split(QLatin1Char(','));
    // The eighth data row would carry id 8, and ids must run without gaps from 1 ("ids out of
    // order").
    north[0] = QStringLiteral("2");  // ids run 1, 2, 3 ... in file order
    north[5] = QStringLiteral("48.0");
    // CRLF line ends and a trailing empty line check that the loader accepts both.
    const QByteArray csv = shipped[0] + "\r\n" + forli.join(QLatin1Char(',')).toUtf8() + "\r\n" +
                           north.join(QLatin1Char(',')).toUtf8() + "\r\n\r\n";

    const QString dir = folder(QStringLiteral("own"));
    writeFile(dir + QStringLiteral("/mie.csv"), csv);
    // Loading from a path replaces only the locality table; the surfaces still come from the
    // shipped file, hence 16.
    const ReferenceData data = loadReferenceData(dir + QStringLiteral("/mie.csv"));
    // The rows are a std container, so the counts compare as std::size_t.
    QCOMPARE(data.localities.rows.size(), std::size_t{2});
    QCOMPARE(data.surfaces.rows.size(), std::size_t{16});

    const QString path = dir + QStringLiteral("/solvan.db");
    buildReferenceDatabase(data, {path, 0, false, {}});
    Db db(path);
    // An own table is stored row for row, 2 rows, not expanded the way the shipped stations become
    // 7894 comuni.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM UNI10349K")).toInt(), 2);
    QCOMPARE(db.text(QStringLiteral("SELECT Provincia FROM UNI10349K WHERE Id=1"), 0),
             QStringLiteral("Forlì"));
    // Latitude text is kept exactly as written, "48.0", not reformatted.
    QCOMPARE(db.text(QStringLiteral("SELECT Latitudine FROM UNI10349K WHERE Id=2"), 0),
             QStringLiteral("48.0"));
    // No Roma (Ciampino): the sample project stands at the first locality.
    QCOMPARE(db.value(QStringLiteral("SELECT IDLuogo FROM Progetti")).toInt(), 1);
    // The sample project's locality name follows the table's first row.
    QCOMPARE(db.value(QStringLiteral("SELECT Luogo FROM Progetti")).toString(),
             QStringLiteral("Forlì"));
}

void TestReferenceBuild::malformedLocalities_data() {
    QTest::addColumn<QByteArray>("content");
    // Compared with contains, so a row may give the whole message or just the part that names the
    // line and column.
    QTest::addColumn<QString>("message");  // the whole message, or the part naming the place

    QTest::newRow("month not numeric")
        << localitiesWithCell(5, 12, QStringLiteral("x"))
        << QStringLiteral(
               "localities.csv, riga 5, colonna 12 (hh3): valore mancante o non numerico \"x\".");
    QTest::newRow("month empty") << localitiesWithCell(5, 12, QString())
                                 << QStringLiteral("riga 5, colonna 12 (hh3): valore mancante");
    QTest::newRow("decimal comma") << localitiesWithCell(67, 33, QStringLiteral("1,2"))
                                   << QStringLiteral("riga 67, colonna 34: colonna in più");
    // Removing column 12 shifts the later fields left. The row has 32 fields, and the first one
    // missing is reported as the last column, 33, whh12.
    QTest::newRow("month left out")
        << localitiesWith(5, [](QStringList& f) { f.removeAt(11); })
        << QStringLiteral(
               "riga 5, colonna 33 (whh12): valore mancante (la riga ha 32 colonne invece di 33)");
    QTest::newRow("column too many")
        << localitiesWith(5, [](QStringList& f) { f.append(QStringLiteral("1")); })
        << QStringLiteral("riga 5, colonna 34: colonna in più");
    // Header names are checked one by one against the expected header.
    QTest::newRow("header renamed")
        << localitiesWithCell(1, 10, QStringLiteral("hh01"))
        << QStringLiteral("riga 1, colonna 10 (hh1): intestazione \"hh01\"");
    // The last header field is removed, so column 33 lacks its name.
    QTest::newRow("header short") << localitiesWith(1, [](QStringList& f) {
        f.removeLast();
    }) << QStringLiteral("riga 1, colonna 33 (whh12): intestazione mancante");
    QTest::newRow("latitude 34.9")
        << localitiesWithCell(3, 6, QStringLiteral("34.9"))
        << QStringLiteral("riga 3, colonna 6 (latitudine): latitudine 34.9 fuori");
    QTest::newRow("latitude 48.1")
        << localitiesWithCell(3, 6, QStringLiteral("48.1"))
        << QStringLiteral("riga 3, colonna 6 (latitudine): latitudine 48.1 fuori");
    // Numbers must be plain. "12m", a blank cell and "12;6" are each refused where they stand.
    QTest::newRow("altitude with unit") << localitiesWithCell(4, 3, QStringLiteral("12m"))
                                        << QStringLiteral("riga 4, colonna 3 (altitudine)");
    QTest::newRow("minutes missing") << localitiesWithCell(4, 8, QStringLiteral(" "))
                                     << QStringLiteral("riga 4, colonna 8 (lon_primi)");
    QTest::newRow("longitude with semicolon") << localitiesWithCell(4, 9, QStringLiteral("12;6"))
                                              << QStringLiteral("riga 4, colonna 9 (longitudine)");
    // A name with a character outside Windows-1252 could not be stored in the
    // one-byte-per-character encoding.
    QTest::newRow("name not Windows-1252") << localitiesWithCell(6, 2, QStringLiteral("Łódź"))
                                           << QStringLiteral("riga 6, colonna 2 (provincia)");
    QTest::newRow("name empty") << localitiesWithCell(6, 2, QString())
                                << QStringLiteral(
                                       "riga 6, colonna 2 (provincia): valore mancante.");
    // The placeholder text is swapped at byte level for "Forl" followed by the single byte 0xEC,
    // which is not valid UTF-8. The error names only the line.
    QTest::newRow("not UTF-8") << localitiesWith(
                                      7, [](QStringList& f) { f[1] = QStringLiteral("FORLI"); })
                                      .replace("FORLI", "Forl\xEC")
                               << QStringLiteral("riga 7: il testo non è in UTF-8");
    // A header with no data rows is refused, naming only the file.
    QTest::newRow("header only") << QByteArray(kLocalitiesHeader) + '\n'
                                 << QStringLiteral(
                                        "localities.csv: la tabella non ha righe di dati");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("riga 1: intestazione mancante");
    QTest::newRow("ids out of order")
        << localitiesWithCell(4, 1, QStringLiteral("4"))
        << QStringLiteral("riga 4, colonna 1 (id): id \"4\" al posto di 3");
    // NUL and tab are both control characters. The second row checks only that the error points at
    // the name cell.
    QTest::newRow("NUL in a name")
        << localitiesWithCell(6, 2, QStringLiteral("Bari") + QChar(0) + QStringLiteral("X"))
        << QStringLiteral("riga 6, colonna 2 (provincia): il testo contiene caratteri di "
                          "controllo.");
    QTest::newRow("tab in a name") << localitiesWithCell(6, 2, QStringLiteral("Ba\tri"))
                                   << QStringLiteral("riga 6, colonna 2 (provincia)");
    // Irradiation values must lie from 0 to 40 MJ/m².
    QTest::newRow("irradiation 41 MJ")
        << localitiesWithCell(5, 16, QStringLiteral("41"))
        << QStringLiteral("riga 5, colonna 16 (hh7): irraggiamento 41 fuori dall'intervallo da "
                          "0 a 40 MJ/m²");
    QTest::newRow("irradiation negative") << localitiesWithCell(5, 10, QStringLiteral("-0.1"))
                                          << QStringLiteral("riga 5, colonna 10 (hh1)");
    // 4901 m and -11 m fall outside the accepted altitude range.
    QTest::newRow("altitude 4901 m")
        << localitiesWithCell(5, 3, QStringLiteral("4901"))
        << QStringLiteral("riga 5, colonna 3 (altitudine): altitudine 4901 fuori");
    QTest::newRow("altitude -11 m") << localitiesWithCell(5, 3, QStringLiteral("-11"))
                                    << QStringLiteral("riga 5, colonna 3 (altitudine)");
    // Column 28, whh7, must agree with the MJ value in hh7, column 16, divided by 3.6.
    QTest::newRow("kWh not MJ / 3.6")
        << localitiesWithCell(5, 28, QStringLiteral("2.00"))
        << QStringLiteral("riga 5, colonna 28 (whh7): 2 kWh/m² non corrisponde");
}

void TestReferenceBuild::malformedLocalities() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // Each row gets its own folder, named after its data tag, so the files of different rows never
    // mix.
    const QString dir =
        folder(QStringLiteral("malformed/%1").arg(QString::fromUtf8(QTest::currentDataTag())));
    const QString csv = dir + QStringLiteral("/localities.csv");
    writeFile(csv, content);
    // The target lies in an out folder that does not yet exist. Its absence after the failure
    // shows that a refused table creates neither the folder nor a file.
    const QString target = dir + QStringLiteral("/out/solvan.db");
    try {
        const ReferenceData data = loadReferenceData(csv);
        buildReferenceDatabase(data, {target, 1, false, {}});
        // QFAIL records a failure and returns without throwing, so the catch below never swallows
        // it.
        QFAIL("the table was accepted");
    } catch (const RunError& e) {
        QVERIFY2(e.description().contains(message), qPrintable(e.description()));
    }
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/out")));
}

void TestReferenceBuild::keyText_data() {
    QTest::addColumn<QString>("text");
    // -1 marks a text that must be refused. "why" is then a fragment the message must contain
    // after its fixed opening.
    QTest::addColumn<int>("key");  // -1: refused
    QTest::addColumn<QString>("why");
    QTest::newRow("zero") << QStringLiteral("0") << 0 << QString();
    // Leading zeros are accepted, and the largest value is the maximum of int.
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7 << QString();
    QTest::newRow("largest") << QStringLiteral("2147483647") << std::numeric_limits<int>::max()
                             << QString();
    QTest::newRow("negative") << QStringLiteral("-5") << -1 << QStringLiteral("negativa");
    QTest::newRow("fraction") << QStringLiteral("1.5") << -1 << QStringLiteral("intero");
    // Signs, decimal points, exponents, letters, empty text and values above the int maximum are
    // each refused with their own reason.
    QTest::newRow("word") << QStringLiteral("abc") << -1 << QStringLiteral("non è un numero");
    QTest::newRow("empty") << QString() << -1 << QStringLiteral("manca");
    QTest::newRow("too big") << QStringLiteral("2147483648") << -1 << QStringLiteral("supera");
    QTest::newRow("exponent") << QStringLiteral("1e3") << -1 << QStringLiteral("cifre");
}

void TestReferenceBuild::keyText() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, why);
    if (key >= 0) {
        // parseKey returns the key as an int and reports refusal by throwing RunError.
        QCOMPARE(parseKey(text), key);
        return;
    }
    try {
        parseKey(text);
        QFAIL("key accepted");
    } catch (const RunError& e) {
        QVERIFY2(e.description().startsWith(QStringLiteral("Chiave non valida")) &&
                     e.description().contains(why),
                 qPrintable(e.description()));
    }
}

void TestReferenceBuild::existingFileNeedsForce() {
    const QString dir = folder(QStringLiteral("existing"));
    const QString path = dir + QStringLiteral("/solvan.db");
    // Three bytes of non-database content, so a later read can tell the old file from a new one.
    writeFile(path, "old");
    // Without force, an existing target is refused. The file and its folder are left exactly as
    // they were, with no temporary or copy.
    QVERIFY_THROWS_EXCEPTION(RunError, buildReferenceDatabase(shipped_, {path, 1, false, {}}));
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("solvan.db")});

    // Replaced, the old file kept beside it as a dated copy.
    const BuildResult r = buildReferenceDatabase(shipped_, {path, 1, true, {}});
    // BuildResult::backup names the copy made of the replaced file. Its name is the target's name
    // plus eight digits, a dash, six digits and ".bak".
    const QString copy = QFileInfo(r.backup).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^solvan\\.db\\.\\d{8}-\\d{6}\\.bak$"))
                 .match(copy)
                 .hasMatch(),
             qPrintable(copy));
    // Exactly the new database and the copy. QDir sorts by name, and the ".db" name sorts before
    // the copy's longer one.
    QCOMPARE(entries(dir), (QStringList{QStringLiteral("solvan.db"), copy}));
    QCOMPARE(readAll(r.backup), QByteArray("old"));
    Db db(path);
    // With key 1, row 2 of the derived table reads as Airasca, which shows the file now holds a
    // full build.
    QCOMPARE(db.text(QStringLiteral("SELECT Provincia FROM UNI10349K WHERE Id=2"), 1),
             QStringLiteral("Airasca (TO)"));
}

void TestReferenceBuild::failedBuildLeavesTargetAlone() {
    const QString dir = folder(QStringLiteral("failing"));
    const QString path = dir + QStringLiteral("/solvan.db");
    writeFile(path, "old");

    // A failure after the new file is complete (the tool writes the settings at that point).
    bool called = false;
    // The hook runs when the new file is complete. It asserts that a file is then at the path, and
    // throws so the build must undo its work.
    BuildOptions options{path, 1, true, [&] {
                             called = true;
                             QVERIFY(QFileInfo::exists(path));
                             throw RunError(err::PathFileAccess, QStringLiteral("impostazioni"));
                         }};
    // The build passes the hook's RunError on after putting the old file back. Hence the old
    // content and the single entry checked below, with no copy and no temporary left.
    QVERIFY_THROWS_EXCEPTION(RunError, buildReferenceDatabase(shipped_, options));
    QVERIFY(called);
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("solvan.db")});

    // A negative key is refused before anything is written.
    QVERIFY_THROWS_EXCEPTION(RunError, buildReferenceDatabase(shipped_, {path, -1, true, {}}));
    // A negative key is refused, leaving the old file and the folder listing unchanged.
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("solvan.db")});

    // A folder that does not exist yet is created.
    const QString nested = dir + QStringLiteral("/a/b/solvan.db");
    // Both missing folders, a and b, are created, and only the database ends up in b.
    buildReferenceDatabase(shipped_, {nested, 1, false, {}});
    QVERIFY(QFileInfo(nested).isFile());
    QCOMPARE(entries(dir + QStringLiteral("/a/b")), QStringList{QStringLiteral("solvan.db")});
}

// ---------------------------------------------------------------------------------------------
// The tool

void TestReferenceBuild::setupInstallsAndChecks() {
    // The same main folder that initTestCase gave this process, so CRegSettings below reads the
    // file the tool writes.
    const QString home = tmp_.filePath(QStringLiteral("main"));
    // Before any install, --check exits 1.
    QCOMPARE(setup({QStringLiteral("--check")}, home).exitCode, 1);

    // Default place and a random key.
    const Run run = setup({}, home);
    // Without arguments, the tool writes to the default path under the data folder with a random
    // key.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString db = home + QStringLiteral("/data/Norvesta/Solvan/solvan.db");
    QVERIFY(QFileInfo(db).isFile());
    // The tool prints both the database path and the settings file path.
    QVERIFY2(run.out.contains(db), qPrintable(run.out));
    QVERIFY2(run.out.contains(home + QStringLiteral("/config/Norvesta/Solvan/1.2.conf")),
             qPrintable(run.out));

    // Read back as start-up reads them.
    CRegSettings settings;
    // Company, application and version select Norvesta/Solvan/1.2.conf, the same file settingsIn
    // reads.
    settings.setCompany(QStringLiteral("Norvesta"));
    settings.setAppName(QStringLiteral("Solvan"));
    settings.setAppVersion(QStringLiteral("1.2"));
    QCOMPARE(settings.GetSetting(QStringLiteral("DataBase"), QStringLiteral("PathDbPrivate")), db);
    bool ok = false;
    const int key =
        settings.GetSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic")).toInt(&ok);
    QVERIFY(ok);
    // A random key lies between 1 and 999999.
    QVERIFY(key >= 1 && key <= 999999);
    {
        // The view is scoped so its connection is closed before the file is removed below.
        Db d(db);
        QCOMPARE(d.text(QStringLiteral("SELECT Provincia FROM UNI10349K WHERE Id=1"), key),
                 QStringLiteral("Agliè (TO)"));
    }

    // --check exits 0 once the settings point at an existing database, and 1 again after the file
    // is removed.
    QCOMPARE(setup({QStringLiteral("--check")}, home).exitCode, 0);
    QVERIFY(QFile::remove(db));
    QCOMPARE(setup({QStringLiteral("--check")}, home).exitCode, 1);

    const Run help = setup({QStringLiteral("--help")}, home);
    QCOMPARE(help.exitCode, 0);
    // --help exits 0 and lists the --localita option.
    QVERIFY(help.out.contains(QStringLiteral("--localita")));
}

void TestReferenceBuild::setupKeepsExistingDatabase() {
    const QString home = folder(QStringLiteral("tool-existing"));
    const QString db = home + QStringLiteral("/db/solvan.db");
    // An explicit path and key. The settings then hold exactly these two values in [DataBase].
    QCOMPARE(
        setup({QStringLiteral("--db"), db, QStringLiteral("--key"), QStringLiteral("1234")}, home)
            .exitCode,
        0);
    QCOMPARE(settingsIn(home + QStringLiteral("/config")),
             (QMap<QString, QString>{{QStringLiteral("KeyPublic"), QStringLiteral("1234")},
                                     {QStringLiteral("PathDbPrivate"), db}}));
    const QByteArray before = readAll(db);

    const Run refused =
        setup({QStringLiteral("--db"), db, QStringLiteral("--key"), QStringLiteral("77")}, home);
    // A second run on an existing file without --force exits 2 and names --force. Neither the
    // database bytes nor the stored key change.
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(QStringLiteral("--force")), qPrintable(refused.err));
    QCOMPARE(readAll(db), before);
    QCOMPARE(settingsIn(home + QStringLiteral("/config")).value(QStringLiteral("KeyPublic")),
             QStringLiteral("1234"));

    // Relative to the working folder: the settings get the absolute path.
    QCOMPARE(setup({QStringLiteral("--db"), QDir::current().relativeFilePath(db),
                    QStringLiteral("--key"), QStringLiteral("77"), QStringLiteral("--force")},
                   home)
                 .exitCode,
             0);
    // The tool was given a path relative to the working folder, yet the settings hold the absolute
    // path.
    QCOMPARE(settingsIn(home + QStringLiteral("/config")),
             (QMap<QString, QString>{{QStringLiteral("KeyPublic"), QStringLiteral("77")},
                                     {QStringLiteral("PathDbPrivate"), db}}));
    Db d(db);
    // After the forced rebuild, the data descrambles with the new key, 77.
    QCOMPARE(d.text(QStringLiteral("SELECT nomeKit FROM KitImpiantiK WHERE Id=6"), 77),
             QStringLiteral("KIT 3.0 kWp poli"));
}

// Another locality table on an archive in use: one transaction on the existing file, a dated
// copy first, every project keeps its locality (a row no longer in the table stays, unlisted),
// ids are never given out twice.
void TestReferenceBuild::setupLoadsLocalitiesKeepingProjects() {
    const QString home = folder(QStringLiteral("tool-localita"));
    // The first run builds with --localita on the shipped CSV, so the locality table holds the 66
    // stations as a table of their own rather than the derived comuni.
    const QString db = home + QStringLiteral("/solvan.db");
    // An archive on the former 66-station table, loaded as a table of the designer's own.
    QCOMPARE(setup({QStringLiteral("--db"), db, QStringLiteral("--key"), QStringLiteral("555"),
                    QStringLiteral("--localita"), QStringLiteral(SOLVAN_SHARED_DATA "/localities.csv")},
                   home)
                 .exitCode,
             0);
    {
        // A project at Ancona (Id 2), beside the sample at Roma (Ciampino).
        QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        // A separate writable connection, since Db opens read-only. It is closed inside the scope,
        // and removed only after the QSqlDatabase object has gone out of scope.
        w.setDatabaseName(db);
        QVERIFY(w.open());
        QVERIFY(QSqlQuery(w).exec(QStringLiteral(
            "INSERT INTO Progetti (NomeProgetto, IDLuogo, Luogo, IDalbedo, IDKitL1, IDKitL2, "
            "IDKitL3) VALUES ('ANCONA', 2, 'Ancona', 1, 1, 1, 1)")));
        w.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("w"));
    // The new table: the shipped one without Ancona, with a new place at its end.
    QList<QByteArray> lines = shippedCsv(QStringLiteral("localities.csv")).split('\n');
    // Trailing blank lines are dropped so that the added row follows the last station directly.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    // A copy of the first station becomes the new place under another name.
    QStringList added = QString::fromUtf8(lines[1]).split(QLatin1Char(','));
    added[1] = QStringLiteral("Nuova Località");
    lines.removeAt(2);  // Ancona
    QByteArray csv;
    for (int i = 0; i < lines.size(); ++i) {
        QList<QByteArray> f = lines[i].split(',');
        if (i > 0) {
            // Data rows are renumbered 1..65 so ids still run in file order. With lines.size() now
            // 66, the added row gets file id 66.
            f[0] = QByteArray::number(i);
        }
        csv += f.join(',') + '\n';
    }
    added[0] = QString::number(lines.size());
    csv += added.join(QLatin1Char(',')).toUtf8() + '\n';
    writeFile(home + QStringLiteral("/nuove.csv"), csv);

    const Run r = setup({QStringLiteral("--db"), db, QStringLiteral("--localita"),
                         home + QStringLiteral("/nuove.csv")},
                        home);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The load reports the one project-bearing row that dropped out of the list, and exactly one
    // dated copy of the archive is made.
    QVERIFY2(r.out.contains(QStringLiteral("1 non più in elenco")), qPrintable(r.out));
    QCOMPARE(QDir(home).entryList({QStringLiteral("solvan.db.*.bak")}).size(), 1);

    Db d(db);
    QCOMPARE(d.value(QStringLiteral("SELECT count(*) FROM Progetti")).toInt(), 2);
    // Ancona keeps its id, no longer listed; the rows already there keep theirs; the new
    // place gets the next id never used.
    QCOMPARE(d.text(QStringLiteral("SELECT Provincia FROM UNI10349K WHERE Id=2"), 555),
             QStringLiteral("Ancona"));
    // Ancona stays in the table, marked as not listed.
    QCOMPARE(d.value(QStringLiteral("SELECT InLista FROM UNI10349K WHERE Id=2")).toInt(), 0);
    QCOMPARE(d.text(QStringLiteral("SELECT Provincia FROM UNI10349K WHERE Id=51"), 555),
             QStringLiteral("Roma (Ciampino)"));
    QCOMPARE(d.text(QStringLiteral("SELECT Provincia FROM UNI10349K WHERE Id=67"), 555),
             QStringLiteral("Nuova Località"));
    QCOMPARE(d.value(QStringLiteral("SELECT count(*) FROM UNI10349K WHERE InLista=1")).toInt(), 66);
    // The new row says where it comes from; the rows kept say theirs.
    QCOMPARE(d.rows(QStringLiteral("SELECT Tipo, Provenienza FROM UNI10349K WHERE Id IN (51, 67) "
                                   "ORDER BY Id")),
             (QList<QVariantList>{
                 {QStringLiteral("tabella"), QStringLiteral("{\"fonte\":\"localities.csv\",\"stazioni\":[]}")},
                 {QStringLiteral("tabella"), QStringLiteral("{\"fonte\":\"nuove.csv\",\"stazioni\":[]}")}}));

    // Loading the same file again changes nothing but the copy; --check finds all in order.
    const Run again = setup({QStringLiteral("--db"), db, QStringLiteral("--localita"),
                             home + QStringLiteral("/nuove.csv")},
                            home);
    // Loading the same file again reports no new rows.
    QVERIFY2(again.out.contains(QStringLiteral("0 nuove")), qPrintable(again.out));
    const Run check = setup({QStringLiteral("--check")}, home);
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    // --check confirms that the key and the stored digest of the reference data match.
    QVERIFY(check.out.contains(QStringLiteral("Chiave e impronta dei dati di riferimento: corrispondono.")));

    // A wrong key is refused, nothing written but the hold's change counter.
    const QString digest = QStringLiteral("SELECT Valore FROM Integrita WHERE Voce='Impronta'");
    // The digest row and the number of dated copies are recorded before a run with the wrong key.
    // Both must be the same afterwards.
    const QVariant before = d.value(digest);
    const int copies = QDir(home).entryList({QStringLiteral("solvan.db.*.bak")}).size();
    const Run wrong = setup({QStringLiteral("--db"), db, QStringLiteral("--key"),
                             QStringLiteral("556"), QStringLiteral("--localita"),
                             home + QStringLiteral("/nuove.csv")},
                            home);
    // The wrong key is refused with exit code 2 and a message saying the reference data key does
    // not match.
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.contains(QStringLiteral("La chiave dei dati di riferimento non corrisponde")),
             qPrintable(wrong.err));
    QCOMPARE(d.value(digest), before);
    QCOMPARE(QDir(home).entryList({QStringLiteral("solvan.db.*.bak")}).size(), copies);
}

void TestReferenceBuild::setupRefusesBadKey_data() {
    QTest::addColumn<QStringList>("keyArgs");
    QTest::newRow("negative") << QStringList{QStringLiteral("--key"), QStringLiteral("-5")};
    // The same refusals as keyText, through the command line, including the --key=value form and a
    // value far beyond the int range.
    QTest::newRow("negative, joined") << QStringList{QStringLiteral("--key=-5")};
    QTest::newRow("fraction") << QStringList{QStringLiteral("--key"), QStringLiteral("1.5")};
    QTest::newRow("word") << QStringList{QStringLiteral("--key"), QStringLiteral("chiave")};
    QTest::newRow("too big") << QStringList{QStringLiteral("--key"), QStringLiteral("99999999999")};
}

void TestReferenceBuild::setupRefusesBadKey() {
    QFETCH(QStringList, keyArgs);
    // Each row has its own home. The database path points into a db folder that does not exist
    // yet.
    const QString home =
        folder(QStringLiteral("tool-key/%1").arg(QString::fromUtf8(QTest::currentDataTag())));
    const Run run =
        setup(QStringList{QStringLiteral("--db"), home + QStringLiteral("/db/solvan.db")} + keyArgs,
              home);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("Chiave non valida")), qPrintable(run.err));
    // A refused key prints nothing on standard output and creates no file or folder under home: no
    // database, no settings.
    QVERIFY(run.out.isEmpty());
    QCOMPARE(entries(home), QStringList());  // neither the database nor the settings
}

void TestReferenceBuild::setupRefusesMalformedLocalities() {
    const QString home = folder(QStringLiteral("tool-malformed"));
    // The bad CSV lies outside home, so an empty home proves the tool wrote nothing.
    const QString csv = tmp_.filePath(QStringLiteral("tool-malformed-localities.csv"));
    writeFile(csv, localitiesWithCell(5, 12, QStringLiteral("x")));
    const Run run = setup({QStringLiteral("--localita"), csv}, home);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("riga 5, colonna 12 (hh3)")), qPrintable(run.err));
    QCOMPARE(entries(home), QStringList());

    const Run missing = setup({QStringLiteral("--localita"), csv + QStringLiteral(".nope")}, home);
    QCOMPARE(missing.exitCode, 2);
    // A file that does not exist is refused with exit code 2, and the message names the given
    // path.
    QVERIFY2(missing.err.contains(QStringLiteral(".nope")), qPrintable(missing.err));
    QCOMPARE(entries(home), QStringList());
}

// A test main without GUI: a QCoreApplication is enough for the process, SQL and file checks.
QTEST_GUILESS_MAIN(TestReferenceBuild)
#include "tst_referencebuild.moc"
