// Building the reference database: the installer step.
//
// The program reads its localities, surface types and kits from a database delivered with the
// installation, every value scrambled with the installation's key (F_Codifica), and keeps its
// saved projects in the same file. This module turns the three CSV tables compiled into the
// program's resources (":/data/localities.csv", ":/data/surfaces.csv", ":/data/kits.csv") -
// or a locality table of the designer's own in the same format - into that file.
//
// The flow is: read and check every table first (loadReferenceData), so that a malformed file
// is refused before anything is written; then write the whole database into a temporary file
// beside the target, commit, close and rename it over the target (buildReferenceDatabase). A
// failure at any point removes the temporary file and leaves an existing target untouched.
//
// CSV format: UTF-8, "," as field separator, "." as decimal separator, no quoting (no field
// holds a comma), one header line, blank lines ignored. The values are stored exactly as they
// are written ("0.20" stays "0.20"), because the windows show the descrambled text as it is.
// Database Ids are the rows' positions in the file, 1, 2, 3 ...: the windows select a surface
// or a kit by list position, so the file order is what counts, not the file's own id column.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace solvan::data {

// The shipped tables, in the program's resources.
inline constexpr const char* kLocalitiesResource = ":/data/localities.csv";
inline constexpr const char* kSurfacesResource = ":/data/surfaces.csv";
inline constexpr const char* kKitsResource = ":/data/kits.csv";

// Header of a locality table, as the shipped file has it.
inline constexpr const char* kLocalitiesHeader =
    "id,provincia,altitudine,lat_gradi,lat_primi,latitudine,lon_gradi,lon_primi,longitudine,"
    "hh1,hh2,hh3,hh4,hh5,hh6,hh7,hh8,hh9,hh10,hh11,hh12,"
    "whh1,whh2,whh3,whh4,whh5,whh6,whh7,whh8,whh9,whh10,whh11,whh12";

// Latitudes a locality may have, decimal degrees north. Italy lies between about 35.5 (Lampedusa)
// and 47.1 (Vetta d'Italia); a value outside this band is a typing error (degrees and minutes
// swapped, a missing decimal point), not a place the solar model should be run for.
inline constexpr double kMinLatitude = 35.0;
inline constexpr double kMaxLatitude = 48.0;

// The sample project every new database holds (id 1).
inline constexpr const char* kSampleProjectName = "PROGETTO ESEMPIO";
inline constexpr const char* kSampleLocality = "Roma (Ciampino)";

// One table as read from its CSV file, already checked: every row has as many fields as the
// header, every field fits Windows-1252.
struct CsvTable {
    QString fileName;  // name of the file, as messages show it
    QStringList header;
    std::vector<QStringList> rows;
};

struct ReferenceData {
    CsvTable localities;
    CsvTable surfaces;
    CsvTable kits;
};

// Reads and checks a locality table: header exactly kLocalitiesHeader; 33 fields in every row;
// a name (provincia) that is present and fits Windows-1252; altitude, degrees, minutes,
// latitude, longitude and the 24 monthly values present and numeric; latitude within
// kMinLatitude..kMaxLatitude; at least one row. `content` is the file's bytes, `fileName` the
// name used in messages. Throws RunError(err::InvalidCall) with an Italian message naming the
// file, the line and the column (number and header name):
//   localities.csv, riga 5, colonna 12 (hh3): valore mancante o non numerico "x".
CsvTable parseLocalities(const QByteArray& content, const QString& fileName);

// The same checks for the surface and kit tables (header, field count, names present, numbers
// numeric), against the headers of the shipped files.
CsvTable parseSurfaces(const QByteArray& content, const QString& fileName);
CsvTable parseKits(const QByteArray& content, const QString& fileName);

// Reads the shipped tables from the resources, the localities from `localitiesPath` when it is
// not empty. A file that cannot be read throws RunError(err::FileNotFound); a malformed one as
// above.
ReferenceData loadReferenceData(const QString& localitiesPath = {});

// The key as the user writes it: decimal digits only, 0 to 2147483647. Anything else (negative,
// a fraction, not a number, too large) throws RunError(err::InvalidCall) with an Italian
// message that says why.
std::int32_t parseKey(const QString& text);

struct BuildOptions {
    QString target;        // path of the database file to create
    std::int32_t key = 0;  // scrambling key, 0 or more
    bool force = false;    // replace an existing file
    // Runs once the new database is complete and closed, just before it takes the target's
    // place. Throwing from it aborts the build: the temporary file is removed, the target is
    // left as it was. The installer tool writes the settings here, so that a failure of
    // either leaves neither written.
    std::function<void()> beforeReplace;
};

// Writes the database: tables UNI10349K, RiflettanzaK and KitImpiantiK (Id INTEGER PRIMARY KEY,
// then every column as a BLOB of the scrambled Windows-1252 bytes), Progetti (id INTEGER
// PRIMARY KEY AUTOINCREMENT and the plain project columns) holding the sample project with id 1.
// All rows are inserted in one transaction into a temporary file in the target's folder (created
// when missing), which is then renamed over the target.
// Throws RunError: err::InvalidCall for a negative key or an empty target, err::PathFileAccess
// when the target exists and `force` is false, when the folder cannot be created or the file
// cannot be put in place, err::DatabaseFailure when SQLite fails; whatever beforeReplace throws.
void buildReferenceDatabase(const ReferenceData& data, const BuildOptions& options);

}  // namespace solvan::data
