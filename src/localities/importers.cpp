/*
 * Reads a climate file for one point and turns it into twelve monthly mean daily global horizontal
 * irradiations, in kWh/m² and MJ/m² per day, together with the point, the format and a provenance
 * text. importClimateFile reads the bytes from disk and passes them to importClimate.
 * importClimate inflates a gzip stream if there is one, then chooses a reader by the first
 * non-blank content: an opening brace goes to the PVGIS JSON reader, a LOCATION line to the EPW
 * reader, and a Latitude header to the PVGIS CSV reader, which then hands over to its monthly or
 * typical-year table reader. Hourly readers feed a MonthAccumulator, which checks that every day
 * seen has 24 hours; monthly readers weight each month by its number of days. Every reader ends in
 * finish, and every refusal is a RunError(err::InvalidCall) naming the file, plus the line where
 * there is one.
 */
#include "importers.h"

#include "core/runerror.h"
#include "textlines.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

#include <bitset>
#include <set>
#include <vector>

namespace solvan::localities {

namespace {

// Larger inputs are not climate files of one point (a TMY EPW is under 2 MB).
constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

// Italian month names, index 0 for January, used only in the messages about a missing or
// incomplete month.
const char* const kMonthNames[12] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                     "maggio",    "giugno",   "luglio",   "agosto",
                                     "settembre", "ottobre",  "novembre", "dicembre"};

// Text appended to each refusal of a PVGIS product that has no horizontal monthly figures, saying
// which downloads are accepted; it is built once as a function-local static.
const QString& downloadHint() {
    static const QString s = QStringLiteral(
        "Da PVGIS scaricare invece l'irraggiamento mensile (\"Monthly radiation\") con "
        "\"Horizontal irradiation\" selezionato, oppure l'anno tipo (\"TMY\").");
    return s;
}

// For a file that is intact but of the wrong kind or content; the message is "file: sentence", and
// since the function never returns, callers need no code after it.
[[noreturn]] void refuse(const QString& fileName, const QString& sentence) {
    throw RunError(err::InvalidCall, fileName + QLatin1StringView(": ") + sentence);
}

// For a malformed line; the message gives the file and the 1-based line number, for example
// "dati.csv, riga 12: mese ripetuto.".
[[noreturn]] void damaged(const QString& fileName, int line, const QString& what) {
    throw RunError(err::InvalidCall,
                   QStringLiteral("%1, riga %2: %3.").arg(fileName).arg(line).arg(what));
}

// Inflates a zlib or gzip stream into memory, doubling the buffer up to kMaxBytes; a stream that
// would grow past that cap, is corrupt, or ends early is refused.
QByteArray gunzip(const QByteArray& in, const QString& fileName) {
    z_stream z{};
    // 15 + 32: a zlib or gzip header, detected.
    if (inflateInit2(&z, 15 + 32) != Z_OK) {
        refuse(fileName, QStringLiteral("impossibile decomprimere il file."));
    }
    QByteArray out;
    // The starting size is eight times the input, at least 64 KiB and at most kMaxBytes: a 100 KB
    // file starts with an 800 KB buffer, and a 2 KB file with 64 KiB.
    out.resize(qMin(qMax<qsizetype>(in.size() * 8, 1 << 16), kMaxBytes));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    // importClimate has already refused inputs larger than kMaxBytes, so the size fits zlib's
    // unsigned int counter.
    z.avail_in = uInt(in.size());
    qsizetype produced = 0;
    int rc = Z_OK;
    for (;;) {
        // When the buffer is full it is doubled; if it has already reached the cap the file is
        // refused, so a small compressed file cannot expand past 64 MiB.
        if (produced == out.size()) {
            if (out.size() >= kMaxBytes) {
                inflateEnd(&z);
                refuse(fileName, QStringLiteral("il file decompresso è troppo grande per un file "
                                                "climatico."));
            }
            out.resize(qMin(out.size() * 2, kMaxBytes));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = uInt(out.size() - produced);
        rc = inflate(&z, Z_NO_FLUSH);
        // produced counts every byte written so far, because avail_out is what remains of the
        // buffer after next_out.
        produced = out.size() - z.avail_out;
        if (rc == Z_STREAM_END) {
            // A gzip file may hold several members one after the other.
            if (z.avail_in > 0 && z.next_in[0] == 0x1f) {
                // inflateReset starts a new stream on the same state while out and produced are
                // kept, so the next member's bytes are appended; other bytes after the end of a
                // member are ignored.
                inflateReset(&z);
                continue;
            }
            break;
        }
        // Z_BUF_ERROR with a full output buffer only means there is no room to go on, and the next
        // turn of the loop grows the buffer; any other error code means a damaged stream.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
            inflateEnd(&z);
            refuse(fileName, QStringLiteral("il file compresso è danneggiato o incompleto."));
        }
        // All the input has been consumed and output space is left, yet the stream has not ended:
        // the file was cut short.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out > 0) {
            inflateEnd(&z);
            refuse(fileName, QStringLiteral("il file compresso è danneggiato o incompleto."));
        }
    }
    inflateEnd(&z);
    // Trims the buffer to the bytes actually produced.
    out.resize(produced);
    return out;
}

// Sums of hourly (or monthly) values per month, and the dates seen.
struct MonthAccumulator {
    // Sum of each month's hourly values in Wh/m², index 0 for January.
    std::array<double, 12> sum{};
    // Number of hourly values added to each month.
    std::array<int, 12> hours{};
    // Bit d is set when day d of the month has appeared; bit 0 stays unused, so count() is the
    // number of distinct days.
    std::array<std::bitset<32>, 12> days{};

    void addHour(int month, int day, double wh) {
        sum[month - 1] += wh;
        ++hours[month - 1];
        // Duplicate hours of one day raise hours but not the day count, so that month then fails
        // the 24-hour check.
        days[month - 1].set(std::size_t(day));
    }

    // kWh/m² per day from hourly Wh/m²; refuses a month with no data or with missing hours.
    std::array<double, 12> dailyFromHours(const QString& fileName) const {
        std::array<double, 12> out{};
        for (int m = 0; m < 12; ++m) {
            // A month is accepted only with exactly 24 values for each distinct day seen; days
            // absent from the file are not required, so the mean is taken over the days present.
            const auto n = int(days[m].count());
            if (n == 0) {
                refuse(fileName, QStringLiteral("mancano i dati orari di %1.")
                                     .arg(QLatin1StringView(kMonthNames[m])));
            }
            if (hours[m] != 24 * n) {
                refuse(fileName, QStringLiteral("%1 ha %2 ore di dati per %3 giorni: mancano "
                                                "delle ore, la media mensile sarebbe errata.")
                                     .arg(QLatin1StringView(kMonthNames[m]))
                                     .arg(hours[m])
                                     .arg(n));
            }
            // Mean daily total in kWh/m²: a January with 744 hours summing 62,000 Wh over 31 days
            // gives 62,000 / 1000 / 31 = 2.0.
            out[m] = sum[m] / 1000.0 / n;
        }
        return out;
    }
};

// Last step of every reader: refuses a point outside the latitude and longitude ranges, and fills
// the MJ values as kWh × 3.6 without rounding, so 2.0 kWh becomes 7.2 MJ.
void finish(ImportedClimate& r, const QString& fileName) {
    if (r.latitude < -90 || r.latitude > 90 || r.longitude < -180 || r.longitude > 180) {
        refuse(fileName, QStringLiteral("coordinate fuori dell'intervallo (latitudine %1, "
                                        "longitudine %2).")
                             .arg(r.latitude)
                             .arg(r.longitude));
    }
    for (int m = 0; m < 12; ++m) {
        r.mjPerDay[m] = r.kwhPerDay[m] * 3.6;
    }
}

// Equal ends give the single year; different ends give "first-last" joined by a hyphen.
QString yearSpan(int first, int last) {
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

// Empty text when there are no years; otherwise the smallest and largest, since std::set is
// ordered, so gaps between them are not shown.
QString yearSpan(const std::set<int>& years) {
    return years.empty() ? QString() : yearSpan(*years.begin(), *years.rbegin());
}

// ---------------------------------------------------------------------------------------------
// PVGIS CSV

// One PVGIS CSV line: a spreadsheet may have wrapped it in quotes.
QByteArrayView unquoted(QByteArrayView line) {
    // Strips only one pair of surrounding double quotes; quotes inside the line are kept.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
        return line.sliced(1, line.size() - 2);
    }
    return line;
}

// "Key:<TAB>value" or "Key: value": the value, or nullopt when the line has another key.
std::optional<QByteArrayView> headerValue(QByteArrayView line, const char* keyPrefix) {
    // The key is matched as a prefix, so "Latitude" also matches "Latitude (decimal degrees):";
    // the value starts after the line's first colon and is trimmed.
    if (!line.startsWith(QByteArrayView(keyPrefix))) {
        return std::nullopt;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) {
        return std::nullopt;
    }
    return line.sliced(colon + 1).trimmed();
}

double headerNumber(const text::Line& line, QByteArrayView value, const QString& fileName) {
    // Used for PVGIS header values and the EPW LOCATION fields; a value that is not a number makes
    // the line damaged.
    const auto v = text::parseNumber(value);
    if (!v) {
        damaged(fileName, line.number,
                QStringLiteral("valore non numerico %1").arg(text::quoted(value)));
    }
    return *v;
}

// Month from an English three-letter abbreviation in any case ("Jan", "JAN") or from a number 1 to
// 12; 0 means neither, and the caller treats that as damaged.
int monthFromName(QByteArrayView field) {
    static const char* const kEnglish[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                             "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = field.trimmed().toByteArray().toLower();
    for (int m = 0; m < 12; ++m) {
        if (lower == kEnglish[m]) {
            return m + 1;
        }
    }
    const auto n = text::parseInteger(field);
    return n && *n >= 1 && *n <= 12 ? int(*n) : 0;
}

// Averages the PVGIS monthly radiation table that starts at lines[tableAt]; columns are found by
// their header names, so their order does not matter.
ImportedClimate pvgisMonthlyCsv(const std::vector<text::Line>& lines, std::size_t tableAt,
                                const QString& fileName, double lat, double lon,
                                const QString& database) {
    const text::Line& headerLine = lines[tableAt];
    const std::vector<QByteArrayView> header = text::splitBlankRuns(unquoted(headerLine.text));
    qsizetype cYear = -1, cMonth = -1, cH = -1;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == "year") {
            cYear = qsizetype(i);
        } else if (header[i] == "month") {
            cMonth = qsizetype(i);
        } else if (header[i] == "H(h)_m") {
            cH = qsizetype(i);
        }
    }
    // Checked before year and month, so that a file downloaded without horizontal irradiation gets
    // advice to download it again rather than a damaged-line message.
    if (cH < 0) {
        refuse(fileName,
               QStringLiteral("il file PVGIS di irraggiamento mensile non contiene "
                              "l'irraggiamento sul piano orizzontale (colonna H(h)_m). Scaricarlo "
                              "di nuovo da PVGIS (\"Monthly radiation\") con \"Horizontal "
                              "irradiation\" selezionato."));
    }
    if (cYear < 0 || cMonth < 0) {
        damaged(fileName, headerLine.number, QStringLiteral("mancano le colonne year e month"));
    }
    std::array<double, 12> sum{};
    std::array<int, 12> days{};
    // Each (year, month) pair may appear only once; a repeat is refused rather than counted twice.
    std::set<std::pair<int, int>> seen;
    std::set<int> years;
    for (std::size_t i = tableAt + 1; i < lines.size(); ++i) {
        const QByteArrayView row = unquoted(lines[i].text);
        if (row.trimmed().isEmpty()) {
            break;  // the legend follows the first empty line
        }
        const std::vector<QByteArrayView> f = text::splitBlankRuns(row);
        if (f.size() != header.size()) {
            damaged(fileName, lines[i].number,
                    QStringLiteral("%1 campi invece di %2").arg(f.size()).arg(header.size()));
        }
        const auto year = text::parseInteger(f[cYear]);
        const int month = monthFromName(f[cMonth]);
        const auto h = text::parseNumber(f[cH]);
        if (!year || *year < 1900 || *year > 2200) {
            damaged(fileName, lines[i].number,
                    QStringLiteral("anno non valido %1").arg(text::quoted(f[cYear])));
        }
        if (month == 0) {
            damaged(fileName, lines[i].number,
                    QStringLiteral("mese non valido %1").arg(text::quoted(f[cMonth])));
        }
        if (!h || *h < 0) {
            damaged(fileName, lines[i].number,
                    QStringLiteral("valore di H(h)_m non valido %1").arg(text::quoted(f[cH])));
        }
        if (!seen.insert({int(*year), month}).second) {
            damaged(fileName, lines[i].number, QStringLiteral("mese ripetuto"));
        }
        // H(h)_m is summed as a month's total and divided by the days of those months: two
        // Januaries of 60 and 62 kWh/m² give 122 / 62 = 1.968 kWh/m² per day, so a leap February
        // weighs by its 29 days.
        sum[month - 1] += *h;
        days[month - 1] += QDate(int(*year), month, 1).daysInMonth();
        years.insert(int(*year));
    }
    ImportedClimate r;
    r.format = ClimateFormat::PvgisMonthlyCsv;
    r.latitude = lat;
    r.longitude = lon;
    for (int m = 0; m < 12; ++m) {
        // Every calendar month must appear at least once, in any year.
        if (days[m] == 0) {
            refuse(fileName,
                   QStringLiteral("mancano i dati di %1.").arg(QLatin1StringView(kMonthNames[m])));
        }
        r.kwhPerDay[m] = sum[m] / days[m];
    }
    r.provenance =
        QStringLiteral("%1 %2, mensile")
            .arg(database.isEmpty() ? QStringLiteral("PVGIS") : database, yearSpan(years));
    finish(r, fileName);
    return r;
}

// Averages the PVGIS typical-year hourly table at lines[tableAt]; the time stamp is always taken
// from the first column, and the irradiance from the column named G(h).
ImportedClimate pvgisTmyCsv(const std::vector<text::Line>& lines, std::size_t tableAt,
                            const QString& fileName, double lat, double lon,
                            std::optional<double> elevation, const std::set<int>& monthYears) {
    const std::vector<QByteArrayView> header = text::splitFields(lines[tableAt].text, ',');
    qsizetype cTime = 0, cG = -1;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i].trimmed() == "G(h)") {
            cG = qsizetype(i);
        }
    }
    if (cG < 0) {
        damaged(fileName, lines[tableAt].number,
                QStringLiteral("manca la colonna G(h), l'irradianza globale orizzontale"));
    }
    MonthAccumulator acc;
    for (std::size_t i = tableAt + 1; i < lines.size(); ++i) {
        const QByteArrayView row = unquoted(lines[i].text);
        if (row.trimmed().isEmpty()) {
            break;
        }
        const std::vector<QByteArrayView> f = text::splitFields(row, ',');
        if (f.size() != header.size()) {
            damaged(fileName, lines[i].number,
                    QStringLiteral("%1 campi invece di %2").arg(f.size()).arg(header.size()));
        }
        // YYYYMMDD:HHMM, UTC.
        const QByteArrayView t = f[cTime].trimmed();
        // The stamp must have 13 characters, date, colon, hour; characters 4-5 are the month and
        // 6-7 the day. The year and hour are not read, because the accumulator needs only the
        // month and day.
        const auto month = t.size() == 13 ? text::parseInteger(t.sliced(4, 2)) : std::nullopt;
        const auto day = t.size() == 13 ? text::parseInteger(t.sliced(6, 2)) : std::nullopt;
        if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31 || t[8] != ':') {
            damaged(fileName, lines[i].number,
                    QStringLiteral("data e ora non valide %1").arg(text::quoted(t)));
        }
        const auto g = text::parseNumber(f[cG]);
        if (!g || *g < 0) {
            damaged(fileName, lines[i].number,
                    QStringLiteral("valore di G(h) non valido %1").arg(text::quoted(f[cG])));
        }
        // Each row adds one hour; an hour at G(h) W/m² contributes G(h) Wh/m², which
        // dailyFromHours divides by 1000.
        acc.addHour(int(*month), int(*day), *g);
    }
    ImportedClimate r;
    r.format = ClimateFormat::PvgisTmyCsv;
    r.latitude = lat;
    r.longitude = lon;
    r.elevation = elevation;
    r.kwhPerDay = acc.dailyFromHours(fileName);
    // monthYears are the years listed in the file's month,year block, so the provenance shows the
    // span of the months chosen for the typical year.
    r.provenance = monthYears.empty()
                       ? QStringLiteral("TMY PVGIS")
                       : QStringLiteral("TMY PVGIS, mesi %1").arg(yearSpan(monthYears));
    finish(r, fileName);
    return r;
}

// Reads the PVGIS CSV header lines (point, elevation, database, years of the chosen months) up to
// the first line that identifies the table, then calls the matching reader or refuses another
// PVGIS product with its reason.
ImportedClimate pvgisCsv(const std::vector<text::Line>& lines, const QString& fileName) {
    std::optional<double> lat, lon, elevation;
    QString database;
    std::set<int> monthYears;
    bool inMonthYear = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const text::Line& line = lines[i];
        const QByteArrayView l = unquoted(line.text);
        // Header keys are checked on every line before the table, so a later Latitude line
        // overwrites an earlier one.
        if (auto v = headerValue(l, "Latitude")) {
            lat = headerNumber(line, *v, fileName);
        } else if (auto v = headerValue(l, "Longitude")) {
            lon = headerNumber(line, *v, fileName);
        } else if (auto v = headerValue(l, "Elevation")) {
            elevation = headerNumber(line, *v, fileName);
        } else if (auto v = headerValue(l, "Radiation database")) {
            database = text::decodeText(*v);
        }
        // After a "month,year" line, each line of exactly two fields whose second field is an
        // integer is a chosen year; the first other line ends the block and is then examined like
        // any line.
        if (l.startsWith("month,year")) {
            inMonthYear = true;
            continue;
        }
        if (inMonthYear) {
            const std::vector<QByteArrayView> f = text::splitFields(l, ',');
            const auto y = f.size() == 2 ? text::parseInteger(f[1]) : std::nullopt;
            if (y) {
                monthYears.insert(int(*y));
                continue;
            }
            inMonthYear = false;
        }
        // Called only once a table is found, so Latitude and Longitude must come before the table
        // line; Elevation is optional.
        const auto missingPoint = [&] {
            if (!lat || !lon) {
                refuse(fileName, QStringLiteral("mancano le righe Latitude e Longitude "
                                                "all'inizio del file PVGIS."));
            }
        };
        // The monthly table's header is "year" followed by a tab or space, and the typical year's
        // is "time(UTC)," with a comma; the tab-separated "time(UTC)" belongs to the daily profile
        // refused below, so the separator decides.
        if (l.startsWith("year\t") || l.startsWith("year ")) {
            missingPoint();
            return pvgisMonthlyCsv(lines, i, fileName, *lat, *lon, database);
        }
        if (l.startsWith("time(UTC),")) {
            missingPoint();
            return pvgisTmyCsv(lines, i, fileName, *lat, *lon, elevation, monthYears);
        }
        if (l.startsWith("time,")) {
            refuse(fileName, QStringLiteral("è una serie oraria PVGIS (\"Hourly radiation\"), "
                                            "calcolata sul piano dei moduli. ") +
                                 downloadHint());
        }
        if (l.startsWith("Results for:") || l.startsWith("time(UTC)\t")) {
            refuse(fileName, QStringLiteral("è il profilo giornaliero PVGIS (\"Daily "
                                            "radiation\"): un giorno medio di un mese, non le "
                                            "medie mensili dell'anno. ") +
                                 downloadHint());
        }
        // A grid-connected calculation is recognised by any one of its characteristic lines.
        if ((l.startsWith("Month") && l.contains("E_d")) || l.startsWith("Fixed angle") ||
            l.startsWith("PV technology") || l.startsWith("Nominal power")) {
            refuse(fileName, QStringLiteral("è il calcolo PVGIS di un impianto connesso alla rete "
                                            "(\"Grid connected\"): contiene l'energia prodotta sul "
                                            "piano dei moduli, non l'irraggiamento orizzontale del "
                                            "luogo. ") +
                                 downloadHint());
        }
    }
    // The lines ran out without any table line.
    refuse(fileName, QStringLiteral("file PVGIS senza la tabella dei dati: né la riga "
                                    "\"year\" dell'irraggiamento mensile né la riga "
                                    "\"time(UTC)\" dell'anno tipo."));
}

// ---------------------------------------------------------------------------------------------
// PVGIS JSON

double jsonNumber(const QJsonObject& o, const char* key, const QString& fileName,
                  const char* where) {
    // A missing key, a null and a non-number all fail isDouble, and the message names the path,
    // for example "inputs.location.latitude".
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (!v.isDouble()) {
        refuse(fileName, QStringLiteral("manca il valore numerico %1.%2.")
                             .arg(QLatin1StringView(where), QLatin1StringView(key)));
    }
    return v.toDouble();
}

// Parses a PVGIS JSON export: an array outputs.tmy_hourly marks a typical year and an array
// outputs.monthly a monthly radiation file; when both are present, the typical year is read.
ImportedClimate pvgisJson(const QByteArray& bytes, const QString& fileName) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // Line of the parse error, found by counting the newlines before the byte offset; an error
        // on the third line reports riga 3.
        const int line = int(bytes.left(error.offset).count('\n')) + 1;
        damaged(fileName, line,
                QStringLiteral("testo JSON non valido (%1, carattere %2)")
                    .arg(error.errorString())
                    .arg(error.offset));
    }
    // A missing or non-object member becomes an empty object, so later lookups are undefined and
    // the checks below report what is missing.
    const QJsonObject root = doc.object();
    const QJsonObject inputs = root.value(u"inputs").toObject();
    const QJsonObject outputs = root.value(u"outputs").toObject();
    const QJsonObject location = inputs.value(u"location").toObject();
    const QJsonObject meteo = inputs.value(u"meteo_data").toObject();

    const QJsonValue monthly = outputs.value(u"monthly");
    const bool isTmy = outputs.value(u"tmy_hourly").isArray();
    const bool isMonthly = monthly.isArray();
    if (!isTmy && !isMonthly) {
        // Other PVGIS products are told apart by their output keys before the generic refusal.
        if (monthly.isObject() || outputs.contains(u"totals")) {
            refuse(fileName, QStringLiteral("è il calcolo PVGIS di un impianto connesso alla rete "
                                            "(\"Grid connected\"): contiene l'energia prodotta sul "
                                            "piano dei moduli, non l'irraggiamento orizzontale del "
                                            "luogo. ") +
                                 downloadHint());
        }
        if (outputs.contains(u"hourly")) {
            refuse(fileName, QStringLiteral("è una serie oraria PVGIS (\"Hourly radiation\"), "
                                            "calcolata sul piano dei moduli. ") +
                                 downloadHint());
        }
        if (outputs.contains(u"daily_profile")) {
            refuse(fileName, QStringLiteral("è il profilo giornaliero PVGIS (\"Daily "
                                            "radiation\"): un giorno medio di un mese, non le "
                                            "medie mensili dell'anno. ") +
                                 downloadHint());
        }
        refuse(fileName, QStringLiteral("file JSON non riconosciuto: non contiene né "
                                        "l'irraggiamento mensile né l'anno tipo di PVGIS."));
    }

    ImportedClimate r;
    r.latitude = jsonNumber(location, "latitude", fileName, "inputs.location");
    r.longitude = jsonNumber(location, "longitude", fileName, "inputs.location");
    // Elevation is optional; if it is absent or not a number, r.elevation stays empty.
    if (location.value(u"elevation").isDouble()) {
        r.elevation = location.value(u"elevation").toDouble();
    }
    const QString database = meteo.value(u"radiation_db").toString();
    // Missing values read as 0, which the provenance test below treats as absent.
    const int yearMin = meteo.value(u"year_min").toInt();
    const int yearMax = meteo.value(u"year_max").toInt();

    if (isTmy) {
        r.format = ClimateFormat::PvgisTmyJson;
        const QJsonArray hours = outputs.value(u"tmy_hourly").toArray();
        MonthAccumulator acc;
        for (qsizetype i = 0; i < hours.size(); ++i) {
            const QJsonObject h = hours[i].toObject();
            const QString t = h.value(u"time(UTC)").toString();
            bool okM = false, okD = false;
            // The same 13-character stamp as in the CSV typical year; a wrong length gives 0 and a
            // non-number fails toInt, and the range check catches both.
            const int month = t.size() == 13 ? t.mid(4, 2).toInt(&okM) : 0;
            const int day = t.size() == 13 ? t.mid(6, 2).toInt(&okD) : 0;
            const QJsonValue g = h.value(u"G(h)");
            if (!okM || !okD || month < 1 || month > 12 || day < 1 || day > 31 || !g.isDouble() ||
                g.toDouble() < 0) {
                refuse(fileName, QStringLiteral("il dato orario n. %1 (\"%2\") non ha una data o "
                                                "un valore G(h) valido: file danneggiato.")
                                     .arg(i + 1)
                                     .arg(t));
            }
            acc.addHour(month, day, g.toDouble());
        }
        r.kwhPerDay = acc.dailyFromHours(fileName);
        // The database's year range when both ends are given and in order; otherwise the years of
        // months_selected, with the 0 from entries lacking a year removed.
        if (yearMin > 0 && yearMax >= yearMin) {
            r.provenance = QStringLiteral("TMY PVGIS %1").arg(yearSpan(yearMin, yearMax));
        } else {
            std::set<int> years;
            for (const QJsonValue v : outputs.value(u"months_selected").toArray()) {
                years.insert(v.toObject().value(u"year").toInt());
            }
            years.erase(0);
            r.provenance = years.empty()
                               ? QStringLiteral("TMY PVGIS")
                               : QStringLiteral("TMY PVGIS, mesi %1").arg(yearSpan(years));
        }
        finish(r, fileName);
        return r;
    }

    r.format = ClimateFormat::PvgisMonthlyJson;
    const QJsonArray rows = monthly.toArray();
    std::array<double, 12> sum{};
    std::array<int, 12> days{};
    std::set<std::pair<int, int>> seen;
    std::set<int> years;
    bool anyHorizontal = false;
    // A first pass only asks whether any row has H(h)_m, so that a file with none at all gets the
    // download advice; a single row without it is then refused by the per-row check.
    for (const QJsonValue v : rows) {
        anyHorizontal = anyHorizontal || v.toObject().contains(u"H(h)_m");
    }
    if (!anyHorizontal) {
        refuse(fileName,
               QStringLiteral("il file PVGIS di irraggiamento mensile non contiene "
                              "l'irraggiamento sul piano orizzontale (valori H(h)_m). Scaricarlo "
                              "di nuovo da PVGIS (\"Monthly radiation\") con \"Horizontal "
                              "irradiation\" selezionato."));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject o = rows[i].toObject();
        const QJsonValue y = o.value(u"year");
        const QJsonValue m = o.value(u"month");
        const QJsonValue h = o.value(u"H(h)_m");
        const int year = y.toInt();
        const int month = m.toInt();
        // isDouble is checked on year and month because toInt gives 0 for a non-number, which only
        // the range would otherwise catch.
        if (!y.isDouble() || !m.isDouble() || year < 1900 || year > 2200 || month < 1 ||
            month > 12 || !h.isDouble() || h.toDouble() < 0) {
            refuse(fileName, QStringLiteral("il dato mensile n. %1 non ha anno, mese o H(h)_m "
                                            "validi: file danneggiato.")
                                 .arg(i + 1));
        }
        if (!seen.insert({year, month}).second) {
            refuse(
                fileName,
                QStringLiteral("il mese %1/%2 è ripetuto: file danneggiato.").arg(month).arg(year));
        }
        // The same weighting as the CSV reader: month totals are summed and divided by the days of
        // the months seen.
        sum[month - 1] += h.toDouble();
        days[month - 1] += QDate(year, month, 1).daysInMonth();
        years.insert(year);
    }
    for (int m = 0; m < 12; ++m) {
        if (days[m] == 0) {
            refuse(fileName,
                   QStringLiteral("mancano i dati di %1.").arg(QLatin1StringView(kMonthNames[m])));
        }
        r.kwhPerDay[m] = sum[m] / days[m];
    }
    r.provenance =
        QStringLiteral("%1 %2, mensile")
            .arg(database.isEmpty() ? QStringLiteral("PVGIS") : database, yearSpan(years));
    finish(r, fileName);
    return r;
}

// ---------------------------------------------------------------------------------------------
// EPW

ImportedClimate epw(const std::vector<text::Line>& lines, const QString& fileName) {
    // The first line is the LOCATION line; importClimate comes here only when the line starts with
    // "LOCATION,".
    const text::Line& first = lines.front();
    const std::vector<QByteArrayView> loc = text::splitFields(first.text, ',');
    if (loc.size() < 10) {
        damaged(fileName, first.number,
                QStringLiteral("la riga LOCATION ha %1 campi invece di 10").arg(loc.size()));
    }
    // The last four fields: a city name may itself hold a comma.
    const std::size_t n = loc.size();
    ImportedClimate r;
    // Fields are counted from the end: if the city is written "A, B", the line has 11 fields and
    // the latitude is loc[7] = loc[n - 4] rather than loc[6].
    r.latitude = headerNumber(first, loc[n - 4], fileName);
    r.longitude = headerNumber(first, loc[n - 3], fileName);
    const double timeZone = headerNumber(first, loc[n - 2], fileName);
    r.elevation = headerNumber(first, loc[n - 1], fileName);
    QByteArray city;
    // The city is every field from 1 up to loc[n - 9], joined back with commas: with 10 fields
    // that is loc[1] alone, with 11 fields loc[1] and loc[2].
    for (std::size_t i = 1; i + 8 < n; ++i) {
        city += (i > 1 ? "," : "") + loc[i].trimmed().toByteArray();
    }
    // The source field, used in the provenance and in the test that picks the PVGIS format.
    const QByteArrayView source = loc[n - 6].trimmed();

    // The header ends with DATA PERIODS (the eighth line in every file seen).
    std::size_t dataAt = 0;
    bool weatherAnalytics = false;
    // Only the first 40 lines are searched for DATA PERIODS; the data start on the line after it.
    for (std::size_t i = 1; i < lines.size() && i < 40; ++i) {
        const QByteArrayView l = lines[i].text;
        if (l.startsWith("COMMENTS 1,")) {
            // Remembered for the PVGIS test made after the data are read.
            weatherAnalytics = l.sliced(11).trimmed().startsWith("Weather Analytics");
        }
        if (l.startsWith("DATA PERIODS")) {
            const std::vector<QByteArrayView> f = text::splitFields(l, ',');
            // The third field of DATA PERIODS is the number of records per hour; only 1 is
            // accepted, because the accumulator expects one value per hour.
            const auto perHour = f.size() > 2 ? text::parseInteger(f[2]) : std::nullopt;
            if (!perHour) {
                damaged(fileName, lines[i].number,
                        QStringLiteral("riga DATA PERIODS senza il numero di dati per ora"));
            }
            if (*perHour != 1) {
                refuse(fileName, QStringLiteral("il file ha %1 dati per ora; si possono importare "
                                                "solo file EPW orari (un dato per ora).")
                                     .arg(*perHour));
            }
            dataAt = i + 1;
            break;
        }
    }
    if (dataAt == 0) {
        refuse(fileName, QStringLiteral("manca la riga DATA PERIODS: il file EPW è incompleto."));
    }

    MonthAccumulator acc;
    std::set<int> years;
    std::size_t fieldCount = 0;
    for (std::size_t i = dataAt; i < lines.size(); ++i) {
        const text::Line& line = lines[i];
        // Blank lines within the data are skipped, not refused.
        if (line.text.trimmed().isEmpty()) {
            continue;
        }
        const std::vector<QByteArrayView> f = text::splitFields(line.text, ',');
        // The first data row fixes the field count that every later row must match; at least 14
        // fields are needed to reach f[13].
        if (fieldCount == 0) {
            fieldCount = f.size();
        }
        if (f.size() < 14 || f.size() != fieldCount) {
            damaged(fileName, line.number,
                    QStringLiteral("%1 campi invece di %2").arg(f.size()).arg(fieldCount));
        }
        const auto year = text::parseInteger(f[0]);
        const auto month = text::parseInteger(f[1]);
        const auto day = text::parseInteger(f[2]);
        if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
            damaged(fileName, line.number,
                    QStringLiteral("data non valida (anno %1, mese %2, giorno %3)")
                        .arg(text::quoted(f[0]), text::quoted(f[1]), text::quoted(f[2])));
        }
        // f[13] holds the hour's global horizontal radiation in Wh/m².
        const auto ghi = text::parseNumber(f[13]);
        if (!ghi || *ghi < 0) {
            damaged(fileName, line.number,
                    QStringLiteral("irraggiamento globale orizzontale non valido %1")
                        .arg(text::quoted(f[13])));
        }
        // Values of 9999 or more are treated as missing, as the message says; a month with a gap
        // cannot be averaged, so the whole file is refused.
        if (*ghi >= 9999) {
            damaged(fileName, line.number,
                    QStringLiteral("irraggiamento globale orizzontale mancante (%1): le medie "
                                   "mensili non si possono calcolare")
                        .arg(text::decodeText(f[13].trimmed())));
        }
        acc.addHour(int(*month), int(*day), *ghi);
        years.insert(int(*year));
    }
    r.kwhPerDay = acc.dailyFromHours(fileName);
    // When the COMMENTS 1 marker and the source prefix tested here are both present, the file is
    // read as PVGIS's typical-year EPW: its hours are taken as UTC and its years are those of the
    // chosen months. Any other EPW keeps the LOCATION time zone and a provenance of city and
    // source, with runs of spaces collapsed.
    if (weatherAnalytics && source.startsWith("ECMWF/ERA")) {
        // PVGIS: stamps in UTC whatever the LOCATION line says.
        r.format = ClimateFormat::PvgisTmyEpw;
        r.dataTimeZone = 0;
        r.provenance = QStringLiteral("TMY PVGIS, mesi %1").arg(yearSpan(years));
    } else {
        r.format = ClimateFormat::Epw;
        r.dataTimeZone = timeZone;
        r.provenance = QStringLiteral("EPW %1 %2")
                           .arg(text::decodeText(city), text::decodeText(source))
                           .simplified();
    }
    finish(r, fileName);
    return r;
}

}  // namespace

// Entry point for bytes already in memory; the cap is checked on the input here, and gunzip
// applies it again to the output.
ImportedClimate importClimate(const QByteArray& content, const QString& fileName) {
    if (content.size() > kMaxBytes) {
        refuse(fileName, QStringLiteral("il file è troppo grande per un file climatico."));
    }
    // The two gzip magic bytes mark a compressed file; anything else is read as it is.
    const QByteArray bytes = content.startsWith("\x1f\x8b") ? gunzip(content, fileName) : content;
    const QByteArrayView body = text::withoutBom(bytes);
    qsizetype firstChar = 0;
    // Leading whitespace is skipped only to find the first character; a file that is all
    // whitespace is refused as empty.
    while (firstChar < body.size() && QChar::isSpace(uchar(body[firstChar]))) {
        ++firstChar;
    }
    if (firstChar == body.size()) {
        refuse(fileName, QStringLiteral("il file è vuoto."));
    }
    if (body[firstChar] == '{') {
        return pvgisJson(body.toByteArray(), fileName);
    }
    // For the text formats, leading blank lines are dropped, so lines.front() is the first
    // non-blank line; one exists because a non-space character was found above.
    std::vector<text::Line> lines = text::splitLines(body);
    std::size_t start = 0;
    while (start < lines.size() && lines[start].text.trimmed().isEmpty()) {
        ++start;
    }
    lines.erase(lines.begin(), lines.begin() + qsizetype(start));
    // The first line may be quoted if a spreadsheet saved the CSV.
    const QByteArrayView head = unquoted(lines.front().text);
    if (head.startsWith("LOCATION,")) {
        return epw(lines, fileName);
    }
    if (head.startsWith("Latitude (decimal degrees):")) {
        return pvgisCsv(lines, fileName);
    }
    refuse(fileName, QStringLiteral("formato non riconosciuto. Si possono importare i file PVGIS "
                                    "di irraggiamento mensile (\"Monthly radiation\", CSV o JSON) "
                                    "e di anno tipo (\"TMY\", CSV, JSON o EPW) e qualsiasi file "
                                    "EPW."));
}

// Reads a file from disk; every message shows only the file's name, without its directories.
ImportedClimate importClimateFile(const QString& path) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        throw RunError(
            err::FileNotFound,
            QStringLiteral("Impossibile leggere il file %1: %2.").arg(name, file.errorString()));
    }
    // The size is checked before readAll, so an oversize file is never loaded into memory.
    if (file.size() > kMaxBytes) {
        refuse(name, QStringLiteral("il file è troppo grande per un file climatico."));
    }
    return importClimate(file.readAll(), name);
}

}  // namespace solvan::localities
