// The program's identity: title, company and version, used for the settings path, captions
// and message titles.
#pragma once

#include <QString>

namespace solvan::app {

inline QString title() {
    return QStringLiteral("Solvan");
}
inline QString company() {
    return QStringLiteral("Norvesta");
}
// The version is the CMake project() version, passed in by the build (src/CMakeLists.txt); the
// package, the manual pages and the release notes take it from the same place.
inline constexpr int kVersionMajor = SOLVAN_VERSION_MAJOR;
inline constexpr int kVersionMinor = SOLVAN_VERSION_MINOR;
inline constexpr int kVersionRevision = SOLVAN_VERSION_PATCH;

// "1.2": the part of the version that names the settings location.
inline QString settingsVersion() {
    return QString::number(kVersionMajor) + QLatin1Char('.') + QString::number(kVersionMinor);
}
// "1.2.0"
inline QString fullVersion() {
    return settingsVersion() + QLatin1Char('.') + QString::number(kVersionRevision);
}
inline QString description() {
    return QStringLiteral(
        "Programma di calcolo per un primo dimensionamento di impianti fotovoltaici connessi in "
        "rete.");
}
// The maker's contact line of the main window's status bar.
inline QString contactLine() {
    return QStringLiteral("Norvesta - assistenza tecnica: assistenza@norvesta.example");
}

}  // namespace solvan::app
