/*
 * Builds the program's frame window. The constructor makes the menus and the button strip through
 * addItem and addButton, which tie each command to a member handler, then sets the banner
 * workspace and the status bar and calls MDIForm_Load. Most commands run a dialog with exec() and
 * return when it closes; the sizing window is raised instead. The state shared with the rest of
 * the program is global: glb::gDb decides whether the writing commands are allowed, and
 * glb::gConfermato with glb::gDaSalvare decide whether opening or leaving asks first. Closing or
 * destroying the window releases the database once, guarded by unloaded_.
 */
#include "mdifrmmain.h"

#include "archives/frmarchivi.h"
#include "archives/frmcartelle.h"
#include "data/dialogs/dlgapri.h"
#include "data/dialogs/dlgdelete.h"
#include "data/dialogs/dlgsalva.h"
#include "data/localityupdate.h"
#include "finance/frmfinanza.h"
#include "localities/importers.h"
#include "report/companydata.h"
#include "report/offerpreview.h"
#include "shell/appinfo.h"
#include "shell/messages.h"
#include "shell/frmabout.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

namespace solvan::ui {

namespace {

// The client area: the banner on the system's workspace colour.
class Workspace : public QWidget {
public:
    explicit Workspace(QWidget* parent)
        : QWidget(parent), banner_(QStringLiteral(":/images/banner.svg")) {
        setObjectName(QStringLiteral("Workspace"));
        // The colour comes from the palette's Dark role, and the widget paints it itself only
        // because autoFillBackground is on.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Dark));
        setPalette(p);
        // A minimum of 400 x 120 keeps the area larger than the 379 x 73 banner, so the centring
        // offsets in paintEvent never go negative.
        setMinimumSize(400, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The banner keeps a fixed logical size and is centred. In an 800 x 480 area its top left
        // is ((800-379)/2, (480-73)/2) = (210, 203), because integer division drops the half
        // pixel.
        const QSize size(379, 73);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        banner_.render(&painter, target);
    }

private:
    // Loaded once from the resource when the widget is built; every paint reuses the same
    // renderer.
    QSvgRenderer banner_;
};

}  // namespace

MDIfrmMain::MDIfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIfrmMain"));
    setWindowIcon(QIcon(QStringLiteral(":/images/solvan.svg")));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // Each item gets an object name so that MDIForm_Load can find it with findChild. Every item
    // here starts enabled; the read-only case turns some off afterwards.
    addItem(file, "mnuApri", QStringLiteral("&Apri..."), true, &MDIfrmMain::mnuApri_Click);
    addItem(file, "mnuSalva", QStringLiteral("&Salva..."), true, &MDIfrmMain::mnuSalva_Click);
    addItem(file, "mnuCancella", QStringLiteral("&Cancella..."), true,
            &MDIfrmMain::mnuCancella_Click);
    file->addSeparator()->setObjectName(QStringLiteral("mnurem1"));
    addItem(file, "mnuesci", QStringLiteral("&Esci"), true, &MDIfrmMain::mnuesci_Click);

    QMenu* project = menuBar()->addMenu(QStringLiteral("&Progetto"));
    project->setObjectName(QStringLiteral("mnuProgetto"));
    addItem(project, "mnuSemplice", QStringLiteral("Analisi &Tecnica"), true,
            &MDIfrmMain::mnuSemplice_Click);
    addItem(project, "mnuAnaFina", QStringLiteral("Analisi &Finanziaria"), true,
            &MDIfrmMain::mnuAnaFina_Click);
    addItem(project, "mnuReport", QStringLiteral("&Report"), true, &MDIfrmMain::mnuReport_Click);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Strumenti"));
    tools->setObjectName(QStringLiteral("mnuTool"));
    tools->menuAction()->setObjectName(QStringLiteral("mnuToolAction"));
    addItem(tools, "mnuDirCurr", QStringLiteral("&Cartelle"), true, &MDIfrmMain::mnuDirCurr_Click);
    addItem(tools, "mnuViserie", QStringLiteral("&Gli Archivi"), true, &MDIfrmMain::mnuViserie_Click);
    tools->addSeparator();
    addItem(tools, "mnuImporta", QStringLiteral("&Importa località..."), true,
            &MDIfrmMain::mnuImporta_Click);
    addItem(tools, "mnuAzienda", QStringLiteral("Dati &azienda..."), true,
            &MDIfrmMain::mnuAzienda_Click);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addItem(help, "mnuAbout", QStringLiteral("&Informazioni su Solvan"), true,
            &MDIfrmMain::mnuAbout_Click);

    // Button strip: three picture buttons of 110 x 49 pixels, icon above caption.
    auto* strip = new QToolBar(this);
    strip->setObjectName(QStringLiteral("ButtonStrip"));
    strip->setMovable(false);
    strip->setFloatable(false);
    strip->setIconSize(QSize(24, 24));
    strip->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    strip->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, strip);
    // This button goes through cmdAT_Click, which forwards to mnuSemplice_Click. The other two
    // buttons connect straight to the menu handlers.
    strip->addWidget(addButton("cmdAT", QStringLiteral("Analisi &Tecnica"),
                               QStringLiteral(":/images/analisi-tecnica.svg"), true,
                               &MDIfrmMain::cmdAT_Click));
    // One accelerator per letter in the window: F is the File menu's.
    strip->addWidget(addButton("cmdAF", QStringLiteral("Analisi Fi&nanziaria"),
                               QStringLiteral(":/images/analisi-finanziaria.svg"), true,
                               &MDIfrmMain::mnuAnaFina_Click));
    strip->addWidget(addButton("cmdRP", QStringLiteral("&Report"),
                               QStringLiteral(":/images/report.svg"), true,
                               &MDIfrmMain::mnuReport_Click));

    // setCentralWidget gives the main window ownership of the workspace.
    setCentralWidget(new Workspace(this));

    // Status bar: the maker's contact line with its icon; nothing changes it.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(true);
    auto* panel = new QWidget(bar);
    panel->setObjectName(QStringLiteral("sbStatusBarPanel1"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(panel);
    icon->setPixmap(QIcon(QStringLiteral(":/images/status.svg")).pixmap(16, 16));
    auto* text = new QLabel(app::contactLine(), panel);
    text->setObjectName(QStringLiteral("lblContatto"));
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch(1);
    panel->setToolTip(app::contactLine());
    // Added with addWidget rather than addPermanentWidget, so a showProjectStatus message hides
    // the contact line while it is shown, and the line returns when the message times out.
    bar->addWidget(panel, 1);

    // Must run after the menus exist, because it looks up the Salva and Cancella actions by their
    // object names.
    MDIForm_Load();
    resize(800, 560);
}

MDIfrmMain::~MDIfrmMain() {
    // Harmless after closeEvent, because MDIForm_Unload returns at once once unloaded_ is set.
    MDIForm_Unload();
}

QAction* MDIfrmMain::addItem(QMenu* menu, const char* name, const QString& caption, bool enabled,
                             void (MDIfrmMain::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    // A null handler leaves the item with no connection, so triggering it does nothing.
    if (handler != nullptr) {
        connect(action, &QAction::triggered, this, handler);
    }
    return action;
}

QToolButton* MDIfrmMain::addButton(const char* name, const QString& caption, const QString& icon,
                                   bool enabled, void (MDIfrmMain::*handler)()) {
    // Parented to the main window; the toolbar's addWidget then places the button in the strip.
    // The fixed 110 x 49 size keeps all three buttons equal whatever their caption.
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(QIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(110, 49);
    button->setEnabled(enabled);
    if (handler != nullptr) {
        connect(button, &QToolButton::clicked, this, handler);
    }
    return button;
}

void MDIfrmMain::MDIForm_Load() {
    refreshTitle();
    // An archive on a read-only file or medium is for consultation: nothing can be written.
    if (glb::gDb && glb::gDb->readOnly()) {
        // Only Salva and Cancella are turned off. Importa is not, so its handler repeats the
        // read-only check itself.
        for (const char* name : {"mnuSalva", "mnuCancella"}) {
            QAction* a = findChild<QAction*>(QLatin1String(name));
            a->setEnabled(false);
            a->setToolTip(QStringLiteral("Archivio in sola lettura"));
        }
    }
}

void MDIfrmMain::refreshTitle() {
    const bool readOnly = glb::gDb && glb::gDb->readOnly();
    // The title is application title, company and project name joined by " - ", with " (sola
    // lettura)" added when the open archive cannot be written.
    setWindowTitle(app::title() + QStringLiteral(" - ") + app::company() + QStringLiteral(" - ") +
                   glb::projectDisplayName() +
                   (readOnly ? QStringLiteral(" (sola lettura)") : QString()));
}

void refreshProjectTitles() {
    // Every top-level main window is refreshed, then the sizing window, but only when
    // frmUno::loaded() returns one.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MDIfrmMain*>(w)) {
            main->refreshTitle();
        }
    }
    if (frmUno* sizing = frmUno::loaded()) {
        sizing->refreshTitle();
    }
}

void showProjectStatus(const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MDIfrmMain*>(w)) {
            // The note stays for 8000 ms, then the status bar's own widgets show again.
            main->statusBar()->showMessage(text, 8000);
        }
    }
}

bool mayDiscardConfirmedDesign(const QString& question) {
    // The designer is asked only when a design is confirmed and also still unsaved; in any other
    // case dropping it is allowed. With SOLVAN_NONINTERACTIVE set, MsgBox answers No, so the
    // result is false.
    if (!glb::gConfermato || !glb::gDaSalvare) {
        return true;
    }
    return MsgBox(question, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
}

// Releases the database: from here on another program may open the file.
void MDIfrmMain::MDIForm_Unload() {
    // The flag makes the release happen once, whether it is reached first from closeEvent or from
    // the destructor.
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // Resetting the global is what releases the database and lets another program open the file.
    glb::gDb.reset();
}

// Leaving with a confirmed design that the archive does not hold asks first.
void MDIfrmMain::closeEvent(QCloseEvent* event) {
    // Once the window is unloaded it closes without asking. event->ignore keeps the window open,
    // and close() then returns false to mnuesci_Click.
    if (!unloaded_ &&
        !mayDiscardConfirmedDesign(QStringLiteral("Il progetto confermato non è stato salvato. "
                                                  "Uscire senza salvarlo?"))) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}

// Picking a project and confirming with OK resumes it in the sizing window.
void MDIfrmMain::mnuApri_Click() {
    // The question comes before the dialog, so a No leaves the current design untouched. Only an
    // accepted dialog goes on into the sizing window.
    if (!mayDiscardConfirmedDesign(QStringLiteral("Il progetto confermato non è stato salvato. "
                                                  "Aprire un altro progetto senza salvarlo?"))) {
        return;
    }
    DlgApri dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        mnuSemplice_Click();
    }
}

void MDIfrmMain::mnuSalva_Click() {
    // Saving needs a confirmed design; without one the user only gets the hint to confirm with OK.
    if (!glb::gConfermato) {
        MsgBox(QStringLiteral("Nessun progetto da salvare: confermare il dimensionamento con OK."),
               MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    DlgSalva dialog(this);
    dialog.exec();
}

void MDIfrmMain::mnuCancella_Click() {
    DlgDelete dialog(this);
    dialog.exec();
}
// The sizing window is application-modal: while it (or the composition detail it hands over
// to) is up, the main window takes no input.
void MDIfrmMain::mnuSemplice_Click() {
    // The same frmUno::instance() is asked for on every call. show, raise and activateWindow bring
    // it to the front whether it was hidden or already open behind other windows.
    frmUno* sizing = frmUno::instance();
    sizing->show();
    sizing->raise();
    sizing->activateWindow();
}

void MDIfrmMain::cmdAT_Click() { mnuSemplice_Click(); }

// The analysis of the design the sizing window shows; its parameters belong to the current
// project.
// The offer of the design the sizing window shows, in a print preview.
void MDIfrmMain::mnuReport_Click() { showOfferPreview(this); }

// A locality of the designer's own from a PVGIS or EPW file: it joins the list at once,
// with its source in the provenance line.
void MDIfrmMain::mnuImporta_Click() {
    // Checked here because MDIForm_Load leaves this command enabled on a read-only archive.
    if (glb::gDb && glb::gDb->readOnly()) {
        MsgBox(QStringLiteral("L'archivio è in sola lettura: non si possono aggiungere località."),
               MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Importa località"), QString(),
        QStringLiteral("Dati climatici PVGIS ed EPW (*.csv *.json *.epw *.gz);;Tutti i file (*)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) {
        return;
    }
    localities::ImportedClimate climate;
    // Failures of the importer arrive as RunError and are shown as a warning, and nothing is
    // added.
    try {
        climate = localities::importClimateFile(file);
    } catch (const RunError& e) {
        MsgBox(e.description(), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Importa località"), QStringLiteral("Nome della nuova località:"),
        QLineEdit::Normal, QFileInfo(file).completeBaseName().toUpper(), &ok);
    // A cancelled dialog, or a name made only of spaces, stops the import.
    if (!ok || name.trimmed().isEmpty()) {
        return;
    }
    data::ImportRequest request{file, name, climate.elevation};
    // The altitude is asked for only when the file gives none. The range is -10 to 4900 m in steps
    // of 1, starting at 0; cancelling stops the import.
    if (!request.altitude) {
        const int metres = QInputDialog::getInt(
            this, QStringLiteral("Importa località"),
            QStringLiteral("Il file non riporta l'altitudine: altitudine del luogo [m s.l.m.]:"), 0,
            -10, 4900, 1, &ok);
        if (!ok) {
            return;
        }
        request.altitude = metres;
    }
    // A failure here is reported through S_MostraErrore. The sizing window reloads its list and
    // the confirmation appears only after importLocality returns.
    reportFailures([&] {
        const data::ImportResult r = data::importLocality(*glb::gDb, glb::gKeyPublic, request);
        if (frmUno* sizing = frmUno::loaded()) {
            sizing->reloadLocalities();
        }
        MsgBox(QStringLiteral("Località «%1» aggiunta (%2).\nCopia dell'archivio precedente: %3")
                   .arg(r.name, r.provenance, QDir::toNativeSeparators(r.backup)),
               MsgButtons::Ok, MsgIcon::Information);
    });
}

// The archive's own catalogue: kits, prices and parameters, surfaces, localities.
void MDIfrmMain::mnuViserie_Click() {
    frmArchivi window(this);
    window.exec();
}

// Where the archive and the settings live; another archive, a copy, a restore.
void MDIfrmMain::mnuDirCurr_Click() {
    frmCartelle window(this);
    window.exec();
    // The title is rebuilt after the dialog closes, because the archive or project it names may
    // have changed there.
    refreshTitle();
}

void MDIfrmMain::mnuAzienda_Click() {
    DlgAzienda dialog(this);
    dialog.exec();
}

void MDIfrmMain::mnuAnaFina_Click() {
    frmFinanza window(this);
    window.exec();
}

void MDIfrmMain::mnuesci_Click() {
    // quit runs only when closeEvent accepted the close; an answer of No to the unsaved-design
    // question keeps the program running.
    if (close()) {
        QApplication::quit();
    }
}

void MDIfrmMain::mnuAbout_Click() {
    frmAbout about(this);
    about.exec();
}

}  // namespace solvan::ui
