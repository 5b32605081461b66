/*
 * Builds and reads the JSON kept in a locality's Provenienza column, turns a source into the line
 * shown under a locality, and matches locality names by their folded place. sourceJson writes a
 * compact object with the fonte and the stations, with km rounded to one decimal. parseSourceJson
 * reads that object back, or returns an Italian message naming the first problem. provenanceLine
 * reuses the derivation's own station formatting. placeKey and namesPlace compare a former-table
 * row with a comune by folded name.
 */
#include "data/localitysource.h"

#include "localities/derivation.h"
#include "localities/search.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace solvan::data {

namespace {

const QString kFonte = QStringLiteral("fonte");
const QString kStazioni = QStringLiteral("stazioni");
const QString kNome = QStringLiteral("nome");
const QString kKm = QStringLiteral("km");

}  // namespace

QString sourceJson(const QString& fonte, const QList<QPair<QString, double>>& stazioni) {
    QJsonArray list;
    for (const auto& [nome, km] : stazioni) {
        // One decimal, as the line shows it; half away from zero like the derivation.
        const double rounded = std::copysign(std::floor(std::abs(km) * 10.0 + 0.5), km) / 10.0;
        list.append(QJsonObject{{kNome, nome}, {kKm, rounded}});
    }
    const QJsonObject o{{kFonte, fonte}, {kStazioni, list}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString parseSourceJson(const QString& json, LocalitySource& source) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Only the first 80 characters of the text go into the message.
        return QStringLiteral("provenienza \"%1\" non è un oggetto JSON").arg(json.left(80));
    }
    const QJsonObject o = doc.object();
    // The fonte must be a string that is not blank once trimmed, but it is stored as written,
    // without the trim.
    if (!o.value(kFonte).isString() || o.value(kFonte).toString().trimmed().isEmpty()) {
        return QStringLiteral("provenienza senza \"fonte\"");
    }
    if (!o.value(kStazioni).isArray()) {
        return QStringLiteral("provenienza senza l'elenco \"stazioni\"");
    }
    source.fonte = o.value(kFonte).toString();
    // The station list is cleared before the loop, so a bad station returns with fonte set and
    // only some stations filled in. `source` means something only when the returned string is
    // empty.
    source.stazioni.clear();
    for (const QJsonValue& v : o.value(kStazioni).toArray()) {
        // An element that is not an object reads as an empty object, which then fails the name
        // check.
        const QJsonObject s = v.toObject();
        const double km = s.value(kKm).toDouble(-1.0);
        // A missing or non-numeric km already fails isDouble. The negated comparison rejects
        // negative distances.
        if (!s.value(kNome).isString() || !s.value(kKm).isDouble() || !(km >= 0.0)) {
            return QStringLiteral("provenienza con una stazione senza nome o distanza valida");
        }
        source.stazioni.append({s.value(kNome).toString(), km});
    }
    return {};
}

QString provenanceLine(const LocalitySource& source) {
    if (source.stazioni.isEmpty()) {
        return source.fonte;
    }
    // The stations' line is the derivation's own.
    localities::DerivedLocality d;
    for (const auto& [nome, km] : source.stazioni) {
        // Each station keeps its stored order, name and distance, with 0 in its first field.
        d.stations.push_back({0, nome, km});
    }
    QString line = localities::provenanceLine(d);
    const QString head = QLatin1StringView(localities::kStationSource);
    // The first head.size() characters of the derived line are replaced by this fonte, so the
    // station list after them stays as the derivation wrote it.
    if (source.fonte != head) {
        line.replace(0, head.size(), source.fonte);
    }
    return line;
}

QString placeKey(const QString& rowName) {
    // "Roma (Ciampino)" is cut at " (" to "Roma", then folded and trimmed. A name with no bracket
    // is folded whole.
    const qsizetype bracket = rowName.indexOf(QLatin1StringView(" ("));
    return localities::foldForSearch(bracket < 0 ? rowName : rowName.left(bracket)).trimmed();
}

bool namesPlace(const QString& comuneRow, const QString& key) {
    // An empty key never matches, even a row whose place also folds to empty.
    if (key.isEmpty()) {
        return false;
    }
    const QString place = placeKey(comuneRow);
    if (place == key) {
        return true;
    }
    // "bolzano/bozen" splits into "bolzano" and "bozen", and either one matches. A single part has
    // already been compared above, so it needs more than one part.
    const QStringList parts = place.split(QLatin1Char('/'));
    return parts.size() > 1 && parts.contains(key);
}

}  // namespace solvan::data
