// "Cartelle": where the archive and the settings live, and the archive's copies.
//
// The flow:
//
//   show       the database file in use (glb::gPathDb) and the settings file
//              (CRegSettings::location), full paths.
//   Apri archivio...   the chosen file is opened and checked as start-up checks it
//              (data::openCheckedArchive: held exclusively, schema, quick check, key, digest);
//              only then is the current archive released and the new one takes its place in
//              the shared state and in the settings (PathDbPrivate), so the next start opens it
//              too. A refusal leaves the current archive held and says why.
//   Salva una copia... a consistent copy through SQLite's backup into a temporary file,
//              renamed into place (data::copyArchive).
//   Ripristina da una copia... after a question, the chosen copy is checked and written into
//              the held archive in one transaction, a dated copy of the current content kept
//              beside it (data::restoreArchive).
//
// Who refreshes: after a switch or a restore the price parameters are read again and an open
// sizing window reads its lists again (frmUno::reloadReferenceLists).
#pragma once

#include <QDialog>

class QLabel;

namespace solvan::ui {

class frmCartelle : public QDialog {
    Q_OBJECT
public:
    explicit frmCartelle(QWidget* parent = nullptr);

    // The commands, with the file already chosen (the buttons ask for it). True when done.
    bool openArchive(const QString& path);
    bool saveCopy(const QString& path);
    bool restoreCopy(const QString& path);

    QLabel* databaseLabel() const { return lblDatabase_; }
    QLabel* settingsLabel() const { return lblSettings_; }

private:
    void refresh();
    void afterSwitch();

    QLabel* lblDatabase_ = nullptr;
    QLabel* lblSettings_ = nullptr;
};

}  // namespace solvan::ui
