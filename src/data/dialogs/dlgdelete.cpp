#include "dlgdelete.h"

#include "data/projects.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace solvan::ui {

DlgDelete::DlgDelete(QWidget* parent)
    : ProjectListDialog(QStringLiteral("Cancella"), QStringLiteral("Progetto da cancellare:"),
                        parent),
      idBefore_(glb::gIDProgetto),
      nameBefore_(glb::gNomeProgetto) {
    setObjectName(QStringLiteral("DlgDelete"));
    auto* cmdCancella = new QPushButton(QStringLiteral("&Cancella"), this);
    cmdCancella->setObjectName(QStringLiteral("cmdCancella"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancella);
    buttons->addStretch(1);
    buttons->addWidget(OKButton_);
    buttons->addWidget(CancelButton_);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(cmdCancella, &QPushButton::clicked, this,
            [this] { reportFailures([this] { cmdCancella_Click(); }); });
    connect(OKButton_, &QPushButton::clicked, this, &DlgDelete::OKButton_Click);
    connect(CancelButton_, &QPushButton::clicked, this, &DlgDelete::CancelButton_Click);
    reportFailures([this] { loadList(); });
}

// Highlighting a project takes its identity, not its data.
void DlgDelete::selectionChanged() {
    const std::int32_t id = selectedId();
    if (id == 0) {
        return;
    }
    const std::optional<data::ProjectRecord> p = data::Projects(glb::gDb->sql()).read(id);
    if (!p) {
        return;
    }
    glb::gIDProgetto = p->id;
    glb::gNomeProgetto = p->NomeProgetto;
    showProject(*p);
}

// One press deletes the highlighted project; there is no question.
void DlgDelete::cmdCancella_Click() {
    if (listNomePro_->count() == 0 || listNomePro_->currentIndex() < 0) {
        return;
    }
    if (glb::gIDProgetto == 1) {
        return;  // the sample project is never deleted
    }
    if (!data::Projects(glb::gDb->sql()).remove(glb::gIDProgetto)) {
        return;
    }
    MsgBox(QStringLiteral("Progetto #") + QString::number(glb::gIDProgetto) + QLatin1Char('-') +
           glb::gNomeProgetto + QStringLiteral(" eliminato!"));
    listNomePro_->removeItem(listNomePro_->currentIndex());
    if (listNomePro_->count() > 0) {
        if (listNomePro_->currentIndex() == 0) {
            selectionChanged();  // the first entry was already current: show it all the same
        } else {
            listNomePro_->setCurrentIndex(0);
        }
    }
}

void DlgDelete::OKButton_Click() {
    glb::gModoPro = glb::kModoAT;
    glb::gIDProgetto = idBefore_;
    glb::gNomeProgetto = nameBefore_;
    accept();
}

void DlgDelete::CancelButton_Click() {
    glb::emptyCurrentProject();
    QDialog::reject();
}

}  // namespace solvan::ui
