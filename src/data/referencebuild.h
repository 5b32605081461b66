// Building the reference database: the installer step.
//
// The program reads its localities, surface types and kits from a database delivered with the
// installation, every value scrambled with the installation's key (F_Codifica), and keeps its
// saved projects in the same file. This module turns the reference files compiled into the
// program's resources (":/data/stations.csv", ":/data/comuni.csv", ":/data/surfaces.csv",
// ":/data/kits.csv") - or a locality table of the designer's own in the CSV format below -
// into that file.
//
// The shipped locality table holds one row per comune, Ids 1..N in the order of comuni.csv (by
// ISTAT code), named "Comune (SIGLA)", with the comune's own altitude and coordinates and the
// monthly values derived from the typical-year stations (localities/derivation.h), and the
// stations each row comes from in its provenance (localitysource.h).
//
// The flow is: read and check every table first (loadReferenceData), so that a malformed file
// is refused before anything is written; then write the whole database into a temporary file
// beside the target and commit it, then put it in the target's place (buildReferenceDatabase).
// A failure at any point removes the temporary file and leaves an existing target untouched.
// Loading another locality table into an archive in use keeps its projects
// (replaceLocalities).
//
// CSV format: UTF-8, "," as field separator, "." as decimal separator, no quoting (no field
// holds a comma), one header line, blank lines ignored. The values are stored exactly as they
// are written ("0.20" stays "0.20"), because the windows show the descrambled text as it is.
// The file's ids must run 1, 2, 3 ... in file order, and a new database stores every row under
// its id: the windows select a surface or a kit by list position.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace solvan::data {

// The shipped tables, in the program's resources.
inline constexpr const char* kStationsResource = ":/data/stations.csv";
inline constexpr const char* kComuniResource = ":/data/comuni.csv";
inline constexpr const char* kSurfacesResource = ":/data/surfaces.csv";
inline constexpr const char* kKitsResource = ":/data/kits.csv";

// Header of a locality table, as the shipped file has it.
inline constexpr const char* kLocalitiesHeader =
    "id,provincia,altitudine,lat_gradi,lat_primi,latitudine,lon_gradi,lon_primi,longitudine,"
    "hh1,hh2,hh3,hh4,hh5,hh6,hh7,hh8,hh9,hh10,hh11,hh12,"
    "whh1,whh2,whh3,whh4,whh5,whh6,whh7,whh8,whh9,whh10,whh11,whh12";

// The sample project every new database holds (id 1). It stands at the first locality named
// Roma (the part of the name before " (": "Roma (RM)" in the shipped table; in a table of the
// designer's own, "Roma (Ciampino)" say), or at the first locality when there is none.
inline constexpr const char* kSampleProjectName = "PROGETTO ESEMPIO";
inline constexpr const char* kSampleLocality = "Roma";

// One table as read from its CSV file, already checked: every row has as many fields as the
// header, every field fits Windows-1252.
struct CsvTable {
    QString fileName;  // name of the file, as messages show it
    QStringList header;
    std::vector<QStringList> rows;
};

// The provenance of one locality row, as stored (schema.h: Tipo, Provenienza).
struct LocalityOrigin {
    QString tipo;         // kTipoComune, kTipoTabella ... (localitysource.h)
    QString provenienza;  // JSON text, sourceJson()
};

struct ReferenceData {
    CsvTable localities;
    std::vector<LocalityOrigin> origins;  // one per row of `localities`, same order
    CsvTable surfaces;
    CsvTable kits;
};

// Reads and checks a locality table: header exactly kLocalitiesHeader; 33 fields in every row;
// ids 1, 2, 3 ... in file order; a name (provincia) that is present, holds no control character
// and fits Windows-1252; every number within the bounds of referencerules.h (latitude,
// altitude, monthly irradiation, kWh = MJ / 3.6); at least one row. `content` is the file's
// bytes, `fileName` the name used in messages. Throws RunError(err::InvalidCall) with an
// Italian message naming the file, the line and the column (number and header name):
//   localities.csv, riga 5, colonna 12 (hh3): valore mancante o non numerico "x".
CsvTable parseLocalities(const QByteArray& content, const QString& fileName);

// The same checks for the surface and kit tables (header, field count, names present, numbers
// numeric), against the headers of the shipped files.
CsvTable parseSurfaces(const QByteArray& content, const QString& fileName);
CsvTable parseKits(const QByteArray& content, const QString& fileName);

// The shipped locality table: every comune of the comuni list, derived from the stations of
// the station list (both from the resources), with their origins (Tipo "comune"), checked by
// the rules of parseLocalities. A message names "comuni.csv, riga N" for the comune of line N.
CsvTable comuniLocalities(std::vector<LocalityOrigin>* origins);

// The origin of every row of a locality table loaded from a file (Tipo "tabella", fonte the
// file's name).
std::vector<LocalityOrigin> tableOrigins(const CsvTable& table);

// Reads the shipped tables from the resources, the localities from `localitiesPath` when it is
// not empty (a whole table in the CSV format above). A file that cannot be read throws
// RunError(err::FileNotFound); a malformed one as above.
ReferenceData loadReferenceData(const QString& localitiesPath = {});

// The dated copy of `target` beside it, "solvan.db.AAAAMMGG-hhmmss.bak", taken while the file
// is held (so that it is consistent). Returns its path. Throws RunError(err::PathFileAccess)
// when it cannot be written (nothing else is touched then).
QString keepDatedCopy(const QString& target);

// The key as the user writes it: decimal digits only, 0 to 2147483647. Anything else (negative,
// a fraction, not a number, too large) throws RunError(err::InvalidCall) with an Italian
// message that says why.
std::int32_t parseKey(const QString& text);

// How long the installer step waits for a reader (solvan-calc) holding an existing archive, ms.
inline constexpr int kSetupWaitMs = 2000;

struct BuildOptions {
    QString target;        // path of the database file to create
    std::int32_t key = 0;  // scrambling key, 0 or more
    bool force = false;    // replace an existing file
    // Runs once the new database is complete, just before it takes the target's place.
    // Throwing from it aborts the build: the temporary file is removed, the target is left as
    // it was. The installer tool writes the settings here, so that a failure of either leaves
    // neither written.
    std::function<void()> beforeReplace;
};

struct BuildResult {
    QString backup;  // the dated copy of the file replaced; empty when there was none
};

// Writes the database: tables UNI10349K (with InLista, Tipo, Provenienza), RiflettanzaK and
// KitImpiantiK (Id INTEGER PRIMARY KEY, then every column as a BLOB of the scrambled Windows-1252
// bytes), Progetti (id INTEGER PRIMARY KEY AUTOINCREMENT and the plain project columns) holding the
// sample project with id 1 (and the column IDBatteria, 0), Batterie with its default rows
// (batteries.h), Integrita with the key's check value and the tables' digest.
// Everything is written in one transaction into a temporary file in the target's folder
// (created when missing). Where no file lies, that file is renamed into place. An existing file
// (with `force`) is first held exclusively, as the program holds it (refused while Solvan has
// it: err::FileInUse), which rolls back any journal a crash left; then copied aside as
// "<target>.AAAAMMGG-hhmmss.bak"; then overwritten in one transaction by SQLite's backup
// routine, so that it is always either the old database or the complete new one.
// Throws RunError: err::InvalidCall for a negative key or an empty target, err::PathFileAccess
// when the target exists and `force` is false, when the folder cannot be created or the file
// cannot be put in place or copied aside, the translated engine failures (in use, disk full,
// read-only ...); whatever beforeReplace throws.
BuildResult buildReferenceDatabase(const ReferenceData& data, const BuildOptions& options);

struct ReplaceOptions {
    QString target;        // the existing archive
    std::int32_t key = 0;  // its key (checked against the archive)
    int waitMs = kSetupWaitMs;
    // Runs inside the transaction, just before it is committed; throwing rolls it back.
    std::function<void()> beforeCommit;
};

struct ReplaceResult {
    QString backup;    // the dated copy taken first
    int added = 0;     // rows of the new table stored under a new id
    int kept = 0;      // rows of the new table already stored, value for value: same id
    int unlisted = 0;  // rows no longer in the table, kept because saved projects use them
};

// Loads another locality table into an existing archive, keeping its projects: the archive is
// held exclusively and copied aside first, then in one transaction the new rows are stored
// (listed, Tipo "tabella", fonte the file's name), the old rows that saved projects refer to
// stay under their ids (not listed), the others go, and the check values are rewritten. The
// designer's own imported rows (Tipo "utente") stay as they are, listed. Ids are never given
// out twice. Surfaces, kits and projects are not touched. Raises RunError: err::WrongKey when
// `key` is not the archive's, err::FileInUse while Solvan holds it, the translated engine
// failures.
ReplaceResult replaceLocalities(const CsvTable& localities, const ReplaceOptions& options);

}  // namespace solvan::data
