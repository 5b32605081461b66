// The designer's archive below the window: reading the pages, the cell checks, the save in one
// transaction (projects renumbered, check values rewritten), the refusals, and the CSV files.
#include "core/runerror.h"
#include "data/archives.h"
#include "data/batteries.h"
#include "data/database.h"
#include "data/integrity.h"
#include "data/projects.h"
#include "data/referencebuild.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace solvan;
using namespace solvan::data;

namespace {

// Key shared by the build, every read, the saves and the digest checks below; check values written
// at build time only match when all of them use this same number.
constexpr std::int32_t kKey = 4242;

// Reads a shipped data file as raw bytes, so exports can be compared byte for byte. An unreadable
// file stops the whole run with qFatal rather than failing one comparison.
QByteArray shippedCsv(const QString& name) {
    QFile f(QStringLiteral(SOLVAN_SHARED_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(f.fileName()));
    }
    return f.readAll();
}

// An archive with the former 66-station table (fast to build) and the sample project.
struct Archive {
    // Declared before db, so it is destroyed after it: the database closes before the temporary
    // directory and its file are removed.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    // Each test builds its own archive from localities.csv with kKey and opens it exclusively, so
    // no test sees another's saves.
    Archive() {
        BuildOptions o;
        o.target = dir.filePath(QStringLiteral("solvan.db"));
        o.key = kKey;
        buildReferenceDatabase(
            loadReferenceData(QStringLiteral(SOLVAN_SHARED_DATA "/localities.csv")), o);
        db = Database::openExclusive(o.target);
    }
    QSqlDatabase& sql() { return db->sql(); }
    // Reads every archive page with the fixture's key; tests call it again after a save to see
    // what was actually written.
    ArchivePages read() { return readArchive(sql(), kKey); }
    // Adds projects named P0, P1, … with locality, surface and the second and third kit all set to
    // 1, and only the first kit chosen by the caller. QVERIFY records a failure and returns from
    // this helper, leaving the remaining inserts undone.
    void addProjects(int count, int kitId) {
        QSqlQuery q(sql());
        for (int i = 0; i < count; ++i) {
            q.prepare(QStringLiteral("INSERT INTO Progetti (NomeProgetto, IDLuogo, IDalbedo, "
                                     "IDKitL1, IDKitL2, IDKitL3) VALUES (?, 1, 1, ?, 1, 1)"));
            q.addBindValue(QStringLiteral("P%1").arg(i));
            q.addBindValue(kitId);
            QVERIFY(q.exec());
        }
    }
    // The archive as releases before the battery catalogue left it: no table, no column.
    void dropBatteries() {
        QSqlQuery q(sql());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE Batterie")));
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE Progetti DROP COLUMN IDBatteria")));
    }
    // The parameter shadows the member sql(), hence this->sql(). The result is -1 when the
    // statement fails or returns no row, so -1 can stand for "nothing found".
    int value(const QString& sql) {
        QSqlQuery q(this->sql());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
};

// Runs f and returns the RunError's description, or an empty string when f throws nothing; other
// exception types are not caught. Tests read a non-empty result as "refused".
QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const RunError& e) {
        return e.description();
    }
    return {};
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name.
class TestArchiveData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellChecks_data();
    void cellChecks();
    void pagesRead();
    void roundTripIsIdentical();
    void saveRenumbersProjectsAndKeepsDigest();
    void removingAUsedKitIsRefusedWithTheProjects();
    void nessunKitAndDerivedLocalitiesStayAsTheyAre();
    void duplicateNamesAndWrongCellsBlockTheSave();
    void localityOfTheDesignerGetsANewId();
    void parameters();
    void parameterFileRefusals_data();
    void parameterFileRefusals();
    void batteriesOfANewAndOfAnOlderArchive();
    void batteryPageRoundTripAndIds();
    void removingAUsedBatteryIsRefused();
    void batteryFileRefusals_data();
    void batteryFileRefusals();
    void projectKeepsItsBattery();
};

// Each row checks one cell in isolation. The expected problem is a fragment looked for with
// contains, so a row passes if the reason merely includes it, for example "fuori" for a kit power
// of -1.
void TestArchiveData::cellChecks_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");  // a fragment of the reason; empty: accepted
    // Stored as int because the data column is int; cellChecks turns it back into an ArchivePage.
    const int kit = int(ArchivePage::Kits);
    const int surface = int(ArchivePage::Surfaces);
    const int locality = int(ArchivePage::Localities);
    QTest::newRow("kit name") << kit << "nomeKit" << "KIT 2 kWp" << "";
    QTest::newRow("kit name empty") << kit << "nomeKit" << "  " << "mancante";
    QTest::newRow("kit power text") << kit << "PotenzaKit" << "tre" << "non numerico";
    QTest::newRow("kit power negative") << kit << "PotenzaKit" << "-1" << "fuori";
    // 40000 strings is refused as out of range.
    QTest::newRow("kit strings beyond 16 bits") << kit << "Nstringe" << "40000" << "fuori";
    QTest::newRow("kit free text") << kit << "Inverter" << "" << "";
    // A comma inside a cell is refused; the CSV pages exported below separate their fields with
    // commas.
    QTest::newRow("kit comma") << kit << "Inverter" << "A, B" << "virgole";
    // A letter with no Windows-1252 code is refused, and the reason names that encoding.
    QTest::newRow("kit outside cp1252") << kit << "TipoM" << "Ħ" << "Windows-1252";
    QTest::newRow("kit control") << kit << "TipoM" << "a\tb" << "controllo";
    QTest::newRow("albedo") << surface << "riflettanza" << "0.35" << "";
    QTest::newRow("albedo above 1") << surface << "riflettanza" << "1.2" << "fuori";
    QTest::newRow("surface name empty") << surface << "TipoSuperficie" << "" << "mancante";
    QTest::newRow("latitude") << locality << "Latitudine" << "41.9" << "";
    QTest::newRow("latitude outside Italy") << locality << "Latitudine" << "52" << "fuori";
    QTest::newRow("altitude") << locality << "Altitudine" << "5000" << "fuori";
    QTest::newRow("irradiation") << locality << "Hh7" << "41" << "fuori";
    QTest::newRow("irradiation kWh") << locality << "WHh7" << "11.2" << "fuori";
    QTest::newRow("locality name") << locality << "Provincia" << "" << "mancante";
    const int battery = int(ArchivePage::Batteries);
    QTest::newRow("battery name") << battery << "nome"
                                  << "Batteria 7 kWh"
                                  << "";
    QTest::newRow("battery name empty") << battery << "nome"
                                        << ""
                                        << "mancante";
    QTest::newRow("battery capacity") << battery << "capacita_kwh"
                                      << "7.5"
                                      << "";
    QTest::newRow("battery capacity 0") << battery << "capacita_kwh"
                                        << "0"
                                        << "fuori";
    QTest::newRow("battery capacity text") << battery << "capacita_kwh"
                                           << "5 kWh"
                                           << "non numerico";
    QTest::newRow("battery power beyond 100 kW") << battery << "potenza_kw"
                                                 << "150"
                                                 << "fuori";
    // The efficiency is a percentage: 0.9, read as a fraction, is out of range, and so is 101.
    QTest::newRow("battery efficiency as fraction") << battery << "rendimento"
                                                    << "0.9"
                                                    << "fuori";
    QTest::newRow("battery efficiency above 100") << battery << "rendimento"
                                                  << "101"
                                                  << "fuori";
    QTest::newRow("battery price negative") << battery << "prezzo"
                                            << "-1"
                                            << "fuori";
    // A price of 0 is accepted, while -1 is not.
    QTest::newRow("battery price 0") << battery << "prezzo"
                                     << "0"
                                     << "";
    QTest::newRow("battery comma") << battery << "nome"
                                   << "5,5 kWh"
                                   << "virgole";
}

// The same routine serves both kinds of rows: an empty expected problem requires no problem at
// all, otherwise the reason must contain the fragment. The message printed on failure is the
// reason actually returned.
void TestArchiveData::cellChecks() {
    QFETCH(int, page);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    const QString got = cellProblem(ArchivePage(page), column, text);
    if (problem.isEmpty()) {
        QVERIFY2(got.isEmpty(), qPrintable(got));
    } else {
        QVERIFY2(got.contains(problem), qPrintable(got));
    }
}

// A freshly built archive reads cleanly. The first kit row is "Nessun kit", the kit page has
// exactly as many rows as KitImpiantiK, and the 66 localities come from the former station table.
void TestArchiveData::pagesRead() {
    Archive a;
    const ArchivePages p = a.read();
    QCOMPARE(p.kits.front().values.front(), QStringLiteral("Nessun kit"));
    QCOMPARE(p.kits.size(), std::size_t(a.value(QStringLiteral("SELECT COUNT(*) FROM KitImpiantiK"))));
    QCOMPARE(p.surfaces.front().values, (QStringList{"Valore standard (terreno generico)", "0.20"}));
    QCOMPARE(p.localities.size(), std::size_t(66));
    QCOMPARE(p.parameters, ArchiveParameters{});  // no Parametri table yet: the defaults
    QVERIFY(pageProblems(p).isEmpty());
}

// Export, import, save, export again: the same bytes, and the shipped files' own text.
void TestArchiveData::roundTripIsIdentical() {
    Archive a;
    const ArchivePages before = a.read();
    // An untouched archive exports exactly the shipped CSV files, so shipping and export share one
    // text form.
    QCOMPARE(exportPage(before, ArchivePage::Kits), shippedCsv(QStringLiteral("kits.csv")));
    QCOMPARE(exportPage(before, ArchivePage::Surfaces), shippedCsv(QStringLiteral("surfaces.csv")));
    QCOMPARE(exportPage(before, ArchivePage::Localities),
             shippedCsv(QStringLiteral("localities.csv")));

    ArchivePages edited = before;
    // One arbitrary kit cell and both parameters are changed, so the round trip carries a real
    // edit.
    edited.kits[3].values[16] = QStringLiteral("9999");
    edited.parameters = {700, 81};
    const QByteArray kits = exportPage(edited, ArchivePage::Kits);
    const QByteArray surfaces = exportPage(edited, ArchivePage::Surfaces);
    const QByteArray localities = exportPage(edited, ArchivePage::Localities);
    const QByteArray prices = exportParameters(edited.parameters);

    // importPage starts from the pages it is given and returns them with one page replaced. The
    // calls are chained so that each import keeps the pages replaced before it.
    ArchivePages imported = importPage(before, ArchivePage::Kits, kits, QStringLiteral("kit.csv"));
    imported = importPage(imported, ArchivePage::Surfaces, surfaces, QStringLiteral("s.csv"));
    imported = importPage(imported, ArchivePage::Localities, localities, QStringLiteral("l.csv"));
    imported.parameters = importParameters(prices, QStringLiteral("prezzi.csv"));
    QCOMPARE(imported.kits, edited.kits);
    // Localities were not edited, so importing their export must find every row again with the
    // same Ids.
    QCOMPARE(imported.localities, before.localities);  // every row found again, same Ids
    // The save receives both the pages as read and the pages as edited; the comparison between the
    // two decides what is written.
    saveArchive(*a.db, kKey, before, imported);

    // Reading back after the save must export the very bytes that were imported, and the
    // parameters must come back as {700, 81}.
    const ArchivePages after = a.read();
    QCOMPARE(exportPage(after, ArchivePage::Kits), kits);
    QCOMPARE(exportPage(after, ArchivePage::Surfaces), surfaces);
    QCOMPARE(exportPage(after, ArchivePage::Localities), localities);
    QCOMPARE(exportParameters(after.parameters), prices);
    QCOMPARE(after.parameters, (ArchiveParameters{700, 81}));
}

// Kit Ids are positions in the page, so deleting a row renumbers those after it. Trace: deleting
// index 2 (Id 3) turns Id 6, the sample's first kit, into Id 5. Ids below the gap keep their
// number, so the sample's second kit stays 1. The appended row takes the last Id, equal to the
// page size.
void TestArchiveData::saveRenumbersProjectsAndKeepsDigest() {
    Archive a;
    const ArchivePages before = a.read();
    const QString sampleKit = before.kits[5].values[0];
    QCOMPARE(a.value(QStringLiteral("SELECT IDKitL1 FROM Progetti WHERE id=1")), 6);
    ArchivePages after = before;
    after.kits.erase(after.kits.begin() + 2);  // an unused kit: the sample's moves up
    ArchiveRow added = after.kits[1];
    // Id 0 marks a row that is not yet in the archive.
    added.id = 0;
    added.values[0] = QStringLiteral("KIT DEL DESIGNER");
    after.kits.push_back(added);
    saveArchive(*a.db, kKey, before, after);

    QCOMPARE(a.value(QStringLiteral("SELECT IDKitL1 FROM Progetti WHERE id=1")), 5);
    QCOMPARE(a.value(QStringLiteral("SELECT IDKitL2 FROM Progetti WHERE id=1")), 1);
    const ArchivePages read = a.read();
    QCOMPARE(read.kits[4].values[0], sampleKit);
    QCOMPARE(read.kits.back().values[0], QStringLiteral("KIT DEL DESIGNER"));
    QCOMPARE(read.kits.back().id, int(read.kits.size()));
    // The save rewrites the check values, so the archive still verifies with the same key after
    // kits are renumbered.
    QCOMPARE(verifyArchive(a.sql(), kKey, false, a.db->path()), IntegrityState::Verified);
}

// A refusal names the projects that use the kit, but only up to a limit. Twelve projects use kit
// 6: the sample (Id 1) and P0 to P10 (Ids 2 to 12). The message names ten of them, Ids 1 to 11
// ending at P8, then "e altri 2"; P9 and P10 are not named.
void TestArchiveData::removingAUsedKitIsRefusedWithTheProjects() {
    Archive a;
    a.addProjects(11, 6);  // with the sample project, twelve use kit 6
    const ArchivePages before = a.read();
    ArchivePages after = before;
    after.kits.erase(after.kits.begin() + 5);
    const QString why = refusal([&] { saveArchive(*a.db, kKey, before, after); });
    QVERIFY2(why.contains(QStringLiteral("1 - PROGETTO ESEMPIO, 2 - P0")), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("P8 e altri 2")), qPrintable(why));
    QVERIFY(!why.contains(QStringLiteral("P9")));
    // A refused save writes nothing; the kits read back exactly as before.
    QCOMPARE(a.read().kits, before.kits);  // nothing written

    // The same for a locality and a surface.
    after = before;
    // The first surface and the first locality are used by the sample and by every project added
    // above, so deleting either is refused, with a reason that starts with the kind of row.
    after.surfaces.erase(after.surfaces.begin());
    QVERIFY(refusal([&] { saveArchive(*a.db, kKey, before, after); })
                .startsWith(QStringLiteral("La superficie")));
    after = before;
    after.localities.erase(after.localities.begin());
    QVERIFY(refusal([&] { saveArchive(*a.db, kKey, before, after); })
                .startsWith(QStringLiteral("La località")));
}

// "Nessun kit" cannot be edited or deleted. A changed cell is refused by name; a deletion is
// refused too, although only the presence of a reason is checked.
void TestArchiveData::nessunKitAndDerivedLocalitiesStayAsTheyAre() {
    Archive a;
    const ArchivePages before = a.read();
    QVERIFY(!isEditable(ArchivePage::Kits, before.kits[0], 0));
    ArchivePages after = before;
    after.kits[0].values[1] = QStringLiteral("100");
    QVERIFY(refusal([&] { saveArchive(*a.db, kKey, before, after); }).contains("Nessun kit"));
    after = before;
    after.kits.erase(after.kits.begin());
    QVERIFY(!refusal([&] { saveArchive(*a.db, kKey, before, after); }).isEmpty());
    QCOMPARE(a.read().kits, before.kits);

    // A row of a table loaded on purpose may be corrected; a former station may not.
    QVERIFY(isEditable(ArchivePage::Localities, before.localities[0], 0));
    ArchiveRow station = before.localities[0];
    station.tipo = QStringLiteral("stazione");
    QVERIFY(!isEditable(ArchivePage::Localities, station, 0));
}

// Name duplicates are found regardless of case. pageProblems reports them against the later row
// with a 1-based number: kits[3] becomes "riga 4". Kit problems come before surface problems.
void TestArchiveData::duplicateNamesAndWrongCellsBlockTheSave() {
    Archive a;
    const ArchivePages before = a.read();
    ArchivePages after = before;
    after.kits[3].values[0] = after.kits[2].values[0].toLower();
    after.surfaces[1].values[1] = QStringLiteral("x");
    const QStringList problems = pageProblems(after);
    QCOMPARE(problems.size(), 2);
    QVERIFY2(problems[0].startsWith(QStringLiteral("Kit, riga 4, colonna nomeKit")),
             qPrintable(problems[0]));
    QVERIFY2(problems[1].startsWith(QStringLiteral("Superfici, riga 2, colonna riflettanza")),
             qPrintable(problems[1]));
    // Any problem that pageProblems finds also blocks saveArchive, and nothing is written.
    QVERIFY(!refusal([&] { saveArchive(*a.db, kKey, before, after); }).isEmpty());
    QCOMPARE(a.read().kits, before.kits);
}

// A new locality gets the next Id never given out, not a free position. Trace: 66 rows, one
// deleted and one added, still leave 66 rows, but the new row takes Id 67. Its empty tipo is
// stored as "utente".
void TestArchiveData::localityOfTheDesignerGetsANewId() {
    Archive a;
    const ArchivePages before = a.read();
    ArchivePages after = before;
    // Index 1 is used by no project, so its deletion is accepted.
    after.localities.erase(after.localities.begin() + 1);  // unused: goes
    ArchiveRow own = before.localities[2];
    own.id = 0;
    own.tipo.clear();
    own.provenienza.clear();
    own.values[0] = QStringLiteral("TETTO ROSSI");
    after.localities.push_back(own);
    saveArchive(*a.db, kKey, before, after);
    const ArchivePages read = a.read();
    QCOMPARE(read.localities.size(), std::size_t(66));
    QCOMPARE(read.localities.back().id, 67);
    QCOMPARE(read.localities.back().tipo, QStringLiteral("utente"));
    QCOMPARE(lastLocalityId(a.sql()), 67);
    QCOMPARE(verifyArchive(a.sql(), kKey, false, a.db->path()), IntegrityState::Verified);

    // A month whose kWh does not match its MJ.
    after = read;
    after.localities.back().values[8] = QStringLiteral("20");
    QVERIFY(pageProblems(after).join(' ').contains(QStringLiteral("WHh1")));
}

// Parameters are checked before anything is written: a ratio of 96 is refused with "rendimento",
// while {650, 81} is saved and read back through readParameters.
void TestArchiveData::parameters() {
    Archive a;
    const ArchivePages before = a.read();
    ArchivePages after = before;
    after.parameters.performanceRatio = 96;
    QVERIFY(refusal([&] { saveArchive(*a.db, kKey, before, after); }).contains("rendimento"));
    after.parameters = {650, 81};
    saveArchive(*a.db, kKey, before, after);
    QCOMPARE(readParameters(a.sql(), kKey), (ArchiveParameters{650, 81}));
    // Only the parameters differ between before and after, so the kit page must come back exactly
    // as it was.
    QCOMPARE(a.read().kits, before.kits);  // an untouched page is not rewritten
}

// Each reason locates the error by file name, 1-based row, and column number with its name. A
// missing line is named by its key instead, because it has no row to point to.
void TestArchiveData::parameterFileRefusals_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("where");
    // A header written with semicolons is refused at row 1.
    QTest::newRow("header") << QByteArray("voce;valore\n") << "prezzi.csv, riga 1";
    QTest::newRow("not a number") << QByteArray("voce,valore\nprezzo_modulo,6x\nrendimento_pr,75\n")
                                  << "prezzi.csv, riga 2, colonna 2 (valore)";
    // 632 is accepted, so the refusal points to row 3, the ratio of 40.
    QTest::newRow("out of range") << QByteArray("voce,valore\nprezzo_modulo,632\nrendimento_pr,40\n")
                                  << "prezzi.csv, riga 3, colonna 2 (valore)";
    QTest::newRow("unknown item") << QByteArray("voce,valore\nsconto,5\n")
                                  << "prezzi.csv, riga 2, colonna 1 (voce)";
    QTest::newRow("missing line") << QByteArray("voce,valore\nprezzo_modulo,632\n")
                                  << "manca la riga \"rendimento_pr\"";
    QTest::newRow("field count") << QByteArray("voce,valore\nprezzo_modulo,632,1\n")
                                 << "prezzi.csv, riga 2: 3 campi";
}

// When importParameters throws nothing, refusal returns an empty string, and the contains check
// fails.
void TestArchiveData::parameterFileRefusals() {
    QFETCH(QByteArray, content);
    QFETCH(QString, where);
    const QString why = refusal([&] { importParameters(content, QStringLiteral("prezzi.csv")); });
    QVERIFY2(why.contains(where), qPrintable(why));
}

// A new archive carries three batteries, Ids from 1, and the sample project records battery 0,
// meaning none.
void TestArchiveData::batteriesOfANewAndOfAnOlderArchive() {
    Archive a;
    const ArchivePages fresh = a.read();
    QCOMPARE(fresh.batteries.size(), std::size_t(3));
    QCOMPARE(fresh.batteries[0].id, 1);
    QCOMPARE(fresh.batteries[1].values,
             (QStringList{"Batteria litio 10 kWh", "10", "5", "90", "5400"}));
    QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM Batterie")), 3);
    QCOMPARE(a.value(QStringLiteral("SELECT IDBatteria FROM Progetti WHERE id=1")), 0);
    QVERIFY(pageProblems(fresh).isEmpty());

    // An older archive reads the same rows; its first save creates the table, still verified
    // (the catalogue is outside the digest).
    a.dropBatteries();
    // Even without the table, the read returns the same three rows as a new archive.
    QVERIFY(!hasBatteryTable(a.sql()));
    const ArchivePages older = a.read();
    QCOMPARE(older.batteries, fresh.batteries);
    ArchivePages after = older;
    after.batteries[0].values[4] = QStringLiteral("2900");
    // The first save on the older archive creates the battery table and stores the edited price.
    saveArchive(*a.db, kKey, older, after);
    QVERIFY(hasBatteryTable(a.sql()));
    QCOMPARE(a.read().batteries, after.batteries);
    QCOMPARE(verifyArchive(a.sql(), kKey, false, a.db->path()), IntegrityState::Verified);
}

// Export, import, save, export again: the same bytes; edited rows keep their Ids, new rows get
// the next one never given out.
void TestArchiveData::batteryPageRoundTripAndIds() {
    Archive a;
    const ArchivePages before = a.read();
    const QByteArray csv = exportPage(before, ArchivePage::Batteries);
    QVERIFY(
        csv.startsWith("id,nome,capacita_kwh,potenza_kw,rendimento,prezzo\n"
                       "1,Batteria litio 5 kWh,5,2.5,90,3000\n"));
    QCOMPARE(importPage(before, ArchivePage::Batteries, csv, QStringLiteral("b.csv")).batteries,
             before.batteries);

    ArchivePages edited = before;
    // The battery with Id 1 is deleted; no project uses it.
    edited.batteries.erase(edited.batteries.begin());  // unused: goes
    edited.batteries[0].values[3] = QStringLiteral("92.5");
    ArchiveRow added;
    added.values = QStringList{"Accumulo 7 kWh", "7", "3.5", "88", "4100"};
    edited.batteries.push_back(added);
    const QByteArray exported = exportPage(edited, ArchivePage::Batteries);
    // A row without an Id is exported with an empty first field and imported again as new.
    QVERIFY(exported.endsWith("\n,Accumulo 7 kWh,7,3.5,88,4100\n"));  // no Id yet
    const ArchivePages imported =
        importPage(before, ArchivePage::Batteries, exported, QStringLiteral("b.csv"));
    QCOMPARE(imported.batteries, edited.batteries);
    // The save is given the pages as they were imported.
    saveArchive(*a.db, kKey, before, imported);

    // The edited battery keeps Id 2, and the new one gets 4, one past the highest Id so far (3),
    // rather than the freed 1.
    const ArchivePages read = a.read();
    QCOMPARE(read.batteries.size(), std::size_t(3));
    QCOMPARE(read.batteries[0].id, 2);
    QCOMPARE(read.batteries[0].values[3], QStringLiteral("92.5"));
    QCOMPARE(read.batteries[2].id, 4);
    const QByteArray again = exportPage(read, ArchivePage::Batteries);
    QCOMPARE(importPage(read, ArchivePage::Batteries, again, QStringLiteral("b.csv")).batteries,
             read.batteries);
    // findBattery returns something that tests false for a missing Id, as for deleted Id 1, and
    // otherwise gives access to the stored price.
    QCOMPARE(findBattery(a.sql(), 4)->prezzo, 4100.0);
    QVERIFY(!findBattery(a.sql(), 1));

    // Id 1 is never given out again.
    ArchivePages more = read;
    more.batteries.push_back(added);
    more.batteries.back().values[0] = QStringLiteral("Accumulo 8 kWh");
    saveArchive(*a.db, kKey, read, more);
    QCOMPARE(a.read().batteries.back().id, 5);
}

// Every project, the sample and P0, is pointed at battery 2. projectsUsing lists them as "Id -
// name".
void TestArchiveData::removingAUsedBatteryIsRefused() {
    Archive a;
    a.addProjects(1, 1);
    QSqlQuery q(a.sql());
    QVERIFY(q.exec(QStringLiteral("UPDATE Progetti SET IDBatteria = 2")));
    const ArchivePages before = a.read();
    ArchivePages after = before;
    after.batteries.erase(after.batteries.begin() + 1);
    const QStringList users = projectsUsing(a.sql(), ArchivePage::Batteries, 2);
    QCOMPARE(users, (QStringList{"1 - PROGETTO ESEMPIO", "2 - P0"}));
    const QString why = refusal([&] { saveArchive(*a.db, kKey, before, after); });
    // The refusal names the battery by its name, not by its Id.
    QVERIFY2(why.startsWith(QStringLiteral("La batteria \"Batteria litio 10 kWh\" non si può "
                                           "eliminare")),
             qPrintable(why));
    QCOMPARE(a.read().batteries, before.batteries);  // nothing written
    // Changing it is allowed, as for a kit.
    after = before;
    after.batteries[1].values[4] = QStringLiteral("5000");
    saveArchive(*a.db, kKey, before, after);
    QCOMPARE(findBattery(a.sql(), 2)->prezzo, 5000.0);
}

// The import rejects the file at the first bad line and names file, row and column. A repeated Id
// also names the row that already has it. Names repeat regardless of case ("A" and "a"), even when
// the second row has no Id.
void TestArchiveData::batteryFileRefusals_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("where");
    const QByteArray header("id,nome,capacita_kwh,potenza_kw,rendimento,prezzo\n");
    QTest::newRow("header") << QByteArray("id;nome\n") << "b.csv, riga 1";
    QTest::newRow("field count") << header + "1,A,5,2.5,90\n"
                                 << "b.csv, riga 2: 5 campi";
    QTest::newRow("id not a number") << header + "x,A,5,2.5,90,3000\n"
                                     << "b.csv, riga 2, colonna 1 (id)";
    QTest::newRow("id twice") << header + "1,A,5,2.5,90,3000\n1,B,5,2.5,90,3000\n"
                              << "b.csv, riga 3, colonna 1 (id): 1 è già alla riga 2";
    QTest::newRow("capacity") << header + "1,A,0,2.5,90,3000\n"
                              << "b.csv, riga 2, colonna 3 (capacita_kwh)";
    QTest::newRow("efficiency") << header + "1,A,5,2.5,0.9,3000\n"
                                << "b.csv, riga 2, colonna 5 (rendimento)";
    QTest::newRow("name twice") << header + "1,A,5,2.5,90,3000\n,a,10,5,90,5000\n"
                                << "b.csv, riga 3, colonna 2 (nome)";
}

// Each row builds a fresh archive and imports into its pages; the archive itself is never saved.
void TestArchiveData::batteryFileRefusals() {
    QFETCH(QByteArray, content);
    QFETCH(QString, where);
    Archive a;
    const ArchivePages pages = a.read();
    const QString why = refusal(
        [&] { importPage(pages, ArchivePage::Batteries, content, QStringLiteral("b.csv")); });
    QVERIFY2(why.contains(where), qPrintable(why));
}

// A project stores its battery and reads it back; older archives get the column (and, for a
// battery, the table) at the first project write that needs them.
void TestArchiveData::projectKeepsItsBattery() {
    // After dropBatteries the project table has no battery column, so stored projects read back
    // battery 0.
    Archive a;
    a.dropBatteries();
    Projects projects(a.sql());
    ProjectRecord p = *projects.read(1);
    QCOMPARE(p.IDBatteria, 0);  // older projects: none

    p.NomeProgetto = QStringLiteral("SENZA BATTERIA");
    // A project with no battery does not add the column.
    const std::int32_t without = projects.insert(p);
    QVERIFY(!hasProjectBatteryColumn(a.sql()));  // nothing to record
    QCOMPARE(projects.read(without)->IDBatteria, 0);

    p.NomeProgetto = QStringLiteral("CON BATTERIA");
    p.IDBatteria = 3;
    // The first insert with a battery adds both the column and the catalogue table; the earlier
    // project still reads 0.
    const std::int32_t with = projects.insert(p);
    QVERIFY(hasProjectBatteryColumn(a.sql()));
    QVERIFY(hasBatteryTable(a.sql()));
    QCOMPARE(projects.read(with)->IDBatteria, 3);
    QCOMPARE(projects.read(without)->IDBatteria, 0);

    // Apply rewrites it; a battery the catalogue lacks is refused and nothing is written.
    ProjectTexts t;
    // update takes the fields as text and the Ids as numbers; these values are the minimum the
    // update needs in this test.
    t.PtzaImp = t.Consumo = t.AreaDisp = t.Azimut = t.Tilt = QStringLiteral("3");
    t.coeffAlbedo = QStringLiteral("0.2");
    t.QtaL1 = t.QtaL2 = t.QtaL3 = QStringLiteral("1");
    t.IDLuogo = t.IDalbedo = t.IDKitL1 = t.IDKitL2 = t.IDKitL3 = 1;
    t.IDBatteria = 1;
    QVERIFY(projects.update(with, t));
    QCOMPARE(projects.read(with)->IDBatteria, 1);
    // The Tilt change goes with the unknown battery, so Tilt still reading 3 afterwards shows the
    // refused update wrote none of its fields.
    t.IDBatteria = 9;
    t.Tilt = QStringLiteral("4");
    QVERIFY(refusal([&] { projects.update(with, t); }).contains(QStringLiteral("batteria 9")));
    QCOMPARE(projects.read(with)->IDBatteria, 1);
    QCOMPARE(projects.read(with)->Tilt, 3);

    // A stored id the catalogue lost is named as damage when the project is opened.
    QSqlQuery q(a.sql());
    // The raw update bypasses the catalogue check; the next read must then refuse the project and
    // call it damaged.
    QVERIFY(q.exec(QStringLiteral("UPDATE Progetti SET IDBatteria = 7 WHERE id = %1").arg(with)));
    QVERIFY(refusal([&] { projects.read(with); }).contains(QStringLiteral("danneggiato")));
}

QTEST_GUILESS_MAIN(TestArchiveData)
#include "tst_archivedata.moc"
