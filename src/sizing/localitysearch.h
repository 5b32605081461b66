// Finding a comune by typing in the locality list: any part of the name, without regard to
// case or accents ("aquila" finds "L'Aquila (AQ)"), as the designer types.
//
// The list is an editable combo box; its own completion is replaced by a popup that shows the
// names holding the typed fragment (localities::NameIndex over the list's names), in the
// list's order. Picking one selects that entry of the list, which raises the list's own
// selection change; leaving the field without picking puts the selected name back.
#pragma once

#include "localities/search.h"

#include <QAbstractListModel>
#include <QObject>

#include <vector>

class QComboBox;
class QCompleter;
class QStringListModel;

namespace solvan::ui {

// The entries of the locality list: names and Ids held in two arrays, so that filling the list
// with the 7,894 comuni costs no item objects (the list's own addItem() would create one each).
// Qt::DisplayRole gives the name, Qt::UserRole the Id, as QComboBox::itemData() expects.
class LocalityListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(QStringList names, std::vector<int> ids);
    // Adds one entry at the end (a locality the list does not hold, shown for a project).
    void append(const QString& name, int id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList names_;
    std::vector<int> ids_;
};

class LocalitySearch : public QObject {
    Q_OBJECT
public:
    explicit LocalitySearch(QComboBox* list);

    // The list's entries changed: index them again.
    void reindex();
    // Shows the names that hold `fragment` in the popup (what typing does).
    void search(const QString& fragment);
    // Names the popup offers now.
    QStringList offered() const;

private:
    void pick(const QString& name);
    void restore();

    QComboBox* list_;
    QCompleter* completer_;
    QStringListModel* model_;
    localities::NameIndex index_;
    QStringList names_;
};

}  // namespace solvan::ui
