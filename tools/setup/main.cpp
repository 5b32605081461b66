// solvan-setup: the installer step of Solvan.
//
// Builds the program's database (reference tables scrambled with a key, an empty project table
// but for one sample design) and records where it is and which key belongs to it in the user's
// settings, section DataBase: PathDbPrivate and KeyPublic. Start-up reads those two values and
// nothing else, so this is what makes a fresh installation runnable.
//
//   solvan-setup [--db PATH] [--localita FILE.csv] [--key N] [--force]
//   solvan-setup --check        exit 0 when the settings point at an existing database
//
// Exit status: 0 done, 1 --check found no usable installation, 2 error (nothing written: neither
// the database file nor the settings).
#include "core/regsettings.h"
#include "core/runerror.h"
#include "data/referencebuild.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace {

using solvan::CRegSettings;
using solvan::RunError;

constexpr int kExitOk = 0;
constexpr int kExitCheckFailed = 1;
constexpr int kExitError = 2;

// Randomly chosen keys lie in 1..999999, as the delivered databases always had.
constexpr int kMaxRandomKey = 999999;

// The settings store as start-up configures it.
CRegSettings programSettings() {
    CRegSettings s;
    s.setCompany(QString::fromLatin1(CRegSettings::kDefaultCompany));
    s.setAppName(QString::fromLatin1(CRegSettings::kProductName));
    s.setAppVersion(QStringLiteral("1.2"));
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

// --check: the settings name a database file that exists and a usable key.
bool installationPresent() {
    const CRegSettings s = programSettings();
    const QString path = s.GetSetting(section(), pathName());
    const QString key = s.GetSetting(section(), keyName());
    if (path.isEmpty() || key.isEmpty() || !QFileInfo(path).isFile()) {
        return false;
    }
    try {
        solvan::data::parseKey(key);
    } catch (const RunError&) {
        return false;
    }
    return true;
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

void fail(const QString& message) {
    QTextStream err(stderr);
    err << "solvan-setup: " << message << Qt::endl;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Norvesta"));
    QCoreApplication::setApplicationName(QStringLiteral("Solvan"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crea il database di Solvan (località, superfici, kit e un progetto di "
                       "esempio) e ne registra percorso e chiave nelle impostazioni dell'utente."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption dbOption(
        QStringLiteral("db"),
        QStringLiteral("Percorso del database da creare (predefinito: %1).")
            .arg(QDir::toNativeSeparators(
                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                QStringLiteral("/solvan.db"))),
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
            .arg(kMaxRandomKey),
        QStringLiteral("N"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("Sostituisce un database già esistente."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Non crea nulla: esce con 0 se le impostazioni indicano un database "
                       "esistente, con 1 altrimenti."));
    parser.addOptions({dbOption, localitaOption, keyOption, forceOption, checkOption});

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
        QTextStream(stdout) << parser.helpText();
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        fail(QStringLiteral("Argomento non previsto: %1.")
                 .arg(parser.positionalArguments().constFirst()));
        return kExitError;
    }
    if (parser.isSet(checkOption)) {
        return installationPresent() ? kExitOk : kExitCheckFailed;
    }

    SettingsWrite settings;
    try {
        const std::int32_t key =
            parser.isSet(keyOption) ? solvan::data::parseKey(parser.value(keyOption))
                                    : static_cast<std::int32_t>(QRandomGenerator::system()->bounded(
                                          1, kMaxRandomKey + 1));

        const QString target =
            QFileInfo(parser.isSet(dbOption)
                          ? parser.value(dbOption)
                          : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                QStringLiteral("/solvan.db"))
                .absoluteFilePath();
        const bool force = parser.isSet(forceOption);
        if (QFileInfo::exists(target) && !force) {
            fail(QStringLiteral("Il database %1 esiste già: usare --force per sostituirlo.")
                     .arg(QDir::toNativeSeparators(target)));
            return kExitError;
        }

        const QString localita = parser.value(localitaOption);
        const solvan::data::ReferenceData data = solvan::data::loadReferenceData(localita);

        solvan::data::BuildOptions options;
        options.target = target;
        options.key = key;
        options.force = force;
        options.beforeReplace = [&] { settings.write(target, key); };
        solvan::data::buildReferenceDatabase(data, options);

        QTextStream out(stdout);
        out << "Database creato: " << QDir::toNativeSeparators(target) << '\n'
            << "  " << data.localities.rows.size() << QStringLiteral(" località");
        if (!localita.isEmpty()) {
            out << " (da " << QDir::toNativeSeparators(localita) << ')';
        }
        out << ", " << data.surfaces.rows.size() << " tipi di superficie, " << data.kits.rows.size()
            << " kit, progetto di esempio \"" << solvan::data::kSampleProjectName << "\".\n"
            << "Impostazioni scritte in: " << QDir::toNativeSeparators(programSettings().location())
            << '\n'
            << "  sezione " << section() << ": " << pathName() << ", " << keyName() << '.'
            << Qt::endl;
        return kExitOk;
    } catch (const RunError& e) {
        settings.undo();
        fail(e.description());
    } catch (const std::exception& e) {
        settings.undo();
        fail(QString::fromLocal8Bit(e.what()));
    }
    return kExitError;
}
