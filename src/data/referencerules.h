// What a reference value may be: the checks shared by the installer step (a CSV table before it
// is stored) and the program (every row as it is read back and descrambled).
//
// A value descrambled with a wrong key, or damaged on disk, turns into bytes that are rarely a
// number, and when they are one it is rarely a plausible one. So every value is checked against
// the physical range of what it describes before a calculation may use it:
//   latitude 35-48° N (Italy lies between about 35.5 and 47.1), longitude -180-180°, minutes
//   0-60, altitude -10-4,900 m (below the sea in reclaimed plains, up to the highest town),
//   mean daily irradiation of each month 0-40 MJ/m² on the horizontal plane, and its kWh/m²
//   twin equal to MJ / 3.6 within the rounding of both (0.05 MJ and 0.005 kWh: 0.02 kWh),
//   reflectance (albedo) 0-1, kit figures non-negative and within the integer fields the
//   sizing stores them in.
// A name must be present and hold no control character. A locality's Tipo is one of comune,
// stazione, utente, tabella; its Provenienza a JSON object with a fonte and a list of stations
// (localitysource.h).
#pragma once

#include <QString>

namespace solvan::data::rules {

inline constexpr double kMinLatitude = 35.0;
inline constexpr double kMaxLatitude = 48.0;
inline constexpr double kMinAltitude = -10.0;    // m
inline constexpr double kMaxAltitude = 4900.0;   // m
inline constexpr double kMaxIrradiation = 40.0;  // MJ/m² per day
inline constexpr double kMjPerKwh = 3.6;
inline constexpr double kKwhTolerance = 0.02;  // kWh/m² per day

// The problem with value `text` of column `column` of a locality row, surface row or kit row
// (the column named as the database names it: "Altitudine", "WHh7", "riflettanza",
// "PotenzaKit" ...; the CSV's lower-case names are accepted too), or an empty string when the
// value is acceptable. Columns without a rule (free texts) are always acceptable, except for
// control characters.
QString localityProblem(const QString& column, const QString& text);
QString surfaceProblem(const QString& column, const QString& text);
QString kitProblem(const QString& column, const QString& text);

// A battery of the catalogue: usable capacity 0.5-200 kWh (a home battery holds 3-20, a small
// business one up to about 200), power 0.1-100 kW, round-trip efficiency 50-100 % (lithium
// storage with its inverter returns 85-95 % of what it takes in), price 0-1,000,000 euro
// before VAT. Columns: nome, capacita_kwh, potenza_kw, rendimento (percent), prezzo.
inline constexpr double kMinBatteryKwh = 0.5;
inline constexpr double kMaxBatteryKwh = 200.0;
inline constexpr double kMinBatteryKw = 0.1;
inline constexpr double kMaxBatteryKw = 100.0;
inline constexpr double kMinBatteryEfficiency = 50.0;  // percent
inline constexpr double kMaxBatteryEfficiency = 100.0;
inline constexpr double kMaxBatteryPrice = 1e6;  // euro
QString batteryProblem(const QString& column, const QString& text);

// The problem with a month's pair of irradiation values (MJ and kWh, both already numbers),
// or an empty string.
QString monthPairProblem(double mj, double kwh);

// Does `text` hold a control character (NUL included)?
bool hasControlCharacter(const QString& text);

}  // namespace solvan::data::rules
