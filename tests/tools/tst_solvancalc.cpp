// solvan-calc run as a process on a fixture database: options, output forms, exit statuses.
#include "core/decodifica.h"
#include "data/database.h"
#include "data/referencebuild.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using solvan::test::Sandbox;

namespace {

// Reference-data key installed into the sandbox by initTestCase and passed as --key on every run;
// damagedDataIsNamed passes kKey + 1 to get the wrong-key refusal.
constexpr int kKey = 31337;

// Outcome of one solvan-calc process. When run() gives up waiting it returns this default, so
// exitCode stays -1 and both texts stay empty, and any later check on the exit status or output
// fails instead of passing.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

}  // namespace

// All slots share one Sandbox, installed once in initTestCase. Tests that alter data therefore
// work on copies of its archive (danneggiato.db, battery.db, solalettura.db) or on a database of
// their own, and leave the shared archive as installed.
class TestSolvanCalc : public QObject {
    Q_OBJECT

    Sandbox sandbox_;

    // On the sandbox's archive (the former 66-station table), or on the archive `db`.
    Run run(QStringList args, const QString& db = {}) {
        // Prepending in reverse puts the fixed options first: run({"--tilt", "20"}) starts the
        // tool with "--db <archive> --key 31337 --tilt 20", and the caller's options follow in
        // their own order.
        args.prepend(QString::number(kKey));
        args.prepend(QStringLiteral("--key"));
        // An empty `db` means the sandbox's archive. This is why missingDatabase cannot use run()
        // to test an empty --db path and starts its own process instead.
        args.prepend(db.isEmpty() ? sandbox_.databasePath() : db);
        args.prepend(QStringLiteral("--db"));
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"), args);
        // A run that does not finish within 30 s returns the default Run (exit code -1), which
        // fails every comparison with 0 or 2.
        if (!p.waitForFinished(30000)) {
            return {};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Adds --json in front of the caller's options and parses standard output as a single JSON
    // object. A failing run is only logged, so the test still goes on to the key checks.
    QJsonObject json(const QStringList& args) {
        const Run r = run(QStringList{QStringLiteral("--json")} + args);
        if (r.exitCode != 0) {
            qWarning() << r.err;
        }
        // Output that is empty or not JSON gives a null document, whose object() is empty. Every
        // lookup then yields undefined, and the comparisons fail on values rather than crashing.
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }

private Q_SLOTS:
    // Runs before every data function and slot. All of them depend on an archive installed with
    // kKey, and sandbox_.path is already usable in missingDatabase_data.
    void initTestCase() {
        QVERIFY(sandbox_.isValid());
        sandbox_.install(kKey);
    }

    // Roma (Ciampino), latitude 41.8, with one 3 kWp kit of 12 modules 1640 mm long at tilt 30:
    //   module height A = 1.64 · sin 30° = 0.82 m
    //   noon altitude on 21 December: δ = 23.45 · sin(360/365 · 639°) = -23.448°,
    //   α = 90 - (41.8 + 23.448) = 24.75°
    //   D = A / tan α + L · cos 30° = 1.778 + 1.420 = 3.20 m, D/L = 1.95
    //   horizontal year = Σ whh · days of the month (the CSV's kWh values) = 1278.76 kWh/m²
    //   energy = 3 kWp · 0.75 · yearly tilted sum (its two-decimal caption), one decimal
    void oneDesignByHand() {
        // Locality 51 on the sandbox archive, one kit of id 6 on phase L1, 30 m² available, a 3 kW
        // contract, 4000 kWh of yearly consumption and line M.
        const QJsonObject o = json({QStringLiteral("--localita"), QStringLiteral("51"),
                                    QStringLiteral("--kit"), QStringLiteral("L1=6:1"),
                                    QStringLiteral("--area"), QStringLiteral("30"),
                                    QStringLiteral("--potenza-impegnata"), QStringLiteral("3"),
                                    QStringLiteral("--consumo"), QStringLiteral("4000"),
                                    QStringLiteral("--linea"), QStringLiteral("M")});
        QCOMPARE(o[QStringLiteral("cboCitta")].toString(), QStringLiteral("Roma (Ciampino)"));
        QCOMPARE(o[QStringLiteral("lblLatitudine")].toString(), QStringLiteral("41.8000"));
        QCOMPARE(o[QStringLiteral("lblKwh")].toArray().at(0).toString(), QStringLiteral("1.22"));
        QCOMPARE(o[QStringLiteral("txtTilt")].toString(), QStringLiteral("30"));
        // Each phase's power is shown in watts and the total in kilowatts: the one 3 kWp kit gives
        // 3000 on L1 and "3" in txtPotenzaTot.
        QCOMPARE(o[QStringLiteral("txtPotenzaFase")].toArray().at(0).toString(), QStringLiteral("3000"));
        QCOMPARE(o[QStringLiteral("txtPotenzaTot")].toString(), QStringLiteral("3"));
        // 19.52 m² for the 12 modules, about 1.63 m² each. With the 30 m² given through --area
        // this fits, so lblAttenzione stays false below.
        QCOMPARE(o[QStringLiteral("txtmq")].toArray().at(0).toString(), QStringLiteral("19.52"));
        QCOMPARE(o[QStringLiteral("txtTotalMq")].toString(), QStringLiteral("19.52"));
        QCOMPARE(o[QStringLiteral("txtModTotL")].toArray().at(0).toString(), QStringLiteral("12"));
        QCOMPARE(o[QStringLiteral("txtL")].toString(), QStringLiteral("1.64"));
        // Module height on the tilt: 1.64 · sin 30° = 0.82 m.
        QCOMPARE(o[QStringLiteral("txtA")].toString(), QStringLiteral("0.82"));
        QCOMPARE(o[QStringLiteral("txtAlfa")].toString(), QStringLiteral("24.75"));
        // D = 0.82 / tan 24.75° + 1.64 · cos 30° = 1.778 + 1.420 = 3.20 m. D/L = 3.20 / 1.64 =
        // 1.95.
        QCOMPARE(o[QStringLiteral("txtD")].toString(), QStringLiteral("3.20"));
        QCOMPARE(o[QStringLiteral("txtD_L")].toString(), QStringLiteral("1.95"));
        QCOMPARE(o[QStringLiteral("lblKwSomma")].toString(), QStringLiteral("1278.76"));
        // Parsed from its two-decimal caption. The energy check below is built on that rounded
        // figure, not on an unrounded one.
        const double st = o[QStringLiteral("lblsumKwhIncl")].toString().toDouble();
        QVERIFY(st > 1278.76);  // a south-facing plane at 30° collects more than the horizontal
        // Traced with a made-up sum: if lblsumKwhIncl read 1500.00, the energy would be 3 · 0.75 ·
        // 1500 = 3375.0, rounded to one decimal by multiplying by 10, rounding and dividing by 10.
        QCOMPARE(o[QStringLiteral("txtEnergiaI")].toString().toDouble(),
                 std::round(3 * 0.75 * st * 10) / 10);
        QCOMPARE(o[QStringLiteral("lblAttenzione")].toBool(), false);
        QCOMPARE(o[QStringLiteral("sbStatusBar")].toString(), QString());
        // Only L1 received a kit, so phase L2 (index 1) shows the no-kit entry.
        QCOMPARE(o[QStringLiteral("cboKitFase")].toArray().at(1).toString(), QStringLiteral("Nessun kit"));
    }

    // Options left out take what the freshly loaded window shows.
    void defaultsAreTheFreshWindow() {
        // Only --db, --key and --json reach the tool, so every value here is a default.
        const QJsonObject o = json({});
        QCOMPARE(o[QStringLiteral("cboCitta")].toString(), QStringLiteral("Alghero"));
        QCOMPARE(o[QStringLiteral("txtTilt")].toString(), QStringLiteral("30"));
        QCOMPARE(o[QStringLiteral("txtAzimut")].toString(), QStringLiteral("0"));
        QCOMPARE(o[QStringLiteral("txtalbedo")].toString(), QStringLiteral("0.2"));
        // One line value per phase, three phases, each "1".
        QCOMPARE(o[QStringLiteral("txtLinea")].toArray(),
                 (QJsonArray{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
        // No --kit given, so no power is installed.
        QCOMPARE(o[QStringLiteral("txtPotenzaTot")].toString(), QStringLiteral("0"));
    }

    void readableReport() {
        // Without --json the tool prints a readable report. No --area is given here, and the
        // report carries the surface warning that oneDesignByHand avoids with --area 30.
        const Run r = run({QStringLiteral("--localita"), QStringLiteral("51"), QStringLiteral("--kit"),
                           QStringLiteral("L1=6:1")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("Roma (Ciampino)")));
        QVERIFY(r.out.contains(QStringLiteral("Dicembre")));
        QVERIFY(r.out.contains(QStringLiteral("ATTENZIONE! La superficie disponibile")));
        // A successful run writes nothing to standard error.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // Every azimuth the option admits gives a design. A north-facing plane at 30° collects
    // less than the horizontal (in winter only the sky and the ground light it); facing north
    // from east or from west makes no difference.
    void northFacingPlane() {
        // 180 and -180 are both ends of the admitted azimuth range, and both must give a design.
        const QJsonObject north = json({QStringLiteral("--localita"), QStringLiteral("51"),
                                        QStringLiteral("--azimut"), QStringLiteral("180")});
        QCOMPARE(north[QStringLiteral("txtAzimut")].toString(), QStringLiteral("180"));
        const double st = north[QStringLiteral("lblsumKwhIncl")].toString().toDouble();
        QVERIFY(st > 0);
        // The tilted yearly sum must fall below the horizontal one (lblKwSomma) but stay above
        // zero.
        QVERIFY(st < north[QStringLiteral("lblKwSomma")].toString().toDouble());
        const QJsonObject east = json({QStringLiteral("--localita"), QStringLiteral("51"),
                                       QStringLiteral("--azimut"), QStringLiteral("-180")});
        // The JSON values are compared exactly, so both ends of the range must produce the same
        // caption string, not just close numbers.
        QCOMPARE(east[QStringLiteral("lblsumKwhIncl")], north[QStringLiteral("lblsumKwhIncl")]);
    }

    // Each row's message is a substring expected on standard error. badOptions also requires exit
    // status 2 and empty standard output.
    void badOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown locality") << QStringList{QStringLiteral("--localita"), QStringLiteral("999")}
                                          << QStringLiteral("nessuna località con Id 999");
        QTest::newRow("unknown kit") << QStringList{QStringLiteral("--kit"), QStringLiteral("L2=42:1")}
                                     << QStringLiteral("nessun kit con Id 42");
        QTest::newRow("quantity not a number") << QStringList{QStringLiteral("--kit"), QStringLiteral("L1=2:due")}
                                               << QStringLiteral("non è un numero intero");
        QTest::newRow("tilt out of range") << QStringList{QStringLiteral("--tilt"), QStringLiteral("95")}
                                           << QStringLiteral("--tilt");
        QTest::newRow("line") << QStringList{QStringLiteral("--linea"), QStringLiteral("X")}
                              << QStringLiteral("--linea");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--colore")}
                                        << QStringLiteral("opzione sconosciuta");
        // The tool must not take the next option as a value: "--utente --json" leaves --utente
        // without one.
        QTest::newRow("value missing before the next option")
            << QStringList{QStringLiteral("--utente"), QStringLiteral("--json")}
            << QStringLiteral("--utente: manca il valore");
        QTest::newRow("value missing at the end") << QStringList{QStringLiteral("--tilt")}
                                                  << QStringLiteral("--tilt: manca il valore");
        // 1e39 is beyond the largest finite single-precision float (about 3.4e38), so it cannot be
        // held as one.
        QTest::newRow("too large for a single")
            << QStringList{QStringLiteral("--potenza-impegnata"), QStringLiteral("1e39")}
            << QStringLiteral("--potenza-impegnata: valore troppo grande");
        QTest::newRow("unknown battery")
            << QStringList{QStringLiteral("--batteria"), QStringLiteral("9")}
            << QStringLiteral("--batteria: nessuna batteria con Id 9");
        // A saved project is computed as stored, so --batteria is refused alongside --progetto.
        // savedProject checks the same rule with --tilt.
        QTest::newRow("battery of a saved project")
            << QStringList{QStringLiteral("--progetto"), QStringLiteral("1"),
                           QStringLiteral("--batteria"), QStringLiteral("1")}
            << QStringLiteral("--progetto calcola un progetto salvato così com'è");
        // 5000 kits of id 6 on one phase exceed the stated maximum of 2730 kits. The quantity is
        // checked before anything is computed.
        QTest::newRow("more modules than the phase can count")
            << QStringList{QStringLiteral("--kit"), QStringLiteral("L1=6:5000")}
            << QStringLiteral("--kit L1 (quantità): al massimo 2730 kit");
    }
    void badOptions() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // These rows still pass through run(), so --db and --key are valid and only the row's own
        // options are wrong.
        const Run r = run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // A saved project is computed as the open dialog and the sizing window resume it.
    void savedProject() {
        // Project 1 is the sample project of the sandbox archive. It resumes with its locality,
        // its kit on the first phase and no surface warning.
        const QJsonObject o = json({QStringLiteral("--progetto"), QStringLiteral("1")});
        QCOMPARE(o[QStringLiteral("cboCitta")].toString(), QStringLiteral("Roma (Ciampino)"));
        QCOMPARE(o[QStringLiteral("cboKitFase")].toArray().at(0).toString(), QStringLiteral("KIT 3.0 kWp poli"));
        QCOMPARE(o[QStringLiteral("txtPotenzaTot")].toString(), QStringLiteral("3"));
        QCOMPARE(o[QStringLiteral("lblAttenzione")].toBool(), false);
        const Run missing = run({QStringLiteral("--progetto"), QStringLiteral("77")});
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(missing.err.contains(QStringLiteral("nessun progetto con id 77")));
        // Mixing --progetto with a design option such as --tilt is a usage error with status 2,
        // like --batteria in badOptions.
        const Run mixed = run({QStringLiteral("--progetto"), QStringLiteral("1"), QStringLiteral("--tilt"),
                               QStringLiteral("20")});
        QCOMPARE(mixed.exitCode, 2);
    }

    void missingDatabase_data() {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("message");
        // A path inside the sandbox folder that is never created.
        QTest::newRow("no file") << sandbox_.path(QStringLiteral("nessuno.db"))
                                 << QStringLiteral("non esiste");
        // The default QString puts an empty argument right after --db.
        QTest::newRow("empty path") << QString() << QStringLiteral("--db: manca il percorso");
    }
    void missingDatabase() {
        QFETCH(QString, db);
        QFETCH(QString, message);
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        // Started directly because run() would replace an empty path with the archive. No --key is
        // passed, since the database check must fail first.
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"), {QStringLiteral("--db"), db});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    // A user who never started Solvan: with no settings and no --db the tool makes the
    // installation as the program's first start does, says so on standard error, and computes;
    // the next run finds it and says nothing.
    void firstRunWithoutSettings() {
        // A fresh temporary home with no settings and no database. Both XDG variables point inside
        // it, so the user's real configuration and data are never touched.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // Each call starts a separate process in the same environment, with 60 s allowed for the
        // first-start installation. The waitForFinished result is not checked, so a hang shows up
        // as a wrong exit code.
        auto start = [&] {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                    {QStringLiteral("--json"), QStringLiteral("--progetto"), QStringLiteral("1")});
            p.waitForFinished(60000);
            return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
        };
        const Run first = start();
        QCOMPARE(first.exitCode, 0);
        // The installation lands under XDG_DATA_HOME. The first run's standard error must name
        // this exact path.
        const QString db = home.filePath(QStringLiteral("data/Norvesta/Solvan/solvan.db"));
        QVERIFY2(first.err.contains(QStringLiteral("primo avvio")) && first.err.contains(db),
                 qPrintable(first.err));
        QVERIFY(QFileInfo::exists(db));
        QCOMPARE(QJsonDocument::fromJson(first.out.toUtf8())
                     .object()[QStringLiteral("cboCitta")]
                     .toString(),
                 QStringLiteral("Roma (RM)"));  // the sample project, on the comuni
        const Run second = start();
        QCOMPARE(second.exitCode, 0);
        // The second run finds the installation and the settings written by the first, and prints
        // nothing on standard error.
        QVERIFY2(second.err.isEmpty(), qPrintable(second.err));
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("config/Norvesta/Solvan/1.2.conf"))));
    }

    // Reading never writes: the file keeps its bytes and its time; several copies read at
    // once; the program holding the file refuses them at once; a read-only file is read.
    void readsWithoutWriting() {
        const QString db = sandbox_.databasePath();
        // SHA-256 of the whole file. If the file cannot be opened this gives an empty array, which
        // differs from any real digest, so that case fails too.
        auto digest = [&] {
            QFile f(db);
            return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(),
                                                                          QCryptographicHash::Sha256)
                                               : QByteArray();
        };
        const QByteArray before = digest();
        const QDateTime modified = QFileInfo(db).lastModified();
        QList<QProcess*> runs;
        // All twelve readers are started before any is waited on, so their reads of the same file
        // overlap.
        for (int i = 0; i < 12; ++i) {
            auto* p = new QProcess(this);
            p->setProcessEnvironment(sandbox_.environment());
            p->start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                     {QStringLiteral("--db"), db, QStringLiteral("--key"), QString::number(kKey),
                      QStringLiteral("--json")});
            runs << p;
        }
        for (QProcess* p : runs) {
            // The processes are parented to the test object, but each is deleted here once it has
            // finished. A failed check returns early and leaves the rest to the parent.
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            delete p;
        }
        // Concurrent reads must leave the file byte-for-byte unchanged, with the same modification
        // time and no rollback journal beside it.
        QCOMPARE(digest(), before);
        QCOMPARE(QFileInfo(db).lastModified(), modified);
        QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));

        {
            // As the program holds it.
            auto held = solvan::data::Database::openExclusive(db, 0);
            QElapsedTimer clock;
            clock.start();
            // The refusal must come within 5 s instead of waiting on the lock. The handle is
            // released when `held` leaves the block.
            const Run r = run({});
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(QStringLiteral("Il database è in uso da Solvan")),
                     qPrintable(r.err));
            QVERIFY(clock.elapsed() < 5000);
        }

        const QString copy = sandbox_.path(QStringLiteral("solalettura.db"));
        // A leftover read-only copy from an earlier run would make QFile::copy fail, because
        // QFile::copy does not overwrite an existing file.
        QFile::remove(copy);
        QVERIFY(QFile::copy(db, copy));
        // Only read permissions remain, so the tool must read a file it cannot write to.
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup));
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                {QStringLiteral("--db"), copy, QStringLiteral("--key"), QString::number(kKey)});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

    // Damaged reference data or a wrong key are named before any figure is computed.
    void damagedDataIsNamed_data() {
        // One or more SQL statements separated by ';', run in order on a fresh copy of the
        // archive. A ":v" placeholder is bound in damagedDataIsNamed.
        QTest::addColumn<QString>("fixture");  // SQL run on a copy of the database
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        // Removing the Integrita table leaves only the per-row checks. The latitude of locality 2
        // gets the text "0" passed through F_CodificaTesto with kKey, and the error must name that
        // row and column.
        QTest::newRow("latitude 0 (older archive: rows checked)")
            << QStringLiteral("DROP TABLE Integrita; UPDATE UNI10349K SET Latitudine=:v WHERE "
                              "Id=2")
            << kKey << QStringLiteral("Dati di riferimento danneggiati: località 2, colonna "
                                      "Latitudine.");
        // The Integrita table stays, and locality 2 takes locality 3's real altitude. A value that
        // passes the row checks has to be caught by the digest.
        QTest::newRow("a plausible value swapped (digest)")
            << QStringLiteral("UPDATE UNI10349K SET Altitudine=(SELECT Altitudine FROM UNI10349K WHERE Id=3) "
                              "WHERE Id=2")
            << kKey << QStringLiteral("non corrispondono alla loro impronta");
        // An empty fixture runs no SQL, so the copy is untouched and only the key (kKey + 1) is
        // wrong.
        QTest::newRow("wrong key") << QString() << kKey + 1
                                   << QStringLiteral("La chiave dei dati di riferimento non "
                                                     "corrisponde a questo database");
    }
    void damagedDataIsNamed() {
        QFETCH(QString, fixture);
        QFETCH(int, key);
        QFETCH(QString, message);
        const QString copy = sandbox_.path(QStringLiteral("danneggiato.db"));
        // The same copy name is reused by every row, so any copy left from before is deleted
        // first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(sandbox_.databasePath(), copy));
        {
            // The connection lives inside a block, so this handle and its queries are gone before
            // removeDatabase. Qt warns when removeDatabase is called on a connection still in use.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fix"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            // With SkipEmptyParts an empty fixture yields no statement, and a trailing ';' does
            // not add an empty one.
            for (const QString& sql : fixture.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                QSqlQuery q(db);
                q.prepare(sql);
                if (sql.contains(QLatin1String(":v"))) {
                    q.bindValue(QStringLiteral(":v"), solvan::F_CodificaTesto(QStringLiteral("0"), kKey));
                }
                QVERIFY2(q.exec(), qPrintable(sql));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fix"));
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                {QStringLiteral("--db"), copy, QStringLiteral("--key"), QString::number(key),
                 QStringLiteral("--localita"), QStringLiteral("2"), QStringLiteral("--json")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        // Nothing on standard output: the damage is reported before any figure is written.
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }

    // The composition detail's prices for one 2.5 kWp kit (10 modules) on L1 and two 3.0 kWp
    // kits (24 modules) on L2: modules 6320 + 15168 = 21488 €, inverters 1750 + 3900 = 5650 €,
    // flat-roof structures 910 + 1080 = 1990 €, so 21488 + 5650 + 1990 = 29128 € in all; the
    // readable report shows the same composition.
    void detailPrices() {
        const QStringList args{QStringLiteral("--localita"), QStringLiteral("51"),
                               QStringLiteral("--kit"),      QStringLiteral("L1=5:1"),
                               QStringLiteral("--kit"),      QStringLiteral("L2=6:2")};
        // The composition detail sits under its own key, and every price is a string ending in "
        // €".
        const QJsonObject d = json(args)[QStringLiteral("frmListino")].toObject();
        // Builds a three-phase array. Phase L3 received no kit, so its entry is "0 €".
        auto list = [](const char* a, const char* b, const char* c) {
            return QJsonArray{QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c)};
        };
        // 10 and 24 modules at 632 € each: 6320 and 15168 €, totalling 21488 €.
        QCOMPARE(d[QStringLiteral("txtPrzMod")].toArray(), list("6320 €", "15168 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtPrzModTOT")].toString(), QStringLiteral("21488 €"));
        QCOMPARE(d[QStringLiteral("txtPrzInv")].toArray(), list("1750 €", "3900 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtPrzInvTOT")].toString(), QStringLiteral("5650 €"));
        QCOMPARE(d[QStringLiteral("txtPrzStruTER")].toArray(), list("910 €", "1080 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtSumStruPzT")].toString(), QStringLiteral("1990 €"));
        QCOMPARE(d[QStringLiteral("txtPrzStruFAL")].toArray(), list("520 €", "616 €", "0 €"));
        // 520 + 616 = 1136 € for the pitched-roof structures.
        QCOMPARE(d[QStringLiteral("txtSumStruPzF")].toString(), QStringLiteral("1136 €"));
        QCOMPARE(d[QStringLiteral("txtPzTerrazzo")].toArray(), list("8980 €", "21220 €", "0 €"));
        // Terrace total: modules 21488 + inverters 5650 + flat-roof structures 1990 = 29128 €.
        QCOMPARE(d[QStringLiteral("txtTOTPzTerrazzo")].toString(), QStringLiteral("29128 €"));
        QCOMPARE(d[QStringLiteral("txtPzFalda")].toArray(), list("8590 €", "20300 €", "0 €"));
        // Pitched-roof total: 21488 + 5650 + 1136 = 28274 €.
        QCOMPARE(d[QStringLiteral("txtTOTPzFalda")].toString(), QStringLiteral("28274 €"));

        const Run r = run(args);
        QCOMPARE(r.exitCode, 0);
        // The text report states the same two totals. The pitched-roof line is padded with spaces
        // to line up with the terrace line.
        QVERIFY(r.out.contains(QStringLiteral("Prezzo di listino con struttura su terrazzo: 29128 €")));
        QVERIFY(r.out.contains(QStringLiteral("Prezzo di listino con struttura su falda:    28274 €")));
    }

    // The financial analysis of the design: defaults, options over them, null without energy,
    // refusals before anything is computed.
    void financialAnalysis() {
        // Two kits of id 6 on L1 give enough energy for an analysis object.
        const QJsonObject plain = json({QStringLiteral("--kit"), QStringLiteral("L1=6:2")});
        const QJsonObject f = plain[QStringLiteral("finanza")].toObject();
        QCOMPARE(f[QStringLiteral("flussi")].toArray().size(), 26);  // years 0 … 25
        const QJsonObject year0 = f[QStringLiteral("flussi")].toArray()[0].toObject();
        // Year 0 holds only the outlay, so its flow is the investment with its sign flipped.
        QCOMPARE(year0[QStringLiteral("flusso")].toDouble(), -f[QStringLiteral("investimento")].toDouble());
        QVERIFY(f[QStringLiteral("van")].isDouble());

        // VAT 22 % instead of 10 %: the investment grows by 12/110.
        const QJsonObject vat = json({QStringLiteral("--kit"), QStringLiteral("L1=6:2"),
                                      QStringLiteral("--finanza"), QStringLiteral("iva=22")});
        const double i10 = f[QStringLiteral("investimento")].toDouble();
        const double i22 = vat[QStringLiteral("finanza")].toObject()[QStringLiteral("investimento")].toDouble();
        // Worked through with an example: an investment of 11000 at 10 % VAT becomes 11000 · 1.22
        // / 1.10 = 12200 at 22 %.
        QVERIFY(qAbs(i22 - i10 * 1.22 / 1.10) < 1e-6);

        // No kit means no energy, so the whole analysis is null instead of an object of zeros.
        QVERIFY(json({})[QStringLiteral("finanza")].isNull());  // no kit, no energy

        // A self-consumed share of 150 % is refused with status 2, and the message names the
        // share.
        const Run bad = run({QStringLiteral("--finanza"), QStringLiteral("autoconsumo=150")});
        QCOMPARE(bad.exitCode, 2);
        QVERIFY2(bad.err.contains(QStringLiteral("Quota autoconsumata")), qPrintable(bad.err));
        // An analysis option without "=value" is refused too.
        QCOMPARE(run({QStringLiteral("--finanza"), QStringLiteral("sconto")}).exitCode, 2);
    }

    // The estimate of a 3 kWp design for 2,700 kWh on a 3 kW contract, without and with the
    // 10 kWh battery of the catalogue (id 2, 5,400 € before VAT).
    void selfConsumption_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("battery");
        // The same design in both rows. The second only adds battery 2 from the catalogue.
        const QStringList design{QStringLiteral("--kit"),
                                 QStringLiteral("L1=6:1"),
                                 QStringLiteral("--consumo"),
                                 QStringLiteral("2700"),
                                 QStringLiteral("--potenza-impegnata"),
                                 QStringLiteral("3")};
        QTest::newRow("without a battery") << design << false;
        QTest::newRow("with 10 kWh")
            << design + QStringList{QStringLiteral("--batteria"), QStringLiteral("2")} << true;
    }
    void selfConsumption() {
        QFETCH(QStringList, args);
        QFETCH(bool, battery);
        const QJsonObject o = json(args);
        const QJsonObject a = o[QStringLiteral("autoconsumo")].toObject();
        const QJsonObject f = o[QStringLiteral("finanza")].toObject();
        // QJsonObject returns its keys in sorted order, so comparing with this sorted list checks
        // the exact set of keys.
        QCOMPARE(QStringList(a.keys()),
                 (QStringList{QStringLiteral("con_batteria"), QStringLiteral("prudente"),
                              QStringLiteral("senza")}));
        // The plant's energy comes from year 1 of the cash flows, where the monthly productions
        // must add up to it.
        const double energy = f[QStringLiteral("flussi")]
                                  .toArray()[1]
                                  .toObject()[QStringLiteral("energia")]
                                  .toDouble();
        // The estimate without a battery is always checked. The one with the battery is added only
        // in its row, so balances.back() is the battery estimate whenever there is one.
        std::vector<QJsonObject> balances{a[QStringLiteral("senza")].toObject()};
        if (battery) {
            balances.push_back(a[QStringLiteral("con_batteria")].toObject());
        } else {
            QVERIFY(a[QStringLiteral("con_batteria")].isNull());
        }
        for (const QJsonObject& b : balances) {
            const QJsonArray months = b[QStringLiteral("mesi")].toArray();
            QCOMPARE(months.size(), 12);
            double produced = 0, used = 0, imported = 0, losses = 0;
            for (const QJsonValue& m : months) {
                const QJsonObject mo = m.toObject();
                QCOMPARE(QStringList(mo.keys()),
                         (QStringList{QStringLiteral("autoconsumata"), QStringLiteral("immessa"),
                                      QStringLiteral("perdite"), QStringLiteral("prelevata"),
                                      QStringLiteral("produzione")}));
                produced += mo[QStringLiteral("produzione")].toDouble();
                used += mo[QStringLiteral("autoconsumata")].toDouble();
                imported += mo[QStringLiteral("prelevata")].toDouble();
                losses += mo[QStringLiteral("perdite")].toDouble();
                // Each month, what is produced is either used on site or fed into the grid.
                QVERIFY(qAbs(mo[QStringLiteral("produzione")].toDouble() -
                             mo[QStringLiteral("autoconsumata")].toDouble() -
                             mo[QStringLiteral("immessa")].toDouble()) < 1e-9);
            }
            // The plant's energy of the design; consumption = imported + used − losses.
            QVERIFY2(qAbs(produced - energy) < 1e-6, qPrintable(QString::number(produced)));
            // Consumption = imported + used − losses, traced in both balances against the 2700 kWh
            // given.
            QVERIFY(qAbs(imported + used - losses - 2700) < 1e-6);
            QVERIFY(qAbs(b[QStringLiteral("scr")].toDouble() - used / produced) < 1e-12);
            // Self-sufficiency is the share of consumption not imported: importing 1620 of the
            // 2700 kWh gives 1 − 0.6 = 0.4.
            QVERIFY(qAbs(b[QStringLiteral("ssr")].toDouble() - (1 - imported / 2700)) < 1e-12);
        }
        // The cautious figure is never above the estimate.
        const QJsonObject cautious = a[QStringLiteral("prudente")].toObject();
        QVERIFY(cautious[QStringLiteral("senza")].toObject()[QStringLiteral("ssr")].toDouble() <=
                balances[0][QStringLiteral("ssr")].toDouble());
        // The cautious figure with a battery is null exactly when the row has no battery.
        QCOMPARE(cautious[QStringLiteral("con_batteria")].isNull(), !battery);
        // The analysis takes the estimate with the battery, and its price.
        QCOMPARE(f[QStringLiteral("quota_stimata")].toBool(), true);
        // Net of the battery's losses: the energy no longer bought.
        double produced = 0, used = 0, losses = 0;
        // The last balance is the one the analysis uses. With produced 4000, used 1800 and losses
        // 200, the share would be (1800 − 200) / 4000 = 0.4.
        for (const QJsonValue m : balances.back()[QStringLiteral("mesi")].toArray()) {
            produced += m[QStringLiteral("produzione")].toDouble();
            used += m[QStringLiteral("autoconsumata")].toDouble();
            losses += m[QStringLiteral("perdite")].toDouble();
        }
        QVERIFY(qAbs(f[QStringLiteral("quota_autoconsumo")].toDouble() - (used - losses) / produced) <
                1e-12);
        if (battery) {
            QVERIFY(cautious[QStringLiteral("con_batteria")]
                        .toObject()[QStringLiteral("ssr")]
                        .toDouble() <= balances[1][QStringLiteral("ssr")].toDouble());
            // The battery must raise the self-consumed share by more than 0.15 over the estimate
            // without it.
            QVERIFY(balances[1][QStringLiteral("scr")].toDouble() >
                    balances[0][QStringLiteral("scr")].toDouble() + 0.15);
            const QJsonObject b = f[QStringLiteral("batteria")].toObject();
            // The catalogue price of 5400 € plus 10 % VAT: 5940 €.
            QVERIFY(qAbs(b[QStringLiteral("investimento")].toDouble() - 5400 * 1.10) < 1e-6);
            QVERIFY(b[QStringLiteral("risparmio")].toDouble() > 0);
            // The payback is a number of years, or null when it cannot be given.
            QVERIFY(b[QStringLiteral("rientro_anni")].isDouble() ||
                    b[QStringLiteral("rientro_anni")].isNull());
        } else {
            QVERIFY(f[QStringLiteral("batteria")].isNull());
        }

        // A share given on the command line is the designer's.
        const QJsonObject hand =
            json(args + QStringList{QStringLiteral("--finanza"), QStringLiteral("autoconsumo=50")});
        QCOMPARE(
            hand[QStringLiteral("finanza")].toObject()[QStringLiteral("quota_stimata")].toBool(),
            false);
        QCOMPARE(hand[QStringLiteral("finanza")]
                     .toObject()[QStringLiteral("quota_autoconsumo")]
                     .toDouble(),
                 0.5);
    }

    // No consumption, no estimate: the object is null and the analysis keeps the share given
    // (the default 35 %).
    void noConsumptionNoEstimate() {
        const QJsonObject o = json({QStringLiteral("--kit"), QStringLiteral("L1=6:1"),
                                    QStringLiteral("--batteria"), QStringLiteral("1")});
        // The key is present but null. Its absence would be a different output.
        QVERIFY(o.contains(QStringLiteral("autoconsumo")));
        QVERIFY(o[QStringLiteral("autoconsumo")].isNull());
        const QJsonObject f = o[QStringLiteral("finanza")].toObject();
        QCOMPARE(f[QStringLiteral("quota_stimata")].toBool(), false);
        QCOMPARE(f[QStringLiteral("quota_autoconsumo")].toDouble(), 0.35);
        // Without a consumption figure there is no estimate, so the battery's savings are null,
        // even though battery 1 was chosen.
        QVERIFY(f[QStringLiteral("batteria")].toObject()[QStringLiteral("risparmio")].isNull());
        const Run text = run({QStringLiteral("--kit"), QStringLiteral("L1=6:1")});
        // The text report says why no estimate was made.
        QVERIFY2(text.out.contains(QStringLiteral("Nessuna stima: Manca il consumo annuo")),
                 qPrintable(text.out));
    }

    // A saved project brings its battery.
    void savedProjectWithItsBattery() {
        const QString copy = sandbox_.path(QStringLiteral("battery.db"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(sandbox_.databasePath(), copy));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Project 1 is given battery 3 only in the copy, and the shared archive stays as
            // installed.
            QVERIFY(q.exec(QStringLiteral("UPDATE Progetti SET IDBatteria = 3 WHERE id = 1")));
            // The query is finished and the connection closed inside the block, so the handle is
            // gone before removeDatabase.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        // --json is passed by hand because json() has no database argument.
        const Run r = run(
            {QStringLiteral("--json"), QStringLiteral("--progetto"), QStringLiteral("1")}, copy);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QVERIFY(
            o[QStringLiteral("autoconsumo")].toObject()[QStringLiteral("con_batteria")].isObject());
        // Battery 3's price with 10 % VAT: 7500 · 1.10 = 8250 €.
        QVERIFY(qAbs(o[QStringLiteral("finanza")]
                         .toObject()[QStringLiteral("batteria")]
                         .toObject()[QStringLiteral("investimento")]
                         .toDouble() -
                     7500 * 1.10) < 1e-6);
    }

    // The offer of a saved project, written headless: a real PDF whose text holds the figures.
    void offerReport() {
        const QString pdf = sandbox_.path(QStringLiteral("offerta.pdf"));
        // No display is needed: the tool writes the offer of project 1 straight to a PDF file.
        const Run r = run({QStringLiteral("--progetto"), QStringLiteral("1"), QStringLiteral("--report"), pdf});
        QCOMPARE(r.exitCode, 0);
        // The file must be over 10000 bytes and at most 1 MiB. These size checks run even when
        // pdftotext is missing.
        QVERIFY(QFileInfo(pdf).size() > 10000);
        QVERIFY(QFileInfo(pdf).size() <= 1024 * 1024);
        QProcess text;
        // The text check needs pdftotext on the PATH. If it cannot start, the rest of the test is
        // skipped rather than failed.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!text.waitForStarted()) {
            QSKIP("pdftotext is not installed");
        }
        text.waitForFinished();
        const QString body = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(body.contains(QStringLiteral("Offerta n. 1 del")));
        QVERIFY(body.contains(QStringLiteral("Analisi finanziaria")));
        // A folder that does not exist: refused, nothing written.
        const Run bad = run({QStringLiteral("--report"), sandbox_.path(QStringLiteral("no/such/dir/x.pdf"))});
        QCOMPARE(bad.exitCode, 2);
    }

    // Where the shown locality's figures come from: on the shipped comuni table the stations
    // of the derivation with their distance, in the JSON and as the report's line; on a table
    // loaded from a file, that file.
    void provenance() {
        // A fresh archive built from the shipped reference data with kKey, in a temporary folder
        // that is removed with `dir`.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("comuni.db"));
        solvan::data::BuildOptions options;
        options.target = db;
        options.key = kKey;
        solvan::data::buildReferenceDatabase(solvan::data::loadReferenceData(), options);

        // Roma (RM) is the 4718th comune.
        const Run j = run({QStringLiteral("--json"), QStringLiteral("--localita"), QStringLiteral("4718")}, db);
        QCOMPARE(j.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(j.out.toUtf8()).object();
        QCOMPARE(o[QStringLiteral("cboCitta")].toString(), QStringLiteral("Roma (RM)"));
        auto station = [](const char* name, double km) {
            return QJsonObject{{QStringLiteral("nome"), QString::fromUtf8(name)}, {QStringLiteral("km"), km}};
        };
        // Compared as a whole object: the source and the three stations with their distances in
        // km, nearest first.
        QCOMPARE(o[QStringLiteral("provenienza")].toObject(),
                 (QJsonObject{{QStringLiteral("fonte"), QStringLiteral("Irraggiamento TMYx 2011-2025")},
                              {QStringLiteral("stazioni"),
                               QJsonArray{station("ROMA URBE", 6.7), station("ROMA CIAMPINO", 11.1),
                                          station("GUIDONIA", 21.8)}}}));
        const Run r = run({QStringLiteral("--localita"), QStringLiteral("4718")}, db);
        QCOMPARE(r.exitCode, 0);
        // The text report writes the same line, with decimal commas (6,7 km) and the stations
        // joined by commas.
        QVERIFY2(r.out.contains(QStringLiteral(
                     "\nProvenienza:     Irraggiamento TMYx 2011-2025: ROMA URBE 6,7 km, ROMA "
                     "CIAMPINO 11,1 km, GUIDONIA 21,8 km\n")),
                 qPrintable(r.out));

        // On the sandbox archive the figures come from a file, named as the source, with an empty
        // list of stations.
        const QJsonObject former = json({QStringLiteral("--localita"), QStringLiteral("51")});
        QCOMPARE(former[QStringLiteral("provenienza")].toObject(),
                 (QJsonObject{{QStringLiteral("fonte"), QStringLiteral("localities.csv")},
                              {QStringLiteral("stazioni"), QJsonArray()}}));
    }

    // The yield map: the best plane it names gives, sized alone, the yearly figure it holds.
    void yieldMap() {
        const QJsonObject m = json({QStringLiteral("--mappa")})[QStringLiteral("mappa")].toObject();
        // One row per tilt and one column per azimuth. The rows are indexed by the tilt value
        // itself, from 0 to 90.
        QCOMPARE(m[QStringLiteral("tilt")].toArray().size(), 91);
        QCOMPARE(m[QStringLiteral("azimut")].toArray().size(), 361);
        const QJsonArray rows = m[QStringLiteral("kwh")].toArray();
        QCOMPARE(rows.size(), 91);
        const QJsonObject best = m[QStringLiteral("ottimo")].toObject();
        const int tilt = best[QStringLiteral("tilt")].toInt();
        const int azimuth = best[QStringLiteral("azimut")].toInt();
        // Columns run from azimuth -180, so azimuth a sits at index a + 180; an azimuth of -5 is
        // column 175.
        QCOMPARE(rows[tilt].toArray()[azimuth + 180].toDouble(), best[QStringLiteral("kwh")].toDouble());
        const QJsonObject plane = json({QStringLiteral("--tilt"), QString::number(tilt),
                                        QStringLiteral("--azimut"), QString::number(azimuth)});
        // Sizing the best plane alone gives its map value, rounded to two decimals in the caption.
        QCOMPARE(plane[QStringLiteral("lblsumKwhIncl")].toString(),
                 QString::number(best[QStringLiteral("kwh")].toDouble(), 'f', 2));
        // Without --mappa the output has no map key at all.
        QVERIFY(!json({}).contains(QStringLiteral("mappa")));
    }
};

QTEST_GUILESS_MAIN(TestSolvanCalc)
#include "tst_solvancalc.moc"
