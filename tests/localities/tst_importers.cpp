// Import of PVGIS and EPW files: the real samples, copies altered in the test, and refusals.
#include "core/runerror.h"
#include "localities/derivation.h"
#include "localities/importers.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>

using namespace solvan;
using namespace solvan::localities;

namespace {

using Months = std::array<double, 12>;

// Exercises importClimate and importClimateFile on PVGIS monthly and TMY samples in CSV, JSON and
// EPW, gzip-compressed ones included, and on an EPW generated in code. The data-driven slots pass
// whole byte contents or file paths in. They then compare format, coordinates, provenance and the
// twelve daily means against fixed tables, or compare the Italian text of a RunError numbered
// InvalidCall. Altered copies are made by splitting a sample into lines, editing or dropping some,
// and joining them again with a chosen line ending. initTestCase makes the C and Qt locales
// Italian first, so every import runs under a decimal-comma locale.
QString samplePath(const char* name) {
    return QStringLiteral(SOLVAN_SHARED_SAMPLES "/pvgis/") + QLatin1StringView(name);
}

// Reads a whole sample into memory; qFatal ends the entire test run when a sample cannot be
// opened, rather than failing a single row.
QByteArray sample(const char* name) {
    QFile f(samplePath(name));
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("sample %s missing", name);
    }
    return f.readAll();
}

const char* const kMonthlyCsv = "Monthlydata_46.025_11.126_SA3_2005_2023.csv";
const char* const kMonthlyJson = "Monthlydata_42.000_12.215_SA2_2013_2020-49.json";
const char* const kTmyCsv = "tmy_45.000_8.000_2005_2023.csv";
const char* const kTmyJson = "tmy_45.000_8.000_2005_2023.json.gz";
const char* const kTmyEpw = "tmy_45.000_8.000_2005_2023.epw.gz";
const char* const kRomaEpw = "ITA_LZ_Roma-Ciampino.AP.162390_TMYx.2009-2023.epw.gz";

// The values of the table of expected sample results, kWh/m² per day to 3 decimals.
const Months kTrento{1.567, 2.433, 3.626, 4.432, 4.970, 5.862,
                     6.000, 5.135, 3.904, 2.589, 1.637, 1.221};
const Months kLazio{1.941, 2.815, 3.994, 5.608, 6.383, 7.502,
                    7.547, 6.606, 4.913, 3.266, 2.067, 1.777};
const Months kPiemonte{1.543, 2.393, 3.824, 4.047, 4.833, 7.205,
                       6.619, 5.758, 4.516, 2.872, 2.021, 1.491};
const Months kRoma{1.910, 2.970, 4.215, 5.607, 6.430, 6.921,
                   7.041, 6.194, 4.703, 3.367, 2.022, 1.592};

void compareMonths(const ImportedClimate& r, const Months& expected) {
    for (int m = 0; m < 12; ++m) {
        QCOMPARE(whhText(storedMonthly(r.kwhPerDay[m]).whh), whhText(expected[m]));
        QVERIFY(std::fabs(r.mjPerDay[m] - 3.6 * r.kwhPerDay[m]) < 1e-12);
    }
}

// The description of the RunError the import raises ("" when it raises none).
QString refusal(const QByteArray& content, const QString& name = QStringLiteral("prova.csv")) {
    // Only a RunError numbered err::InvalidCall yields its description. Any other RunError yields
    // a fixed text that never equals an expected message, and a normal return yields an empty
    // string.
    try {
        importClimate(content, name);
    } catch (const RunError& e) {
        return e.number() == err::InvalidCall ? e.description() : QStringLiteral("altro errore");
    }
    return {};
}

QList<QByteArray> lines(const QByteArray& content) {
    return content.split('\n');
}

QByteArray joined(const QList<QByteArray>& l, const char* eol = "\n") {
    return l.join(eol);
}

// A generic EPW of 365 days, 100 Wh/m² in every hour (2.4 kWh/m² per day).
QByteArray syntheticEpw() {
    QByteArray out =
        "LOCATION,Prova,XX,ITA,Test,000000,45.50,9.25,1.0,120.0\n"
        "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
        "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,prova\nCOMMENTS 2,prova\n"
        "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";
    // Fixed month lengths with a 28-day February: 365 · 24 = 8760 data rows follow the 8 header
    // lines, so data row k sits at list index 8 + k.
    const int days[12]{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= days[m - 1]; ++d) {
            for (int h = 1; h <= 24; ++h) {
                out += QByteArray("2019,") + QByteArray::number(m) + ',' + QByteArray::number(d) +
                       ',' + QByteArray::number(h) +
                       ",0,?,7.0,5.0,87,100037,0,0,332,100,0,0,0,0,0,0,50,1.0,9,9,5000,2100,0,"
                       "919999999,16,0.08,2,88,0.16,0.0,0.0\n";
            }
        }
    }
    return out;
}

}  // namespace

// QTest::addColumn and QFETCH need these types registered as metatypes; Months is a std::array, so
// it is declared here.
Q_DECLARE_METATYPE(Months)
Q_DECLARE_METATYPE(ClimateFormat)

class TestImporters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once before every other slot, so both the C library locale and QLocale's
    // default stay Italian for every import below.
    void initTestCase() {
        // An Italian desktop: decimal comma in the locale. The files must still read "."
        std::setlocale(LC_ALL, "it_IT.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

    void samples_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ClimateFormat>("format");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("elevation");  // -1: the file has none
        QTest::addColumn<double>("timeZone");
        QTest::addColumn<QString>("provenance");
        QTest::addColumn<Months>("kwh");
        // January: Σ H(h)_m of 19 Januaries / (19 · 31 days) = 1.56705 → 1.567.
        QTest::newRow("monthly CSV, Trento")
            << samplePath(kMonthlyCsv) << ClimateFormat::PvgisMonthlyCsv << 46.025 << 11.126 << -1.0
            << 0.0 << QStringLiteral("PVGIS-SARAH3 2005-2023, mensile") << kTrento;
        // February: 8 Februaries, 2016 and 2020 of 29 days: Σ / 226 days.
        QTest::newRow("monthly JSON, Lazio")
            << samplePath(kMonthlyJson) << ClimateFormat::PvgisMonthlyJson << 42.0 << 12.215
            << 130.0 << 0.0 << QStringLiteral("PVGIS-SARAH2 2013-2020, mensile") << kLazio;
        QTest::newRow("TMY CSV") << samplePath(kTmyCsv) << ClimateFormat::PvgisTmyCsv << 45.0 << 8.0
                                 << 250.0 << 0.0 << QStringLiteral("TMY PVGIS, mesi 2006-2020")
                                 << kPiemonte;
        QTest::newRow("TMY JSON") << samplePath(kTmyJson) << ClimateFormat::PvgisTmyJson << 45.0
                                  << 8.0 << 250.0 << 0.0 << QStringLiteral("TMY PVGIS 2005-2023")
                                  << kPiemonte;
        // LOCATION says time zone 1, the hours are UTC.
        QTest::newRow("TMY EPW") << samplePath(kTmyEpw) << ClimateFormat::PvgisTmyEpw << 45.0 << 8.0
                                 << 250.0 << 0.0 << QStringLiteral("TMY PVGIS, mesi 2006-2020")
                                 << kPiemonte;
        // A non-PVGIS EPW: here the time zone from LOCATION, 1.0, is expected as read, unlike the
        // PVGIS EPW row above, which expects 0.
        QTest::newRow("EPW Roma Ciampino")
            << samplePath(kRomaEpw) << ClimateFormat::Epw << 41.8081 << 12.5847 << 105.0 << 1.0
            << QStringLiteral("EPW Roma-Ciampino.AP SRC-TMYx") << kRoma;
    }
    void samples() {
        QFETCH(QString, file);
        QFETCH(ClimateFormat, format);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, elevation);
        QFETCH(double, timeZone);
        QFETCH(QString, provenance);
        QFETCH(Months, kwh);
        // Goes through importClimateFile, so the .gz samples are read from disk and must be
        // decompressed by the import itself.
        const ImportedClimate r = importClimateFile(file);
        QCOMPARE(r.format, format);
        QCOMPARE(r.latitude, lat);
        QCOMPARE(r.longitude, lon);
        // An elevation of -1 in the data means the optional must stay empty; any value ≥ 0 must be
        // present and equal.
        QCOMPARE(r.elevation.has_value(), elevation >= 0);
        if (elevation >= 0) {
            QCOMPARE(*r.elevation, elevation);
        }
        QCOMPARE(r.dataTimeZone, timeZone);
        QCOMPARE(r.provenance, provenance);
        compareMonths(r, kwh);
    }

    // One request, three formats: the same hours, so the same sums to the last bit or nearly.
    void threeTmyFormatsAgree() {
        // The names "a", "b" and "c" carry no extension, so each format must be recognised from
        // the bytes alone.
        const ImportedClimate csv = importClimate(sample(kTmyCsv), QStringLiteral("a"));
        const ImportedClimate json = importClimate(sample(kTmyJson), QStringLiteral("b"));
        const ImportedClimate epw = importClimate(sample(kTmyEpw), QStringLiteral("c"));
        for (int m = 0; m < 12; ++m) {
            // Tolerance 1e-9 kWh/m² per day: the files hold the same hours, so only parsing and
            // summing order may differ.
            QVERIFY(std::fabs(csv.kwhPerDay[m] - json.kwhPerDay[m]) < 1e-9);
            QVERIFY(std::fabs(csv.kwhPerDay[m] - epw.kwhPerDay[m]) < 1e-9);
        }
    }

    // Copies altered as files really arrive; a neutral file name shows that only the content
    // counts.
    void variants_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Months>("kwh");
        const QByteArray monthly = sample(kMonthlyCsv);
        // Splitting on '\n' and joining with "\r\n" or "\r" gives Windows and lone-CR endings of
        // the same content.
        QTest::newRow("monthly CRLF") << joined(lines(monthly), "\r\n") << kTrento;
        QTest::newRow("monthly lone CR") << joined(lines(monthly), "\r") << kTrento;
        QList<QByteArray> noSlope = lines(monthly);
        noSlope.removeIf([](const QByteArray& l) { return l.startsWith("Optimal slope"); });
        // Exactly one line must start with "Optimal slope", so this row really lacks it.
        QCOMPARE(noSlope.size(), lines(monthly).size() - 1);
        QTest::newRow("monthly without slope line") << joined(noSlope, "\r\n") << kTrento;
        // A spreadsheet's copy: every line in quotes, CRLF, legend and footer gone.
        QList<QByteArray> quoted;
        for (const QByteArray& l : lines(monthly)) {
            // Drops the legend lines and the PVGIS footer; every remaining line, blank ones
            // included, is wrapped in double quotes.
            if (l.startsWith("H(") || l.startsWith("Hb(") || l.startsWith("Kd:") ||
                l.startsWith("PVGIS")) {
                continue;
            }
            quoted.append('"' + l + '"');
        }
        QTest::newRow("monthly quoted by a spreadsheet") << joined(quoted, "\r\n") << kTrento;
        // EF BB BF is the UTF-8 byte order mark, placed before the first byte of the header.
        QTest::newRow("monthly with BOM") << "\xEF\xBB\xBF" + monthly << kTrento;
        const QByteArray tmy = sample(kTmyCsv);
        QList<QByteArray> noOffset = lines(tmy);
        // Only the line starting "Irradiance Time" is removed; the monthly means must not change.
        noOffset.removeIf([](const QByteArray& l) { return l.startsWith("Irradiance Time"); });
        QTest::newRow("TMY 5.2 layout, CRLF") << joined(noOffset, "\r\n") << kPiemonte;
    }
    void variants() {
        QFETCH(QByteArray, content);
        QFETCH(Months, kwh);
        // The file is named dati.txt, so neither its extension nor its name hints at the format;
        // QTemporaryDir deletes it when the slot returns.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dati.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        compareMonths(importClimateFile(path), kwh);
    }

    // A February of 29 days counts 29 (actual-year EPW files); an hour short is refused.
    void epwDaysAndHours() {
        // With 100 Wh/m² in each hour, every month averages 2.4 kWh/m² per day whatever its
        // length, so the divisor must be the number of days present.
        const ImportedClimate r = importClimate(syntheticEpw(), QStringLiteral("prova.epw"));
        QCOMPARE(r.format, ClimateFormat::Epw);
        QCOMPARE(r.provenance, QStringLiteral("EPW Prova Test"));
        for (double v : r.kwhPerDay) {
            QCOMPARE(v, 2.4);
        }
        QList<QByteArray> l = lines(syntheticEpw());
        // Index 8 + 24 · 40 is data row 960: day 40 counted from 0, which is 10 February, hour 1.
        // February then has 28 · 24 − 1 = 671 hours, the count the message quotes.
        l.removeAt(8 + 24 * 40);  // 10 February, 01:00
        // refusal passes its default name prova.csv, so the message names that file rather than
        // prova.epw.
        QCOMPARE(refusal(joined(l)), QStringLiteral("prova.csv: febbraio ha 671 ore di dati per 28 "
                                                    "giorni: mancano delle ore, la media mensile "
                                                    "sarebbe errata."));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // A minimal tab-separated PVGIS header shared by the CSV rows; each row appends the part
        // that marks its kind.
        const QByteArray head =
            "Latitude (decimal degrees):\t45.000\nLongitude (decimal degrees):\t8.000\n"
            "Radiation database:\tPVGIS-SARAH3\n\n";
        // Every refusal of an unsuitable PVGIS output ends with this same advice after its own
        // first sentence.
        const QString hint = QStringLiteral(
            " Da PVGIS scaricare invece l'irraggiamento mensile (\"Monthly radiation\") con "
            "\"Horizontal irradiation\" selezionato, oppure l'anno tipo (\"TMY\").");
        const QString grid = QStringLiteral(
            "prova.csv: è il calcolo PVGIS di un impianto connesso alla rete (\"Grid "
            "connected\"): contiene l'energia prodotta sul piano dei moduli, non "
            "l'irraggiamento orizzontale del luogo.");
        QTest::newRow("grid-connected CSV")
            << head +
                   "Nominal power of the PV system (kW):\t1.0\n\n"
                   "Month\t\tE_d\t\tE_m\t\tH(i)_d\t\tH(i)_m\t\tSD_m\n1\t\t2.1\t\t65.3\n"
            << grid + hint;
        QTest::newRow("grid-connected JSON")
            << QByteArray(R"({"inputs": {"location": {"latitude": 45.0, "longitude": 8.0}},)"
                          R"( "outputs": {"monthly": {"fixed": [{"month": 1, "E_d": 2.1}]},)"
                          R"( "totals": {"fixed": {"E_y": 1200.5}}}})")
            << grid + hint;
        const QString daily = QStringLiteral(
            "prova.csv: è il profilo giornaliero PVGIS (\"Daily radiation\"): un giorno medio di "
            "un mese, non le medie mensili dell'anno.");
        QTest::newRow("daily CSV") << head +
                                          "Results for:\tJanuary\n\ntime(UTC)\tG(i)\tGb(i)\n"
                                          "00:00\t0.0\t0.0\n"
                                   << daily + hint;
        QTest::newRow("daily JSON")
            << QByteArray(R"({"inputs": {}, "outputs": {"daily_profile": [{"month": 1}]}})")
            << daily + hint;
        const QString hourly = QStringLiteral(
            "prova.csv: è una serie oraria PVGIS (\"Hourly radiation\"), calcolata sul piano dei "
            "moduli.");
        QTest::newRow("hourly CSV") << head +
                                           "time,G(i),H_sun,T2m,WS10m,Int\n"
                                           "20200101:0010,0.0,0.0,1.2,1.1,0.0\n"
                                    << hourly + hint;
        QTest::newRow("hourly JSON")
            << QByteArray(R"({"inputs": {}, "outputs": {"hourly": [{"time": "20200101:0010"}]}})")
            << hourly + hint;

        // The monthly file without its H(h)_m column (third field of each table line).
        QList<QByteArray> noH;
        // inTable switches on at the line starting "year" (the table header) and stays on through
        // the following non-blank lines, so only the header and the rows of the table lose fields.
        bool inTable = false;
        for (const QByteArray& l : lines(sample(kMonthlyCsv))) {
            inTable = l.startsWith("year") || (inTable && !l.trimmed().isEmpty());
            QList<QByteArray> f = l.split('\t');
            if (inTable && f.size() > 4) {
                // Removes fields 4 and 5 of the tab split, which the comment above identifies as
                // the H(h)_m column; lines with 4 fields or fewer are kept whole.
                f.remove(4, 2);
            }
            noH.append(f.join('\t'));
        }
        const QString again = QStringLiteral(
            "Scaricarlo di nuovo da PVGIS (\"Monthly radiation\") con \"Horizontal irradiation\" "
            "selezionato.");
        QTest::newRow("monthly CSV without H(h)_m")
            << joined(noH)
            << QStringLiteral(
                   "prova.csv: il file PVGIS di irraggiamento mensile non contiene "
                   "l'irraggiamento sul piano orizzontale (colonna H(h)_m). ") +
                   again;
        QByteArray noHJson = sample(kMonthlyJson);
        // Renaming the key leaves valid JSON with no H(h)_m values, so the refusal must come from
        // the missing quantity, not from a syntax error.
        noHJson.replace("\"H(h)_m\"", "\"H(i_opt)_m\"");
        QTest::newRow("monthly JSON without H(h)_m")
            << noHJson
            << QStringLiteral(
                   "prova.csv: il file PVGIS di irraggiamento mensile non contiene "
                   "l'irraggiamento sul piano orizzontale (valori H(h)_m). ") +
                   again;

        // Damaged files name their line. TMY CSV: data start at line 19.
        QList<QByteArray> tmy = lines(sample(kTmyCsv));
        QList<QByteArray> row = tmy[19 + 100 - 1].split(',');
        row[3] = "O.0";  // G(h): a letter O typed for a zero
        tmy[19 + 100 - 1] = row.join(',');
        QTest::newRow("TMY CSV bad number")
            << joined(tmy)
            << QStringLiteral("prova.csv, riga 119: valore di G(h) non valido \"O.0\".");
        QList<QByteArray> cut = lines(sample(kTmyCsv));
        cut[500] = cut[500].left(20);
        QTest::newRow("TMY CSV line cut short")
            << joined(cut) << QStringLiteral("prova.csv, riga 501: 3 campi invece di 10.");
        QList<QByteArray> monthly = lines(sample(kMonthlyCsv));
        monthly[6].replace("55.14", "55,14");  // a decimal comma
        QTest::newRow("monthly decimal comma")
            << joined(monthly)
            << QStringLiteral("prova.csv, riga 7: valore di H(h)_m non valido \"55,14\".");
        QList<QByteArray> epw = lines(syntheticEpw());
        epw[8 + 3000] = epw[8 + 3000].replace(",100,", ",9999,");
        QTest::newRow("EPW missing value")
            << joined(epw)
            << QStringLiteral(
                   "prova.csv, riga 3009: irraggiamento globale orizzontale mancante "
                   "(9999): le medie mensili non si possono calcolare.");
        // The first 50000 bytes of the compressed EPW: the stream ends early, and the import must
        // report this instead of using part of the data.
        QTest::newRow("truncated gzip")
            << sample(kTmyEpw).left(50000)
            << QStringLiteral("prova.csv: il file compresso è danneggiato o incompleto.");
        QTest::newRow("not a climate file")
            << QByteArray("id,provincia\n1,Roma\n")
            << QStringLiteral(
                   "prova.csv: formato non riconosciuto. Si possono importare i file "
                   "PVGIS di irraggiamento mensile (\"Monthly radiation\", CSV o "
                   "JSON) e di anno tipo (\"TMY\", CSV, JSON o EPW) e qualsiasi file "
                   "EPW.");
        // Content made only of line breaks must be reported as empty, not as an unknown format.
        QTest::newRow("empty") << QByteArray("\r\n\r\n")
                               << QStringLiteral("prova.csv: il file è vuoto.");
    }
    void refusals() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QCOMPARE(refusal(content), message);
    }

    // JSON is often one line; a broken one still names the line of the fault.
    void jsonSyntaxNamesLine() {
        QByteArray json = sample(kMonthlyJson);
        json.insert(json.indexOf("\"outputs\""), "\n\n");
        json.replace("\"H(h)_m\": 56.35", "\"H(h)_m\": 56,35");
        const QString message = refusal(json);
        // Only the prefix is compared; the parser's own explanation follows inside the
        // parentheses.
        QVERIFY2(message.startsWith(QStringLiteral("prova.csv, riga 3: testo JSON non valido (")),
                 qPrintable(message));
    }

    void unreadableFile() {
        int number = 0;
        try {
            // A missing path must raise RunError numbered err::FileNotFound; number stays 0 if
            // nothing is thrown, so the compare fails.
            importClimateFile(QStringLiteral("/nonexistent/tmy.csv"));
        } catch (const RunError& e) {
            number = e.number();
        }
        QCOMPARE(number, err::FileNotFound);
    }
};

QTEST_GUILESS_MAIN(TestImporters)
#include "tst_importers.moc"
