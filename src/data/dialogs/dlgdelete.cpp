#include "dlgdelete.h"

#include "data/projects.h"
#include "shell/messages.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace solvan::ui {

DlgDelete::DlgDelete(QWidget* parent)
    : ProjectListDialog(QStringLiteral("Cancella"), QStringLiteral("Progetto da cancellare:"),
                        parent) {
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

// Highlighting a project shows it; nothing else changes.
void DlgDelete::selectionChanged() {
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

// Deletes the highlighted project after asking. The sample project stays: it is what a new
// designer opens first. Deleting the open project leaves its design confirmed but no longer
// stored, so Applica and Esci know it must be saved again.
void DlgDelete::cmdCancella_Click() {
    if (!picked_ || listNomePro_->currentIndex() < 0) {
        return;
    }
    const data::ProjectRecord p = *picked_;
    if (p.id == 1) {
        MsgBox(QStringLiteral("«%1» è il progetto di esempio fornito con Solvan: non può essere "
                              "eliminato.")
                   .arg(p.NomeProgetto),
               MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    if (MsgBox(QStringLiteral("Eliminare il progetto «%1»?").arg(p.NomeProgetto),
               MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes) {
        return;
    }
    if (!data::Projects(glb::gDb->sql()).remove(p.id)) {
        return;
    }
    if (p.id == glb::gIDProgetto) {
        glb::gIDProgetto = 0;
        glb::gNomeProgetto.clear();
        glb::gDaSalvare = glb::gConfermato;
        refreshProjectTitles();
    }
    MsgBox(QStringLiteral("Progetto #") + QString::number(p.id) + QLatin1Char('-') +
               p.NomeProgetto + QStringLiteral(" eliminato!"),
           MsgButtons::Ok, MsgIcon::Information);
    listNomePro_->removeItem(listNomePro_->currentIndex());
    if (listNomePro_->count() > 0) {
        if (listNomePro_->currentIndex() == 0) {
            selectionChanged();  // the first entry was already current: show it all the same
        } else {
            listNomePro_->setCurrentIndex(0);
        }
    } else {
        picked_.reset();
    }
}

void DlgDelete::OKButton_Click() { accept(); }

void DlgDelete::CancelButton_Click() { QDialog::reject(); }

}  // namespace solvan::ui
