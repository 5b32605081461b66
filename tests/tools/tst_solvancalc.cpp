// solvan-calc run as a process on a fixture database: options, output forms, exit statuses.
#include "core/decodifica.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using solvan::test::Sandbox;

namespace {

constexpr int kKey = 31337;

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

}  // namespace

class TestSolvanCalc : public QObject {
    Q_OBJECT

    Sandbox sandbox_;

    Run run(QStringList args) {
        args.prepend(QString::number(kKey));
        args.prepend(QStringLiteral("--key"));
        args.prepend(sandbox_.databasePath());
        args.prepend(QStringLiteral("--db"));
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"), args);
        if (!p.waitForFinished(30000)) {
            return {};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QJsonObject json(const QStringList& args) {
        const Run r = run(QStringList{QStringLiteral("--json")} + args);
        if (r.exitCode != 0) {
            qWarning() << r.err;
        }
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }

private Q_SLOTS:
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
        QCOMPARE(o[QStringLiteral("txtPotenzaFase")].toArray().at(0).toString(), QStringLiteral("3000"));
        QCOMPARE(o[QStringLiteral("txtPotenzaTot")].toString(), QStringLiteral("3"));
        QCOMPARE(o[QStringLiteral("txtmq")].toArray().at(0).toString(), QStringLiteral("19.52"));
        QCOMPARE(o[QStringLiteral("txtTotalMq")].toString(), QStringLiteral("19.52"));
        QCOMPARE(o[QStringLiteral("txtModTotL")].toArray().at(0).toString(), QStringLiteral("12"));
        QCOMPARE(o[QStringLiteral("txtL")].toString(), QStringLiteral("1.64"));
        QCOMPARE(o[QStringLiteral("txtA")].toString(), QStringLiteral("0.82"));
        QCOMPARE(o[QStringLiteral("txtAlfa")].toString(), QStringLiteral("24.75"));
        QCOMPARE(o[QStringLiteral("txtD")].toString(), QStringLiteral("3.20"));
        QCOMPARE(o[QStringLiteral("txtD_L")].toString(), QStringLiteral("1.95"));
        QCOMPARE(o[QStringLiteral("lblKwSomma")].toString(), QStringLiteral("1278.76"));
        const double st = o[QStringLiteral("lblsumKwhIncl")].toString().toDouble();
        QVERIFY(st > 1278.76);  // a south-facing plane at 30° collects more than the horizontal
        QCOMPARE(o[QStringLiteral("txtEnergiaI")].toString().toDouble(),
                 std::round(3 * 0.75 * st * 10) / 10);
        QCOMPARE(o[QStringLiteral("lblAttenzione")].toBool(), false);
        QCOMPARE(o[QStringLiteral("sbStatusBar")].toString(), QString());
        QCOMPARE(o[QStringLiteral("cboKitFase")].toArray().at(1).toString(), QStringLiteral("Nessun kit"));
    }

    // Options left out take what the freshly loaded window shows.
    void defaultsAreTheFreshWindow() {
        const QJsonObject o = json({});
        QCOMPARE(o[QStringLiteral("cboCitta")].toString(), QStringLiteral("Alghero"));
        QCOMPARE(o[QStringLiteral("txtTilt")].toString(), QStringLiteral("30"));
        QCOMPARE(o[QStringLiteral("txtAzimut")].toString(), QStringLiteral("0"));
        QCOMPARE(o[QStringLiteral("txtalbedo")].toString(), QStringLiteral("0.2"));
        QCOMPARE(o[QStringLiteral("txtLinea")].toArray(),
                 (QJsonArray{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
        QCOMPARE(o[QStringLiteral("txtPotenzaTot")].toString(), QStringLiteral("0"));
    }

    void readableReport() {
        const Run r = run({QStringLiteral("--localita"), QStringLiteral("51"), QStringLiteral("--kit"),
                           QStringLiteral("L1=6:1")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("Roma (Ciampino)")));
        QVERIFY(r.out.contains(QStringLiteral("Dicembre")));
        QVERIFY(r.out.contains(QStringLiteral("ATTENZIONE! La superficie disponibile")));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // Every azimuth the option admits gives a design. A north-facing plane at 30° collects
    // less than the horizontal (in winter only the sky and the ground light it); facing north
    // from east or from west makes no difference.
    void northFacingPlane() {
        const QJsonObject north = json({QStringLiteral("--localita"), QStringLiteral("51"),
                                        QStringLiteral("--azimut"), QStringLiteral("180")});
        QCOMPARE(north[QStringLiteral("txtAzimut")].toString(), QStringLiteral("180"));
        const double st = north[QStringLiteral("lblsumKwhIncl")].toString().toDouble();
        QVERIFY(st > 0);
        QVERIFY(st < north[QStringLiteral("lblKwSomma")].toString().toDouble());
        const QJsonObject east = json({QStringLiteral("--localita"), QStringLiteral("51"),
                                       QStringLiteral("--azimut"), QStringLiteral("-180")});
        QCOMPARE(east[QStringLiteral("lblsumKwhIncl")], north[QStringLiteral("lblsumKwhIncl")]);
    }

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
    }
    void badOptions() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // A saved project is computed as the open dialog and the sizing window resume it.
    void savedProject() {
        const QJsonObject o = json({QStringLiteral("--progetto"), QStringLiteral("1")});
        QCOMPARE(o[QStringLiteral("cboCitta")].toString(), QStringLiteral("Roma (Ciampino)"));
        QCOMPARE(o[QStringLiteral("cboKitFase")].toArray().at(0).toString(), QStringLiteral("KIT 3.0 kWp poli"));
        QCOMPARE(o[QStringLiteral("txtPotenzaTot")].toString(), QStringLiteral("3"));
        QCOMPARE(o[QStringLiteral("lblAttenzione")].toBool(), false);
        const Run missing = run({QStringLiteral("--progetto"), QStringLiteral("77")});
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(missing.err.contains(QStringLiteral("nessun progetto con id 77")));
        const Run mixed = run({QStringLiteral("--progetto"), QStringLiteral("1"), QStringLiteral("--tilt"),
                               QStringLiteral("20")});
        QCOMPARE(mixed.exitCode, 2);
    }

    void missingDatabase() {
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                {QStringLiteral("--db"), sandbox_.path(QStringLiteral("nessuno.db"))});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("Impossibile trovare il file"));
    }

    // A failure the window reports goes to standard error and gives status 3.
    void windowFailureGivesStatus3() {
        const QString copy = sandbox_.path(QStringLiteral("latitudine0.db"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(sandbox_.databasePath(), copy));
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fix"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE UNI10349K SET Latitudine = ? WHERE Id = 2"));
            q.addBindValue(solvan::F_CodificaTesto(QStringLiteral("0"), kKey));
            QVERIFY(q.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fix"));
        QProcess p;
        p.setProcessEnvironment(sandbox_.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                {QStringLiteral("--db"), copy, QStringLiteral("--key"), QString::number(kKey),
                 QStringLiteral("--localita"), QStringLiteral("2"), QStringLiteral("--json")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 3);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("n. 11")), qPrintable(err));
        const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QVERIFY(!o.isEmpty());
        QVERIFY(!QJsonDocument(o).toJson().contains("nan"));
    }

    // The composition detail's prices for one 2.5 kWp kit (10 modules) on L1 and two 3.0 kWp
    // kits (24 modules) on L2: modules 6320 + 15168 = 21488 €, inverters 1750 + 3900 = 5650 €,
    // flat-roof structures 910 + 1080 = 1990 €, so 21488 + 5650 + 1990 = 29128 € in all; the
    // readable report shows the same composition.
    void detailPrices() {
        const QStringList args{QStringLiteral("--localita"), QStringLiteral("51"),
                               QStringLiteral("--kit"),      QStringLiteral("L1=5:1"),
                               QStringLiteral("--kit"),      QStringLiteral("L2=6:2")};
        const QJsonObject d = json(args)[QStringLiteral("frmListino")].toObject();
        auto list = [](const char* a, const char* b, const char* c) {
            return QJsonArray{QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c)};
        };
        QCOMPARE(d[QStringLiteral("txtPrzMod")].toArray(), list("6320 €", "15168 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtPrzModTOT")].toString(), QStringLiteral("21488 €"));
        QCOMPARE(d[QStringLiteral("txtPrzInv")].toArray(), list("1750 €", "3900 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtPrzInvTOT")].toString(), QStringLiteral("5650 €"));
        QCOMPARE(d[QStringLiteral("txtPrzStruTER")].toArray(), list("910 €", "1080 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtSumStruPzT")].toString(), QStringLiteral("1990 €"));
        QCOMPARE(d[QStringLiteral("txtPrzStruFAL")].toArray(), list("520 €", "616 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtSumStruPzF")].toString(), QStringLiteral("1136 €"));
        QCOMPARE(d[QStringLiteral("txtPzTerrazzo")].toArray(), list("8980 €", "21220 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtTOTPzTerrazzo")].toString(), QStringLiteral("29128 €"));
        QCOMPARE(d[QStringLiteral("txtPzFalda")].toArray(), list("8590 €", "20300 €", "0 €"));
        QCOMPARE(d[QStringLiteral("txtTOTPzFalda")].toString(), QStringLiteral("28274 €"));

        const Run r = run(args);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("Prezzo di listino con struttura su terrazzo: 29128 €")));
        QVERIFY(r.out.contains(QStringLiteral("Prezzo di listino con struttura su falda:    28274 €")));
    }
};

QTEST_GUILESS_MAIN(TestSolvanCalc)
#include "tst_solvancalc.moc"
