// Solvan: first sizing of grid-connected photovoltaic plants.
#include "shell/startup.h"
#include "shell/translations.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvesta"));
    QApplication::setApplicationName(QStringLiteral("Solvan"));
    QApplication::setApplicationVersion(QStringLiteral(SOLVAN_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/solvan.svg")));
    solvan::ui::installQtItalian(app);
    if (solvan::ui::Main() == nullptr) {
        return 1;
    }
    return QApplication::exec();
}
