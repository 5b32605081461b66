#include "startup.h"

#include "core/numbers.h"
#include "core/regsettings.h"
#include "data/installation.h"
#include "data/integrity.h"
#include "data/localityupdate.h"
#include "data/referencebuild.h"
#include "shell/appinfo.h"
#include "shell/mdifrmmain.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "shell/singleinstance.h"

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "solvan.startup", QtWarningMsg)

namespace solvan::ui {

namespace {

void reportUnexpected(const QString& description) {
    MsgBox(QStringLiteral("Attenzione errore inaspettato,\r\n Contattare il programmatore.") +
               description,
           MsgButtons::Ok, MsgIcon::Critical);
}

void reportAlreadyOpen(const QString& path) {
    MsgBox(QStringLiteral("Solvan è già aperto su questo archivio (%1): la sua finestra è stata "
                          "portata in primo piano.")
               .arg(QDir::toNativeSeparators(path)),
           MsgButtons::Ok, MsgIcon::Information);
}

// The key of the settings; missing, empty or not a key: the wrong-key situation.
std::int32_t settingsKey(const CRegSettings& settings) {
    const QString text = settings.GetSetting(QLatin1String(CRegSettings::kSectionDataBase),
                                             QLatin1String(CRegSettings::kKeyPublic));
    try {
        return data::parseKey(text);
    } catch (const RunError& e) {
        throw RunError(err::WrongKey, QString(), e.description());
    }
}

// The first start from the desktop menu: no settings and no database yet. The program makes
// them itself, as the installer tool would, and says where; nothing is asked of the user.
void createOnFirstStart(CRegSettings& settings) {
    const auto created = data::createMissingInstallation(settings);
    if (!created) {
        return;
    }
    QString text = QStringLiteral(
                       "Primo avvio: Solvan ha creato il database dei progetti, con i dati di "
                       "riferimento e un progetto di esempio, in %1.\r\nImpostazioni: %2.")
                       .arg(QDir::toNativeSeparators(created->database),
                            QDir::toNativeSeparators(created->settings));
    if (!created->backup.isEmpty()) {
        text += QStringLiteral(
                    "\r\nIl file che si trovava in quella posizione è conservato "
                    "nella copia %1.")
                    .arg(QDir::toNativeSeparators(created->backup));
    }
    MsgBox(text, MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace

namespace {

// An archive built with the former locality table (66 stations, 1951-1970) is offered the
// comuni with recent data; its saved projects keep their places and figures either way.
void offerClimateUpgrade() {
    using namespace glb;
    if (gDb->readOnly() || !data::hasFormerLocalityTable(gDb->sql())) {
        return;
    }
    if (MsgBox(QStringLiteral("Questo archivio usa la tabella delle località precedente (66 "
                              "stazioni, dati 1951-1970). Aggiornarlo ai dati climatici recenti "
                              "(2011-2025) di tutti i comuni italiani?\nI progetti salvati "
                              "restano invariati; prima dell'aggiornamento viene salvata una "
                              "copia datata dell'archivio."),
               MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes) {
        return;
    }
    reportFailures([] {
        const data::UpgradeResult r = data::upgradeLocalities(*gDb, gKeyPublic);
        MsgBox(QStringLiteral("Archivio aggiornato: %1 comuni aggiunti. Copia dell'archivio "
                              "precedente: %2")
                   .arg(r.added)
                   .arg(QDir::toNativeSeparators(r.backup)),
               MsgButtons::Ok, MsgIcon::Information);
    });
}

}  // namespace

MDIfrmMain* Main() {
    using namespace glb;
    try {
        // Widgets that format numbers by themselves (spin boxes, the chart's axes) follow the
        // same "." decimal separator as the program's own conversions.
        QLocale::setDefault(QLocale::c());

        gModoPro = kModoAT;

        gRegSettings = std::make_unique<CRegSettings>();
        gRegSettings->setAppName(app::title());
        gRegSettings->setCompany(app::company());
        gRegSettings->setAppVersion(app::settingsVersion());
        createOnFirstStart(*gRegSettings);

        const QString stored =
            gRegSettings->GetSetting(QLatin1String(CRegSettings::kSectionDataBase),
                                     QLatin1String(CRegSettings::kPathDbPrivate));
        // A relative path lies beside the settings file, not in the folder started from.
        gPathDb = gRegSettings->databasePath();
        if (stored.trimmed().isEmpty() || stored == QLatin1String("0")) {
            MsgBox(QStringLiteral("Attenzione errore nel registro di configurazione."),
                   MsgButtons::Ok, MsgIcon::Critical);
            return nullptr;
        }
        gKeyPublic = settingsKey(*gRegSettings);

        // A copy already open on this archive is brought to the front instead.
        if (raiseRunningInstance(gPathDb)) {
            reportAlreadyOpen(gPathDb);
            return nullptr;
        }
        try {
            gDb = data::Database::openExclusive(gPathDb);
        } catch (const RunError& e) {
            // Two copies started together: the one that lost may find the other listening.
            if (e.number() == err::FileInUse && raiseRunningInstance(gPathDb)) {
                reportAlreadyOpen(gPathDb);
                return nullptr;
            }
            throw;
        }
        data::verifyArchive(gDb->sql(), gKeyPublic, !gDb->readOnly(), gDb->path());
        loadPriceParameters();

        auto* window = new MDIfrmMain();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        listenForOtherInstances(gPathDb, window);
        qCInfo(lcStartup) << "main window shown";
        offerClimateUpgrade();
        if (gDb->readOnly()) {
            MsgBox(QStringLiteral("Il database %1 è in sola lettura (file protetto o supporto non "
                                  "scrivibile): i progetti si possono consultare ma il "
                                  "salvataggio è disabilitato.")
                       .arg(QDir::toNativeSeparators(gDb->path())),
                   MsgButtons::Ok, MsgIcon::Information);
        }
        return window;
    } catch (const RunError& e) {
        gDb.reset();
        if (err::isExpectedSituation(e.number())) {
            showSituation(e);
        } else {
            reportUnexpected(e.description());
        }
    } catch (const std::exception& e) {
        gDb.reset();
        reportUnexpected(QString::fromLocal8Bit(e.what()));
    }
    return nullptr;
}

}  // namespace solvan::ui
