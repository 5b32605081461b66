// Monthly climate of every Italian comune, derived from the typical years of nearby stations.
//
// What: for a comune (point, altitude, name) the twelve monthly mean daily global horizontal
// irradiations, whh in kWh/m² per day and hh in MJ/m² per day, that the locality table holds,
// with the stations they came from.
//
// Why this rule: the stations are typical-year files of 2011-2025 (about 150 in Italy); the
// comuni are about 7,900 points between them. Irradiation varies smoothly over tens of
// kilometres on the plain and along the coast, so a distance-weighted mean of the nearest
// stations is a fair estimate; a station on a summit, a pass, a mountain or a hill sees a
// different sky from the valley towns around it (cloud caps, inversions, snow albedo) and
// would pull its neighbours off, so it takes no part. Islands and capes do: their sky is the
// coast's, and an island comune has no other station near it.
//
// The rule, step by step:
//   1. Stations whose tipo is "summit", "pass", "mountain" or "hill" are left out.
//   2. Distance from the comune's point to each station's latitudine/longitudine: great
//      circle by the haversine formula on a sphere of radius R = 6371.0 km,
//          a = sin²(Δφ/2) + cos φ1 · cos φ2 · sin²(Δλ/2),   d = 2R · asin(√a)   [km]
//      (φ latitude, λ longitude, radians). On the scale of Italy the sphere is within 0.5 %
//      of the ellipsoid, far below what the weighting can tell apart.
//   3. When the nearest station lies within 1.0 km (d ≤ 1.0), the comune is that station:
//      its whh1..whh12 are taken as they are.
//   4. Otherwise the three nearest stations (at equal distance, the lower station id first)
//      are averaged with weights wᵢ = 1/dᵢ²:
//          whh = Σ wᵢ · whhᵢ / Σ wᵢ,  rounded to 3 decimals (kWh/m² per day).
//      With fewer than three usable stations, all of them are used.
//   5. hh = whh · 3.6 rounded to 2 decimals, from the rounded whh (1 kWh = 3.6 MJ). This
//      holds in step 3 too: every row of the table keeps hh = whh · 3.6, whatever the
//      station file carries in its own hh columns (those were rounded from unrounded kWh and
//      differ by 0.01 MJ in some cells).
// Roundings are half away from zero. hh is computed in whole thousandths and hundredths, so
// it carries no binary rounding error (36 · k / 100 never ends in exactly .5, no tie occurs).
//
// The row's name is "Comune (SIGLA)", e.g. "Roma (RM)", "Bolzano/Bozen (BZ)". The table
// stores names in Windows-1252; a letter outside it keeps its base letter ("Soči" → "Soci").
// Altitude is the comune's own (metres, centre of the town); latitude and longitude keep the
// text of the comune list (decimal degrees, as written there) and are also given in whole
// degrees and minutes, rounded to the nearest minute with halves up: 44.99340° is
// 44° 59.604', which is 45° 0'.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace solvan::localities {

// One typical-year station (a row of the station list).
struct Station {
    int id = 0;                    // station id, 1..N; decides ties of distance
    QString name;                  // upper-case place name, "ROMA URBE"
    int altitude = 0;              // m
    double latitude = 0;           // decimal degrees, north positive
    double longitude = 0;          // decimal degrees, east positive
    std::array<double, 12> hh{};   // MJ/m² per day, January … December
    std::array<double, 12> whh{};  // kWh/m² per day, January … December (3 decimals)
    QString wmo;                   // station number, may be empty
    QString tipo;  // "" (town, airport), "island", "cape", "summit", "pass", "mountain", "hill"
};

// One comune (a row of the comuni list).
struct Comune {
    QString istat;          // ISTAT code, six digits, "058091"
    QString name;           // as ISTAT writes it, "Bolzano/Bozen"
    QString sigla;          // province abbreviation, "BZ"
    QString regione;        // region
    double latitude = 0;    // decimal degrees, north positive
    double longitude = 0;   // decimal degrees, east positive
    QString latitudeText;   // the same as written in the list, "41.89193"
    QString longitudeText;  // "12.51133"
    int altitude = 0;       // m, centre of the town
};

// A station that contributed to a derived locality.
struct StationUse {
    int id = 0;
    QString name;
    double km = 0;  // distance from the comune, km, unrounded
};

// Whole degrees and minutes of a decimal angle, minutes 0 … 59 (both negative for a negative
// angle).
struct DegreesMinutes {
    int degrees = 0;
    int minutes = 0;
    friend bool operator==(const DegreesMinutes&, const DegreesMinutes&) = default;
};

// A row of the locality table derived for one comune.
struct DerivedLocality {
    QString istat;
    QString name;  // "Roma (RM)", every letter in Windows-1252
    int altitude = 0;
    DegreesMinutes lat;
    QString latitude;  // decimal degrees, text of the comuni list
    DegreesMinutes lon;
    QString longitude;
    std::array<double, 12> hh{};   // MJ/m² per day, 2 decimals
    std::array<double, 12> whh{};  // kWh/m² per day, 3 decimals
    // Provenance: one station (within 1 km) or the three used, nearest first.
    std::vector<StationUse> stations;
};

inline constexpr double kEarthRadiusKm = 6371.0;
inline constexpr double kSameStationKm = 1.0;
inline constexpr int kStationsAveraged = 3;

// The text before the station list in the provenance line.
inline constexpr const char* kStationSource = "Irraggiamento TMYx 2011-2025";

// Whether a station of this tipo takes part in the derivation (not a summit, pass, mountain
// or hill).
bool isUsable(QStringView tipo);

// Great-circle distance, km, haversine on a sphere of radius kEarthRadiusKm; decimal degrees.
double haversineKm(double lat1, double lon1, double lat2, double lon2);

// Rounds a decimal angle written as text ("44.99340", "-7.5", "45") to whole degrees and
// minutes, halves up, in exact decimal arithmetic (no binary rounding at 1.5'). Throws
// RunError(err::TypeMismatch) when the text is not a plain decimal number with at most nine
// decimals.
DegreesMinutes toDegreesMinutes(QStringView decimalDegrees);
// The same for a number, through its shortest exact text.
DegreesMinutes toDegreesMinutes(double decimalDegrees);

// The stored monthly pair of a kWh/m² per day value: whh rounded to 3 decimals, hh from it.
struct MonthlyPair {
    double whh = 0;  // kWh/m² per day, 3 decimals
    double hh = 0;   // MJ/m² per day, round(whh · 3.6, 2)
};
MonthlyPair storedMonthly(double kwhPerDay);

// "Comune (SIGLA)" with every letter outside Windows-1252 replaced by its base letter. Throws
// RunError(err::InvalidCall) when a character has no base letter in the code page.
QString localityName(const QString& comune, const QString& sigla);

// The usable stations, prepared once for many comuni.
class StationNetwork {
public:
    // Keeps the usable stations (isUsable); throws RunError(err::InvalidCall) when none is.
    explicit StationNetwork(const std::vector<Station>& stations);

    [[nodiscard]] DerivedLocality derive(const Comune& comune) const;
    [[nodiscard]] std::size_t size() const { return stations_.size(); }

private:
    struct Prepared {
        std::size_t index;  // into owned_
        double latitude;    // degrees
        double longitude;   // degrees
        double cosPhi;      // cosine of the latitude
    };
    std::vector<Station> owned_;
    std::vector<Prepared> stations_;
};

// Every comune in the given order (the table's ids are these positions + 1).
std::vector<DerivedLocality> deriveLocalities(const std::vector<Comune>& comuni,
                                              const std::vector<Station>& stations);

// The provenance line: "Irraggiamento TMYx 2011-2025: ROMA URBE 6,7 km, ROMA CIAMPINO
// 11,1 km, GUIDONIA 21,8 km" (km with one decimal and a decimal comma, whatever the locale).
QString provenanceLine(const DerivedLocality& locality);

// A day value in the table's text form: whh with 3 decimals, hh with 2, "." as separator.
QString whhText(double whh);
QString hhText(double hh);

}  // namespace solvan::localities
