/*
 * Builds the modal About dialog: icon, title, version, description and climate-data credits above
 * a separator, with an empty disclaimer label and the OK and system-information buttons below. The
 * constructor creates the widgets, lays them out at a fixed size and then calls Form_Load, which
 * fills in the title and the full version from the program's identity. The system-information
 * button asks sysInfoProgram for a tool and starts it detached. When no tool is found or it fails
 * to start, a message box says the information is unavailable.
 */
#include "frmabout.h"

#include "core/regsettings.h"
#include "data/localitysource.h"
#include "shell/appinfo.h"
#include "shell/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace solvan::ui {

namespace {

// A sunken horizontal rule owned by parent, placed between the text block and the button row.
QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// An empty path is rejected before the file system is asked; a folder, or a file without execute
// permission, is rejected too.
bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Informazioni su Solvan"));
    setModal(true);

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(QIcon(QStringLiteral(":/images/solvan.svg")).pixmap(48, 48));
    picIcon->setAlignment(Qt::AlignTop);

    lblTitle_ = new QLabel(this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle_->font();
    // Title at 1.6 times the inherited point size, bold, e.g. 9 pt becomes 14.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle_->setFont(big);
    lblVersion_ = new QLabel(this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    auto* lblDescription = new QLabel(app::description(), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setMinimumWidth(340);
    // Although empty, it takes the bottom row's stretch, so the button column stays at the right
    // edge.
    auto* lblDisclaimer = new QLabel(QString(), this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* cmdSysInfo = new QPushButton(QStringLiteral("&Informazioni di sistema..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    // The sources of the climate data, as their licences ask.
    auto* lblCrediti = new QLabel(QString::fromUtf8(data::kDataCredit), this);
    lblCrediti->setObjectName(QStringLiteral("lblCrediti"));
    lblCrediti->setWordWrap(true);
    lblCrediti->setMinimumWidth(340);
    QFont small = lblCrediti->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblCrediti->setFont(small);

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle_);
    text->addWidget(lblVersion_);
    text->addSpacing(6);
    text->addWidget(lblDescription);
    text->addSpacing(4);
    text->addWidget(lblCrediti);
    auto* top = new QHBoxLayout;
    top->addWidget(picIcon);
    top->addSpacing(10);
    top->addLayout(text, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblDisclaimer, 1);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(separator(this));
    layout->addLayout(bottom);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it; the
    // wrapped labels' 340-pixel minimum widths set the width of the text column.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last because it writes into lblTitle_ and lblVersion_, which must already exist.
    Form_Load();
}

void frmAbout::Form_Load() {
    lblTitle_->setText(app::title());
    lblVersion_->setText(QStringLiteral("Versione ") + app::fullVersion());
}

void frmAbout::cmdOK_Click() {
    accept();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

QString frmAbout::sysInfoProgram() {
#ifdef Q_OS_WIN
    // The system-information tool's own registration: its full path, else its folder.
    const QSettings tool(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
        QSettings::NativeFormat);
    // A missing or empty value fails the isFile test, so the search falls through to the folder
    // registration.
    const QString path = tool.value(QStringLiteral("PATH")).toString();
    if (QFileInfo(path).isFile()) {
        return path;
    }
    const QSettings location(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location"),
        QSettings::NativeFormat);
    const QString folder = location.value(QStringLiteral("MSINFO")).toString();
    const QString exe = folder + QStringLiteral("\\MSINFO32.EXE");
    // The emptiness test keeps a missing folder from turning into a bare relative file name.
    if (!folder.isEmpty() && QFileInfo(exe).isFile()) {
        return exe;
    }
    return {};
#else
    // Elsewhere, a path stored in the program's own settings, located by title, company and the
    // major.minor version, is tried before any desktop tool.
    CRegSettings settings;
    settings.setAppName(app::title());
    settings.setCompany(app::company());
    settings.setAppVersion(app::settingsVersion());
    const QString configured =
        settings.GetSetting(QStringLiteral("SysInfo"), QStringLiteral("PATH"));
    if (isExecutableFile(configured)) {
        return configured;
    }
    // The desktops' own system-information programs, most specific first.
    for (const char* name : {"hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor",
                             "xfce4-taskmanager", "mate-system-monitor"}) {
        // findExecutable searches the executable search path; the first name that resolves is
        // returned.
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
#endif
}

void frmAbout::StartSysInfo() {
    const QString program = sysInfoProgram();
    // No arguments are passed, and the detached tool outlives the dialog; a failed start gets the
    // same message as finding no tool.
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        MsgBox(QStringLiteral("Informazioni sul sistema non disponibili in questa fase."));
    }
}

}  // namespace solvan::ui
