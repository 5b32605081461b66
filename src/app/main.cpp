// Solvan: first sizing of grid-connected photovoltaic plants.
#include "shell/appinfo.h"
#include "shell/startup.h"
#include "core/qttranslations.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Uso: solvan [--help | --version]\n"
    "Apre la finestra principale di Solvan, primo dimensionamento di impianti fotovoltaici\n"
    "connessi in rete. Non accetta file: i progetti si aprono dal menu Progetto.\n\n"
    "  -h, --help     questo aiuto\n"
    "  -v, --version  la versione del programma\n\n"
    "Al primo avvio, senza impostazioni o senza database, crea il database e le impostazioni\n"
    "dell'utente e ne mostra la posizione.\n\n"
    "Uscita: 0 finestra chiusa normalmente, 1 avvio non riuscito (il motivo è stato mostrato).\n";

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before any window system is touched: they work without a screen.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("solvan %s\n", qUtf8Printable(solvan::app::fullVersion()));
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(solvan::app::company());
    QApplication::setApplicationName(solvan::app::title());
    QApplication::setApplicationVersion(solvan::app::fullVersion());
    // The icon the desktop's theme knows, the built-in one where the package is not installed.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("example.norvesta.solvan"),
                                                 QIcon(QStringLiteral(":/images/solvan.svg"))));
    // Lets the desktop match the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.norvesta.solvan"));
    solvan::installQtItalian(app);
    if (solvan::ui::Main() == nullptr) {
        return 1;
    }
    return QApplication::exec();
}
