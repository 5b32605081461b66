// solvan-calc --batch run as a process: each line's result is what a single --json run prints
// for the same design, bad lines are answered in their place, nothing comes of nothing.
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using solvan::test::Sandbox;

namespace {

// The key the sandbox database is built with, passed to every run with --key.
constexpr int kKey = 31337;

// exitCode stays -1 and both outputs stay empty when the process did not finish in time.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// A design as a line of the batch and as the options of a single run.
struct Design {
    // line is the design as one batch line and args the same design as command-line options; mix
    // fills both together so they always describe the same design.
    QJsonObject line;
    QStringList args;
};

}  // namespace

// Drives solvan-calc as a child process against one sandbox database built in initTestCase,
// comparing batch output either with itself or with single --json runs of the same designs.
class TestBatch : public QObject {
    Q_OBJECT

    Sandbox sandbox_;

    // The database path and key always come before the test's own arguments. Standard input is
    // written and then closed, so a --batch child sees the end of its input; a run that does not
    // end within 120 seconds gives a default Run.
    Run run(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                QStringList{QStringLiteral("--db"), sandbox_.databasePath(),
                            QStringLiteral("--key"), QString::number(kKey)} +
                    args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) {
            return {};
        }
        return {p.exitCode(), p.readAllStandardOutput(),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QList<QJsonObject> batch(const QByteArray& input) {
        const Run r = run({QStringLiteral("--batch")}, input);
        // QCOMPARE returns from the function it sits in when it fails, so it is wrapped in a
        // lambda returning void; the failure is recorded and the output is still parsed.
        [&] { QCOMPARE(r.exitCode, 0); }();
        QList<QJsonObject> results;
        // One object per non-empty output line; a line that does not parse as a JSON object gives
        // an empty object.
        for (const QByteArray& line : r.out.split('\n')) {
            if (!line.isEmpty()) {
                results << QJsonDocument::fromJson(line).object();
            }
        }
        return results;
    }

    // A seeded mix: comuni and other localities, surfaces, orientations all round, one to three
    // phases with kits (none at times), customer figures and texts, consumptions of every
    // contract class, batteries, financial parameters (a share set by hand among them).
    static QList<Design> mix(int n) {
        // The fixed seed gives the same designs on every run, so a failing "design n" always names
        // the same design. The draws come in a fixed order, so adding or moving one changes every
        // later design.
        QRandomGenerator random(1512);
        QList<Design> designs;
        // The localities cycle by index: design i uses localities[i % 7].
        const QList<int> localities{4718, 1, 7894, 51, 3000, 1200, 6000};
        const QStringList people{QStringLiteral("Rossi"), QStringLiteral("Agliè \"Sud\" & C."),
                                 QStringLiteral("l'Aquila\\nord")};
        for (int i = 0; i < n; ++i) {
            Design d;
            // Every key written into the batch line gets its matching option pair in the
            // single-run arguments, keeping the two forms in step.
            auto put = [&](const char* key, const QJsonValue& v, const QString& option,
                           const QString& text) {
                d.line[QString::fromLatin1(key)] = v;
                d.args << option << text;
            };
            const int locality = localities[i % localities.size()];
            put("localita", locality, QStringLiteral("--localita"), QString::number(locality));
            // One design in three sets a surface, 1 to 3, since bounded excludes its upper limit.
            if (i % 3 == 0) {
                const int surface = random.bounded(1, 4);
                put("superficie", surface, QStringLiteral("--superficie"),
                    QString::number(surface));
            }
            // Tilt 0 to 90 and azimuth -180 to 180, both inclusive.
            const int tilt = random.bounded(0, 91);
            const int azimuth = random.bounded(-180, 181);
            put("tilt", tilt, QStringLiteral("--tilt"), QString::number(tilt));
            put("azimut", azimuth, QStringLiteral("--azimut"), QString::number(azimuth));
            QJsonObject kits;
            for (int phase = 1; phase <= 3; ++phase) {
                // Designs 3, 10 and 17 (i % 7 == 3) get no kit and draw nothing here; in the
                // others L1 always gets a kit and L2 and L3 each get one on a coin toss. A
                // quantity can be 0.
                if (i % 7 == 3 || (phase > 1 && random.bounded(2) == 0)) {
                    continue;
                }
                const int kit = random.bounded(1, 10);
                const int quantity = random.bounded(0, 4);
                kits[QStringLiteral("L%1").arg(phase)] = QJsonArray{kit, quantity};
                d.args << QStringLiteral("--kit")
                       << QStringLiteral("L%1=%2:%3").arg(phase).arg(kit).arg(quantity);
            }
            if (!kits.isEmpty()) {
                d.line[QStringLiteral("kit")] = kits;
            }
            if (i % 2 == 0) {
                // Area in steps of 12.5, from 12.5 to 237.5.
                const double area = 12.5 * random.bounded(1, 20);
                put("area", area, QStringLiteral("--area"), QString::number(area));
                // Each contract class's load.
                const double power = QList<double>{3, 4.5, 6, 10}[random.bounded(4)];
                put("potenza_impegnata", power, QStringLiteral("--potenza-impegnata"),
                    QString::number(power));
                put("linea", QStringLiteral("T"), QStringLiteral("--linea"), QStringLiteral("T"));
            }
            // A consumption (so an estimate) in most designs, and a battery, none or a row of the
            // catalogue, in most: with and without a consumption.
            if (i % 2 == 0 || i % 5 == 1) {
                const int consumption = random.bounded(1000, 9000);
                put("consumo", consumption, QStringLiteral("--consumo"),
                    QString::number(consumption));
            }
            if (i % 3 != 2) {
                const int battery = random.bounded(0, 4);
                put("batteria", battery, QStringLiteral("--batteria"), QString::number(battery));
            }
            // Designs 1, 5, 9, 13 and 17 carry texts; people[i % 3] picks the quotes, ampersand or
            // backslash, which both the JSON line and the argument must pass through intact.
            if (i % 4 == 1) {
                const QString who = people[i % people.size()];
                put("utente", who, QStringLiteral("--utente"), who);
                put("note", QStringLiteral("tetto a falda, 2° piano"), QStringLiteral("--note"),
                    QStringLiteral("tetto a falda, 2° piano"));
            }
            // i % 3 == 1 and i % 6 == 2 never hold together, so designs 2, 8 and 14 set the share
            // by hand and the others in the first branch get the full parameters.
            if (i % 3 == 1) {
                const QJsonObject finance{{QStringLiteral("iva"), 22},
                                          {QStringLiteral("tetto"), QStringLiteral("terrazzo")},
                                          {QStringLiteral("anni"), 20},
                                          {QStringLiteral("tasso"), 4.5}};
                d.line[QStringLiteral("finanza")] = finance;
                d.args << QStringLiteral("--finanza") << QStringLiteral("iva=22")
                       << QStringLiteral("--finanza") << QStringLiteral("tetto=terrazzo")
                       << QStringLiteral("--finanza") << QStringLiteral("anni=20")
                       << QStringLiteral("--finanza") << QStringLiteral("tasso=4.5");
            } else if (i % 6 == 2) {
                // A share set by hand instead of the estimate, a battery replacement year.
                d.line[QStringLiteral("finanza")] = QJsonObject{
                    {QStringLiteral("autoconsumo"), 55}, {QStringLiteral("anno_batteria"), 9}};
                d.args << QStringLiteral("--finanza") << QStringLiteral("autoconsumo=55")
                       << QStringLiteral("--finanza") << QStringLiteral("anno_batteria=9");
            }
            designs << d;
        }
        return designs;
    }

    // Compact output keeps each design on one line, as the batch reads one object per line.
    static QByteArray lineOf(const QJsonObject& o) {
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(sandbox_.isValid());
        // An empty table builds the comuni; every test in this class reads this one database.
        sandbox_.install(kKey, QString());  // the comuni, with the stations they come from
    }

    // Twenty designs in one batch, a bad line among them: every design's result is, value for
    // value, what a single --json run prints; the bad line is answered in its place.
    void sameAsSingleRuns() {
        const QList<Design> designs = mix(20);
        QByteArray input;
        for (int i = 0; i < designs.size(); ++i) {
            if (i == 10) {
                input += "{\"tilt\": 95}\n";  // line 11
            }
            input += lineOf(designs[i].line) + '\n';
        }
        const QList<QJsonObject> results = batch(input);
        // Twenty designs plus the bad line give 21 results.
        QCOMPARE(results.size(), designs.size() + 1);
        QCOMPARE(results[10][QStringLiteral("riga")].toInt(), 11);
        QVERIFY2(
            results[10][QStringLiteral("errore")].toString().startsWith(QStringLiteral("tilt:")),
            qPrintable(results[10][QStringLiteral("errore")].toString()));
        int withFinance = 0, withEstimate = 0, withBatteryEstimate = 0, withBatteryFinance = 0,
            estimatedShare = 0;
        for (int i = 0; i < designs.size(); ++i) {
            // Designs 0 to 9 are results 0 to 9; design 10 onward is read one further on.
            const QJsonObject& got = results[i < 10 ? i : i + 1];
            const Run single = run(QStringList{QStringLiteral("--json")} + designs[i].args);
            QCOMPARE(single.exitCode, 0);
            const QJsonObject expected = QJsonDocument::fromJson(single.out).object();
            QVERIFY(!expected.isEmpty());
            // Each key of the single run must have an equal value in the batch result; the key
            // lists compared next make sure the batch adds no key of its own.
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                QVERIFY2(got.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("design %1, %2").arg(i + 1).arg(it.key())));
            }
            QCOMPARE(got.keys(), expected.keys());
            const QJsonObject finance = got[QStringLiteral("finanza")].toObject();
            const QJsonObject estimate = got[QStringLiteral("autoconsumo")].toObject();
            // Tallies of each kind of result, checked after the loop to show the seeded mix covers
            // them all.
            withFinance += finance.isEmpty() ? 0 : 1;
            withEstimate += estimate.isEmpty() ? 0 : 1;
            withBatteryEstimate += estimate[QStringLiteral("con_batteria")].isObject() ? 1 : 0;
            withBatteryFinance += finance[QStringLiteral("batteria")].isObject() ? 1 : 0;
            estimatedShare += finance[QStringLiteral("quota_stimata")].toBool() ? 1 : 0;
        }
        // The mix has every kind: with and without an analysis, an estimate, a battery in the
        // estimate and in the analysis, a share estimated and one set by hand.
        QVERIFY(withFinance > 5 && withFinance < designs.size());
        QVERIFY(withEstimate > 3 && withEstimate < designs.size());
        QVERIFY(withBatteryEstimate > 1 && withBatteryEstimate < withEstimate);
        QVERIFY(withBatteryFinance > 1 && withBatteryFinance < withFinance);
        QVERIFY(estimatedShare > 1 && estimatedShare < withFinance);
    }

    // Each row pairs a bad line with a fragment its error must contain; contains is used, so the
    // rest of the message may change.
    void badLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("tilt=30")
                                  << QStringLiteral("non è un JSON valido");
        QTest::newRow("not an object")
            << QByteArray("[30, 0]") << QStringLiteral("non è un oggetto");
        // An empty line between two lines counts as a line and is answered as invalid JSON, unlike
        // an empty input, which gives nothing.
        QTest::newRow("empty line") << QByteArray("") << QStringLiteral("non è un JSON valido");
        QTest::newRow("unknown key") << QByteArray(R"({"colore": "rosso"})")
                                     << QStringLiteral("chiave sconosciuta \"colore\"");
        QTest::newRow("a number as text")
            << QByteArray(R"({"tilt": "30"})") << QStringLiteral("tilt: serve un numero intero");
        QTest::newRow("not whole") << QByteArray(R"({"azimut": 12.5})")
                                   << QStringLiteral("azimut: \"12.5\" non è un numero intero");
        QTest::newRow("out of range")
            << QByteArray(R"({"potenza_impegnata": -3})")
            << QStringLiteral("potenza_impegnata: il valore non può essere negativo");
        QTest::newRow("no such locality")
            << QByteArray(R"({"localita": 30000})")
            << QStringLiteral("localita: nessuna località con Id 30000");
        QTest::newRow("no such kit") << QByteArray(R"({"kit": {"L2": [42, 1]}})")
                                     << QStringLiteral("kit L2: nessun kit con Id 42");
        QTest::newRow("kit not a pair") << QByteArray(R"({"kit": {"L1": 6}})")
                                        << QStringLiteral("kit L1: serve [id, quantità]");
        QTest::newRow("too many kits") << QByteArray(R"({"kit": {"L1": [6, 5000]}})")
                                       << QStringLiteral("kit L1 (quantità): al massimo");
        QTest::newRow("bad financial parameter")
            << QByteArray(R"({"finanza": {"autoconsumo": 150}})")
            << QStringLiteral("Quota autoconsumata");
        QTest::newRow("line") << QByteArray(R"({"linea": "X"})")
                              << QStringLiteral("linea: indicare M");
        QTest::newRow("no such battery")
            << QByteArray(R"({"batteria": 99, "consumo": 3000})")
            << QStringLiteral("batteria: nessuna batteria con Id 99 nell'archivio Batterie");
        QTest::newRow("battery as text") << QByteArray(R"({"batteria": "2"})")
                                         << QStringLiteral("batteria: serve un numero intero");
        QTest::newRow("battery not whole")
            << QByteArray(R"({"batteria": 1.5})")
            << QStringLiteral("batteria: \"1.5\" non è un numero intero");
    }
    // A bad line between two good ones: its message names what is wrong, with its line number,
    // and the lines around it are computed.
    void badLines() {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        const QList<QJsonObject> results =
            batch("{\"localita\": 4718}\n" + line + "\n{\"kit\": {\"L1\": [6, 1]}}\n");
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[1][QStringLiteral("riga")].toInt(), 2);
        QVERIFY2(results[1][QStringLiteral("errore")].toString().contains(message),
                 qPrintable(results[1][QStringLiteral("errore")].toString()));
        // The answer to a bad line holds only riga and errore.
        QCOMPARE(results[1].size(), 2);
        // The lines around the bad one are computed: locality 4718 shows "Roma (RM)", and one of
        // kit 6 on L1 gives a total power of "3".
        QCOMPARE(results[0][QStringLiteral("cboCitta")].toString(), QStringLiteral("Roma (RM)"));
        QCOMPARE(results[2][QStringLiteral("txtPotenzaTot")].toString(), QStringLiteral("3"));
    }

    // No line, no result; a last line without its end of line is read all the same; a batch
    // takes no design options besides.
    void edges() {
        // No input at all: exit code 0 and nothing on either output.
        const Run empty = run({QStringLiteral("--batch")});
        QCOMPARE(empty.exitCode, 0);
        QVERIFY(empty.out.isEmpty());
        QVERIFY2(empty.err.isEmpty(), qPrintable(empty.err));

        // CRLF line ends are accepted and a last line without its end is still read, giving two
        // results.
        QCOMPARE(batch("{\"tilt\": 10}\r\n{\"tilt\": 20}").size(), 2);

        // A design option beside --batch is refused with exit code 2 and an error that names
        // --batch.
        const Run mixed =
            run({QStringLiteral("--batch"), QStringLiteral("--tilt"), QStringLiteral("20")});
        QCOMPARE(mixed.exitCode, 2);
        QVERIFY2(mixed.err.contains(QStringLiteral("--batch")), qPrintable(mixed.err));
    }
};

// A GUI-less main suffices, since the tests only start processes and read their output.
QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
