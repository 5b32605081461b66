// solvan-setup: the installer step of Solvan.
//
// Builds the program's database (reference tables scrambled with a key, an empty project table
// but for one sample design) and records where it is and which key belongs to it in the user's
// settings, section DataBase: PathDbPrivate and KeyPublic. Start-up reads those two values and
// nothing else, so this is what makes a fresh installation runnable.
//
//   solvan-setup [--db PERCORSO] [--localita FILE.csv] [--key N] [--force]
//   solvan-setup --aggiorna     upgrades an archive with the former 66-station table to the
//                               comuni, keeping its projects
//   solvan-setup --importa FILE --nome NOME [--altitudine M]
//                               adds a locality of the designer's own from a PVGIS/EPW file
//   solvan-setup --check        checks the installation and its database, prints what it found
//   solvan-setup --esporta DIR  writes kit.csv, superfici.csv, prezzi.csv, localita.csv and
//                               batterie.csv of the archive (the formats of the shipped files;
//                               prezzi.csv and batterie.csv as in data/archives.h)
//   solvan-setup [--kit FILE] [--superfici FILE] [--prezzi FILE] [--batterie FILE]
//                               replace those tables of an existing archive, keeping its
//                               projects; a file that removes a kit, surface or battery a saved
//                               project uses is refused whole
//   solvan-setup --help | --version
//
// An existing archive is never lost: it is held exclusively as the program holds it (refused
// while Solvan has it open) and copied aside as solvan.db.AAAAMMGG-hhmmss.bak before anything
// changes. --localita on an existing archive loads the new locality table into it and keeps
// every project; --force builds a truly new file (the projects stay in the dated copy).
//
// Exit status: 0 done, 1 --check found a problem or the database is in use by Solvan, 2 error
// (nothing written: neither the database file nor the settings).
#include "core/qttranslations.h"
#include "core/regsettings.h"
#include "core/runerror.h"
#include "data/archives.h"
#include "data/database.h"
#include "data/installation.h"
#include "data/integrity.h"
#include "data/localityupdate.h"
#include "data/referencebuild.h"
#include "data/referencetables.h"
#include "shell/appinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using solvan::CRegSettings;
using solvan::RunError;

// Exit codes of solvan-setup. 0 is success. 1 comes from a failed --check, or from a RunError
// numbered FileInUse (see the outer catch). 2 is every other refusal or error.
constexpr int kExitOk = 0;
constexpr int kExitCheckFailed = 1;
constexpr int kExitError = 2;

// The settings store as start-up configures it.
CRegSettings programSettings() {
    // Every read and write of PathDbPrivate and KeyPublic in this tool goes through a store set up
    // this way. The company, product name and settings version are the same each time, so --check,
    // archiveKey and SettingsWrite all reach the same section.
    CRegSettings s;
    s.setCompany(QString::fromLatin1(CRegSettings::kDefaultCompany));
    s.setAppName(QString::fromLatin1(CRegSettings::kProductName));
    s.setAppVersion(solvan::app::settingsVersion());
    return s;
}

// These three helpers turn the Latin-1 name constants into QStrings. They serve the settings calls
// and the final printed summary alike.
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
    // The checks run in order: settings, key, SQLite integrity, key and digest, reference rows. A
    // missing file or an unreadable key stops at once. From the integrity check onward each
    // failure only clears ok, so one run reports every later problem.
    QTextStream out(stdout);
    const CRegSettings s = programSettings();
    const QString path = s.databasePath();
    const QString key = s.GetSetting(section(), keyName());
    // A path that names a directory also fails isFile() and is reported as missing. In that case
    // the key is never looked at.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        out << "Nessun database: "
            << (path.isEmpty()
                    ? QStringLiteral("impostazione ") + pathName() + QStringLiteral(" mancante")
                    : QDir::toNativeSeparators(path))
            << '.' << Qt::endl;
        return false;
    }
    out << "Database: " << QDir::toNativeSeparators(path) << Qt::endl;
    // A key that does not parse prints the standard WrongKey text rather than the parser's own
    // description.
    std::int32_t k = 0;
    try {
        k = solvan::data::parseKey(key);
    } catch (const RunError&) {
        out << RunError::standardDescription(solvan::err::WrongKey) << Qt::endl;
        return false;
    }
    try {
        // Opened read-only, so --check never changes the file. A RunError from the open itself
        // lands in the outer catch and is printed.
        auto db = solvan::data::Database::openReadOnly(path);
        bool ok = true;
        QSqlQuery q(db->sql());
        q.setForwardOnly(true);
        // When the file is sound, SQLite's integrity_check yields exactly one row, "ok". The
        // comparison is with the whole list, so an empty result, or "ok" alongside other rows,
        // also counts as damage. Every row returned is printed.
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
        // The integrity query is finished before verifyArchive and ReferenceTables run their own
        // queries on the same connection.
        q.finish();
        try {
            // Only IntegrityState::Verified prints the match message. Any other state that returns
            // without throwing is reported as check values not yet recorded, and it does not clear
            // ok. A mismatch comes back as a RunError and does clear ok.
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
        // The damaged rows are counted and then listed one per line. An empty list means every
        // reference row passed.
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
        // true only when the integrity check, the archive verification and the row checks all
        // passed.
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
    // The old values are read and written_ is set before either save, so undo() can restore them
    // even when the first save fails. If either save fails, both settings are put back and a
    // PathFileAccess error naming the store's location is thrown. The caller's catch then calls
    // undo() again, which does nothing the second time.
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

    // Does nothing unless write() ran and no undo() has happened since. Clearing written_ makes
    // repeated calls, such as the one in main's catch after a failed write, harmless.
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
    // An old value that was empty, whether the setting was absent or stored empty, is removed
    // rather than saved back as an empty string.
    static void restore(CRegSettings& s, const QString& name, const QString& old) {
        if (old.isEmpty()) {
            s.DeleteSetting(section(), name);
        } else {
            s.SaveSetting(section(), name, old);
        }
    }

    // The values that were in the settings before write(), kept for undo().
    QString oldPath_;
    QString oldKey_;
    // True between a write() and the next undo(); it guards undo() against restoring anything that
    // was never overwritten.
    bool written_ = false;
};

// The key of an existing archive: --key, or the settings' one.
std::int32_t archiveKey(const QCommandLineParser& parser, const QCommandLineOption& keyOption,
                        const QString& target) {
    // --key wins whenever it is present; otherwise the key comes from the settings. For example,
    // with no --key and KeyPublic "12345" in the settings, parseKey("12345") decides. An absent or
    // empty setting is refused with a hint to pass --key. Any parse failure becomes a plain
    // WrongKey error, without the parser's detail.
    QString keyText = parser.value(keyOption);
    if (!parser.isSet(keyOption)) {
        keyText = programSettings().GetSetting(section(), keyName());
        if (keyText.isEmpty()) {
            throw RunError(solvan::err::InvalidCall,
                           QStringLiteral("Manca la chiave del database %1: indicarla con --key.")
                               .arg(QDir::toNativeSeparators(target)));
        }
    }
    try {
        return solvan::data::parseKey(keyText);
    } catch (const RunError&) {
        throw RunError(solvan::err::WrongKey);
    }
}

// Only prints, with the tool's prefix and an optional second line in parentheses. Each caller
// returns its own exit code.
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
    // The application's organization and name as QCoreApplication holds them. programSettings()
    // sets the settings store's company and product separately.
    QCoreApplication::setOrganizationName(QStringLiteral("Norvesta"));
    QCoreApplication::setApplicationName(QStringLiteral("Solvan"));
    QCoreApplication::setApplicationVersion(solvan::app::fullVersion());
    solvan::installQtItalian(app);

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
        QStringLiteral("Percorso del database da creare (predefinito: %1; con --aggiorna e "
                       "--importa, quello delle impostazioni).")
            .arg(QDir::toNativeSeparators(solvan::data::defaultDatabasePath())),
        QStringLiteral("PERCORSO"));
    const QCommandLineOption localitaOption(
        QStringLiteral("localita"),
        QStringLiteral("Tabella delle località da caricare al posto di quella fornita, nello "
                       "stesso formato CSV."),
        QStringLiteral("FILE.csv"));
    // The accepted range printed here is 0 to 2147483647. The random key used without --key is
    // drawn from 1 to kMaxRandomKey.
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
    const QCommandLineOption aggiornaOption(
        QStringLiteral("aggiorna"),
        QStringLiteral("Aggiorna un database con la tabella delle località precedente (66 "
                       "stazioni, 1951-1970) alle località di tutti i comuni, conservando i "
                       "progetti (copia datata del file prima della modifica)."));
    const QCommandLineOption importaOption(
        QStringLiteral("importa"),
        QStringLiteral("Aggiunge una località propria dai dati di un file PVGIS (radiazione "
                       "mensile CSV/JSON, TMY CSV/JSON/EPW) o EPW; richiede --nome."),
        QStringLiteral("FILE"));
    const QCommandLineOption nomeOption(
        QStringLiteral("nome"), QStringLiteral("Nome della località importata con --importa."),
        QStringLiteral("NOME"));
    const QCommandLineOption altitudineOption(
        QStringLiteral("altitudine"),
        QStringLiteral("Altitudine in metri della località importata, quando il file non la "
                       "indica."),
        QStringLiteral("M"));
    const QCommandLineOption esportaOption(
        QStringLiteral("esporta"),
        QStringLiteral("Scrive nella cartella DIR i file kit.csv, superfici.csv, prezzi.csv, "
                       "localita.csv e batterie.csv dell'archivio (quello delle impostazioni, o "
                       "--db)."),
        QStringLiteral("DIR"));
    const QCommandLineOption kitOption(
        QStringLiteral("kit"),
        QStringLiteral("Sostituisce i kit dell'archivio con quelli del file (formato di "
                       "kit.csv), conservando i progetti."),
        QStringLiteral("FILE"));
    const QCommandLineOption superficiOption(
        QStringLiteral("superfici"),
        QStringLiteral("Sostituisce le superfici dell'archivio con quelle del file (formato di "
                       "superfici.csv), conservando i progetti."),
        QStringLiteral("FILE"));
    const QCommandLineOption prezziOption(
        QStringLiteral("prezzi"),
        QStringLiteral("Sostituisce prezzo del modulo e rendimento dell'archivio con quelli del "
                       "file (formato di prezzi.csv)."),
        QStringLiteral("FILE"));
    const QCommandLineOption batterieOption(
        QStringLiteral("batterie"),
        QStringLiteral("Sostituisce le batterie dell'archivio con quelle del file (formato di "
                       "batterie.csv), conservando i progetti."),
        QStringLiteral("FILE"));
    // Help and version are registered as ordinary options, with Italian texts, rather than through
    // the parser's built-in help and version.
    parser.addOptions({dbOption, localitaOption, keyOption, forceOption, checkOption,
                       aggiornaOption, importaOption, nomeOption, altitudineOption, esportaOption,
                       kitOption, superficiOption, prezziOption, batterieOption, helpOption,
                       versionOption});

    // An unknown option gets its own message pointing at --help. Any other parse failure, such as
    // an option missing its value, prints the parser's error text. Both exit with 2.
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
        // The help text is followed by the meaning of the exit statuses, since the parser's own
        // help does not list them.
        QTextStream(stdout) << parser.helpText()
                            << "\nUscita: 0 fatto, 1 --check ha trovato un problema o il database "
                               "è aperto in Solvan, 2 errore (nulla è stato scritto).\n";
        return kExitOk;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << "solvan-setup " << solvan::app::fullVersion() << Qt::endl;
        return kExitOk;
    }
    // The tool takes no positional arguments; the first one found is named in the refusal.
    if (!parser.positionalArguments().isEmpty()) {
        fail(QStringLiteral("Argomento non previsto: %1.")
                 .arg(parser.positionalArguments().constFirst()));
        return kExitError;
    }
    // --check is handled before every other combination rule, so any other options given with it
    // are ignored. It writes neither the database nor the settings.
    if (parser.isSet(checkOption)) {
        return checkInstallation() ? kExitOk : kExitCheckFailed;
    }
    const bool aggiorna = parser.isSet(aggiornaOption);
    const bool importa = parser.isSet(importaOption);
    // Counts the options that choose what happens to the archive. Example: --aggiorna --force
    // gives actions = 2 and is refused. --localita --force also gives 2 but is allowed, since
    // neither --aggiorna nor --importa is set, and it builds a new file from that table.
    const int actions = int(aggiorna) + int(importa) + int(parser.isSet(localitaOption)) +
                        int(parser.isSet(forceOption));
    if ((aggiorna || importa) && actions > 1) {
        fail(QStringLiteral("--aggiorna e --importa non si combinano con --localita, --force o "
                            "tra loro."));
        return kExitError;
    }
    // --nome and --altitudine only describe an imported locality, so they are refused without
    // --importa. --importa without --nome is refused next.
    if ((parser.isSet(nomeOption) || parser.isSet(altitudineOption)) && !importa) {
        fail(QStringLiteral("--nome e --altitudine valgono solo con --importa FILE."));
        return kExitError;
    }
    if (importa && !parser.isSet(nomeOption)) {
        fail(QStringLiteral("--importa: indicare il nome della nuova località con --nome."));
        return kExitError;
    }

    const bool esporta = parser.isSet(esportaOption);
    // True when any of the four table-replacement options is given; they may be combined among
    // themselves.
    const bool tables = parser.isSet(kitOption) || parser.isSet(superficiOption) ||
                        parser.isSet(prezziOption) || parser.isSet(batterieOption);
    // Export and table replacement each stand alone. For example, --kit with --prezzi is accepted,
    // while --esporta --kit or --kit --force is refused.
    if ((esporta || tables) && (actions > 0 || (esporta && tables))) {
        fail(QStringLiteral(
            "--esporta e --kit/--superfici/--prezzi/--batterie non si combinano tra loro né "
            "con --localita, --force, --aggiorna o --importa."));
        return kExitError;
    }

    // Declared outside the try so both catch clauses can put the settings back after any failure
    // that follows a write().
    SettingsWrite settings;
    try {
        // --aggiorna and --importa change the archive in use: the settings' one unless given.
        QString defaultPath;
        // The modes that work on an existing archive default to the one in the settings. A fresh
        // build, or settings that name no database, fall back to the standard default path.
        if (aggiorna || importa || esporta || tables) {
            defaultPath = programSettings().databasePath();
        }
        if (defaultPath.isEmpty()) {
            defaultPath = solvan::data::defaultDatabasePath();
        }
        // Made absolute, so a relative --db is recorded in the settings and shown in messages as a
        // full path.
        const QString target =
            QFileInfo(parser.isSet(dbOption) ? parser.value(dbOption) : defaultPath)
                .absoluteFilePath();
        const bool force = parser.isSet(forceOption);
        const QString localita = parser.value(localitaOption);
        const bool exists = QFileInfo::exists(target);
        // Reaching a plain build on an existing file is refused unless --force or --localita says
        // what to do with it. This check runs before any file is opened.
        if (exists && !force && localita.isEmpty() && !aggiorna && !importa && !esporta &&
            !tables) {
            fail(QStringLiteral("Il database %1 esiste già: usare --localita FILE.csv per "
                                "caricare altre località conservando i progetti, oppure --force "
                                "per crearne uno nuovo.")
                     .arg(QDir::toNativeSeparators(target)));
            return kExitError;
        }
        QTextStream out(stdout);

        if (esporta || tables) {
            if (!exists) {
                fail(QStringLiteral("Il database %1 non esiste: crearlo prima con solvan-setup.")
                         .arg(QDir::toNativeSeparators(target)));
                return kExitError;
            }
            // Export and replacement both need the archive's key, from --key or the settings.
            const std::int32_t key = archiveKey(parser, keyOption, target);
            namespace sd = solvan::data;
            if (esporta) {
                // Export opens the file read-only and verifies key and digest before reading it. A
                // wrong key or a damaged archive therefore stops before any CSV is written.
                auto db = sd::Database::openReadOnly(target);
                sd::verifyArchive(db->sql(), key, false, db->path());
                const sd::ArchivePages pages = sd::readArchive(db->sql(), key);
                const QString dir = parser.value(esportaOption);
                if (!QDir().mkpath(dir)) {
                    throw RunError(solvan::err::PathFileAccess,
                                   QStringLiteral("Impossibile creare la cartella %1.")
                                       .arg(QDir::toNativeSeparators(dir)));
                }
                // One entry per exported file. prezzi.csv comes from the parameters rather than
                // from a page.
                const std::pair<const char*, QByteArray> files[] = {
                    {"kit.csv", sd::exportPage(pages, sd::ArchivePage::Kits)},
                    {"superfici.csv", sd::exportPage(pages, sd::ArchivePage::Surfaces)},
                    {"prezzi.csv", sd::exportParameters(pages.parameters)},
                    {"localita.csv", sd::exportPage(pages, sd::ArchivePage::Localities)},
                    {"batterie.csv", sd::exportPage(pages, sd::ArchivePage::Batteries)},
                };
                for (const auto& [name, bytes] : files) {
                    // QSaveFile replaces the target only on commit(), so a failed write leaves any
                    // earlier file of that name as it was. Files already committed earlier in the
                    // loop stay written.
                    QSaveFile f(QDir(dir).filePath(QLatin1String(name)));
                    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() ||
                        !f.commit()) {
                        throw RunError(solvan::err::PathFileAccess,
                                       QStringLiteral("Impossibile scrivere il file %1: %2.")
                                           .arg(QDir::toNativeSeparators(f.fileName()),
                                                f.errorString()));
                    }
                }
                out << "Archivio " << QDir::toNativeSeparators(target) << " esportato in "
                    << QDir::toNativeSeparators(dir) << ": kit.csv (" << pages.kits.size()
                    << " kit), superfici.csv (" << pages.surfaces.size()
                    << "), prezzi.csv, localita.csv (" << pages.localities.size()
                    << "), batterie.csv (" << pages.batteries.size() << ")." << Qt::endl;
                // Export never touches the settings, so there is nothing to undo.
                return kExitOk;
            }
            auto read = [](const QString& path) {
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly)) {
                    throw RunError(solvan::err::FileNotFound,
                                   QStringLiteral("Impossibile leggere il file %1: %2.")
                                       .arg(QDir::toNativeSeparators(path), f.errorString()));
                }
                return f.readAll();
            };
            // Replacement holds the archive exclusively, waiting up to kSetupWaitMs. It is
            // verified and read with the key before any import is parsed.
            auto db = sd::Database::openExclusive(target, sd::kSetupWaitMs);
            sd::verifyArchive(db->sql(), key, false, db->path());
            const sd::ArchivePages before = sd::readArchive(db->sql(), key);
            // before stays as read so saveArchive gets both states. Each option present, in the
            // order kits, surfaces, batteries, is applied to the result of the previous import. A
            // file that fails to parse throws before the copy or the save.
            sd::ArchivePages after = before;
            const std::pair<const QCommandLineOption*, sd::ArchivePage> pages[] = {
                {&kitOption, sd::ArchivePage::Kits},
                {&superficiOption, sd::ArchivePage::Surfaces},
                {&batterieOption, sd::ArchivePage::Batteries}};
            for (const auto& [option, page] : pages) {
                if (parser.isSet(*option)) {
                    const QString file = parser.value(*option);
                    after = sd::importPage(after, page, read(file), QFileInfo(file).fileName());
                }
            }
            // prezzi.csv replaces only the module price and performance parameters.
            if (parser.isSet(prezziOption)) {
                const QString file = parser.value(prezziOption);
                after.parameters = sd::importParameters(read(file), QFileInfo(file).fileName());
            }
            // The dated copy is taken before saving. If the save throws, the copy is deleted and
            // the error rethrown; the outer catch then restores the settings and reports it.
            const QString backup = sd::keepDatedCopy(target);
            try {
                // The settings are written through the callback handed to saveArchive, so
                // recording the target and key is part of that save.
                sd::saveArchive(*db, key, before, after, [&] { settings.write(target, key); });
            } catch (...) {
                QFile::remove(backup);
                throw;
            }
            out << "Archivio " << QDir::toNativeSeparators(target) << " aggiornato: "
                << after.kits.size() << " kit, " << after.surfaces.size() << " superfici, modulo a "
                << after.parameters.modulePrice << " euro, rendimento "
                << after.parameters.performanceRatio << " %.\n"
                << "I progetti salvati sono conservati. Copia del database precedente: "
                << QDir::toNativeSeparators(backup) << Qt::endl;
            return kExitOk;
        }

        if (aggiorna || importa) {
            if (!exists) {
                fail(QStringLiteral("Il database %1 non esiste: crearlo prima con solvan-setup.")
                         .arg(QDir::toNativeSeparators(target)));
                return kExitError;
            }
            // The altitude is parsed as given, after trimming spaces, with a dot for decimals.
            // Example: " 350.5 " gives 350.5, while "350,5", "nan" or "inf" are refused with exit
            // 2. This happens before the key is looked up or the file opened.
            std::optional<double> altitude;
            if (parser.isSet(altitudineOption)) {
                bool ok = false;
                const double a = parser.value(altitudineOption).trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(a)) {
                    fail(QStringLiteral("--altitudine: \"%1\" non è un numero di metri (usare il "
                                        "punto per i decimali).")
                             .arg(parser.value(altitudineOption)));
                    return kExitError;
                }
                altitude = a;
            }
            const std::int32_t key = archiveKey(parser, keyOption, target);
            // --aggiorna and --importa both hold the archive exclusively. Each receives the same
            // callback, which records the target and key in the settings.
            auto db = solvan::data::Database::openExclusive(target, solvan::data::kSetupWaitMs);
            const auto record = [&] { settings.write(target, key); };
            if (aggiorna) {
                const solvan::data::UpgradeResult r =
                    solvan::data::upgradeLocalities(*db, key, record);
                // The added comuni get consecutive ids starting at firstId. For example, firstId
                // 100 with 3 added prints the range 100 to 102.
                out << "Località aggiornate in " << QDir::toNativeSeparators(target) << ":\n"
                    << "  " << r.added << " comuni nell'elenco (Id da " << r.firstId << " a "
                    << r.firstId + r.added - 1 << "), " << r.former
                    << " località della tabella precedente conservate fuori elenco per i "
                       "progetti salvati.\n"
                    << "I progetti salvati sono conservati. Copia del database precedente: "
                    << QDir::toNativeSeparators(r.backup) << Qt::endl;
                return kExitOk;
            }
            // The request carries the file, the name and, when given, the altitude; without
            // --altitudine it stays empty for importLocality to handle.
            solvan::data::ImportRequest request;
            request.file = parser.value(importaOption);
            request.name = parser.value(nomeOption);
            request.altitude = altitude;
            const solvan::data::ImportResult r =
                solvan::data::importLocality(*db, key, request, record);
            out << "Località \"" << r.name << "\" aggiunta a " << QDir::toNativeSeparators(target)
                << " (Id " << r.id << ").\n"
                << "  Provenienza: " << r.provenance << '\n'
                << "Copia del database precedente: " << QDir::toNativeSeparators(r.backup)
                << Qt::endl;
            return kExitOk;
        }

        // The check above guarantees that an existing file reaching here without --force came with
        // --localita. So this branch loads a new locality table into the archive, keeping its
        // projects.
        if (exists && !force) {
            // Another locality table for the archive in use: its key is the settings' one
            // unless given.
            const std::int32_t key = archiveKey(parser, keyOption, target);
            const QByteArray content = [&] {
                QFile f(localita);
                if (!f.open(QIODevice::ReadOnly)) {
                    throw RunError(solvan::err::FileNotFound,
                                   QStringLiteral("Impossibile leggere il file %1: %2.")
                                       .arg(QDir::toNativeSeparators(localita), f.errorString()));
                }
                return f.readAll();
            }();
            // The CSV is read and parsed before replaceLocalities is called, so an unreadable or
            // malformed table fails before the archive is touched.
            const solvan::data::CsvTable table =
                solvan::data::parseLocalities(content, QFileInfo(localita).fileName());
            solvan::data::ReplaceOptions options;
            options.target = target;
            options.key = key;
            // The settings are written from the beforeCommit callback that replaceLocalities
            // receives. If it throws afterwards, the catch below puts them back.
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

        // A new build uses --key when given, otherwise a random key. An unparsable --key throws
        // here, before anything is built or written.
        const std::int32_t key = parser.isSet(keyOption)
                                     ? solvan::data::parseKey(parser.value(keyOption))
                                     : solvan::data::randomKey();

        solvan::data::BuildOptions options;
        options.target = target;
        options.key = key;
        options.force = force;
        // buildInstallationDatabase gets the settings write as its beforeReplace callback. With
        // --force, a previous file's projects survive only in the backup it reports.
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
        // A non-empty backup path means a previous database was set aside. Its projects are not in
        // the new file, which the message states in capitals.
        if (!built.backup.isEmpty()) {
            out << "I progetti del database precedente NON sono stati riportati nel nuovo: sono "
                   "conservati nella copia "
                << QDir::toNativeSeparators(built.backup) << '\n';
        }
        // The location printed is the settings store just written, with the section and the two
        // names it holds.
        out << "Impostazioni scritte in: " << QDir::toNativeSeparators(programSettings().location())
            << '\n'
            << "  sezione " << section() << ": " << pathName() << ", " << keyName() << '.'
            << Qt::endl;
        return kExitOk;
    } catch (const RunError& e) {
        // Any RunError, including one thrown by an action after the settings were recorded,
        // restores PathDbPrivate and KeyPublic before the message is printed with its details.
        settings.undo();
        fail(e.description(), e.details());
        // A database held by Solvan exits with 1, as the help text promises; every other RunError
        // falls through to exit 2.
        if (e.number() == solvan::err::FileInUse) {
            return kExitCheckFailed;
        }
    } catch (const std::exception& e) {
        // Standard exceptions also restore the settings and print their text decoded from the
        // local 8-bit encoding, then exit with 2.
        settings.undo();
        fail(QString::fromLocal8Bit(e.what()));
    }
    return kExitError;
}
