#include "startup.h"

#include "core/numbers.h"
#include "core/regsettings.h"
#include "shell/appinfo.h"
#include "shell/mdifrmmain.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"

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

        const QString section = QLatin1String(CRegSettings::kSectionDataBase);
        gPathDb = gRegSettings->GetSetting(section, QLatin1String(CRegSettings::kPathDbPrivate),
                                           QStringLiteral("0"));
        gKeyPublic = num::parseInt32(gRegSettings->GetSetting(
            section, QLatin1String(CRegSettings::kKeyPublic), QStringLiteral("0")));

        if (gPathDb == QLatin1String("0")) {
            MsgBox(QStringLiteral("Attenzione errore nel registro di configurazione."),
                   MsgButtons::Ok, MsgIcon::Critical);
            return nullptr;
        }

        gDb = data::Database::openExclusive(gPathDb);
        auto* window = new MDIfrmMain();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        qCInfo(lcStartup) << "main window shown";
        return window;
    } catch (const RunError& e) {
        gDb.reset();
        reportUnexpected(e.description());
    } catch (const std::exception& e) {
        gDb.reset();
        reportUnexpected(QString::fromLocal8Bit(e.what()));
    }
    return nullptr;
}

}  // namespace solvan::ui
