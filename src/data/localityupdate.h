// Changes to the locality table of an archive in use, keeping every saved project: the upgrade
// of an archive built with the former 66-station table to the comuni, and a locality of the
// designer's own from a PVGIS or EPW file.
//
// Both follow the rules of every change to the reference tables: the archive is held for
// writing (the program's own hold, or the installer step's), the key is checked against it,
// every input is read and checked before anything is written, a dated copy of the file is
// taken, then one transaction writes the rows and the check values (Integrita). A refusal or a
// failure leaves the file as it was. Ids are never renumbered nor given out twice, so a saved
// project keeps resolving to the row, and the figures, it was saved with.
//
// The program's start-up calls hasFormerLocalityTable() and offers upgradeLocalities(); its
// "Importa località..." menu calls importLocality(). solvan-setup --aggiorna and --importa
// call the same functions.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace solvan::data {

class Database;

// Is the archive's locality table the former one: no provenance columns, or no row of a comune
// nor of a table loaded on purpose (--localita)? Such an archive lists the 66 stations of
// 1951-1970 and can be upgraded.
bool hasFormerLocalityTable(QSqlDatabase& db);

// Adds the provenance columns (and InLista) to an archive that lacks them, inside the caller's
// transaction: every row there is one of the former table (Tipo "stazione", kFormerSource).
// Does nothing when they are there.
void addSourceColumns(QSqlDatabase& db);

struct UpgradeResult {
    QString backup;   // the dated copy taken first
    int former = 0;   // rows of the former table, kept under their Ids, out of the list
    int added = 0;    // comuni added, listed
    int firstId = 0;  // Id of the first comune (the others follow in comuni.csv order)
};

// Upgrades an archive with the former table in place: the former rows stay under their Ids,
// not listed, Tipo "stazione"; the comuni follow them with new Ids, listed; the designer's own
// imported rows stay listed; projects are not touched. `db` is held for writing by the caller.
// `beforeCommit` runs inside the transaction just before the commit; throwing rolls it back.
// Raises RunError: err::InvalidCall when the archive has no former table, err::WrongKey,
// err::WriteProtected for a read-only archive, the translated engine failures.
UpgradeResult upgradeLocalities(Database& db, std::int32_t key,
                                const std::function<void()>& beforeCommit = {});

struct ImportRequest {
    QString file;                    // PVGIS or EPW file (localities/importers.h)
    QString name;                    // the new locality's name, "TETTO ROSSI"; trimmed
    std::optional<double> altitude;  // m; required when the file gives none
};

struct ImportResult {
    int id = 0;          // the new row's Id, listed, Tipo "utente"
    QString backup;      // the dated copy taken first
    QString name;        // as stored
    QString provenance;  // the provenance line, "TMY PVGIS 2005-2023 (tmy.csv)"
};

// Adds a locality of the designer's own from a PVGIS or EPW file: point and altitude of the
// file (or `altitude`), its twelve monthly values stored as the table stores them
// (localities::storedMonthly), provenance the file's data and name. Refused, with nothing
// written, when the file is not one of the known formats or is damaged (the importer's
// sentence), when the name is empty, holds a control character or a letter Windows-1252
// cannot store, or is already a locality's name (case and accents aside), when the file gives
// no altitude and none is given, or when a value is outside the table's bounds (a point outside
// Italy). Raises RunError: err::InvalidCall for those refusals, err::FileNotFound for a file
// that cannot be read, err::WrongKey, err::WriteProtected, the translated engine failures.
ImportResult importLocality(Database& db, std::int32_t key, const ImportRequest& request,
                            const std::function<void()>& beforeCommit = {});

}  // namespace solvan::data
