// Per-user settings store of the program.
//
// Settings are texts read and written by section and name beneath one per-user location named
// after the company, the application and its version: the registry key
// HKEY_CURRENT_USER\Software\<Company>\<AppName>\<AppVersion> on Windows, the file
// <config folder>/<Company>/<AppName>/<AppVersion>.conf elsewhere (on Linux
// ~/.config/Norvesta/Solvan/1.2.conf, or below $XDG_CONFIG_HOME).
//
// The program reads section DataBase (PathDbPrivate, KeyPublic), which the installer step
// writes, and keeps the installer's company data for the offers in section Azienda. No call raises: every failure shows only in the result (the default
// for GetSetting, false for the others).
#pragma once

#include <QString>

namespace solvan {

class CRegSettings {
public:
    // Names of the settings the program uses.
    static constexpr const char* kSectionDataBase = "DataBase";
    static constexpr const char* kPathDbPrivate = "PathDbPrivate";
    static constexpr const char* kKeyPublic = "KeyPublic";
    // The installer's company, printed on every page of an offer.
    static constexpr const char* kSectionAzienda = "Azienda";
    static constexpr const char* kAziendaNome = "Nome";
    static constexpr const char* kAziendaIndirizzo = "Indirizzo";
    static constexpr const char* kAziendaPartitaIva = "PartitaIva";
    static constexpr const char* kAziendaTelefono = "Telefono";
    static constexpr const char* kAziendaEmail = "Email";
    static constexpr const char* kAziendaLogo = "Logo";
    static constexpr const char* kDefaultCompany = "Norvesta";
    static constexpr const char* kProductName = "Solvan";

    CRegSettings();

    // Set to an empty text: back to the default (company), the product name (application,
    // version). Otherwise the text without leading and trailing blanks.
    QString Company() const { return company_; }
    void setCompany(const QString& name);
    QString AppName() const { return appName_; }
    void setAppName(const QString& name);
    QString AppVersion() const { return appVersion_; }
    void setAppVersion(const QString& version);

    // "Software\Company\AppName\AppVersion" (the version part only when it is set).
    QString basePath() const;

    // The stored text of `key` in `section`, or `defaultValue` when the section or the value
    // does not exist or holds no text. Key "*" is the section's unnamed value.
    QString GetSetting(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Stores `setting` as `key` of `section`, creating the section. True when written.
    bool SaveSetting(const QString& section, const QString& key, const QString& setting);
    // A non-empty key deletes that value ("*" the unnamed one); an empty key deletes the whole
    // section. True only when something existed and was deleted.
    bool DeleteSetting(const QString& section, const QString& key = {});

    // Where the settings live (the registry key or the file), for messages and tests.
    QString location() const;

    // The database path of the settings (PathDbPrivate) as an absolute path: a relative one
    // lies beside the settings file, whatever folder the program was started from. Empty when
    // the setting is missing or empty.
    QString databasePath() const;

private:
    QString company_;
    QString appName_;
    QString appVersion_;
};

}  // namespace solvan
