// "Gli Archivi": the designer's own kits, prices, surfaces, localities and batteries, edited in
// place.
//
// The flow:
//
//   open      data::readArchive reads every page of the archive held by the program
//             (glb::gDb) into plain rows: `before_` as stored, `pages_` as edited. The tables
//             are models over `pages_` (ArchiveTableModel), so the ~7,900 localities cost only
//             their reading.
//   edit      in place in the tables (a cell is checked as it is left: painted, its reason in
//             the tooltip and under the table), Aggiungi, Duplica, Elimina, Importa...,
//             Esporta...; the prices on their own page. Elimina refuses a row a saved project
//             uses (the projects named), "Nessun kit" and the derived comuni.
//   check     Salva is refused while data::pageProblems finds anything (the first problems
//             shown).
//   save      data::saveArchive writes every page in one transaction, scrambled with the key,
//             check values rewritten; the pages are read again (kits and surfaces renumbered,
//             new localities and batteries given their Ids).
//   refresh   the price parameters of the shared state are read again (glb::gParametri), the
//             open sizing window reads its lists again keeping its selections and recomputes
//             (frmUno::reloadReferenceLists); the composition detail prices with the new module
//             price at its next activation.
//
// Annulla, Esc and the close box ask "Abbandonare le modifiche?" while there are unsaved
// changes. On an archive opened read-only, Salva is disabled.
#pragma once

#include "data/archives.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace solvan::ui {

class ArchiveTableModel;

class frmArchivi : public QDialog {
    Q_OBJECT
public:
    explicit frmArchivi(QWidget* parent = nullptr);

    // The pages as edited, and as last read from the archive.
    const data::ArchivePages& pages() const { return pages_; }
    bool hasChanges() const;

    QTabWidget* tabs() const { return tabs_; }
    QTableView* table(data::ArchivePage page) const;
    ArchiveTableModel* model(data::ArchivePage page) const;
    QSpinBox* modulePrice() const { return spnPrezzo_; }
    QSpinBox* performanceRatio() const { return spnPR_; }
    QPushButton* saveButton() const { return cmdSalva_; }

    // Commands of the window (the buttons call them; the tests too).
    bool save();  // true when written
    void addRow(data::ArchivePage page);
    void duplicateRow(data::ArchivePage page, int row);
    bool deleteRow(data::ArchivePage page, int row);  // false when refused
    bool importFile(data::ArchivePage page, const QString& path);
    bool exportFile(data::ArchivePage page, const QString& path);
    bool importPrices(const QString& path);
    bool exportPrices(const QString& path);

    // Esc, Annulla and the close box (which QDialog turns into reject()): asks first while
    // there are unsaved changes.
    void reject() override;

private:
    QWidget* tablePage(data::ArchivePage page);
    QWidget* pricesPage();
    void showCellProblem(data::ArchivePage page, const QModelIndex& index);
    bool mayDiscard();

    data::ArchivePages before_;
    data::ArchivePages pages_;
    QTabWidget* tabs_ = nullptr;
    std::array<QTableView*, 4> views_{};
    std::array<ArchiveTableModel*, 4> models_{};
    std::array<QLabel*, 4> reasons_{};
    QSpinBox* spnPrezzo_ = nullptr;
    QSpinBox* spnPR_ = nullptr;
    QPushButton* cmdSalva_ = nullptr;
};

}  // namespace solvan::ui
