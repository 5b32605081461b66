/*
 * Loads Qt's own Italian catalogue from Qt's translation folder and installs it on the
 * application.
 */
#include "core/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace solvan {

bool installQtItalian(QCoreApplication& app) {
    // The translator is parented to the application so it lives as long as the application does;
    // when loading fails it is deleted here instead.
    auto* translator = new QTranslator(&app);
    // "qt_it" bundles qtbase_it and the other modules' catalogues Debian installs.
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace solvan
