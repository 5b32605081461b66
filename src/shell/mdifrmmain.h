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

}  // namespace solvan::ui
