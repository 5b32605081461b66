// The frame window of the program: menus, the button strip, the banner and the status bar.
// It holds no data of its own; every window it opens is modal. Closing it (by "&Esci" or its
// close box) releases the database and ends the program.
#pragma once

#include <QMainWindow>

class QAction;
class QMenu;
class QToolButton;

namespace solvan::ui {

class MDIfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIfrmMain(QWidget* parent = nullptr);
    ~MDIfrmMain() override;

    // Handlers of the commands, public so that tests and the windows opened from here can
    // drive them as the user would.
    void mnuApri_Click();
    void mnuSalva_Click();
    void mnuCancella_Click();
    void mnuesci_Click();
    void mnuSemplice_Click();
    void mnuAbout_Click();
    void cmdAT_Click();
    void mnuAnaFina_Click();
    void mnuReport_Click();
    void mnuAzienda_Click();
    void mnuImporta_Click();
    void mnuViserie_Click();
    void mnuDirCurr_Click();

    // "Solvan - maker - project name" (or "nuovo progetto").
    void refreshTitle();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MDIForm_Load();
    void MDIForm_Unload();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, bool enabled,
                     void (MDIfrmMain::*handler)());
    QToolButton* addButton(const char* name, const QString& caption, const QString& icon,
                           bool enabled, void (MDIfrmMain::*handler)());

    bool unloaded_ = false;
};

// Every window whose title names the current project shows its name again (after OK, Salva,
// Applica, Apri, Cancella).
void refreshProjectTitles();

// A short note about the archive ("Progetto «X» salvato.") in the main window's status bar.
void showProjectStatus(const QString& text);

// True when the confirmed design may be dropped: it is saved, or there is none, or the
// designer answers Yes to `question`.
bool mayDiscardConfirmedDesign(const QString& question);

}  // namespace solvan::ui
