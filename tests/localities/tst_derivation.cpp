// The comune derivation rule, against values worked out by hand from the reference files,
// and the readers of those files.
#include "core/runerror.h"
#include "localities/derivation.h"
#include "localities/sourcecsv.h"

#include <QTest>

#include <cmath>

using namespace solvan;
using namespace solvan::localities;

namespace {

using Months = std::array<double, 12>;

const std::vector<Station>& realStations() {
    static const std::vector<Station> s =
        readStations(QStringLiteral(SOLVAN_SHARED_DATA "/stations.csv"));
    return s;
}

const std::vector<Comune>& realComuni() {
    static const std::vector<Comune> c =
        readComuni(QStringLiteral(SOLVAN_SHARED_DATA "/comuni.csv"));
    return c;
}

const Comune& comune(const QString& name) {
    for (const Comune& c : realComuni()) {
        if (c.name == name) {
            return c;
        }
    }
    qFatal("comune %s not in the list", qPrintable(name));
}

Station station(int id, double lat, double lon, double whh, const char* tipo = "") {
    Station s;
    s.id = id;
    s.name = QStringLiteral("S%1").arg(id);
    s.latitude = lat;
    s.longitude = lon;
    s.whh.fill(whh);
    s.hh.fill(whh * 3.6);
    s.tipo = QLatin1StringView(tipo);
    return s;
}

Comune point(double lat, double lon) {
    Comune c;
    c.istat = QStringLiteral("999999");
    c.name = QStringLiteral("Prova");
    c.sigla = QStringLiteral("PR");
    c.latitude = lat;
    c.longitude = lon;
    c.latitudeText = QString::number(lat, 'f', 5);
    c.longitudeText = QString::number(lon, 'f', 5);
    return c;
}

QList<int> ids(const DerivedLocality& d) {
    QList<int> out;
    for (const StationUse& u : d.stations) {
        out.append(u.id);
    }
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(Months)
Q_DECLARE_METATYPE(std::vector<Station>)

class TestDerivation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected values computed independently (Python, haversine with R = 6371.0 km, Decimal
    // rounding half up) from stations.csv and comuni.csv.
    void comuni_data() {
        QTest::addColumn<QString>("comune");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("altitude");
        QTest::addColumn<QList<int>>("latDM");
        QTest::addColumn<QList<int>>("lonDM");
        QTest::addColumn<QList<int>>("stationIds");
        QTest::addColumn<QList<double>>("km");
        QTest::addColumn<Months>("whh");
        QTest::addColumn<Months>("hh");

        // Messina 38.19394 15.55256: station 71 MESSINA (38.1997, 15.5489) at 0.7159 km ≤ 1.0,
        // so its whh are taken as they are. hh = whh · 3.6 from those: October 3.726 · 3.6 =
        // 13.4136 → 13.41 (the station file's own hh10 says 13.42, rounded from unrounded kWh).
        // 38.19394° = 38° 11.636' → 38° 12'; 15.55256° = 15° 33.154' → 15° 33'.
        QTest::newRow("within 1 km: Messina")
            << QStringLiteral("Messina") << QStringLiteral("Messina (ME)") << 3
            << QList<int>{38, 12} << QList<int>{15, 33} << QList<int>{71} << QList<double>{0.7159}
            << Months{2.319, 3.206, 4.387, 5.792, 6.675, 7.409,
                      7.392, 6.624, 5.042, 3.726, 2.503, 2.041}
            << Months{8.35,  11.54, 15.79, 20.85, 24.03, 26.67,
                      26.61, 23.85, 18.15, 13.41, 9.01,  7.35};

        // Capoliveri (Elba) 42.74569 10.37753. Nearest is 77 MONTE CALAMITA (summit, 2.1931 km),
        // left out; then 61 ISOLA DI CAPRAIA (island, 55.1621 km), 59 GROSSETO (55.6391 km),
        // 76 MONTE ARGENTARIO (summit, left out), 62 ISOLA DI GORGONA (island, 85.4304 km).
        // w = 1/d²: 3.2864e-4, 3.2303e-4, 1.3702e-4; Σw = 7.8868e-4; shares 0.41669, 0.40958,
        // 0.17373. January: (1.885 · 3.2864 + 1.930 · 3.2303 + 1.819 · 1.3702) / 7.8868
        //   = 1.891965 → 1.892; hh = 1.892 · 3.6 = 6.8112 → 6.81.
        // June: 7.236, 7.121, 7.214 → 7.185076 → 7.185; 7.185 · 3.6 = 25.866 → 25.87.
        // 42.74569° = 42° 44.741' → 42° 45'; 10.37753° = 10° 22.652' → 10° 23'.
        QTest::newRow("island: Capoliveri")
            << QStringLiteral("Capoliveri") << QStringLiteral("Capoliveri (LI)") << 167
            << QList<int>{42, 45} << QList<int>{10, 23} << QList<int>{61, 59, 62}
            << QList<double>{55.1621, 55.6391, 85.4304}
            << Months{1.892, 2.879, 4.163, 5.735, 6.740, 7.185,
                      7.253, 6.317, 4.773, 3.116, 1.994, 1.607}
            << Months{6.81,  10.36, 14.99, 20.65, 24.26, 25.87,
                      26.11, 22.74, 17.18, 11.22, 7.18,  5.79};

        // Fai della Paganella 46.17801 11.06950, 957 m. Nearest is 89 PAGANELLA (summit,
        // 4.7791 km), left out; 134 TRENTO 18.0826 km, 12 BOLZANO 37.0743 km, 97 PASSO ROLLE
        // (pass, left out), 118 SAN VALENTINO ALLA MUTA 76.7765 km.
        // w: 3.05827e-3, 7.2753e-4, 1.6965e-4; Σw = 3.95545e-3; shares 0.77318, 0.18393, 0.04289.
        // June: 5.726, 5.894, 6.206 → 5.777487 → 5.777; 5.777 · 3.6 = 20.7972 → 20.80.
        // July: 5.535, 6.023, 5.902 → 5.640499 → 5.640; 20.304 → 20.30.
        // 46.17801° = 46° 10.681' → 46° 11'; 11.06950° = 11° 4.170' → 11° 4'.
        QTest::newRow("mountain: Fai della Paganella")
            << QStringLiteral("Fai della Paganella") << QStringLiteral("Fai della Paganella (TN)")
            << 957 << QList<int>{46, 11} << QList<int>{11, 4} << QList<int>{134, 12, 118}
            << QList<double>{18.0826, 37.0743, 76.7765}
            << Months{1.787, 2.773, 4.110, 4.862, 5.034, 5.777,
                      5.640, 5.080, 3.636, 2.495, 1.646, 1.379}
            << Months{6.43,  9.98,  14.80, 17.50, 18.12, 20.80,
                      20.30, 18.29, 13.09, 8.98,  5.93,  4.96};

        // Roma 41.89193 12.51133: 114 ROMA URBE 6.7361 km, 112 ROMA CIAMPINO 11.1275 km,
        // 60 GUIDONIA 21.8196 km; shares 0.68411, 0.25069, 0.06520.
        // January: 1.908, 1.928, 1.857 → 1.909689 → 1.910; 6.876 → 6.88.
        QTest::newRow("city: Roma")
            << QStringLiteral("Roma") << QStringLiteral("Roma (RM)") << 20 << QList<int>{41, 54}
            << QList<int>{12, 31} << QList<int>{114, 112, 60}
            << QList<double>{6.7361, 11.1275, 21.8196}
            << Months{1.910, 2.976, 4.181, 5.598, 6.439, 7.085,
                      7.070, 6.208, 4.676, 3.324, 1.997, 1.679}
            << Months{6.88,  10.71, 15.05, 20.15, 23.18, 25.51,
                      25.45, 22.35, 16.83, 11.97, 7.19,  6.04};
    }
    void comuni() {
        QFETCH(QString, comune);
        QFETCH(QString, name);
        QFETCH(int, altitude);
        QFETCH(QList<int>, latDM);
        QFETCH(QList<int>, lonDM);
        QFETCH(QList<int>, stationIds);
        QFETCH(QList<double>, km);
        QFETCH(Months, whh);
        QFETCH(Months, hh);

        const StationNetwork network(realStations());
        const Comune& c = ::comune(comune);
        const DerivedLocality d = network.derive(c);
        QCOMPARE(d.name, name);
        QCOMPARE(d.istat, c.istat);
        QCOMPARE(d.altitude, altitude);
        QCOMPARE(d.lat, (DegreesMinutes{latDM[0], latDM[1]}));
        QCOMPARE(d.lon, (DegreesMinutes{lonDM[0], lonDM[1]}));
        QCOMPARE(d.latitude, c.latitudeText);
        QCOMPARE(d.longitude, c.longitudeText);
        QCOMPARE(ids(d), stationIds);
        for (qsizetype i = 0; i < km.size(); ++i) {
            QVERIFY2(std::fabs(d.stations[i].km - km[i]) < 5e-5, qPrintable(d.stations[i].name));
        }
        for (int m = 0; m < 12; ++m) {
            // Rounded values are compared as the table's text.
            QCOMPARE(whhText(d.whh[m]), whhText(whh[m]));
            QCOMPARE(hhText(d.hh[m]), hhText(hh[m]));
        }
    }

    void provenanceLineOfRoma() {
        const StationNetwork network(realStations());
        QCOMPARE(provenanceLine(network.derive(comune(QStringLiteral("Roma")))),
                 QStringLiteral("Irraggiamento TMYx 2011-2025: ROMA URBE 6,7 km, ROMA CIAMPINO "
                                "11,1 km, GUIDONIA 21,8 km"));
    }

    // Two stations at exactly the same distance (same latitude, ±0.5° of longitude): the lower
    // id goes first, whatever the order of the list; the farther one is left out.
    void tieTakesLowerIdFirst_data() {
        QTest::addColumn<std::vector<Station>>("stations");
        QTest::addColumn<QList<int>>("expected");
        const Station a = station(7, 45.0, 11.5, 2.0);
        const Station b = station(3, 45.0, 12.5, 4.0);
        const Station c = station(5, 45.2, 12.0, 3.0);  // 22.2 km, nearest
        const Station e = station(9, 45.0, 10.0, 1.0);  // 157 km
        QTest::newRow("listed by id") << std::vector<Station>{b, c, a, e} << QList<int>{5, 3, 7};
        QTest::newRow("listed in reverse")
            << std::vector<Station>{e, a, c, b} << QList<int>{5, 3, 7};
        // Three at the same distance for two places: the highest id is dropped.
        const Station f = station(8, 45.0, 12.5, 6.0);
        QTest::newRow("third place tied")
            << std::vector<Station>{f, a, c, b} << QList<int>{5, 3, 7};
        // Two stations on the same point (near-duplicates in the list).
        const Station g = station(2, 45.0, 11.5, 6.0);
        QTest::newRow("same point") << std::vector<Station>{a, f, c, g} << QList<int>{5, 2, 7};
    }
    void tieTakesLowerIdFirst() {
        QFETCH(std::vector<Station>, stations);
        QFETCH(QList<int>, expected);
        const DerivedLocality d = StationNetwork(stations).derive(point(45.0, 12.0));
        QCOMPARE(ids(d), expected);
        QCOMPARE(d.stations[1].km, d.stations[2].km);
    }

    // Each excluded tipo, placed nearest, takes no part; islands and capes do.
    void excludedTypes_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("used");
        for (const char* t : {"summit", "pass", "mountain", "hill"}) {
            QTest::newRow(t) << QString::fromLatin1(t) << false;
        }
        for (const char* t : {"island", "cape", ""}) {
            QTest::newRow(*t ? t : "town") << QString::fromLatin1(t) << true;
        }
    }
    void excludedTypes() {
        QFETCH(QString, tipo);
        QFETCH(bool, used);
        std::vector<Station> s{station(1, 45.0, 12.1, 9.0), station(2, 45.3, 12.0, 2.0),
                               station(3, 44.7, 12.0, 2.0), station(4, 45.0, 12.6, 2.0)};
        s[0].tipo = tipo;
        const DerivedLocality d = StationNetwork(s).derive(point(45.0, 12.0));
        QCOMPARE(ids(d).contains(1), used);
        QCOMPARE(ids(d).size(), 3);
        QCOMPARE(d.whh[0] > 2.0, used);
        // Within 1 km the nearest usable station wins alone; an excluded one never does.
        const DerivedLocality at = StationNetwork(s).derive(point(45.0, 12.1001));
        QCOMPARE(at.stations.size(), used ? std::size_t(1) : std::size_t(3));
    }

    // d ≤ 1.0 km takes the station's values; just beyond, the three-station mean.
    void oneKilometreBoundary() {
        std::vector<Station> s{station(1, 45.0, 12.0, 5.0), station(2, 46.0, 12.0, 1.0),
                               station(3, 44.0, 12.0, 1.0)};
        // 1 km of arc is 1/6371 rad = 0.00899322° of latitude.
        const double degPerKm = 180.0 / (3.141592653589793 * 6371.0);
        const DerivedLocality in = StationNetwork(s).derive(point(45.0 + 0.999 * degPerKm, 12.0));
        QCOMPARE(in.stations.size(), std::size_t(1));
        QCOMPARE(in.whh[0], 5.0);
        const DerivedLocality out = StationNetwork(s).derive(point(45.0 + 1.001 * degPerKm, 12.0));
        QCOMPARE(out.stations.size(), std::size_t(3));
        // w = 1/1.001² = 0.998003 (whh 5), 1/110.19² = 8.236e-5 and 1/112.19² = 7.945e-5 (whh 1):
        // (4.990015 + 0.000162) / 0.998165 = 4.99935 → 4.999
        QCOMPARE(whhText(out.whh[0]), QStringLiteral("4.999"));
    }

    void minuteRounding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("degrees");
        QTest::addColumn<int>("minutes");
        QTest::newRow("29.4' down") << QStringLiteral("45.49000") << 45 << 29;
        // 0.99340 · 60 = 59.604' rounds to 60': the next degree.
        QTest::newRow("59.6' to next degree") << QStringLiteral("44.99340") << 45 << 0;
        QTest::newRow("Moncalieri 59.964'") << QStringLiteral("44.99940") << 45 << 0;
        QTest::newRow("59.4' stays") << QStringLiteral("44.99000") << 44 << 59;
        // Exactly half a minute (Ponte in Valtellina 46.17500 = 46° 10.5'): halves go up,
        // decided in decimal, where 46.175 · 60 in binary could fall either side.
        QTest::newRow("half minute up") << QStringLiteral("46.17500") << 46 << 11;
        QTest::newRow("Ladispoli 12.07500") << QStringLiteral("12.07500") << 12 << 5;
        QTest::newRow("whole degree") << QStringLiteral("8") << 8 << 0;
        QTest::newRow("negative") << QStringLiteral("-0.99340") << -1 << 0;
    }
    void minuteRounding() {
        QFETCH(QString, text);
        QFETCH(int, degrees);
        QFETCH(int, minutes);
        QCOMPARE(toDegreesMinutes(QStringView(text)), (DegreesMinutes{degrees, minutes}));
        QCOMPARE(toDegreesMinutes(text.toDouble()), (DegreesMinutes{degrees, minutes}));
    }

    void storedMonthlyKeepsHhFromRoundedWhh() {
        // 6.0544 → 6.054; 6.054 · 3.6 = 21.7944 → 21.79 (not 21.80 from the unrounded 6.0544).
        QCOMPARE(storedMonthly(6.0544).whh, 6.054);
        QCOMPARE(storedMonthly(6.0544).hh, 21.79);
        // 1.9095 → 1.910 (half away from zero); 6.876 → 6.88.
        QCOMPARE(whhText(storedMonthly(1.90951).whh), QStringLiteral("1.910"));
        QCOMPARE(hhText(storedMonthly(1.90951).hh), QStringLiteral("6.88"));
    }

    void namesFitWindows1252() {
        QCOMPARE(
            localityName(QStringLiteral("Savogna d'Isonzo-Sovodnje ob Soči"), QStringLiteral("GO")),
            QStringLiteral("Savogna d'Isonzo-Sovodnje ob Soci (GO)"));
        // Letters of the code page stay as they are, "š"/"ž" included (0x9A, 0x9E).
        QCOMPARE(localityName(QStringLiteral("Agliè"), QStringLiteral("TO")),
                 QStringLiteral("Agliè (TO)"));
        QCOMPARE(localityName(QStringLiteral("Bolzano/Bozen"), QStringLiteral("BZ")),
                 QStringLiteral("Bolzano/Bozen (BZ)"));
        QCOMPARE(localityName(QStringLiteral("Šž"), QStringLiteral("TS")),
                 QStringLiteral("Šž (TS)"));
        // A sign with no base letter is refused rather than stored as "?".
        bool refused = false;
        try {
            localityName(QStringLiteral("Soči ✓"), QStringLiteral("GO"));
        } catch (const RunError& e) {
            refused = e.number() == err::InvalidCall;
        }
        QVERIFY(refused);
    }

    // The whole list: every comune gets a row, every name fits the code page, one rule for hh.
    void wholeList() {
        const std::vector<DerivedLocality> all = deriveLocalities(realComuni(), realStations());
        QCOMPARE(all.size(), std::size_t(7894));
        int single = 0;
        for (const DerivedLocality& d : all) {
            single += d.stations.size() == 1;
            for (int m = 0; m < 12; ++m) {
                QCOMPARE(d.hh[m], storedMonthly(d.whh[m]).hh);
            }
        }
        // 20 comuni lie within 1 km of a usable station (Tarvisio 0.061 km, Messina 0.716 km …).
        QCOMPARE(single, 20);
        QCOMPARE(all.front().name, QStringLiteral("Agliè (TO)"));
    }

    void readerErrorsNameLineAndColumn_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        const QByteArray header = "istat,comune,sigla,regione,lat,lon,alt\r\n";
        QTest::newRow("not a number")
            << header +
                   "001001,Agliè,TO,Piemonte,45.36800,7.76800,315\r\n"
                   "001002,Airasca,TO,Piemonte,44.9x,7.48322,257\r\n"
            << QStringLiteral(
                   "comuni.csv, riga 3, colonna 5 (lat): valore mancante o non "
                   "numerico \"44.9x\".");
        QTest::newRow("decimal comma")
            << header + "001001,Agliè,TO,Piemonte,45.36800,7.76800,315,\n"
            << QStringLiteral("comuni.csv, riga 2: 8 campi invece di 7.");
        QTest::newRow("missing column")
            << QByteArray("istat,comune,sigla,regione,lat,alt\n1,a,b,c,1,2\n")
            << QStringLiteral("comuni.csv, riga 1: manca la colonna \"lon\".");
        QTest::newRow("bad istat") << header + "1001,Agliè,TO,Piemonte,45.36800,7.76800,315\n"
                                   << QStringLiteral(
                                          "comuni.csv, riga 2, colonna 1 (istat): codice "
                                          "ISTAT non di sei cifre \"1001\".");
    }
    void readerErrorsNameLineAndColumn() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        try {
            parseComuni(csv, QStringLiteral("comuni.csv"));
            QFAIL("no error");
        } catch (const RunError& e) {
            QCOMPARE(e.number(), err::InvalidCall);
            QCOMPARE(e.description(), message);
        }
    }

    void stationTipoMustBeKnown() {
        QByteArray csv = "id,provincia,altitudine,latitudine,longitudine";
        for (int m = 1; m <= 12; ++m) {
            csv += ",hh" + QByteArray::number(m);
        }
        for (int m = 1; m <= 12; ++m) {
            csv += ",whh" + QByteArray::number(m);
        }
        csv += ",wmo,tipo\n1,X,10,45.0,12.0";
        for (int m = 0; m < 12; ++m) {
            csv += ",3.60";
        }
        for (int m = 0; m < 12; ++m) {
            csv += ",1.000";
        }
        const std::vector<Station> ok =
            parseStations(csv + ",160000,island\n", QStringLiteral("s.csv"));
        QCOMPARE(ok.front().tipo, QStringLiteral("island"));
        QCOMPARE(ok.front().whh[11], 1.0);
        try {
            parseStations(csv + ",160000,sumit\n", QStringLiteral("s.csv"));
            QFAIL("no error");
        } catch (const RunError& e) {
            QCOMPARE(
                e.description(),
                QStringLiteral("s.csv, riga 2, colonna 31 (tipo): tipo sconosciuto \"sumit\"."));
        }
    }
};

QTEST_GUILESS_MAIN(TestDerivation)
#include "tst_derivation.moc"
