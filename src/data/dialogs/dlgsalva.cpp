#include "dlgsalva.h"

#include "data/projects.h"
#include "shell/messages.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"
#include "shell/textfield.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace solvan::ui {

DlgSalva::DlgSalva(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgSalva"));
    setWindowTitle(QStringLiteral("Salva"));
    setModal(true);

    cboNomePro_ = new QComboBox(this);
    cboNomePro_->setObjectName(QStringLiteral("cboNomePro"));
    cboNomePro_->setMaxVisibleItems(20);
    // The width follows a typical name, not the longest of thousands of entries.
    cboNomePro_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboNomePro_->setMinimumContentsLength(32);
    cboNomePro_->setToolTip(QStringLiteral("Progetti già salvati"));
    txtnomePro_ = new TextField(this);
    txtnomePro_->setObjectName(QStringLiteral("txtnomePro"));
    txtnomePro_->setMinimumWidth(320);
    txtnomePro_->setPlaceholderText(QStringLiteral("NOME DEL NUOVO PROGETTO"));
    // Names are typed in upper case, up to 255 characters.
    txtnomePro_->setKeyFilter({255, keymode::UpperCase, {}});
    installFocusColouring(txtnomePro_);
    txtUtente_ = new QLineEdit(this);
    txtUtente_->setObjectName(QStringLiteral("txtUtente"));
    txtNote_ = new QLineEdit(this);
    txtNote_->setObjectName(QStringLiteral("txtNote"));
    lblLuogo_ = new QLabel(this);
    lblLuogo_->setObjectName(QStringLiteral("lblLuogo"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this,
            [this] { reportFailures([this] { OKButton_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &DlgSalva::CancelButton_Click);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Salva progetto:"), this), 0, 0);
    grid->addWidget(txtnomePro_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Progetti salvati:"), this), 1, 0);
    grid->addWidget(cboNomePro_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Provincia:"), this), 2, 0);
    grid->addWidget(lblLuogo_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Utente:"), this), 3, 0);
    grid->addWidget(txtUtente_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Note:"), this), 4, 0);
    grid->addWidget(txtNote_, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    reportFailures([this] { Form_Load(); });
}

void DlgSalva::Form_Load() {
    const QList<data::ProjectName> names = data::Projects(glb::gDb->sql()).names();
    auto* model = new QStandardItemModel(int(names.size()), 1, cboNomePro_);
    for (int row = 0; row < names.size(); ++row) {
        auto* item = new QStandardItem(names[row].NomeProgetto);
        item->setData(names[row].id, Qt::UserRole);
        model->setItem(row, 0, item);
    }
    cboNomePro_->setModel(model);
    cboNomePro_->setCurrentIndex(names.isEmpty() ? -1 : 0);
    lblLuogo_->setText(glb::gLuogo);
    txtUtente_->setText(glb::gUtente);
    txtNote_->setText(glb::gNote);
}

void DlgSalva::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reportFailures([this] {
        txtnomePro_->setFocus();
        recordActivation(this);
    });
}

void DlgSalva::OKButton_Click() {
    using namespace glb;
    // Blanks around a name are never part of it: "CASA " and "CASA" are one project.
    const QString name = txtnomePro_->text().trimmed();
    // Against the list loaded when the dialog opened, exactly: the dialog stays open for
    // another name.
    for (int i = 0; i < cboNomePro_->count(); ++i) {
        if (cboNomePro_->itemText(i) == name) {
            MsgBox(QStringLiteral("Nome già presente."), MsgButtons::Ok, MsgIcon::Warning);
            return;
        }
    }
    // Nothing to save: no design confirmed or opened (the main window says so before opening
    // this dialog).
    if (gLuogo.isEmpty()) {
        accept();
        return;
    }
    // Nothing typed, or blanks only: refused, the dialog stays open for a real name.
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("Il nome del progetto non può essere vuoto: scrivere un nome."),
               MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (MsgBox(QStringLiteral("Inserire un nuovo progetto?"), MsgButtons::YesNo) != MsgResult::Yes) {
        accept();
        return;
    }
    data::Projects projects(gDb->sql());
    if (projects.nameExists(name)) {
        MsgBox(QStringLiteral("Nome già presente in archivio."), MsgButtons::Ok, MsgIcon::Warning);
        accept();
        return;
    }
    data::ProjectRecord p = currentProject();
    p.NomeProgetto = name;
    // The saved project becomes the open one: Applica rewrites it from now on.
    gIDProgetto = projects.insert(p, finance::parameterTexts(gFinanza));
    gNomeProgetto = name;
    gDaSalvare = false;
    refreshProjectTitles();
    showProjectStatus(QStringLiteral("Progetto «%1» salvato.").arg(name));
    accept();
}

}  // namespace solvan::ui
