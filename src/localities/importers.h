// The designer's own climate data: PVGIS downloads and EPW weather files.
//
// What: from a file, the point (latitude, longitude, elevation when the file has it) and the
// twelve monthly mean daily global horizontal irradiations, kWh/m² per day (and MJ/m²), that
// a locality row needs, with a line that says where they come from.
//
// Formats, recognised by their content (the file name is only used in messages; users rename
// files), plain or gzip-compressed:
//   - PVGIS monthly radiation, CSV and JSON: one H(h)_m per year and month, the month's total
//     on the horizontal, kWh/m²·month. Mean daily value of month m:
//         H[m] = Σ_years H(h)_m / Σ_years days(year, m)
//     with the real length of each month (29 days for the February of a leap year); dividing
//     by 30, or by 28 for every February, would overstate the short months. The CSV has no
//     elevation: the result says so, and the caller asks for it.
//   - PVGIS TMY, CSV, JSON and EPW, and any EPW: 8760 hourly values of global horizontal
//     irradiance G(h) (W/m², one hour each, so Wh/m²) or EPW field 14 (Wh/m² in the hour):
//         H[m] = Σ hours of m / 1000 / number of distinct days of m
//     A typical year takes each month from a different year, and PVGIS drops 29 February, so
//     the days are counted from the dates present, never from a calendar.
//   - Time stamps: PVGIS writes UTC everywhere, in its EPW too although the LOCATION line
//     gives the time zone 1; generic EPW files are in the local standard time of their
//     LOCATION line. Hour boundaries do not move a monthly sum (the month changes at night in
//     Italy); dataTimeZone says which clock the hours are on, for any later hourly use.
// Text: CRLF, LF or lone CR line ends, an optional byte-order mark, TABs or blanks between the
// PVGIS CSV fields, lines wrapped in quotes by a spreadsheet; numbers are read with "." as the
// decimal separator whatever the desktop locale (the locale is never consulted).
//
// Refusals raise RunError(err::InvalidCall) with an Italian sentence that begins with the file
// name: a PVGIS output that holds no horizontal irradiation of the place (grid-connected PV,
// daily or hourly radiation, a monthly file without H(h)_m) names the output to download
// instead; a damaged file names its line ("tmy.csv, riga 812: valore non numerico …"); a
// month without data or with missing hours is named. A file that cannot be read raises
// RunError(err::FileNotFound).
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace solvan::localities {

enum class ClimateFormat {
    PvgisMonthlyCsv,
    PvgisMonthlyJson,
    PvgisTmyCsv,
    PvgisTmyJson,
    PvgisTmyEpw,
    Epw,  // any other EPW file
};

struct ImportedClimate {
    ClimateFormat format = ClimateFormat::Epw;
    double latitude = 0;              // decimal degrees, north positive
    double longitude = 0;             // decimal degrees, east positive
    std::optional<double> elevation;  // m; nullopt when the file has none (monthly CSV)
    // Mean daily global horizontal irradiation, January … December, unrounded. The locality
    // table stores them through storedMonthly (derivation.h).
    std::array<double, 12> kwhPerDay{};  // kWh/m² per day
    std::array<double, 12> mjPerDay{};   // MJ/m² per day, kwhPerDay · 3.6
    double dataTimeZone = 0;             // hours east of UTC of the file's time stamps
    // Where the figures come from, for the provenance line: "PVGIS-SARAH3 2005-2023, mensile",
    // "TMY PVGIS 2005-2023", "TMY PVGIS, mesi 2006-2020", "EPW Roma-Ciampino.AP SRC-TMYx".
    QString provenance;
};

// Reads the file's bytes (plain or gzip); fileName names the file in messages.
ImportedClimate importClimate(const QByteArray& content, const QString& fileName);

// The same from a path; messages name the file without its folder.
ImportedClimate importClimateFile(const QString& path);

}  // namespace solvan::localities
