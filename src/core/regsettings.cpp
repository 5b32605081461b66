/*
 * Reads, writes and deletes text settings grouped into sections, in a per-user store named by
 * company, application and optional version. Each call opens its own QSettings store from these
 * three fields, so setter changes apply from the next call and nothing else is kept between calls.
 * On Windows the store is a key under HKEY_CURRENT_USER; elsewhere it is the native per-user
 * settings file, with the version as a sub-folder. databasePath reads one setting through
 * GetSetting and resolves it against the store's location.
 */
#include "regsettings.h"

#include <QDir>
#include <QFileInfo>

#include <QSettings>

#include <memory>

namespace solvan {

namespace {

// The unnamed value of a section: QSettings reaches a registry key's default value through
// the name "."; in the configuration file it is an ordinary entry of that name.
QString valueName(const QString& key) {
    return key == QLatin1String("*") ? QStringLiteral(".") : key;
}

}  // namespace

CRegSettings::CRegSettings()
    : company_(QLatin1String(kDefaultCompany)), appName_(QLatin1String(kProductName)) {}

void CRegSettings::setCompany(const QString& name) {
    const QString t = name.trimmed();
    // A blank or whitespace-only name restores the default, so the store path never gets an empty
    // company segment.
    company_ = t.isEmpty() ? QLatin1String(kDefaultCompany) : t;
}

void CRegSettings::setAppName(const QString& name) {
    const QString t = name.trimmed();
    appName_ = t.isEmpty() ? QLatin1String(kProductName) : t;
}

void CRegSettings::setAppVersion(const QString& version) {
    const QString t = version.trimmed();
    appVersion_ = t.isEmpty() ? QLatin1String(kProductName) : t;
}

QString CRegSettings::basePath() const {
    // Mirrors the key openStore builds on Windows, without the hive: company "C", application "A",
    // version "2" give "Software\C\A\2".
    QString path = QStringLiteral("Software\\") + company_ + QLatin1Char('\\') + appName_;
    if (!appVersion_.isEmpty()) {
        path += QLatin1Char('\\') + appVersion_;
    }
    return path;
}

static std::unique_ptr<QSettings> openStore(const QString& company, const QString& app,
                                            const QString& version) {
#ifdef Q_OS_WIN
    QString key =
        QStringLiteral("HKEY_CURRENT_USER\\Software\\") + company + QLatin1Char('\\') + app;
    if (!version.isEmpty()) {
        key += QLatin1Char('\\') + version;
    }
    return std::make_unique<QSettings>(key, QSettings::NativeFormat);
#else
    // The application part may hold a '/', which QSettings turns into a sub-folder.
    const QString application = version.isEmpty() ? app : app + QLatin1Char('/') + version;
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, company,
                                       application);
#endif
}

QString CRegSettings::location() const {
    return openStore(company_, appName_, appVersion_)->fileName();
}

QString CRegSettings::databasePath() const {
    const QString path =
        GetSetting(QLatin1String(kSectionDataBase), QLatin1String(kPathDbPrivate)).trimmed();
    // A relative path is taken from the folder holding the settings store, so "db/x.db" with a
    // store file in /cfg/C gives /cfg/C/db/x.db.
    if (path.isEmpty() || QDir::isAbsolutePath(path)) {
        return path;
    }
    return QDir::cleanPath(QFileInfo(location()).absoluteDir().absoluteFilePath(path));
}

QString CRegSettings::GetSetting(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    auto store = openStore(company_, appName_, appVersion_);
    // A store that failed to open, or an empty section, yields the default rather than an error.
    if (store->status() != QSettings::NoError || section.isEmpty()) {
        return defaultValue;
    }
    store->beginGroup(section);
    const QVariant v = store->value(valueName(key));
    store->endGroup();
    if (!v.isValid()) {
        return defaultValue;
    }
    const QString text = v.toString();
    // A value stored as empty text also reads as the default.
    return text.isEmpty() ? defaultValue : text;
}

bool CRegSettings::SaveSetting(const QString& section, const QString& key, const QString& setting) {
    auto store = openStore(company_, appName_, appVersion_);
    // Unlike DeleteSetting, an empty key is refused here.
    if (!store->isWritable() || section.isEmpty() || key.isEmpty()) {
        return false;
    }
    store->beginGroup(section);
    store->setValue(valueName(key), setting);
    store->endGroup();
    // Syncing first makes the returned status reflect the actual write.
    store->sync();
    return store->status() == QSettings::NoError;
}

bool CRegSettings::DeleteSetting(const QString& section, const QString& key) {
    auto store = openStore(company_, appName_, appVersion_);
    if (!store->isWritable() || section.isEmpty()) {
        return false;
    }
    if (key.isEmpty()) {
        // An empty key removes the whole section, but only one present at the top level; otherwise
        // the result is false and nothing is written.
        if (!store->childGroups().contains(section)) {
            return false;
        }
        store->remove(section);
    } else {
        store->beginGroup(section);
        const QString name = valueName(key);
        const bool exists = store->contains(name);
        if (exists) {
            store->remove(name);
        }
        store->endGroup();
        // A missing value returns false without syncing the store.
        if (!exists) {
            return false;
        }
    }
    store->sync();
    return store->status() == QSettings::NoError;
}

}  // namespace solvan
