// Qt's own texts in Italian: the buttons of message boxes ("Sì", "No", "Annulla"), the file
// dialogs, the context menu of text fields. They come from the translations Debian ships with
// Qt (package qt6-translations-l10n); without them Qt speaks English and nothing else fails.
// The command-line tools load them too, for the headings of their --help.
#pragma once

class QCoreApplication;

namespace solvan {

// Loads Qt's Italian translations into the application; false when they are not installed.
bool installQtItalian(QCoreApplication& app);

}  // namespace solvan
