// One page of "Gli Archivi" as a table model over the plain rows of data/archives.h.
//
// The model holds no copy of its own: it edits the page's rows in place (the window keeps the
// pages), so that opening the locality page with its ~7,900 rows costs only the reading. Every
// cell is checked when it is shown and when it is written (data::cellProblem, plus two kits of
// the same name): a wrong cell is painted and carries its reason as tooltip. Rows that cannot
// be edited ("Nessun kit", the derived comuni and former stations) are shown greyed.
//
// Localities: editing a month's MJ/m² value rewrites its kWh/m² twin (MJ / 3.6) and the other
// way round, so that the pair always describes the same irradiation.
#pragma once

#include "data/archives.h"

#include <QAbstractTableModel>

#include <vector>

namespace solvan::ui {

class ArchiveTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ArchiveTableModel(data::ArchivePage page, std::vector<data::ArchiveRow>* rows,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    data::ArchivePage page() const { return page_; }
    // The reason a cell is wrong, or an empty string.
    QString problem(int row, int column) const;
    bool isEditableRow(int row) const;

    // Row edits; `row` is a model row. Insert returns the new row.
    int appendRow(const data::ArchiveRow& row);
    void removeRow(int row);
    // The page's rows were replaced wholesale (import, save).
    void reset();

private:
    data::ArchivePage page_;
    std::vector<data::ArchiveRow>* rows_;
    QStringList columns_;
    int extra_ = 0;  // the locality page shows Tipo after the table's columns
};

}  // namespace solvan::ui
