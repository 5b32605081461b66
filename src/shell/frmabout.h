// The About box: title, version, description, and a button that starts the system's
// information program where one is installed.
#pragma once

#include <QDialog>

class QLabel;

namespace solvan::ui {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Starts the system-information program, or tells the user none can be started.
    static void StartSysInfo();

    // The program StartSysInfo would start: the path in the settings (section "SysInfo",
    // value "PATH") when it names an executable file, else the first known system-information
    // program on the search path; empty when there is none.
    static QString sysInfoProgram();

private:
    void Form_Load();
    QLabel* lblTitle_;
    QLabel* lblVersion_;
};

}  // namespace solvan::ui
