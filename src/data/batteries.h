// The battery catalogue: the table Batterie, and the battery a saved project uses.
//
//   Batterie (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT, capacita_kwh REAL,
//             potenza_kw REAL, rendimento REAL, prezzo REAL)
//     capacita_kwh  usable capacity, kWh
//     potenza_kw    charge and discharge power limit, kW
//     rendimento    round-trip efficiency, percent (90: 90 % of what goes in comes out)
//     prezzo        price of the battery installed, euro before VAT
//
// The values are plain, not scrambled, and outside the digest of the reference tables: the
// catalogue is a price list the designer keeps, like the price parameters, and every value is
// range-checked where it is read (referencerules.h, batteryProblem), so a damaged row is named
// rather than used. Ids are never renumbered and never given out twice (AUTOINCREMENT): a
// project refers to its battery by id in the column Progetti.IDBatteria (0: none).
//
// Archives built before the catalogue existed have neither the table nor the column: they read
// the default rows (ids 1, 2, 3) and every project has no battery. The table is created, with
// those rows, by the first write that needs it (an archive save, a project that stores a
// battery); the column by the first project write.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace solvan::data {

inline constexpr const char* kBatteriesTable = "Batterie";
inline constexpr const char* kProjectBatteryColumn = "IDBatteria";
inline constexpr const char* kBatteriesHeader = "id,nome,capacita_kwh,potenza_kw,rendimento,prezzo";

struct Battery {
    int id = 0;
    QString nome;
    double capacitaKwh = 0;  // usable, kWh
    double potenzaKw = 0;    // kW
    double rendimento = 90;  // round trip, percent
    double prezzo = 0;       // euro before VAT
    bool operator==(const Battery&) const = default;
};

// The rows a new archive ships with: 5, 10 and 15 kWh usable, lithium (LFP) home batteries
// with a hybrid inverter's charge power, at indicative 2026 Italian prices (installed, before
// VAT). Ids 1, 2, 3.
std::vector<Battery> defaultBatteries();

bool hasBatteryTable(QSqlDatabase& db);
// Creates Batterie with the default rows when it is missing. Runs inside the caller's
// transaction; raises the translated engine failures.
void ensureBatteryTable(QSqlDatabase& db);

bool hasProjectBatteryColumn(QSqlDatabase& db);
// Adds Progetti.IDBatteria (0 for every stored project) when it is missing.
void ensureProjectBatteryColumn(QSqlDatabase& db);

// The catalogue in id order; the default rows when the table does not exist. A stored value
// out of its range raises RunError(err::DamagedReferenceData) naming the row and column.
std::vector<Battery> readBatteries(QSqlDatabase& db);

// The battery with this id, or nothing (0 and ids the catalogue lacks).
std::optional<Battery> findBattery(QSqlDatabase& db, int id);

// One row as the archive page shows it (nome, capacita_kwh, potenza_kw, rendimento, prezzo)
// and back; fromValues expects values that passed batteryProblem.
QStringList batteryValues(const Battery& b);
Battery batteryFromValues(int id, const QStringList& values);

}  // namespace solvan::data
