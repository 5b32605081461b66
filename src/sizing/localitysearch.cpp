/*
 * Turns the editable locality combo box into a typed search backed by a model that keeps names and
 * Ids in two parallel arrays. Typing triggers search(), which fills the completer's string model
 * with the names the index finds. Activating one selects that entry of the list, and finishing an
 * edit puts the selected name back in the field. The index holds positions into names_, so
 * reindex() must follow any change to the list's entries.
 */
#include "sizing/localitysearch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

namespace solvan::ui {

// Both arrays are swapped inside one model reset; they must be the same length, since data() reads
// ids_ at a row checked only against names_.
void LocalityListModel::reset(QStringList names, std::vector<int> ids) {
    beginResetModel();
    names_ = std::move(names);
    ids_ = std::move(ids);
    endResetModel();
}

void LocalityListModel::append(const QString& name, int id) {
    // The new row's first and last position is the current size: with 3 entries, the new one
    // becomes row 3.
    beginInsertRows({}, int(names_.size()), int(names_.size()));
    names_.append(name);
    ids_.push_back(id);
    endInsertRows();
}

int LocalityListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant LocalityListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return names_[index.row()];
        case Qt::UserRole:
            return ids_[std::size_t(index.row())];
        default:
            return {};
    }
}

LocalitySearch::LocalitySearch(QComboBox* list)
    : QObject(list), list_(list), model_(new QStringListModel(this)) {
    list_->setEditable(true);
    // Typed text never becomes a new entry; only picking changes the list.
    list_->setInsertPolicy(QComboBox::NoInsert);
    completer_ = new QCompleter(model_, this);
    // The model already holds only the matches: the popup shows it as it is.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setMaxVisibleItems(15);
    list_->setCompleter(completer_);
    list_->lineEdit()->setPlaceholderText(QStringLiteral("Cerca un comune..."));
    connect(list_->lineEdit(), &QLineEdit::textEdited, this, &LocalitySearch::search);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            &LocalitySearch::pick);
    connect(list_->lineEdit(), &QLineEdit::editingFinished, this, &LocalitySearch::restore);
    // Indexes whatever the list already holds, so a list filled before construction is searchable
    // at once.
    reindex();
}

void LocalitySearch::reindex() {
    names_.clear();
    for (int i = 0; i < list_->count(); ++i) {
        names_ << list_->itemText(i);
    }
    // names_ and index_ are rebuilt together, so every position that find() returns resolves in
    // names_.
    index_ = localities::NameIndex(names_);
}

void LocalitySearch::search(const QString& fragment) {
    QStringList hits;
    if (!fragment.trimmed().isEmpty()) {
        // A fragment that is empty or only spaces gives no hits and hides the popup.
        for (const int position : index_.find(fragment.trimmed())) {
            hits << names_[position];
        }
    }
    model_->setStringList(hits);
    if (!hits.isEmpty()) {
        completer_->complete();
    } else {
        completer_->popup()->hide();
    }
}

QStringList LocalitySearch::offered() const { return model_->stringList(); }

void LocalitySearch::pick(const QString& name) {
    // A name not in the list leaves the selection as it was; restore() then shows the current
    // entry.
    const int position = list_->findText(name, Qt::MatchExactly);
    if (position >= 0) {
        list_->setCurrentIndex(position);
    }
    restore();
}

void LocalitySearch::restore() {
    // The field always shows the entry the design uses.
    const int position = list_->currentIndex();
    const QString shown = position >= 0 ? list_->itemText(position) : QString();
    if (list_->lineEdit()->text() != shown) {
        list_->lineEdit()->setText(shown);
    }
}

}  // namespace solvan::ui
