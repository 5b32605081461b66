/*
 * Carries out the Cartelle dialog's commands. Each button asks for a file in the folder of
 * glb::gPathDb and passes it to openArchive, saveCopy or restoreCopy, which can also be called
 * directly with a path. Every archive operation runs inside reportFailures, so a failure is
 * reported and the command returns false before afterSwitch runs. A successful open or restore
 * ends in afterSwitch, which reloads the price parameters, lets an open sizing window reload its
 * lists, and updates the two path labels.
 */
#include "archives/frmcartelle.h"

#include "core/regsettings.h"
#include "data/archivecopy.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace solvan::ui {

namespace {

// The same filter is used by all three file dialogs; its first entry is the one selected at first.
const QString kFilter = QStringLiteral("Archivi Solvan (*.db *.bak);;Tutti i file (*)");

}  // namespace

frmCartelle::frmCartelle(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCartelle"));
    setWindowTitle(QStringLiteral("Cartelle"));
    lblDatabase_ = new QLabel(this);
    lblDatabase_->setObjectName(QStringLiteral("lblDatabase"));
    lblSettings_ = new QLabel(this);
    lblSettings_->setObjectName(QStringLiteral("lblImpostazioni"));
    // Selectable so that a full path can be copied from the dialog.
    for (QLabel* l : {lblDatabase_, lblSettings_}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Archivio (database):"), lblDatabase_);
    form->addRow(QStringLiteral("Impostazioni:"), lblSettings_);

    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Not auto-default, so a button taking the focus does not also become the button that
        // Enter presses.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* open = button(QStringLiteral("cmdApri"), QStringLiteral("&Apri archivio..."));
    QPushButton* copy = button(QStringLiteral("cmdCopia"), QStringLiteral("&Salva una copia..."));
    QPushButton* restore =
        button(QStringLiteral("cmdRipristina"), QStringLiteral("&Ripristina da una copia..."));
    QPushButton* close = button(QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    connect(open, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Apri archivio"),
                                                          QFileInfo(glb::gPathDb).path(), kFilter);
        // An empty path means the file dialog was cancelled; nothing is opened.
        if (!path.isEmpty()) {
            openArchive(path);
        }
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Salva una copia"), QFileInfo(glb::gPathDb).path(), kFilter);
        if (!path.isEmpty()) {
            saveCopy(path);
        }
    });
    connect(restore, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Ripristina da una copia"), QFileInfo(glb::gPathDb).path(),
            kFilter);
        if (!path.isEmpty()) {
            restoreCopy(path);
        }
    });
    // Chiudi only closes, because every command has already done its work.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(copy);
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Runs last, after the labels exist, so they show the paths in use when the dialog first
    // appears.
    refresh();
}

void frmCartelle::refresh() {
    // With no archive held, the configured path is shown instead of the open file's path.
    lblDatabase_->setText(QDir::toNativeSeparators(glb::gDb ? glb::gDb->path() : glb::gPathDb));
    lblSettings_->setText(glb::gRegSettings ? QDir::toNativeSeparators(glb::gRegSettings->location())
                                            : QString());
}

void frmCartelle::afterSwitch() {
    // A failure to reload the prices is reported, but the sizing window and the labels are still
    // refreshed.
    reportFailures([] { glb::loadPriceParameters(); });
    if (frmUno* sizing = frmUno::loaded()) {
        sizing->reloadReferenceLists();
    }
    refresh();
}

bool frmCartelle::openArchive(const QString& path) {
    std::unique_ptr<data::Database> next;
    // `next` is assigned only if the open and checks succeed, so a refused file never replaces
    // glb::gDb.
    if (!reportFailures([&] { next = data::openCheckedArchive(path, glb::gKeyPublic); })) {
        return false;  // the current archive stays held
    }
    glb::gDb = std::move(next);  // the former one is released here, the new one already held
    // The path is taken from the opened database rather than from the argument.
    glb::gPathDb = glb::gDb->path();
    if (glb::gRegSettings) {
        // Stored as an absolute path, so the next start finds the file whatever its working
        // directory.
        glb::gRegSettings->SaveSetting(QLatin1String(CRegSettings::kSectionDataBase),
                                       QLatin1String(CRegSettings::kPathDbPrivate),
                                       QFileInfo(glb::gPathDb).absoluteFilePath());
    }
    afterSwitch();
    return true;
}

bool frmCartelle::saveCopy(const QString& path) {
    if (!glb::gDb) {
        return false;
    }
    return reportFailures([&] { data::copyArchive(glb::gDb->sql(), path); });
}

bool frmCartelle::restoreCopy(const QString& path) {
    if (!glb::gDb) {
        return false;
    }
    if (MsgBox(QStringLiteral("Sostituire l'archivio in uso con la copia %1? Una copia datata "
                              "dell'archivio attuale resta nella sua cartella.")
                   .arg(QDir::toNativeSeparators(path)),
               MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes) {
        return false;
    }
    QString dated;
    // `dated` receives the path of the copy of the previous content, which the message below
    // reports.
    if (!reportFailures([&] { dated = data::restoreArchive(*glb::gDb, path, glb::gKeyPublic); })) {
        return false;
    }
    // Runs even though glb::gDb is the same object, because its content has changed.
    afterSwitch();
    MsgBox(QStringLiteral("Archivio ripristinato. La copia dell'archivio precedente è %1.")
               .arg(QDir::toNativeSeparators(dated)),
           MsgButtons::Ok, MsgIcon::Information);
    return true;
}

}  // namespace solvan::ui
