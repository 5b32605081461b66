// The locality table of the archive: every comune with its provenance as the installer step
// builds it, the upgrade of an archive built with the former 66-station table (projects kept,
// former rows still resolving, the comune of the same name found), the designer's own PVGIS or
// EPW data added as a locality, and the provenance columns' checks.
#include "core/decodifica.h"
#include "core/runerror.h"
#include "data/database.h"
#include "data/integrity.h"
#include "data/localitysource.h"
#include "data/localityupdate.h"
#include "data/referencebuild.h"
#include "data/referencetables.h"
#include "localities/derivation.h"
#include "localities/sourcecsv.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace solvan;
using solvan::test::Sandbox;

namespace {

// Key shared by install, upgrade, import and verification in this file; check values written with
// one key only verify with the same key.
constexpr std::int32_t kKey = 31415;

// Path of a climate file under the shipped PVGIS samples directory.
QString sample(const char* name) {
    return QStringLiteral(SOLVAN_SHARED_SAMPLES "/pvgis/") + QLatin1StringView(name);
}

// SHA-256 of the whole file, used to tell whether an operation wrote anything. Returns an empty
// array when the file cannot be read.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Lists the dated copies that sit next to the database and match "solvan.db.*.bak"; a refusal must
// leave this list unchanged.
QStringList backups(const Sandbox& s) {
    return QDir(QFileInfo(s.databasePath()).absolutePath())
        .entryList({QStringLiteral("solvan.db.*.bak")}, QDir::Files);
}

// Runs statements on the archive, outside the program's hold (the fixture's own changes).
void sql(const QString& path, const QStringList& statements) {
    // Uses its own connection name, so it never touches the connection held by Database.
    const QString name = QStringLiteral("tst-localities-raw");
    {
        // The inner scope ends the QSqlDatabase handle before removeDatabase, which Qt expects
        // when it removes a connection. A failed QVERIFY returns from the helper, skipping the
        // remaining statements and the removal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString& s : statements) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(s), qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Returns each result row as a list of its column values, so whole tables can be compared before
// and after. A failing statement stops the run with qFatal.
QList<QVariantList> rows(QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    if (!q.exec(statement)) {
        qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
    }
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i) {
            r << q.value(i);
        }
        out << r;
    }
    return out;
}

// Linear search by exact name. 0 means not found, and tests use "> 0" as "found".
int idOf(const QList<data::LocalityName>& names, const QString& name) {
    for (const data::LocalityName& n : names) {
        if (n.name == name) {
            return n.id;
        }
    }
    return 0;
}

// An archive exactly as the release before the comuni builds it: the former 66-station table
// (ids 1..66, "Roma (Ciampino)" = 51) without the provenance columns, check values written by
// the same routine. `beforeCheckValues`: an older archive still, without InLista and Integrita
// (the program adopts those at its first start).
void buildFormerArchive(Sandbox& s, bool beforeCheckValues) {
    // Installs the former station table, then removes the provenance columns, so the schema
    // matches an older archive.
    s.install(kKey, Sandbox::formerTable());
    const QString path = s.databasePath();
    QStringList statements{QStringLiteral("ALTER TABLE UNI10349K DROP COLUMN Tipo"),
                           QStringLiteral("ALTER TABLE UNI10349K DROP COLUMN Provenienza")};
    if (beforeCheckValues) {
        statements << QStringLiteral("ALTER TABLE UNI10349K DROP COLUMN InLista")
                   << QStringLiteral("DROP TABLE Integrita");
    }
    // Designs saved on a city station and on a mountain top, beside the sample at Roma.
    statements << QStringLiteral(
                      "INSERT INTO Progetti (NomeProgetto, Utente, PtzaImp, LineaMT, Consumo, "
                      "AreaDisp, Note, IDLuogo, Luogo, Azimut, Tilt, coeffAlbedo, IDalbedo, "
                      "DescAlbedo, QtaL1, IDKitL1, nomeKitL1, QtaL2, IDKitL2, nomeKitL2, QtaL3, "
                      "IDKitL3, nomeKitL3) SELECT 'MILANO', Utente, PtzaImp, LineaMT, Consumo, "
                      "AreaDisp, Note, 29, 'Milano (Linate)', Azimut, Tilt, coeffAlbedo, IDalbedo, "
                      "DescAlbedo, QtaL1, IDKitL1, nomeKitL1, QtaL2, IDKitL2, nomeKitL2, QtaL3, "
                      "IDKitL3, nomeKitL3 FROM Progetti WHERE id = 1")
               << QStringLiteral(
                      "UPDATE Progetti SET NomeProgetto='CIMONE', IDLuogo=31, "
                      "Luogo='Monte Cimone' WHERE NomeProgetto='MILANO' AND id = 2");
    // The fixture's changes are made outside the program's hold, through the raw helper.
    sql(path, statements);
    // The columns dropped above alter the table, so the check values are written again in one
    // transaction to keep the archive verifiable.
    if (!beforeCheckValues) {
        auto db = data::Database::openExclusive(path, 0);
        QVERIFY(db->sql().transaction());
        data::writeIntegrity(db->sql(), kKey);
        QVERIFY(db->sql().commit());
    }
}

}  // namespace

// Each test builds its own Sandbox, so installs and upgrades never share files.
class TestLocalities : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new archive holds one row per comune, Ids in the order of comuni.csv, named
    // "Comune (SIGLA)", with the derived values and the stations they come from.
    void everyComune() {
        // An empty table list installs the comuni.
        Sandbox s;
        s.install(kKey, {});
        auto db = data::Database::openExclusive(s.databasePath(), 0);
        const data::ReferenceTables tables(db->sql(), kKey);
        QCOMPARE(data::verifyArchive(db->sql(), kKey, false, db->path()),
                 data::IntegrityState::Verified);
        QVERIFY(!data::hasFormerLocalityTable(db->sql()));

        const auto comuni =
            localities::readComuni(QStringLiteral(SOLVAN_SHARED_DATA "/comuni.csv"));
        const QList<data::LocalityName> names = tables.listedLocalityNames();
        // One row per line of comuni.csv (7894), Ids 1 to 7894 in file order, each named through
        // localityName from the comune's name and sigla.
        QCOMPARE(names.size(), qsizetype(comuni.size()));
        QCOMPARE(names.size(), 7894);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(names[i].id, int(i + 1));
            QCOMPARE(names[i].name, localities::localityName(comuni[std::size_t(i)].name,
                                                             comuni[std::size_t(i)].sigla));
        }
        QCOMPARE(names.first().name, QStringLiteral("Agliè (TO)"));
        QVERIFY(idOf(names, QStringLiteral("Savogna d'Isonzo-Sovodnje ob Soci (GO)")) > 0);
        QVERIFY(idOf(names, QStringLiteral("Bolzano/Bozen (BZ)")) > 0);

        // Roma 41.89193 12.51133, 20 m: ROMA URBE 6.7361 km, ROMA CIAMPINO 11.1275 km, GUIDONIA
        // 21.8196 km, weights 1/d² (the hand computation is in tst_derivation): January
        // 1.909689 → 1.910 kWh, 6.876 → 6.88 MJ; July 7.070, 25.45.
        const int roma = idOf(names, QStringLiteral("Roma (RM)"));
        // Values are stored as text with fixed decimals: kWh with three, MJ with two. Latitude
        // keeps the five decimals of the source, and its degrees and minutes are split into
        // LatGradi and LatPrimi.
        const data::ReferenceRow row = tables.locality(roma);
        QCOMPARE(row[QStringLiteral("Altitudine")], QStringLiteral("20"));
        QCOMPARE(row[QStringLiteral("Latitudine")], QStringLiteral("41.89193"));
        QCOMPARE(row[QStringLiteral("LatGradi")] + u' ' + row[QStringLiteral("LatPrimi")],
                 QStringLiteral("41 54"));
        QCOMPARE(row[QStringLiteral("WHh1")], QStringLiteral("1.910"));
        QCOMPARE(row[QStringLiteral("Hh1")], QStringLiteral("6.88"));
        QCOMPARE(row[QStringLiteral("WHh7")], QStringLiteral("7.070"));
        QCOMPARE(row[QStringLiteral("Hh7")], QStringLiteral("25.45"));
        const data::LocalitySource source = tables.localitySource(roma);
        QCOMPARE(source.tipo, QStringLiteral("comune"));
        QVERIFY(source.inLista);
        QCOMPARE(source.fonte, QStringLiteral("Irraggiamento TMYx 2011-2025"));
        // Distances are kept to one decimal (6.7361 becomes 6.7). provenanceLine writes them with
        // a decimal comma, "6,7 km", after the source.
        QCOMPARE(source.stazioni,
                 (QList<QPair<QString, double>>{{QStringLiteral("ROMA URBE"), 6.7},
                                                {QStringLiteral("ROMA CIAMPINO"), 11.1},
                                                {QStringLiteral("GUIDONIA"), 21.8}}));
        QCOMPARE(data::provenanceLine(source),
                 QStringLiteral("Irraggiamento TMYx 2011-2025: ROMA URBE 6,7 km, ROMA CIAMPINO "
                                "11,1 km, GUIDONIA 21,8 km"));
        // Messina lies 0.7 km from its station: that station alone.
        const data::LocalitySource messina =
            tables.localitySource(idOf(names, QStringLiteral("Messina (ME)")));
        QCOMPARE(messina.stazioni,
                 (QList<QPair<QString, double>>{{QStringLiteral("MESSINA"), 0.7}}));

        // The sample project stands at Roma.
        const QList<QVariantList> sample =
            rows(db->sql(), QStringLiteral("SELECT IDLuogo, Luogo FROM Progetti WHERE id = 1"));
        QCOMPARE(sample.first(), (QVariantList{roma, QStringLiteral("Roma (RM)")}));
        QCOMPARE(tables.problems(), QStringList());
    }

    // An archive of the former release is upgraded in place: its rows keep their Ids and
    // values out of the list, the comuni follow, the projects are untouched.
    void formerArchiveUpgraded_data() {
        // Both the last release and an older archive without check values must upgrade the same
        // way.
        QTest::addColumn<bool>("beforeCheckValues");
        QTest::newRow("archive of the last release") << false;
        QTest::newRow("archive without check values") << true;
    }
    void formerArchiveUpgraded() {
        QFETCH(bool, beforeCheckValues);
        Sandbox s;
        buildFormerArchive(s, beforeCheckValues);
        auto db = data::Database::openExclusive(s.databasePath(), 0);
        // Three former rows are saved before the upgrade to compare their values afterwards;
        // project 2 uses Id 31.
        QVERIFY(data::hasFormerLocalityTable(db->sql()));
        const QString projectsSql = QStringLiteral("SELECT * FROM Progetti ORDER BY id");
        const QList<QVariantList> projects = rows(db->sql(), projectsSql);
        QCOMPARE(projects.size(), 2);
        QList<data::ReferenceRow> before;
        {
            const data::ReferenceTables tables(db->sql(), kKey);
            for (const int id : {29, 31, 51}) {
                before << tables.locality(id);
            }
            // Before the upgrade every row reads as the former table's.
            QCOMPARE(tables.localitySource(51).fonte, QString::fromUtf8(data::kFormerSource));
            QCOMPARE(tables.comuneOfSameName(51), std::nullopt);
        }
        // Hashed after the exclusive open, so the backup is compared with the file as held.
        const QByteArray original = fileHash(s.databasePath());

        // Trace: 66 former rows keep Ids 1 to 66, and the 7894 comuni follow from Id 67. The
        // backup has the same bytes as the file before the upgrade.
        const data::UpgradeResult r = data::upgradeLocalities(*db, kKey);
        QCOMPARE(r.former, 66);
        QCOMPARE(r.added, 7894);
        QCOMPARE(r.firstId, 67);
        QCOMPARE(fileHash(r.backup), original);

        const data::ReferenceTables tables(db->sql(), kKey);
        QCOMPARE(data::verifyArchive(db->sql(), kKey, false, db->path()),
                 data::IntegrityState::Verified);
        QVERIFY(!data::hasFormerLocalityTable(db->sql()));
        // Projects must be unchanged, column by column.
        QCOMPARE(rows(db->sql(), projectsSql), projects);
        // Every saved value of a former row must read back unchanged. Former rows become
        // "stazione", are left out of the list, and their provenance line is the former source
        // text.
        for (const data::ReferenceRow& old : before) {
            const data::ReferenceRow now = tables.locality(old.id);
            for (auto it = old.values.cbegin(); it != old.values.cend(); ++it) {
                QCOMPARE(now[it.key()], it.value());
            }
            const data::LocalitySource source = tables.localitySource(old.id);
            QCOMPARE(source.tipo, QStringLiteral("stazione"));
            QVERIFY(!source.inLista);
            QCOMPARE(data::provenanceLine(source), QString::fromUtf8(data::kFormerSource));
        }
        const QList<data::LocalityName> listed = tables.listedLocalityNames();
        QCOMPARE(listed.size(), 7894);
        QCOMPARE(listed.first().id, 67);
        QCOMPARE(listed.first().name, QStringLiteral("Agliè (TO)"));
        QCOMPARE(tables.problems(), QStringList());

        // The comune of the same name as a former row.
        const struct {
            int former;
            const char* comune;  // nullptr: none
        } same[] = {{51, "Roma (RM)"},    {52, "Roma (RM)"},
                    {29, "Milano (MI)"},  {8, "Bolzano/Bozen (BZ)"},
                    {49, "Ravenna (RA)"}, {53, "Sanremo (IM)"},
                    {31, nullptr},        {14, nullptr}};
        for (const auto& c : same) {
            const std::optional<int> id = tables.comuneOfSameName(c.former);
            QCOMPARE(id.has_value(), c.comune != nullptr);
            if (id) {
                QCOMPARE(tables.locality(*id)[QStringLiteral("Provincia")],
                         QString::fromUtf8(c.comune));
            }
        }

        // Once is enough: a second upgrade is refused and writes nothing.
        const QByteArray upgraded = fileHash(s.databasePath());
        const qsizetype copies = backups(s).size();
        QVERIFY_THROWS_EXCEPTION(RunError, data::upgradeLocalities(*db, kKey));
        QCOMPARE(fileHash(s.databasePath()), upgraded);
        QCOMPARE(backups(s).size(), copies);
    }

    // solvan-setup --aggiorna does the same on the archive of the settings.
    void upgradeByTheTool() {
        // Runs the installed tool against the sandbox through its environment, with a minute
        // allowed for each run.
        Sandbox s;
        buildFormerArchive(s, false);
        QProcess p;
        p.setProcessEnvironment(s.environment());
        const QString tool = QStringLiteral(SOLVAN_BINARY_DIR "/solvan-setup");
        p.start(tool, {QStringLiteral("--aggiorna")});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // The printed range follows from the count: 67 + 7894 − 1 = 7960.
        QVERIFY2(out.contains(QStringLiteral("7894 comuni nell'elenco (Id da 67 a 7960), 66 "
                                             "località della tabella precedente")),
                 qPrintable(out));
        p.start(tool, {QStringLiteral("--aggiorna")});
        QVERIFY(p.waitForFinished(60000));
        // On an archive already upgraded the tool exits with status 2 and says there is nothing to
        // update.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .contains(QStringLiteral("nulla da aggiornare")));
    }

    // The designer's own data: the row has the file's point, altitude and monthly values as
    // the table stores them (FORMATS.md §9 gives the kWh/m² per day of each sample).
    void importsOwnData_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("altitude");  // given; < -1000: from the file
        QTest::addColumn<QString>("storedAltitude");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("january");
        QTest::addColumn<QString>("june");
        QTest::addColumn<QString>("source");
        // An altitude of -9999 means "take it from the file".
        QTest::newRow("TMY CSV") << sample("tmy_45.000_8.000_2005_2023.csv") << -9999.0 << "250"
                                 << "45.0"
                                 << "1.543"
                                 << "7.205"
                                 << "(tmy_45.000_8.000_2005_2023.csv)";
        QTest::newRow("monthly JSON")
            << sample("Monthlydata_42.000_12.215_SA2_2013_2020-49.json") << -9999.0 << "130"
            << "42.0"
            << "1.941"
            << "7.502"
            << "(Monthlydata_42.000_12.215_SA2_2013_2020-49.json)";
        // A given altitude of 412.4 is stored as "412".
        QTest::newRow("monthly CSV, altitude given")
            << sample("Monthlydata_46.025_11.126_SA3_2005_2023.csv") << 412.4 << "412"
            << "46.025"
            << "1.567"
            << "5.862"
            << "(Monthlydata_46.025_11.126_SA3_2005_2023.csv)";
        QTest::newRow("EPW, gzip")
            << sample("ITA_LZ_Roma-Ciampino.AP.162390_TMYx.2009-2023.epw.gz") << -9999.0 << "105"
            << "41.8081"
            << "1.910"
            << "6.921"
            << "EPW";
    }
    void importsOwnData() {
        QFETCH(QString, file);
        QFETCH(double, altitude);
        QFETCH(QString, storedAltitude);
        QFETCH(QString, latitude);
        QFETCH(QString, january);
        QFETCH(QString, june);
        QFETCH(QString, source);
        Sandbox s;
        // The former table has 66 rows, so the imported locality gets Id 67.
        s.install(kKey, Sandbox::formerTable());
        auto db = data::Database::openExclusive(s.databasePath(), 0);
        // Leading and trailing spaces of the name are trimmed, as r.name shows.
        data::ImportRequest request{file, QStringLiteral("  TETTO ROSSI "), std::nullopt};
        if (altitude > -1000) {
            request.altitude = altitude;
        }
        const data::ImportResult r = data::importLocality(*db, kKey, request);
        QCOMPARE(r.id, 67);
        QCOMPARE(r.name, QStringLiteral("TETTO ROSSI"));
        // An accepted import leaves a dated copy of the archive, and its path is returned.
        QVERIFY(!r.backup.isEmpty() && QFileInfo::exists(r.backup));

        const data::ReferenceTables tables(db->sql(), kKey);
        QCOMPARE(data::verifyArchive(db->sql(), kKey, false, db->path()),
                 data::IntegrityState::Verified);
        const data::ReferenceRow row = tables.locality(r.id);
        QCOMPARE(row[QStringLiteral("Provincia")], QStringLiteral("TETTO ROSSI"));
        QCOMPARE(row[QStringLiteral("Altitudine")], storedAltitude);
        QCOMPARE(row[QStringLiteral("Latitudine")], latitude);
        QCOMPARE(row[QStringLiteral("WHh1")], january);
        QCOMPARE(row[QStringLiteral("WHh6")], june);
        const data::LocalitySource src = tables.localitySource(r.id);
        QCOMPARE(src.tipo, QStringLiteral("utente"));
        QVERIFY(src.inLista);
        // The source text contains the file name in parentheses, or "EPW" for the weather file.
        // The result returns the same text that is stored.
        QVERIFY2(src.fonte.contains(source), qPrintable(src.fonte));
        QCOMPARE(r.provenance, src.fonte);
        QCOMPARE(tables.listedLocalityNames().last().name, QStringLiteral("TETTO ROSSI"));
        QCOMPARE(tables.problems(), QStringList());
    }

    // Loading a whole table (--localita) replaces the list but not the designer's own rows.
    void ownLocalitySurvivesATable() {
        Sandbox s;
        s.install(kKey, Sandbox::formerTable());
        int own = 0;
        {
            auto db = data::Database::openExclusive(s.databasePath(), 0);
            // The database is closed at the end of this block, before replaceLocalities opens the
            // file itself.
            own = data::importLocality(*db, kKey,
                                       {sample("tmy_45.000_8.000_2005_2023.csv"),
                                        QStringLiteral("TETTO ROSSI"), std::nullopt})
                      .id;
        }
        QFile f(Sandbox::formerTable());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Reloads the same former table as a whole list, as --localita does.
        const data::CsvTable table = data::parseLocalities(f.readAll(), QStringLiteral("mie.csv"));
        data::ReplaceOptions options;
        options.target = s.databasePath();
        options.key = kKey;
        options.waitMs = 0;
        data::replaceLocalities(table, options);

        auto db = data::Database::openExclusive(s.databasePath(), 0);
        const data::ReferenceTables tables(db->sql(), kKey);
        const data::LocalitySource source = tables.localitySource(own);
        QCOMPARE(source.tipo, QStringLiteral("utente"));
        QVERIFY(source.inLista);
        // The replaced list holds 66 rows plus the designer's own: 67.
        QCOMPARE(tables.listedLocalityNames().size(), 67);
        QCOMPARE(data::verifyArchive(db->sql(), kKey, false, db->path()),
                 data::IntegrityState::Verified);
    }

    // Every refusal leaves the archive as it was, without even a dated copy.
    void importRefusals_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString tmy = sample("tmy_45.000_8.000_2005_2023.csv");
        // Each row must be refused with a reason containing its fragment; a file that is accepted
        // fails the test through QFAIL.
        QTest::newRow("blank name") << tmy << "   "
                                    << "Indicare il nome";
        QTest::newRow("name taken, other case")
            << tmy << "roma (CIAMPINO)"
            << "Esiste già una località di nome \"Roma (Ciampino)\" (Id 51)";
        QTest::newRow("letter outside Windows-1252") << tmy << "Soči"
                                                     << "Windows-1252";
        QTest::newRow("control character") << tmy << QStringLiteral("TETTO\tROSSI") << "controllo";
        QTest::newRow("no altitude")
            << sample("Monthlydata_46.025_11.126_SA3_2005_2023.csv") << "TRENTO NORD"
            << "non indica l'altitudine";
        QTest::newRow("not a climate file") << QStringLiteral("damaged") << "TETTO ROSSI"
                                            << "damaged.csv";
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/tmy.csv") << "TETTO ROSSI"
                                      << "tmy.csv";
    }
    void importRefusals() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Sandbox s;
        s.install(kKey, Sandbox::formerTable());
        // "damaged" stands for a file written into the sandbox at run time: a PVGIS-like first
        // line followed by text that is no climate data.
        if (file == QLatin1String("damaged")) {
            file = s.path(QStringLiteral("damaged.csv"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Latitude (decimal degrees):\t45.000\nhello,world\n");
        }
        auto db = data::Database::openExclusive(s.databasePath(), 0);
        // Taken once held: the hold itself writes the file's change counter.
        const QByteArray original = fileHash(s.databasePath());
        try {
            data::importLocality(*db, kKey, {file, name, std::nullopt});
            QFAIL("not refused");
        } catch (const RunError& e) {
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
        // A refusal leaves the file byte for byte and makes no dated copy.
        QCOMPARE(fileHash(s.databasePath()), original);
        QCOMPARE(backups(s), QStringList());
    }

    // solvan-setup --importa: the tool only reads its options; a refusal exits 2.
    void importByTheTool() {
        Sandbox s;
        s.install(kKey, {});
        const QString tool = QStringLiteral(SOLVAN_BINARY_DIR "/solvan-setup");
        QProcess p;
        p.setProcessEnvironment(s.environment());
        p.start(tool,
                {QStringLiteral("--importa"), sample("Monthlydata_46.025_11.126_SA3_2005_2023.csv"),
                 QStringLiteral("--nome"), QStringLiteral("TETTO ROSSI")});
        // A monthly file gives no altitude, so without --altitudine the tool exits with status 2.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("altitudine")), qPrintable(err));
        p.start(tool,
                {QStringLiteral("--importa"), sample("Monthlydata_46.025_11.126_SA3_2005_2023.csv"),
                 QStringLiteral("--nome"), QStringLiteral("TETTO ROSSI"),
                 QStringLiteral("--altitudine"), QStringLiteral("312")});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        // Installed with comuni only, so the new locality follows them: 7894 + 1 = 7895.
        QVERIFY2(out.contains(QStringLiteral("Località \"TETTO ROSSI\" aggiunta")) &&
                     out.contains(QStringLiteral("(Id 7895)")),
                 qPrintable(out));
        // Without --nome the tool refuses and names the missing option.
        p.start(tool, {QStringLiteral("--importa"), sample("tmy_45.000_8.000_2005_2023.csv")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("--nome")));
    }

    // The provenance columns are checked like every other value, and covered by the digest.
    void damagedProvenance_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        // Each row puts one bad value into a single provenance column of row 5: an unknown tipo,
        // invalid JSON, JSON without "fonte", or a negative distance.
        QTest::newRow("unknown kind") << "Tipo"
                                      << "paese";
        QTest::newRow("not JSON") << "Provenienza"
                                  << "{\"fonte\": ";
        QTest::newRow("no source") << "Provenienza"
                                   << "{\"stazioni\": []}";
        QTest::newRow("negative distance")
            << "Provenienza"
            << "{\"fonte\":\"x\",\"stazioni\":[{\"nome\":\"A\",\"km\":-1}]}";
    }
    void damagedProvenance() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        Sandbox s;
        s.install(kKey, Sandbox::formerTable());
        {
            auto db = data::Database::openExclusive(s.databasePath(), 0);
            QSqlQuery q(db->sql());
            // The column name is put into the statement text, because only values can be bound;
            // the value itself is bound.
            q.prepare(QStringLiteral("UPDATE UNI10349K SET %1=? WHERE Id=5").arg(column));
            q.addBindValue(value);
            QVERIFY(q.exec());
            const data::ReferenceTables tables(db->sql(), kKey);
            const QString where = QStringLiteral("località 5, colonna ") + column;
            // Reading the row throws DamagedReferenceData and names the row and the column.
            // problems() lists the same place, and verifyArchive also throws.
            try {
                tables.locality(5);
                QFAIL("not refused");
            } catch (const RunError& e) {
                QCOMPARE(e.number(), err::DamagedReferenceData);
                QVERIFY2(e.description().contains(where), qPrintable(e.description()));
            }
            QVERIFY(tables.problems().join(u'\n').contains(where));
            QVERIFY_THROWS_EXCEPTION(RunError,
                                     data::verifyArchive(db->sql(), kKey, false, db->path()));
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalities)
#include "tst_localities.moc"
