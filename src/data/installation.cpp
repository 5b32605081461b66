/*
 * Creates a user's database and the two DataBase settings that point to it.
 * createMissingInstallation reads the stored path and key and decides whether a first-start build
 * is due. It then hands buildInstallationDatabase a BuildOptions whose beforeReplace callback
 * writes the settings just before the new file takes the target's place. If anything throws after
 * that callback has run, both settings go back to their earlier values, and an empty earlier value
 * deletes the setting. randomKey and defaultDatabasePath supply the key and the location.
 */
#include "data/installation.h"

#include "core/regsettings.h"
#include "core/runerror.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace solvan::data {

namespace {

QString section() {
    return QString::fromLatin1(CRegSettings::kSectionDataBase);
}

// Stores `value` as `name` of the DataBase section, or deletes it when `value` is empty.
void restoreSetting(CRegSettings& settings, const char* name, const QString& value) {
    if (value.isEmpty()) {
        settings.DeleteSetting(section(), QString::fromLatin1(name));
    } else {
        settings.SaveSetting(section(), QString::fromLatin1(name), value);
    }
}

}  // namespace

std::int32_t randomKey() {
    // The upper bound of bounded is exclusive, hence the + 1: the key lies in 1..kMaxRandomKey and
    // is never 0.
    return static_cast<std::int32_t>(QRandomGenerator::system()->bounded(1, kMaxRandomKey + 1));
}

QString defaultDatabasePath() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/solvan.db"));
}

InstallationBuild buildInstallationDatabase(const BuildOptions& options,
                                            const QString& localitiesPath) {
    const ReferenceData data = loadReferenceData(localitiesPath);
    const BuildResult built = buildReferenceDatabase(data, options);
    InstallationBuild result;
    // The counts come from the tables that were loaded, not from reading back the file that was
    // written.
    result.localities = static_cast<int>(data.localities.rows.size());
    result.surfaces = static_cast<int>(data.surfaces.rows.size());
    result.kits = static_cast<int>(data.kits.rows.size());
    result.backup = built.backup;
    return result;
}

std::optional<FirstStart> createMissingInstallation(CRegSettings& settings) {
    const QString oldPath =
        settings.GetSetting(section(), QString::fromLatin1(CRegSettings::kPathDbPrivate));
    const QString oldKey =
        settings.GetSetting(section(), QString::fromLatin1(CRegSettings::kKeyPublic));
    const QString target = defaultDatabasePath();
    const bool nothingConfigured = oldPath.isEmpty() && oldKey.isEmpty();
    // A rebuild needs a stored path that cleans to exactly the default target, with no file there.
    // Any other missing path returns nullopt and is left alone.
    const bool defaultFileGone = !oldPath.isEmpty() &&
                                 QDir::cleanPath(settings.databasePath()) == target &&
                                 !QFileInfo::exists(target);
    if (!nothingConfigured && !defaultFileGone) {
        return std::nullopt;
    }

    const std::int32_t key = randomKey();
    // This becomes true only once beforeReplace has run, so a failure earlier in the build is
    // rethrown without touching the settings.
    bool written = false;
    BuildOptions options;
    options.target = target;
    options.key = key;
    // Without settings, a file at the default location belongs to no installation that can
    // be read (its key is lost): it is copied aside, never deleted.
    options.force = QFileInfo::exists(target);
    // Captures by reference: settings, target, key and written all live in this frame, which
    // outlives the build call.
    options.beforeReplace = [&] {
        written = true;
        if (!settings.SaveSetting(section(), QString::fromLatin1(CRegSettings::kPathDbPrivate),
                                  target) ||
            !settings.SaveSetting(section(), QString::fromLatin1(CRegSettings::kKeyPublic),
                                  QString::number(key))) {
            // Throwing here stops the build before the replacement. Because written is already
            // true, the catch below restores both settings, including one that may already have
            // been saved.
            throw RunError(err::PathFileAccess,
                           QStringLiteral("Impossibile scrivere le impostazioni in %1.")
                               .arg(QDir::toNativeSeparators(settings.location())));
        }
    };
    try {
        FirstStart done;
        done.backup = buildInstallationDatabase(options).backup;
        done.database = target;
        done.settings = settings.location();
        return done;
    } catch (...) {
        if (written) {
            restoreSetting(settings, CRegSettings::kPathDbPrivate, oldPath);
            restoreSetting(settings, CRegSettings::kKeyPublic, oldKey);
        }
        // The original exception is rethrown unchanged once the settings are back.
        throw;
    }
}

}  // namespace solvan::data
