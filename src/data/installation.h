// The installation of one user: the database built from the shipped reference tables and the
// two settings that name it (DataBase/PathDbPrivate, DataBase/KeyPublic).
//
// Two ways lead here: the installer tool solvan-setup, and the program itself on its first
// start from the desktop menu, when the user has neither settings nor database yet. Both build
// the database through buildInstallationDatabase, the one place that turns the shipped tables
// into a database file; nothing else calls the reference build's entry points for a new file.
//
// The first start never touches an archive it did not make: it creates the database only where
// nothing is configured (no path and no key in the settings), or where the settings name the
// default location and the file there is gone. A path of the user's own that is missing (a
// drive not mounted, a share offline) is reported by start-up, never replaced by an empty
// database.
#pragma once

#include "data/referencebuild.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace solvan {
class CRegSettings;
}

namespace solvan::data {

// Randomly chosen keys lie in 1..999999, as the delivered databases always had.
inline constexpr int kMaxRandomKey = 999999;

// A key drawn from the system's random source, 1..kMaxRandomKey.
std::int32_t randomKey();

// Where a user's database lies unless told otherwise: <data folder>/solvan.db
// (~/.local/share/Norvesta/Solvan/solvan.db on Linux, or below $XDG_DATA_HOME).
QString defaultDatabasePath();

struct InstallationBuild {
    int localities = 0;  // rows of each reference table written
    int surfaces = 0;
    int kits = 0;
    QString backup;  // the dated copy of a file replaced; empty when there was none
};

// Reads the shipped tables (the localities from `localitiesPath` when it is not empty) and
// builds the database of `options` from them. Throws what loadReferenceData and
// buildReferenceDatabase throw; on failure nothing is written.
InstallationBuild buildInstallationDatabase(const BuildOptions& options,
                                            const QString& localitiesPath = {});

struct FirstStart {
    QString database;  // the database created
    QString settings;  // where the settings were written
    QString backup;    // a file found at the default location, copied aside; usually empty
};

// The first start: when `settings` hold neither a database path nor a key, builds the database
// at defaultDatabasePath() with a random key and writes both settings; when they name the
// default location and no file lies there, builds it again there with a new key. Otherwise does
// nothing and returns nothing. A file already lying at the default location without settings
// is copied aside (solvan.db.AAAAMMGG-hhmmss.bak) before the new one takes its place. The
// settings are written just before the new file is put in place and restored as they were if
// that fails. Throws RunError: err::PathFileAccess when the settings cannot be written, and
// whatever the build throws.
std::optional<FirstStart> createMissingInstallation(CRegSettings& settings);

}  // namespace solvan::data
