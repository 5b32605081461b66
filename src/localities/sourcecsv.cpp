/*
 * Turns the bytes of the station and comuni CSV files into Station and Comune records. It refuses
 * the whole file at its first fault with a RunError naming the file, line and column. A Table
 * first checks that the bytes are UTF-8, splits them into lines and comma fields, and takes the
 * first non-blank line as the header; it then checks field counts, required columns and that there
 * is at least one row. The parse functions look up each column by header name, then read every row
 * through Table's text, number and integer, which throw through fail on a bad value. The row
 * fields are views into the content array, so a Table must not outlive it.
 */
#include "sourcecsv.h"

#include "core/runerror.h"
#include "textlines.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace solvan::localities {

namespace {

// A header-addressed CSV table: rows of fields, each with its line number.
class Table {
public:
    // The steps run in a fixed order: encoding, then header and field counts line by line, then
    // missing columns, then the absence of rows. The first failure stops the reading.
    Table(const QByteArray& content, const QString& fileName, const QStringList& required)
        : fileName_(fileName) {
        // The whole file is checked before any splitting, so the later fromUtf8 conversions of
        // fields only ever see valid UTF-8.
        if (!text::isValidUtf8(content)) {
            throw RunError(err::InvalidCall,
                           QStringLiteral("%1: il file non è un testo UTF-8.").arg(fileName));
        }
        for (const text::Line& line : text::splitLines(text::withoutBom(content))) {
            if (line.text.trimmed().isEmpty()) {
                continue;
            }
            // The first non-blank line becomes the header; its names are trimmed, so " hh3 " still
            // matches "hh3".
            if (header_.isEmpty()) {
                for (QByteArrayView f : text::splitFields(line.text, ',')) {
                    header_.append(QString::fromUtf8(f.trimmed()));
                }
                continue;
            }
            // Each row is checked as soon as it is stored, so the message names its own line:
            // "1,2" under a three-column header gives "2 campi invece di 3". A trailing comma
            // counts as one more, empty field.
            rows_.push_back({line.number, text::splitFields(line.text, ',')});
            if (qsizetype(rows_.back().fields.size()) != header_.size()) {
                throw RunError(err::InvalidCall,
                               QStringLiteral("%1, riga %2: %3 campi invece di %4.")
                                   .arg(fileName)
                                   .arg(line.number)
                                   .arg(rows_.back().fields.size())
                                   .arg(header_.size()));
            }
        }
        // Reached with no header when the file has no bytes or only blank lines.
        if (header_.isEmpty()) {
            throw RunError(err::InvalidCall, QStringLiteral("%1: il file è vuoto.").arg(fileName));
        }
        // Only presence is checked; extra columns are allowed. A repeated header name resolves to
        // its first column through indexOf in column().
        for (const QString& name : required) {
            if (!header_.contains(name)) {
                throw RunError(
                    err::InvalidCall,
                    QStringLiteral("%1, riga 1: manca la colonna \"%2\".").arg(fileName, name));
            }
        }
        // A header with no data lines is refused here.
        if (rows_.empty()) {
            throw RunError(err::InvalidCall,
                           QStringLiteral("%1: il file non contiene righe.").arg(fileName));
        }
    }

    // line is the 1-based number from splitLines; fields are untrimmed views into the file's bytes
    // and are trimmed when read.
    struct Row {
        int line;
        std::vector<QByteArrayView> fields;
    };
    const std::vector<Row>& rows() const { return rows_; }
    // Gives -1 for an absent name. The parse functions only ask for names the constructor has
    // required, so their indexes are valid.
    qsizetype column(const QString& name) const { return header_.indexOf(name); }

    // The column is shown 1-based with its header name: index 11 under the header "hh3" prints
    // "colonna 12 (hh3)". The bad value is printed by quoted, which cuts it to 40 characters.
    [[noreturn]] void fail(const Row& row, qsizetype column, const QString& what) const {
        throw RunError(err::InvalidCall,
                       QStringLiteral("%1, riga %2, colonna %3 (%4): %5 %6.")
                           .arg(fileName_)
                           .arg(row.line)
                           .arg(column + 1)
                           .arg(header_[column], what, text::quoted(row.fields[column])));
    }

    // Blanks around the value are removed. With required false, an empty field is returned as an
    // empty string instead of failing.
    QString text(const Row& row, qsizetype column, bool required = true) const {
        const QString s = QString::fromUtf8(row.fields[column].trimmed());
        if (required && s.isEmpty()) {
            fail(row, column, QStringLiteral("valore mancante"));
        }
        return s;
    }
    // A value that cannot be parsed and a value out of range get different messages. Both bounds
    // are inclusive, so 0 and kMaxMJ themselves pass.
    double number(const Row& row, qsizetype column, double min, double max) const {
        const auto v = text::parseNumber(row.fields[column]);
        if (!v) {
            fail(row, column, QStringLiteral("valore mancante o non numerico"));
        }
        if (*v < min || *v > max) {
            fail(row, column,
                 QStringLiteral("valore fuori dell'intervallo %1 … %2").arg(min).arg(max));
        }
        return *v;
    }
    // The range is checked on the long long before it is narrowed to int. Every bound the callers
    // pass fits in an int, so the cast keeps the value.
    int integer(const Row& row, qsizetype column, long long min, long long max) const {
        const auto v = text::parseInteger(row.fields[column]);
        if (!v) {
            fail(row, column, QStringLiteral("valore mancante o non intero"));
        }
        if (*v < min || *v > max) {
            fail(row, column,
                 QStringLiteral("valore fuori dell'intervallo %1 … %2").arg(min).arg(max));
        }
        return int(*v);
    }

private:
    QString fileName_;
    QStringList header_;
    std::vector<Row> rows_;
};

// "hh" gives hh1 … hh12, without zero padding, matching the column names of the station file.
QStringList monthly(const char* prefix) {
    QStringList names;
    for (int m = 1; m <= 12; ++m) {
        names.append(QLatin1StringView(prefix) + QString::number(m));
    }
    return names;
}

// This message keeps the full path, while the parse messages use only the file name.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw RunError(
            err::FileNotFound,
            QStringLiteral("Impossibile leggere il file %1: %2.").arg(path, file.errorString()));
    }
    return file.readAll();
}

// Requires exactly `length` ASCII digits, so "001001" passes and "1001" or "00100A" fail.
bool isDigits(const QString& s, qsizetype length) {
    if (s.size() != length) {
        return false;
    }
    for (QChar c : s) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// Upper bounds of a monthly mean daily irradiation: the extraterrestrial value is about
// 42 MJ/m² (11.7 kWh/m²) at midsummer in Italy; anything above is a misplaced decimal point.
constexpr double kMaxMJ = 45;
// 45 MJ divided by 3.6 MJ per kWh gives this 12.5, so the two limits describe the same ceiling.
constexpr double kMaxKWh = 12.5;

}  // namespace

// 31 columns are required: the seven named ones plus hh1..hh12 and whh1..whh12.
std::vector<Station> parseStations(const QByteArray& content, const QString& fileName) {
    const QStringList hh = monthly("hh");
    const QStringList whh = monthly("whh");
    QStringList required{QStringLiteral("id"),          QStringLiteral("provincia"),
                         QStringLiteral("altitudine"),  QStringLiteral("latitudine"),
                         QStringLiteral("longitudine"), QStringLiteral("wmo"),
                         QStringLiteral("tipo")};
    required += hh;
    required += whh;
    const Table t(content, fileName, required);
    const qsizetype cId = t.column(QStringLiteral("id"));
    const qsizetype cName = t.column(QStringLiteral("provincia"));
    const qsizetype cAlt = t.column(QStringLiteral("altitudine"));
    const qsizetype cLat = t.column(QStringLiteral("latitudine"));
    const qsizetype cLon = t.column(QStringLiteral("longitudine"));
    const qsizetype cWmo = t.column(QStringLiteral("wmo"));
    const qsizetype cTipo = t.column(QStringLiteral("tipo"));
    // The empty string is in the list, so a blank tipo passes; the comparison is exact, so
    // "Island" is refused.
    static const QStringList kTipi{QString(),
                                   QStringLiteral("island"),
                                   QStringLiteral("cape"),
                                   QStringLiteral("summit"),
                                   QStringLiteral("pass"),
                                   QStringLiteral("mountain"),
                                   QStringLiteral("hill")};

    std::vector<Station> out;
    out.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        Station s;
        s.id = t.integer(row, cId, 1, 1'000'000);
        // Each new id is compared with every station already read, and the later row of a pair is
        // the one reported.
        for (const Station& earlier : out) {
            if (earlier.id == s.id) {
                t.fail(row, cId, QStringLiteral("id ripetuto"));
            }
        }
        s.name = t.text(row, cName);
        s.altitude = t.integer(row, cAlt, -500, 9000);
        s.latitude = t.number(row, cLat, -90, 90);
        s.longitude = t.number(row, cLon, -180, 180);
        for (int m = 0; m < 12; ++m) {
            // The month columns are found by name for every row. hh and whh are each checked only
            // against their own ceiling, not against each other.
            s.hh[m] = t.number(row, t.column(hh[m]), 0, kMaxMJ);
            s.whh[m] = t.number(row, t.column(whh[m]), 0, kMaxKWh);
        }
        // wmo may be empty.
        s.wmo = t.text(row, cWmo, false);
        s.tipo = t.text(row, cTipo, false);
        if (!kTipi.contains(s.tipo)) {
            t.fail(row, cTipo, QStringLiteral("tipo sconosciuto"));
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Seven columns are required; any other column is ignored.
std::vector<Comune> parseComuni(const QByteArray& content, const QString& fileName) {
    const Table t(content, fileName,
                  {QStringLiteral("istat"), QStringLiteral("comune"), QStringLiteral("sigla"),
                   QStringLiteral("regione"), QStringLiteral("lat"), QStringLiteral("lon"),
                   QStringLiteral("alt")});
    const qsizetype cIstat = t.column(QStringLiteral("istat"));
    const qsizetype cName = t.column(QStringLiteral("comune"));
    const qsizetype cSigla = t.column(QStringLiteral("sigla"));
    const qsizetype cRegione = t.column(QStringLiteral("regione"));
    const qsizetype cLat = t.column(QStringLiteral("lat"));
    const qsizetype cLon = t.column(QStringLiteral("lon"));
    const qsizetype cAlt = t.column(QStringLiteral("alt"));

    std::vector<Comune> out;
    out.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        Comune c;
        // The code stays text, so leading zeros survive: "001001" is kept as written.
        c.istat = t.text(row, cIstat);
        if (!isDigits(c.istat, 6)) {
            t.fail(row, cIstat, QStringLiteral("codice ISTAT non di sei cifre"));
        }
        c.name = t.text(row, cName);
        c.sigla = t.text(row, cSigla);
        // The length check makes front and back the two characters, and both must be upper case:
        // "RM" passes, "Rm" and "R" fail.
        if (c.sigla.size() != 2 || !c.sigla.front().isUpper() || !c.sigla.back().isUpper()) {
            t.fail(row, cSigla, QStringLiteral("sigla di provincia non valida"));
        }
        c.regione = t.text(row, cRegione);
        c.latitude = t.number(row, cLat, -90, 90);
        c.longitude = t.number(row, cLon, -180, 180);
        // Both the parsed value and its original text are kept in the record.
        c.latitudeText = t.text(row, cLat);
        c.longitudeText = t.text(row, cLon);
        // The degrees and minutes are taken from the text: it must be a plain decimal.
        for (qsizetype col : {cLat, cLon}) {
            // The RunError from the conversion is replaced by one naming the row and the column.
            try {
                toDegreesMinutes(QStringView(t.text(row, col)));
            } catch (const RunError&) {
                t.fail(row, col, QStringLiteral("coordinata non scritta in gradi decimali"));
            }
        }
        // A whole number is required, so "12.0" is refused as not an integer.
        c.altitude = t.integer(row, cAlt, -500, 9000);
        out.push_back(std::move(c));
    }
    return out;
}

// Reading errors keep the path; parse errors name only the file.
std::vector<Station> readStations(const QString& path) {
    return parseStations(readFile(path), QFileInfo(path).fileName());
}

std::vector<Comune> readComuni(const QString& path) {
    return parseComuni(readFile(path), QFileInfo(path).fileName());
}

}  // namespace solvan::localities
