/*
 * Builds the window shared by the open and delete dialogs. It holds a combo box of stored
 * projects, where each entry carries its row id under Qt::UserRole, plus read-only fields for
 * place, user and notes, an id label, and OK and Annulla buttons that each subclass places in its
 * own layout. loadList fills the combo from the projects table. Every later change of the current
 * index runs the subclass's selectionChanged, which reads the id through selectedId and shows the
 * row with showProject. showEvent records the dialog's activation each time it appears.
 */
#include "projectlistdialog.h"

#include "data/projects.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "shell/textfield.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace solvan::ui {

ProjectListDialog::ProjectListDialog(const QString& caption, const QString& listCaption,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setModal(true);
    listNomePro_ = new QComboBox(this);
    listNomePro_->setObjectName(QStringLiteral("listNomePro"));
    listNomePro_->setMinimumWidth(320);
    listNomePro_->setMaxVisibleItems(20);
    // The width follows a typical name, not the longest of thousands of entries.
    listNomePro_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    listNomePro_->setMinimumContentsLength(32);
    installFocusColouring(listNomePro_);
    txtUtente_ = new QLineEdit(this);
    txtUtente_->setObjectName(QStringLiteral("txtUtente"));
    txtUtente_->setReadOnly(true);
    txtNote_ = new QLineEdit(this);
    txtNote_->setObjectName(QStringLiteral("txtNote"));
    txtNote_->setReadOnly(true);
    lblLuogo_ = new QLabel(this);
    lblLuogo_->setObjectName(QStringLiteral("lblLuogo"));
    lblID_ = new QLabel(this);
    lblID_->setObjectName(QStringLiteral("lblID"));
    lblID_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblID_->setToolTip(QStringLiteral("Numero del progetto"));
    OKButton_ = new QPushButton(QStringLiteral("OK"), this);
    OKButton_->setObjectName(QStringLiteral("OKButton"));
    OKButton_->setDefault(true);
    CancelButton_ = new QPushButton(QStringLiteral("Annulla"), this);
    CancelButton_->setObjectName(QStringLiteral("CancelButton"));

    grid_ = new QGridLayout;
    grid_->addWidget(new QLabel(listCaption, this), 0, 0);
    grid_->addWidget(listNomePro_, 0, 1);
    grid_->addWidget(lblID_, 0, 2);
    grid_->addWidget(new QLabel(QStringLiteral("Provincia:"), this), 1, 0);
    // Place, user and notes span both the list column and the id column, so they line up under the
    // whole first row.
    grid_->addWidget(lblLuogo_, 1, 1, 1, 2);
    grid_->addWidget(new QLabel(QStringLiteral("Utente:"), this), 2, 0);
    grid_->addWidget(txtUtente_, 2, 1, 1, 2);
    grid_->addWidget(new QLabel(QStringLiteral("Note:"), this), 3, 0);
    grid_->addWidget(txtNote_, 3, 1, 1, 2);
    grid_->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid_);

    // Every index change reaches selectionChanged, whether it comes from the user, from loadList
    // or from a subclass removing an entry. It runs inside reportFailures, so its errors are
    // handled there and do not escape the signal.
    connect(listNomePro_, &QComboBox::currentIndexChanged, this,
            [this] { reportFailures([this] { selectionChanged(); }); });
}

void ProjectListDialog::loadList() {
    const QList<data::ProjectName> names = data::Projects(glb::gDb->sql()).names();
    // One model filled in bulk: a list of thousands of projects opens at once.
    auto* model = new QStandardItemModel(int(names.size()), 1, listNomePro_);
    for (int row = 0; row < names.size(); ++row) {
        auto* item = new QStandardItem(names[row].NomeProgetto);
        // The row id travels in Qt::UserRole, so selectedId reads it back through currentData with
        // no lookup by name.
        item->setData(names[row].id, Qt::UserRole);
        model->setItem(row, 0, item);
    }
    {
        // Signals are blocked while the model is swapped and the index cleared to -1, so
        // selectionChanged never runs on a half-set list. Moving the index from -1 to 0 then fires
        // exactly one change.
        const QSignalBlocker block(listNomePro_);
        listNomePro_->setModel(model);
        listNomePro_->setCurrentIndex(-1);
    }
    // An empty table leaves the index at -1, so selectionChanged is not called and the fields stay
    // as they were.
    if (listNomePro_->count() > 0) {
        listNomePro_->setCurrentIndex(0);
    }
}

std::int32_t ProjectListDialog::selectedId() const {
    // Index -1 maps to 0. An entry whose data does not convert to an int also gives 0, because
    // toInt returns 0 on failure.
    return listNomePro_->currentIndex() < 0 ? 0 : listNomePro_->currentData().toInt();
}

void ProjectListDialog::showProject(const data::ProjectRecord& p) {
    lblLuogo_->setText(p.Luogo);
    txtUtente_->setText(p.Utente);
    txtNote_->setText(p.Note);
    lblID_->setText(QString::number(p.id));
}

void ProjectListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reportFailures([this] { recordActivation(this); });
}

}  // namespace solvan::ui
