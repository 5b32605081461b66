// One running copy per archive.
//
// The copy that holds an archive listens on a local socket named after the archive's canonical
// path (and the user). A second copy started on the same archive finds it there before it even
// tries the database, asks it to bring its main window to the front, says so and ends: being
// already open is an ordinary situation, not a program fault.
#pragma once

#include <QString>

class QWidget;

namespace solvan::ui {

// The local socket name for the archive at `databasePath`.
QString instanceServerName(const QString& databasePath);

// Asks the copy holding `databasePath` (if any) to raise and activate its main window.
// True when a running copy answered.
bool raiseRunningInstance(const QString& databasePath);

// Listens for later copies on the archive at `databasePath` and raises `window` when one asks.
// The server lives as long as the window. Call only while holding the archive exclusively:
// a socket left by a copy that crashed is then known to be stale and is replaced.
void listenForOtherInstances(const QString& databasePath, QWidget* window);

}  // namespace solvan::ui
