#include "derivation.h"

#include "core/runerror.h"
#include "core/windows1252.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace solvan::localities {

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

bool isUsable(QStringView tipo) {
    return tipo != u"summit" && tipo != u"pass" && tipo != u"mountain" && tipo != u"hill";
}

double haversineKm(double lat1, double lon1, double lat2, double lon2) {
    const double sDphi = std::sin((lat2 - lat1) * kRadPerDeg / 2);
    const double sDlambda = std::sin((lon2 - lon1) * kRadPerDeg / 2);
    const double a = sDphi * sDphi + std::cos(lat1 * kRadPerDeg) * std::cos(lat2 * kRadPerDeg) *
                                         sDlambda * sDlambda;
    // a can exceed 1 by an ulp for antipodal points; asin would then give NaN.
    return 2 * kEarthRadiusKm * std::asin(std::sqrt(std::min(a, 1.0)));
}

DegreesMinutes toDegreesMinutes(QStringView text) {
    const auto fail = [&] {
        return RunError(err::TypeMismatch,
                        QStringLiteral("Coordinata non valida: \"%1\".").arg(text.toString()));
    };
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    const qsizetype dot = t.indexOf(u'.');
    const QStringView whole = dot < 0 ? t : t.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : t.mid(dot + 1);
    if (whole.isEmpty() || whole.size() > 3 || fraction.size() > 9 ||
        (dot >= 0 && fraction.isEmpty())) {
        throw fail();
    }
    // The angle is N / 10^k degrees exactly; minutes = round(60 · N / 10^k), halves up:
    // floor((120 · N + 10^k) / (2 · 10^k)). 120 · 999.999999999 · 10^9 fits in 64 bits.
    std::int64_t n = 0;
    std::int64_t scale = 1;
    for (QChar c : whole) {
        if (!c.isDigit() || c.unicode() > '9') {
            throw fail();
        }
        n = n * 10 + (c.unicode() - '0');
    }
    for (QChar c : fraction) {
        if (!c.isDigit() || c.unicode() > '9') {
            throw fail();
        }
        n = n * 10 + (c.unicode() - '0');
        scale *= 10;
    }
    const std::int64_t totalMinutes = (120 * n + scale) / (2 * scale);
    DegreesMinutes dm{int(totalMinutes / 60), int(totalMinutes % 60)};
    if (negative) {
        dm.degrees = -dm.degrees;
        dm.minutes = -dm.minutes;
    }
    return dm;
}

DegreesMinutes toDegreesMinutes(double decimalDegrees) {
    if (!std::isfinite(decimalDegrees) || std::fabs(decimalDegrees) >= 1000) {
        throw RunError(err::Overflow);
    }
    // The shortest text that reads back as the same number: 45.025 is "45.025", and rounds to
    // 45° 2' as its decimal reading does. More than nine decimals are cut to nine.
    QString text = QString::number(decimalDegrees, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0 && text.size() - dot - 1 > 9) {
        text = QString::number(decimalDegrees, 'f', 9);
    }
    return toDegreesMinutes(QStringView(text));
}

MonthlyPair storedMonthly(double kwhPerDay) {
    const double thousandths = std::round(kwhPerDay * 1000);
    // hh in hundredths = 36 · k / 100 exactly, rounded half away from zero in integers.
    const auto k = static_cast<std::int64_t>(thousandths);
    const std::int64_t scaled = 36 * k;
    const std::int64_t hundredths = scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
    return {thousandths / 1000, double(hundredths) / 100};
}

QString localityName(const QString& comune, const QString& sigla) {
    QString name = QStringLiteral("%1 (%2)").arg(comune, sigla);
    bool fits = false;
    cp1252::fromUnicode(name, &fits);
    if (fits) {
        return name;
    }
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        bool ok = false;
        cp1252::fromUnicode(QString(c), &ok);
        if (!ok) {
            // Canonical decomposition: "č" is "c" + combining caron; keep the base letter.
            const QString base = QString(c).normalized(QString::NormalizationForm_D).left(1);
            cp1252::fromUnicode(base, &ok);
            if (!ok || base == c) {
                throw RunError(err::InvalidCall,
                               QStringLiteral("Il nome \"%1\" contiene il carattere \"%2\", che "
                                              "non ha una lettera di base scrivibile.")
                                   .arg(name, QString(c)));
            }
            c = base.front();
        }
        out.append(c);
    }
    return out;
}

StationNetwork::StationNetwork(const std::vector<Station>& stations) {
    for (const Station& s : stations) {
        if (isUsable(s.tipo)) {
            owned_.push_back(s);
        }
    }
    if (owned_.empty()) {
        throw RunError(err::InvalidCall,
                       QStringLiteral("Nessuna stazione utilizzabile per derivare i comuni."));
    }
    // Ascending id, so that a stable selection by distance keeps the lower id first on a tie.
    std::sort(owned_.begin(), owned_.end(),
              [](const Station& a, const Station& b) { return a.id < b.id; });
    stations_.reserve(owned_.size());
    for (std::size_t i = 0; i < owned_.size(); ++i) {
        const Station& s = owned_[i];
        stations_.push_back({i, s.latitude, s.longitude, std::cos(s.latitude * kRadPerDeg)});
    }
}

DerivedLocality StationNetwork::derive(const Comune& comune) const {
    // The three nearest by (distance, id), with the arithmetic of haversineKm and the
    // station's cosine computed once.
    struct Near {
        double km;
        double a;  // the haversine term km comes from
        const Prepared* p;
    };
    // Differences are taken in degrees, as haversineKm does: two stations placed
    // symmetrically about the comune are then at exactly the same distance.
    const double cosPhi = std::cos(comune.latitude * kRadPerDeg);
    std::array<Near, kStationsAveraged> best{};
    std::size_t count = 0;
    for (const Prepared& p : stations_) {
        // km grows with a, and a with each of its two terms: once three stations are held, a
        // station whose a (or latitude term alone) exceeds the third's cannot come nearer, and
        // its sine of longitude and arc sine need not be computed. The selection is the same.
        const double sDphi = std::sin((p.latitude - comune.latitude) * kRadPerDeg / 2);
        const bool full = count == best.size();
        if (full && sDphi * sDphi > best.back().a) {
            continue;
        }
        const double sDlambda = std::sin((p.longitude - comune.longitude) * kRadPerDeg / 2);
        const double a = sDphi * sDphi + cosPhi * p.cosPhi * sDlambda * sDlambda;
        if (full && a > best.back().a) {
            continue;
        }
        const double km = 2 * kEarthRadiusKm * std::asin(std::sqrt(std::min(a, 1.0)));
        // Insertion into the short sorted list; strict < keeps the earlier (lower id) station
        // ahead of a later one at exactly the same distance.
        std::size_t i = 0;
        if (count < best.size()) {
            i = count++;
        } else if (km < best.back().km) {
            i = best.size() - 1;
        } else {
            continue;
        }
        while (i > 0 && km < best[i - 1].km) {
            best[i] = best[i - 1];
            --i;
        }
        best[i] = {km, a, &p};
    }

    DerivedLocality d;
    d.istat = comune.istat;
    d.name = localityName(comune.name, comune.sigla);
    d.altitude = comune.altitude;
    d.latitude = comune.latitudeText.isEmpty()
                     ? QString::number(comune.latitude, 'f', QLocale::FloatingPointShortest)
                     : comune.latitudeText;
    d.longitude = comune.longitudeText.isEmpty()
                      ? QString::number(comune.longitude, 'f', QLocale::FloatingPointShortest)
                      : comune.longitudeText;
    d.lat = toDegreesMinutes(QStringView(d.latitude));
    d.lon = toDegreesMinutes(QStringView(d.longitude));

    const std::size_t used = best[0].km <= kSameStationKm ? 1 : count;
    std::array<double, 12> kwh{};
    if (used == 1) {
        kwh = owned_[best[0].p->index].whh;
    } else {
        double sumW = 0;
        for (std::size_t i = 0; i < used; ++i) {
            const double w = 1.0 / (best[i].km * best[i].km);
            sumW += w;
            for (int m = 0; m < 12; ++m) {
                kwh[m] += w * owned_[best[i].p->index].whh[m];
            }
        }
        for (double& v : kwh) {
            v /= sumW;
        }
    }
    for (int m = 0; m < 12; ++m) {
        const MonthlyPair pair = storedMonthly(kwh[m]);
        d.whh[m] = pair.whh;
        d.hh[m] = pair.hh;
    }
    for (std::size_t i = 0; i < used; ++i) {
        const Station& s = owned_[best[i].p->index];
        d.stations.push_back({s.id, s.name, best[i].km});
    }
    return d;
}

std::vector<DerivedLocality> deriveLocalities(const std::vector<Comune>& comuni,
                                              const std::vector<Station>& stations) {
    const StationNetwork network(stations);
    std::vector<DerivedLocality> out;
    out.reserve(comuni.size());
    for (const Comune& c : comuni) {
        out.push_back(network.derive(c));
    }
    return out;
}

QString provenanceLine(const DerivedLocality& locality) {
    QString line = QLatin1StringView(kStationSource) + QLatin1StringView(": ");
    for (std::size_t i = 0; i < locality.stations.size(); ++i) {
        if (i > 0) {
            line += QLatin1StringView(", ");
        }
        QString km = QString::number(roundHalfAway(locality.stations[i].km, 1), 'f', 1);
        km.replace(u'.', u',');
        line += locality.stations[i].name + u' ' + km + QLatin1StringView(" km");
    }
    return line;
}

QString whhText(double whh) {
    return QString::number(whh, 'f', 3);
}
QString hhText(double hh) {
    return QString::number(hh, 'f', 2);
}

}  // namespace solvan::localities
