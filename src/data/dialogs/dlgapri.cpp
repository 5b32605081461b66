#include "dlgapri.h"

#include "data/projects.h"
#include "shell/messages.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace solvan::ui {

DlgApri::DlgApri(QWidget* parent)
    : ProjectListDialog(QStringLiteral("Apri"), QStringLiteral("Apri progetto:"), parent) {
    setObjectName(QStringLiteral("DlgApri"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton_);
    buttons->addWidget(CancelButton_);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(OKButton_, &QPushButton::clicked, this, &DlgApri::OKButton_Click);
    connect(CancelButton_, &QPushButton::clicked, this, &DlgApri::CancelButton_Click);
    reportFailures([this] { loadList(); });
}

// The highlighted project is only shown; the current project changes with OK alone.
void DlgApri::selectionChanged() {
    picked_.reset();
    const std::int32_t id = selectedId();
    if (id == 0) {
        return;
    }
    picked_ = data::Projects(glb::gDb->sql()).read(id);
    if (picked_) {
        showProject(*picked_);
    }
}

// The picked project becomes the open and current project, waiting to be resumed; the main
// window shows the sizing window once the dialog is closed.
void DlgApri::OKButton_Click() {
    using namespace glb;
    if (!picked_) {
        QDialog::reject();
        return;
    }
    // The financial parameters stored with it; a stored value the analysis cannot take is
    // named, and the analysis starts from the defaults.
    finance::Parameters parameters;
    try {
        parameters = finance::parametersFromTexts(data::Projects(gDb->sql()).finance(picked_->id));
    } catch (const RunError& e) {
        MsgBox(QStringLiteral("Progetto «%1»: parametri finanziari non validi, si usano quelli "
                              "predefiniti. %2")
                   .arg(picked_->NomeProgetto, e.description()),
               MsgButtons::Ok, MsgIcon::Warning);
    }
    gIDProgetto = picked_->id;
    gNomeProgetto = picked_->NomeProgetto;
    setCurrentProject(*picked_);
    gFinanza = parameters;
    gConfermato = true;
    gDaSalvare = false;
    gModoPro = kModoApri;
    refreshProjectTitles();
    accept();
}

// Giving up leaves the current project as it was.
void DlgApri::CancelButton_Click() { QDialog::reject(); }

}  // namespace solvan::ui
