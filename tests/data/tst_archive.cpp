// The archive's data checks: reference rows checked as they are read, saved projects checked
// as they are resumed, listed and unlisted localities, an engine failure translated.
#include "core/decodifica.h"
#include "core/runerror.h"
#include "data/database.h"
#include "data/projects.h"
#include "data/referencetables.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace solvan;
using solvan::test::Sandbox;

namespace {

// Sandbox::install, F_CodificaTesto and ReferenceTables all take this key. Values written here
// must be scrambled with the same key the readers use, or they would fail for the wrong reason.
constexpr std::int32_t kKey = 2718;

}  // namespace

// init gives each case a newly installed sandbox and an exclusively opened database; cleanup
// discards both.
class TestArchive : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    // cleanup resets db_ before sandbox_, so the database is closed before its sandbox goes away.
    std::unique_ptr<data::Database> db_;

    // Binds the values positionally, in list order, to the ? placeholders. On failure the message
    // carries the SQL text followed by the driver's error.
    void run(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db_->sql());
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant& v : values) {
            q.addBindValue(v);
        }
        QVERIFY2(q.exec(), qPrintable(sql + q.lastError().text()));
    }

private Q_SLOTS:
    void init() {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->install(kKey);
        db_ = data::Database::openExclusive(sandbox_->databasePath(), 0);
    }
    void cleanup() {
        db_.reset();
        sandbox_.reset();
    }

    // A stored value that does not descramble into what its column holds is named with its
    // table, row and column, and no row comes back.
    void damagedReferenceRow_data() {
        // Each row stores one scrambled value in one column of one row; message is the exact
        // description expected. The message names the row by kind: località for UNI10349K,
        // superficie for RiflettanzaK, kit for KitImpiantiK. "5.0" is a valid number but not the
        // MJ figure divided by 3.6. 40000 is above 32767.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("July irradiation not a number")
            << "UNI10349K" << "WHh7" << 5 << "6,4x"
            << "Dati di riferimento danneggiati: località 5, colonna WHh7.";
        QTest::newRow("kWh not MJ / 3.6")
            << "UNI10349K" << "WHh7" << 5 << "5.0"
            << "Dati di riferimento danneggiati: località 5, colonna WHh7.";
        QTest::newRow("latitude outside Italy")
            << "UNI10349K" << "Latitudine" << 3 << "12.5"
            << "Dati di riferimento danneggiati: località 3, colonna Latitudine.";
        QTest::newRow("altitude too high")
            << "UNI10349K" << "Altitudine" << 3 << "9000"
            << "Dati di riferimento danneggiati: località 3, colonna Altitudine.";
        QTest::newRow("albedo above 1")
            << "RiflettanzaK" << "riflettanza" << 2 << "1.5"
            << "Dati di riferimento danneggiati: superficie 2, colonna riflettanza.";
        QTest::newRow("negative kit price")
            << "KitImpiantiK" << "PrezzoFalda" << 6 << "-3910"
            << "Dati di riferimento danneggiati: kit 6, colonna PrezzoFalda.";
        QTest::newRow("kit modules beyond 16 bits")
            << "KitImpiantiK" << "NmoduliTot" << 6 << "40000"
            << "Dati di riferimento danneggiati: kit 6, colonna NmoduliTot.";
    }
    void damagedReferenceRow() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, id);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The value is scrambled with kKey before it is written. Descrambling therefore succeeds,
        // and only the check on its content can fail. The id is bound second, for WHERE Id=?.
        run(QStringLiteral("UPDATE %1 SET %2=? WHERE Id=?").arg(table, column),
            {F_CodificaTesto(value, kKey), id});
        // The reader is built after the update, so it sees the damaged row.
        const data::ReferenceTables tables(db_->sql(), kKey);
        try {
            // Reads the single row through the accessor that matches the table.
            if (table == QLatin1String("UNI10349K")) {
                tables.locality(id);
            } else if (table == QLatin1String("RiflettanzaK")) {
                tables.surface(id);
            } else {
                tables.kit(id);
            }
            // Reached only if the read did not throw.
            QFAIL("the row was read");
        } catch (const RunError& e) {
            QCOMPARE(e.number(), err::DamagedReferenceData);
            QCOMPARE(e.description(), message);
            QVERIFY(!e.details().isEmpty());
        }
        // The reader keeps its list of problems after it has thrown.
        QVERIFY(!tables.problems().isEmpty());
    }

    // An emptied surface table is damage, not a list without entries (albedo 0).
    void emptiedTable() {
        // With every row deleted, surfaces() throws instead of returning an empty list, and
        // problems() holds the sentence naming the table.
        run(QStringLiteral("DELETE FROM RiflettanzaK"));
        const data::ReferenceTables tables(db_->sql(), kKey);
        QVERIFY_THROWS_EXCEPTION(RunError, tables.surfaces());
        QVERIFY(tables.problems().contains(QStringLiteral("la tabella RiflettanzaK è vuota")));
    }

    // The sizing window lists the listed rows; a lookup finds any row.
    void unlistedLocalities() {
        // With row 2 unlisted, localities() returns 65 rows and the second is Id 3. locality(2)
        // still finds the unlisted row by id.
        run(QStringLiteral("UPDATE UNI10349K SET InLista=0 WHERE Id=2"));
        const data::ReferenceTables tables(db_->sql(), kKey);
        const QList<data::ReferenceRow> listed = tables.localities();
        QCOMPARE(listed.size(), 65);
        QCOMPARE(listed[1].id, 3);
        QCOMPARE(tables.locality(2)[QStringLiteral("Provincia")], QStringLiteral("Ancona"));
    }

    // A saved project is checked as it is resumed: the message names it and the field, nothing
    // is replaced by 0 or by the first locality.
    void damagedProjectRow_data() {
        QTest::addColumn<QString>("column");
        // The value is a QVariant so a row can bind text, an integer, a double or NULL into the
        // column.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("part");
        QTest::newRow("tilt not a number") << "Tilt" << QVariant(QStringLiteral("abc"))
                                           << "il campo Tilt contiene \"abc\"";
        QTest::newRow("tilt out of range") << "Tilt" << QVariant(120) << "il campo Tilt";
        QTest::newRow("azimuth out of range") << "Azimut" << QVariant(-500) << "il campo Azimut";
        // A default QVariant binds NULL.
        QTest::newRow("consumption missing") << "Consumo" << QVariant() << "il campo Consumo";
        QTest::newRow("albedo 7") << "coeffAlbedo" << QVariant(7.0) << "il campo coeffAlbedo";
        // Ids that point to no row in their reference table count as damage too: 999 for the
        // locality, 42 for the kit.
        QTest::newRow("locality with no row") << "IDLuogo" << QVariant(999)
                                              << "il campo IDLuogo indica la riga 999";
        QTest::newRow("kit with no row") << "IDKitL2" << QVariant(42)
                                         << "il campo IDKitL2 indica la riga 42";
    }
    void damagedProjectRow() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, part);
        // Project 1 is the one named "PROGETTO ESEMPIO" in the expected message.
        run(QStringLiteral("UPDATE Progetti SET %1=? WHERE id=1").arg(column), {value});
        try {
            data::Projects(db_->sql()).read(1);
            QFAIL("the project was read");
        } catch (const RunError& e) {
            QCOMPARE(e.number(), err::DamagedProject);
            QVERIFY2(e.description().startsWith(
                         QStringLiteral("Il progetto \"PROGETTO ESEMPIO\" è danneggiato: ")),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(part), qPrintable(e.description()));
        }
    }

    // A full disk: the save is refused with a plain sentence, SQLite's own text in the
    // details, and the table is as it was. (The page limit makes the engine report exactly
    // what a full disk reports.)
    void diskFull() {
        QSqlQuery q(db_->sql());
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
        const int pages = q.value(0).toInt();
        q.finish();
        run(QStringLiteral("PRAGMA max_page_count=%1").arg(pages));
        data::Projects projects(db_->sql());
        const int before = int(projects.names().size());
        data::ProjectRecord p = *projects.read(1);
        // A 20000-character note needs pages beyond the ceiling, so the insert has to grow the
        // file and fails.
        p.Note = QString(20000, QLatin1Char('n'));
        try {
            projects.insert(p);
            QFAIL("saved beyond the disk");
        } catch (const RunError& e) {
            QCOMPARE(e.number(), err::DiskFull);
            QVERIFY2(e.description().contains(QStringLiteral("è pieno")), qPrintable(e.description()));
            QVERIFY2(e.details().contains(QStringLiteral("database or disk is full")),
                     qPrintable(e.details()));
            // A full disk is classed as an expected situation.
            QVERIFY(err::isExpectedSituation(e.number()));
        }
        // An unchanged project count shows the failed insert left no row.
        QCOMPARE(int(projects.names().size()), before);
    }
};

// Creates the application object and runs every case in order.
QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
