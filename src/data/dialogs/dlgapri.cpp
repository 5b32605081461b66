#include "dlgapri.h"

#include "data/projects.h"
#include "shell/messages.h"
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

// The highlighted project becomes the current project, waiting to be resumed.
void DlgApri::selectionChanged() {
    using namespace glb;
    const std::int32_t id = selectedId();
    if (id == 0) {
        gModoPro = kModoAT;
        return;
    }
    const std::optional<data::ProjectRecord> p = data::Projects(gDb->sql()).read(id);
    if (!p) {
        return;
    }
    gIDProgetto = p->id;
    gNomeProgetto = p->NomeProgetto;
    setCurrentProject(*p);
    showProject(*p);
    gModoPro = kModoApri;
}

// The main window shows the sizing window once the dialog is closed with OK.
void DlgApri::OKButton_Click() { accept(); }

// Giving up empties the current project and withdraws the request to resume it.
void DlgApri::CancelButton_Click() {
    glb::emptyCurrentProject();
    glb::gModoPro = glb::kModoAT;
    QDialog::reject();
}

}  // namespace solvan::ui
