// solvan-setup: the installer step of Solvan.
//
// Builds the program's database (reference tables scrambled with a key, an empty project table
// but for one sample design) and records where it is and which key belongs to it in the user's
// settings, section DataBase: PathDbPrivate and KeyPublic. Start-up reads those two values and
// nothing else, so this is what makes a fresh installation runnable.
//
//   solvan-setup [--db PATH] [--localita FILE.csv] [--key N] [--force]
//   solvan-setup --check        checks the installation and its database, prints what it found
//   solvan-setup --help | --version
//
// An existing archive is never lost: it is held exclusively as the program holds it (refused
// while Solvan has it open) and copied aside as solvan.db.AAAAMMGG-hhmmss.bak before anything
// changes. --localita on an existing archive loads the new locality table into it and keeps
// every project; --force builds a truly new file (the projects stay in the dated copy).
//
// Exit status: 0 done, 1 --check found a problem or the database is in use by Solvan, 2 error
// (nothing written: neither the database file nor the settings).
#include "core/regsettings.h"
#include "core/runerror.h"
#include "data/database.h"
#include "data/installation.h"
#include "data/integrity.h"
#include "data/referencebuild.h"
#include "data/referencetables.h"
#include "shell/appinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

using solvan::CRegSettings;
using solvan::RunError;

constexpr int kExitOk = 0;
constexpr int kExitCheckFailed = 1;
constexpr int kExitError = 2;

// The settings store as start-up configures it.
CRegSettings programSettings() {
    CRegSettings s;
    s.setCompany(QString::fromLatin1(CRegSettings::kDefaultCompany));
    s.setAppName(QString::fromLatin1(CRegSettings::kProductName));
    s.setAppVersion(solvan::app::settingsVersion());
    return s;
}

QString section() {
    return QString::fromLatin1(CRegSettings::kSectionDataBase);
}
QString pathName() {
    return QString::fromLatin1(CRegSettings::kPathDbPrivate);
}
QString keyName() {
    return QString::fromLatin1(CRegSettings::kKeyPublic);
}

// --check: the settings name a database file that exists and a usable key, and the file passes
// SQLite's full integrity check, the key and digest checks and every reference row's checks.
// Prints what it found; true when all is well.
bool checkInstallation() {
    QTextStream out(stdout);
    const CRegSettings s = programSettings();
    const QString path = s.databasePath();
    const QString key = s.GetSetting(section(), keyName());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        out << "Nessun database: "
            << (path.isEmpty()
                    ? QStringLiteral("impostazione ") + pathName() + QStringLiteral(" mancante")
                    : QDir::toNativeSeparators(path))
            << '.' << Qt::endl;
        return false;
    }
    out << "Database: " << QDir::toNativeSeparators(path) << Qt::endl;
    std::int32_t k = 0;
    try {
        k = solvan::data::parseKey(key);
    } catch (const RunError&) {
        out << RunError::standardDescription(solvan::err::WrongKey) << Qt::endl;
        return false;
    }
    try {
        auto db = solvan::data::Database::openReadOnly(path);
        bool ok = true;
        QSqlQuery q(db->sql());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("PRAGMA integrity_check"));
        QStringList integrity;
        while (q.next()) {
            integrity << q.value(0).toString();
        }
        if (integrity != QStringList{QStringLiteral("ok")}) {
            out << "Controllo di integrità: il file è danneggiato." << Qt::endl;
            for (const QString& line : integrity) {
                out << "  " << line << Qt::endl;
            }
            ok = false;
        } else {
            out << "Controllo di integrità: nessun problema." << Qt::endl;
        }
        q.finish();
        try {
            const auto state = solvan::data::verifyArchive(db->sql(), k, false, path);
            out << (state == solvan::data::IntegrityState::Verified
                        ? "Chiave e impronta dei dati di riferimento: corrispondono."
                        : "Chiave: le righe si leggono; valori di controllo non ancora registrati "
                          "(verranno scritti al prossimo avvio di Solvan).")
                << Qt::endl;
        } catch (const RunError& e) {
            out << e.description() << Qt::endl;
            ok = false;
        }
        const QStringList problems = solvan::data::ReferenceTables(db->sql(), k).problems();
        if (problems.isEmpty()) {
            out << "Righe dei dati di riferimento: tutte valide." << Qt::endl;
        } else {
            out << "Righe dei dati di riferimento danneggiate: " << problems.size() << Qt::endl;
            for (const QString& p : problems) {
                out << "  " << p << Qt::endl;
            }
            ok = false;
        }
        return ok;
    } catch (const RunError& e) {
        out << e.description() << Qt::endl;
        return false;
    }
}

// Writes PathDbPrivate and KeyPublic and remembers what was there before, so that a later
// failure can put the settings back as they were.
class SettingsWrite {
public:
    void write(const QString& path, std::int32_t key) {
        CRegSettings s = programSettings();
        oldPath_ = s.GetSetting(section(), pathName());
        oldKey_ = s.GetSetting(section(), keyName());
        written_ = true;
        if (!s.SaveSetting(section(), pathName(), path) ||
            !s.SaveSetting(section(), keyName(), QString::number(key))) {
            undo();
            throw RunError(solvan::err::PathFileAccess,
                           QStringLiteral("Impossibile scrivere le impostazioni in %1.")
                               .arg(QDir::toNativeSeparators(s.location())));
        }
    }

    void undo() {
        if (!written_) {
            return;
        }
        CRegSettings s = programSettings();
        restore(s, pathName(), oldPath_);
        restore(s, keyName(), oldKey_);
        written_ = false;
    }

private:
    static void restore(CRegSettings& s, const QString& name, const QString& old) {
        if (old.isEmpty()) {
            s.DeleteSetting(section(), name);
        } else {
            s.SaveSetting(section(), name, old);
        }
    }

    QString oldPath_;
    QString oldKey_;
    bool written_ = false;
};

void fail(const QString& message, const QString& details = {}) {
    QTextStream err(stderr);
    err << "solvan-setup: " << message << Qt::endl;
    if (!details.isEmpty()) {
        err << "  (" << details << ')' << Qt::endl;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Norvesta"));
    QCoreApplication::setApplicationName(QStringLiteral("Solvan"));
    QCoreApplication::setApplicationVersion(solvan::app::fullVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crea il database di Solvan (località, superfici, kit e un progetto di "
                       "esempio) e ne registra percorso e chiave nelle impostazioni dell'utente."));
    // Help and version in Italian, as the rest of the tool speaks.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Mostra questo aiuto ed esce."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Mostra la versione ed esce."));
    const QCommandLineOption dbOption(
        QStringLiteral("db"),
        QStringLiteral("Percorso del database da creare (predefinito: %1).")
            .arg(QDir::toNativeSeparators(solvan::data::defaultDatabasePath())),
        QStringLiteral("PATH"));
    const QCommandLineOption localitaOption(
        QStringLiteral("localita"),
        QStringLiteral("Tabella delle località da caricare al posto di quella fornita, nello "
                       "stesso formato CSV."),
        QStringLiteral("FILE.csv"));
    const QCommandLineOption keyOption(
        QStringLiteral("key"),
        QStringLiteral("Chiave di codifica, numero intero da 0 a 2147483647 (predefinita: "
                       "casuale da 1 a %1).")
            .arg(solvan::data::kMaxRandomKey),
        QStringLiteral("N"));
    const QCommandLineOption forceOption(
        QStringLiteral("force"),
        QStringLiteral("Crea un database nuovo al posto di quello esistente (i suoi "
                       "progetti restano solo nella copia datata)."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Non crea nulla: controlla il database delle impostazioni (integrità del "
                       "file, chiave, dati di riferimento), stampa l'esito ed esce con 0 se è "
                       "tutto in ordine, con 1 altrimenti."));
    parser.addOptions(
        {dbOption, localitaOption, keyOption, forceOption, checkOption, helpOption, versionOption});

    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        fail(unknown.isEmpty()
                 ? QStringLiteral("Riga di comando non valida: %1").arg(parser.errorText())
                 : QStringLiteral("Opzione sconosciuta: %1. Usare --help per l'elenco delle "
                                  "opzioni.")
                       .arg(unknown.constFirst()));
        return kExitError;
    }
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText()
                            << "\nUscita: 0 fatto, 1 --check ha trovato un problema o il database "
                               "è aperto in Solvan, 2 errore (nulla è stato scritto).\n";
        return kExitOk;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << "solvan-setup " << solvan::app::fullVersion() << Qt::endl;
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        fail(QStringLiteral("Argomento non previsto: %1.")
                 .arg(parser.positionalArguments().constFirst()));
        return kExitError;
    }
    if (parser.isSet(checkOption)) {
        return checkInstallation() ? kExitOk : kExitCheckFailed;
    }

    SettingsWrite settings;
    try {
        const QString target =
            QFileInfo(parser.isSet(dbOption) ? parser.value(dbOption)
                                             : solvan::data::defaultDatabasePath())
                .absoluteFilePath();
        const bool force = parser.isSet(forceOption);
        const QString localita = parser.value(localitaOption);
        const bool exists = QFileInfo::exists(target);
        if (exists && !force && localita.isEmpty()) {
            fail(QStringLiteral("Il database %1 esiste già: usare --localita FILE.csv per "
                                "caricare altre località conservando i progetti, oppure --force "
                                "per crearne uno nuovo.")
                     .arg(QDir::toNativeSeparators(target)));
            return kExitError;
        }
        QTextStream out(stdout);

        if (exists && !force) {
            // Another locality table for the archive in use: its key is the settings' one
            // unless given.
            QString keyText = parser.value(keyOption);
            if (!parser.isSet(keyOption)) {
                keyText = programSettings().GetSetting(section(), keyName());
                if (keyText.isEmpty()) {
                    fail(QStringLiteral("Manca la chiave del database %1: indicarla con --key.")
                             .arg(QDir::toNativeSeparators(target)));
                    return kExitError;
                }
            }
            std::int32_t key = 0;
            try {
                key = solvan::data::parseKey(keyText);
            } catch (const RunError&) {
                throw RunError(solvan::err::WrongKey);
            }
            const QByteArray content = [&] {
                QFile f(localita);
                if (!f.open(QIODevice::ReadOnly)) {
                    throw RunError(solvan::err::FileNotFound,
                                   QStringLiteral("Impossibile leggere il file %1: %2.")
                                       .arg(QDir::toNativeSeparators(localita), f.errorString()));
                }
                return f.readAll();
            }();
            const solvan::data::CsvTable table =
                solvan::data::parseLocalities(content, QFileInfo(localita).fileName());
            solvan::data::ReplaceOptions options;
            options.target = target;
            options.key = key;
            options.beforeCommit = [&] { settings.write(target, key); };
            const solvan::data::ReplaceResult r = solvan::data::replaceLocalities(table, options);
            out << "Località caricate in " << QDir::toNativeSeparators(target) << " da "
                << QDir::toNativeSeparators(localita) << ":\n"
                << "  " << table.rows.size() << " località nell'elenco (" << r.added << " nuove, "
                << r.kept << " già presenti), " << r.unlisted
                << " non più in elenco conservate per i progetti salvati.\n"
                << "I progetti salvati sono conservati. Copia del database precedente: "
                << QDir::toNativeSeparators(r.backup) << Qt::endl;
            return kExitOk;
        }

        const std::int32_t key = parser.isSet(keyOption)
                                     ? solvan::data::parseKey(parser.value(keyOption))
                                     : solvan::data::randomKey();

        solvan::data::BuildOptions options;
        options.target = target;
        options.key = key;
        options.force = force;
        options.beforeReplace = [&] { settings.write(target, key); };
        const solvan::data::InstallationBuild built =
            solvan::data::buildInstallationDatabase(options, localita);

        out << "Database creato: " << QDir::toNativeSeparators(target) << '\n'
            << "  " << built.localities << QStringLiteral(" località");
        if (!localita.isEmpty()) {
            out << " (da " << QDir::toNativeSeparators(localita) << ')';
        }
        out << ", " << built.surfaces << " tipi di superficie, " << built.kits
            << " kit, progetto di esempio \"" << solvan::data::kSampleProjectName << "\".\n";
        if (!built.backup.isEmpty()) {
            out << "I progetti del database precedente NON sono stati riportati nel nuovo: sono "
                   "conservati nella copia "
                << QDir::toNativeSeparators(built.backup) << '\n';
        }
        out << "Impostazioni scritte in: " << QDir::toNativeSeparators(programSettings().location())
            << '\n'
            << "  sezione " << section() << ": " << pathName() << ", " << keyName() << '.'
            << Qt::endl;
        return kExitOk;
    } catch (const RunError& e) {
        settings.undo();
        fail(e.description(), e.details());
        if (e.number() == solvan::err::FileInUse) {
            return kExitCheckFailed;
        }
    } catch (const std::exception& e) {
        settings.undo();
        fail(QString::fromLocal8Bit(e.what()));
    }
    return kExitError;
}
