/*
 * Builds the archive editor dialog: four table pages, each an ArchiveTableModel over one vector
 * inside pages_, and a page whose spin boxes write the module price and performance ratio into
 * pages_.parameters. The archive is read once into before_ and copied to pages_; edits, imports
 * and row operations change only pages_, and hasChanges compares the two. save() validates pages_,
 * writes it, rereads the Ids given to new rows, sets before_ to pages_ and refreshes the stored
 * prices and any open sizing window. The models hold pointers to the vectors inside pages_, so
 * those vectors are assigned into, never replaced.
 */
#include "archives/frmarchivi.h"

#include "archives/archivemodel.h"
#include "core/runerror.h"
#include "data/localitysource.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace solvan::ui {

namespace {

using data::ArchivePage;

constexpr std::array<ArchivePage, 4> kPages = {ArchivePage::Kits, ArchivePage::Surfaces,
                                               ArchivePage::Localities, ArchivePage::Batteries};

// Index into views_, models_ and reasons_. It differs from the tab index because the prices tab
// sits second; Batteries leaves the switch so every path returns.
std::size_t slot(ArchivePage page) {
    switch (page) {
        case ArchivePage::Kits:
            return 0;
        case ArchivePage::Surfaces:
            return 1;
        case ArchivePage::Localities:
            return 2;
        case ArchivePage::Batteries:
            break;
    }
    return 3;
}

// Returns the vector inside the given pages object itself, so a model built on it sees later
// assignments to that vector.
std::vector<data::ArchiveRow>& rowsOf(data::ArchivePages& p, ArchivePage page) {
    switch (page) {
        case ArchivePage::Kits:
            return p.kits;
        case ArchivePage::Surfaces:
            return p.surfaces;
        case ArchivePage::Localities:
            return p.localities;
        case ArchivePage::Batteries:
            break;
    }
    return p.batteries;
}

// Also the default export name and, without its extension, the suffix of the table's object name:
// kit.csv gives tblkit.
QString csvName(ArchivePage page) {
    switch (page) {
        case ArchivePage::Kits:
            return QStringLiteral("kit.csv");
        case ArchivePage::Surfaces:
            return QStringLiteral("superfici.csv");
        case ArchivePage::Localities:
            return QStringLiteral("localita.csv");
        case ArchivePage::Batteries:
            break;
    }
    return QStringLiteral("batterie.csv");
}

// A file that cannot be opened throws RunError naming the path in native separators; callers run
// this inside reportFailures.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw RunError(err::FileNotFound, QStringLiteral("Impossibile leggere il file %1: %2.")
                                              .arg(QDir::toNativeSeparators(path), f.errorString()));
    }
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit throws and leaves any existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw RunError(err::PathFileAccess, QStringLiteral("Impossibile scrivere il file %1: %2.")
                                                .arg(QDir::toNativeSeparators(path), f.errorString()));
    }
}

}  // namespace

frmArchivi::frmArchivi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmArchivi"));
    setWindowTitle(QStringLiteral("Gli Archivi"));
    // Without a database the pages stay empty and Save stays disabled; if the read throws, before_
    // and pages_ keep their defaults.
    if (glb::gDb) {
        reportFailures([this] {
            before_ = data::readArchive(glb::gDb->sql(), glb::gKeyPublic);
            pages_ = before_;
        });
    }
    // The pages are built after the read because pricesPage sets its spin boxes from
    // pages_.parameters.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabArchivi"));
    tabs_->addTab(tablePage(ArchivePage::Kits), QStringLiteral("Kit"));
    tabs_->addTab(pricesPage(), QStringLiteral("Prezzi e parametri"));
    tabs_->addTab(tablePage(ArchivePage::Surfaces), QStringLiteral("Superfici"));
    tabs_->addTab(tablePage(ArchivePage::Localities), QStringLiteral("Località"));
    tabs_->addTab(tablePage(ArchivePage::Batteries), QStringLiteral("Batterie"));

    cmdSalva_ = new QPushButton(QStringLiteral("&Salva"), this);
    cmdSalva_->setObjectName(QStringLiteral("cmdSalva"));
    // Saving is offered only with a writable database; save() also refuses when there is none.
    cmdSalva_->setEnabled(glb::gDb && !glb::gDb->readOnly());
    auto* cmdAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    connect(cmdSalva_, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmArchivi::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSalva_);
    buttons->addWidget(cmdAnnulla);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    resize(1100, 600);
}

QWidget* frmArchivi::tablePage(ArchivePage page) {
    auto* w = new QWidget(this);
    auto* view = new QTableView(w);
    // The model is parented to the dialog and edits the page's vector in pages_ directly, so there
    // is no copy to write back.
    auto* model = new ArchiveTableModel(page, &rowsOf(pages_, page), this);
    view->setModel(model);
    view->setObjectName(QStringLiteral("tbl") + csvName(page).section(QLatin1Char('.'), 0, 0));
    // Fixed row heights spare the view from sizing each row, which matters on the long locality
    // page.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    if (page == ArchivePage::Batteries) {
        // A short page: every caption and value shown whole.
        view->resizeColumnsToContents();
        view->horizontalHeader()->setStretchLastSection(true);
    }
    // Stored by slot so that table(), model() and showCellProblem can find them by page.
    views_[slot(page)] = view;
    models_[slot(page)] = model;

    auto* reason = new QLabel(w);
    reason->setObjectName(QStringLiteral("lblMotivo"));
    reason->setStyleSheet(QStringLiteral("QLabel { color: #a93226; }"));
    reasons_[slot(page)] = reason;
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, page](const QModelIndex& current) { showCellProblem(page, current); });
    // An edit can change another cell's problem, through a duplicate name or a month's twin. The
    // current cell's reason is therefore read again on every dataChanged, and not only when the
    // current cell moves.
    connect(model, &QAbstractItemModel::dataChanged, this, [this, page, view] {
        showCellProblem(page, view->currentIndex());
    });

    // With auto-default off, none of these buttons becomes the dialog's default button and answers
    // Enter.
    auto button = [w](const QString& caption) {
        auto* b = new QPushButton(caption, w);
        b->setAutoDefault(false);
        return b;
    };
    auto* row = new QHBoxLayout;
    QPushButton* add = button(QStringLiteral("A&ggiungi"));
    QPushButton* dup = button(QStringLiteral("&Duplica"));
    QPushButton* del = button(QStringLiteral("&Elimina"));
    QPushButton* imp = button(QStringLiteral("&Importa..."));
    QPushButton* exp = button(QStringLiteral("E&sporta..."));
    for (QPushButton* b : {add, dup, del}) {
        row->addWidget(b);
    }
    row->addStretch();
    row->addWidget(imp);
    row->addWidget(exp);
    connect(add, &QPushButton::clicked, this, [this, page] { addRow(page); });
    // currentIndex().row() is -1 when there is no current cell; duplicateRow and deleteRow ignore
    // that.
    connect(dup, &QPushButton::clicked, this,
            [this, page, view] { duplicateRow(page, view->currentIndex().row()); });
    connect(del, &QPushButton::clicked, this,
            [this, page, view] { deleteRow(page, view->currentIndex().row()); });
    connect(imp, &QPushButton::clicked, this, [this, page] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Importa"), {},
                                                          QStringLiteral("File CSV (*.csv)"));
        if (!path.isEmpty()) {
            importFile(page, path);
        }
    });
    connect(exp, &QPushButton::clicked, this, [this, page] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Esporta"),
                                                          csvName(page),
                                                          QStringLiteral("File CSV (*.csv)"));
        if (!path.isEmpty()) {
            exportFile(page, path);
        }
    });

    auto* layout = new QVBoxLayout(w);
    if (page == ArchivePage::Localities) {
        layout->addWidget(new QLabel(
            QStringLiteral("Le località dei comuni, calcolate dai dati di riferimento, sono in sola "
                           "lettura (in grigio); quelle importate o inserite si modificano. Per "
                           "ogni mese basta scrivere il valore in MJ/m² o in kWh/m² al giorno: "
                           "l'altro si ricava."),
            w));
    }
    if (page == ArchivePage::Batteries) {
        auto* note = new QLabel(
            QStringLiteral("Capacità utile in kWh, potenza di carica e scarica in kW, rendimento "
                           "di andata e ritorno in %, prezzo della batteria installata senza IVA. "
                           "I prezzi forniti sono indicativi: aggiornarli con il proprio listino."),
            w);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(view);
    layout->addWidget(reason);
    layout->addLayout(row);
    return w;
}

QWidget* frmArchivi::pricesPage() {
    auto* w = new QWidget(this);
    spnPrezzo_ = new QSpinBox(w);
    spnPrezzo_->setObjectName(QStringLiteral("spnPrezzoModulo"));
    spnPrezzo_->setRange(0, data::kMaxModulePrice);
    spnPrezzo_->setSuffix(QStringLiteral(" €"));
    // The values are set before the connections are made, so they do not write back into pages_.
    spnPrezzo_->setValue(pages_.parameters.modulePrice);
    spnPR_ = new QSpinBox(w);
    spnPR_->setObjectName(QStringLiteral("spnRendimento"));
    spnPR_->setRange(data::kMinPerformanceRatio, data::kMaxPerformanceRatio);
    spnPR_->setSuffix(QStringLiteral(" %"));
    spnPR_->setValue(pages_.parameters.performanceRatio);
    // Each change goes straight into pages_.parameters, which hasChanges then compares with
    // before_.
    connect(spnPrezzo_, &QSpinBox::valueChanged, this,
            [this](int v) { pages_.parameters.modulePrice = v; });
    connect(spnPR_, &QSpinBox::valueChanged, this,
            [this](int v) { pages_.parameters.performanceRatio = v; });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Prezzo del modulo fotovoltaico (cadauno):"), spnPrezzo_);
    form->addRow(QStringLiteral("Rendimento dell'impianto (PR):"), spnPR_);
    auto* note = new QLabel(
        QStringLiteral("Il prezzo del modulo entra nel dettaglio e in ogni totale; il rendimento "
                       "moltiplica l'energia annua (75 % è il valore storico del programma, gli "
                       "impianti attuali rendono intorno all'81 %)."),
        w);
    note->setWordWrap(true);
    auto* imp = new QPushButton(QStringLiteral("&Importa..."), w);
    auto* exp = new QPushButton(QStringLiteral("E&sporta..."), w);
    connect(imp, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Importa"), {},
                                                          QStringLiteral("File CSV (*.csv)"));
        if (!path.isEmpty()) {
            importPrices(path);
        }
    });
    connect(exp, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Esporta"), QStringLiteral("prezzi.csv"),
            QStringLiteral("File CSV (*.csv)"));
        if (!path.isEmpty()) {
            exportPrices(path);
        }
    });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(imp);
    row->addWidget(exp);
    auto* layout = new QVBoxLayout(w);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(row);
    return w;
}

QTableView* frmArchivi::table(ArchivePage page) const {
    return views_[slot(page)];
}

ArchiveTableModel* frmArchivi::model(ArchivePage page) const {
    return models_[slot(page)];
}

// These are whole-vector comparisons, so a cell that is edited and then typed back to its first
// text counts as unchanged.
bool frmArchivi::hasChanges() const {
    return pages_.parameters != before_.parameters || pages_.kits != before_.kits ||
           pages_.surfaces != before_.surfaces || pages_.localities != before_.localities ||
           pages_.batteries != before_.batteries;
}

void frmArchivi::showCellProblem(ArchivePage page, const QModelIndex& index) {
    const QString why = index.isValid() ? model(page)->problem(index.row(), index.column())
                                        : QString();
    // Uses the visible caption, e.g. a fault in row 3 of the kit power column reads "Riga 3,
    // Potenza [W]: <reason>."; an empty reason clears the label.
    reasons_[slot(page)]->setText(
        why.isEmpty() ? QString()
                      : QStringLiteral("Riga %1, %2: %3.")
                            .arg(index.row() + 1)
                            .arg(model(page)->headerData(index.column(), Qt::Horizontal).toString(),
                                 why));
}

void frmArchivi::addRow(ArchivePage page) {
    data::ArchiveRow row;
    // One empty string per table column keeps values aligned with columns_, which the model
    // indexes directly.
    row.values = QStringList(data::pageColumns(page).size(), QString());
    if (page == ArchivePage::Localities) {
        row.tipo = QString::fromLatin1(data::kTipoUtente);
    }
    const int at = model(page)->appendRow(row);
    // An appended row is always last, so its first cell is selected and the view scrolls to the
    // bottom.
    table(page)->setCurrentIndex(model(page)->index(at, 0));
    table(page)->scrollToBottom();
}

void frmArchivi::duplicateRow(ArchivePage page, int row) {
    if (row < 0 || row >= model(page)->rowCount()) {
        return;
    }
    data::ArchiveRow copy = rowsOf(pages_, page)[std::size_t(row)];
    // Id 0 marks the copy as not yet stored, like an added row: deleteRow skips the projects check
    // for it, and save() gives it an Id.
    copy.id = 0;
    // The suffix keeps a copied kit or battery from being flagged straight away as a duplicate
    // name.
    copy.values[0] += QStringLiteral(" (copia)");
    if (page == ArchivePage::Localities) {
        // A copied locality becomes a user row with no source, so it is treated like one added by
        // hand.
        copy.tipo = QString::fromLatin1(data::kTipoUtente);
        copy.provenienza.clear();
        copy.listed = true;
    }
    const int at = model(page)->appendRow(copy);
    table(page)->setCurrentIndex(model(page)->index(at, 0));
}

bool frmArchivi::deleteRow(ArchivePage page, int row) {
    if (row < 0 || row >= model(page)->rowCount()) {
        return false;
    }
    const data::ArchiveRow& r = rowsOf(pages_, page)[std::size_t(row)];
    // Read-only rows are refused with a message; the kit message assumes the refused row is
    // "Nessun kit".
    if (!model(page)->isEditableRow(row)) {
        MsgBox(page == ArchivePage::Kits
                   ? QStringLiteral("La prima riga, \"Nessun kit\", non si può eliminare.")
                   : QStringLiteral("La località \"%1\" è calcolata dai dati di riferimento e "
                                    "non si può eliminare.")
                         .arg(r.values.value(0)),
               MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // Only stored rows (id > 0) can be referenced by projects. A failed lookup cancels the delete,
    // and a row still in use is kept while the projects using it are shown.
    if (r.id > 0 && glb::gDb) {
        QStringList users;
        if (!reportFailures([&] { users = data::projectsUsing(glb::gDb->sql(), page, r.id); })) {
            return false;
        }
        if (!users.isEmpty()) {
            MsgBox(data::usedByMessage(page, r.values.value(0), users), MsgButtons::Ok,
                   MsgIcon::Information);
            return false;
        }
    }
    model(page)->removeRow(row);
    return true;
}

bool frmArchivi::save() {
    if (!glb::gDb) {
        return false;
    }
    // Nothing is written while any cell fails, and at most five problems are listed. Example: 8
    // problems show the first five followed by "... e altri 3.".
    const QStringList problems = data::pageProblems(pages_);
    if (!problems.isEmpty()) {
        MsgBox(QStringLiteral("Gli archivi non sono stati salvati: correggere le celle segnate.\n\n%1%2")
                   .arg(problems.mid(0, 5).join(QLatin1Char('\n')),
                        problems.size() > 5
                            ? QStringLiteral("\n... e altri %1.").arg(problems.size() - 5)
                            : QString()),
               MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // Taken before the save, while before_ still holds the stored state; after the save before_ is
    // overwritten with pages_.
    const bool localitiesChanged = pages_.localities != before_.localities;
    const bool batteriesChanged = pages_.batteries != before_.batteries;
    const bool saved =
        reportFailures([&] { data::saveArchive(*glb::gDb, glb::gKeyPublic, before_, pages_); });
    if (!saved) {
        return false;
    }
    // As stored now: kits and surfaces under Ids 1..N, new localities with their Ids.
    for (std::vector<data::ArchiveRow>* rows : {&pages_.kits, &pages_.surfaces}) {
        for (std::size_t i = 0; i < rows->size(); ++i) {
            (*rows)[i].id = int(i) + 1;
        }
    }
    // Rereading replaces the locality vector's contents wholesale, so the model is reset
    // afterwards to drop its cached rows.
    if (localitiesChanged) {
        reportFailures([this] {
            pages_.localities = data::readArchive(glb::gDb->sql(), glb::gKeyPublic).localities;
        });
        model(ArchivePage::Localities)->reset();
    }
    if (batteriesChanged) {
        // New batteries got their Ids.
        reportFailures([this] {
            pages_.batteries = data::readArchive(glb::gDb->sql(), glb::gKeyPublic).batteries;
        });
        model(ArchivePage::Batteries)->reset();
    }
    // From here on hasChanges is false until the next edit.
    before_ = pages_;
    // The stored prices are reloaded and an open sizing window refreshes its lists, so the saved
    // archives take effect without reopening anything.
    reportFailures([] { glb::loadPriceParameters(); });
    if (frmUno* sizing = frmUno::loaded()) {
        sizing->reloadReferenceLists();
    }
    return true;
}

bool frmArchivi::importFile(ArchivePage page, const QString& path) {
    return reportFailures([&] {
        // importPage builds the new pages from the current ones. The assignment keeps the vectors
        // the models point at, and reset tells the view. If reading or importing throws, pages_
        // stays as it was.
        pages_ = data::importPage(pages_, page, readFile(path), QFileInfo(path).fileName());
        model(page)->reset();
    });
}

bool frmArchivi::exportFile(ArchivePage page, const QString& path) {
    return reportFailures([&] { writeFile(path, data::exportPage(pages_, page)); });
}

bool frmArchivi::importPrices(const QString& path) {
    return reportFailures([&] {
        pages_.parameters = data::importParameters(readFile(path), QFileInfo(path).fileName());
        // setValue clamps to the spin box's range, and a clamped value then reaches
        // pages_.parameters through valueChanged.
        spnPrezzo_->setValue(pages_.parameters.modulePrice);
        spnPR_->setValue(pages_.parameters.performanceRatio);
    });
}

bool frmArchivi::exportPrices(const QString& path) {
    return reportFailures([&] { writeFile(path, data::exportParameters(pages_.parameters)); });
}

bool frmArchivi::mayDiscard() {
    // Asks only when hasChanges sees a difference; any answer other than Yes keeps the dialog
    // open.
    return !hasChanges() ||
           MsgBox(QStringLiteral("Abbandonare le modifiche?"), MsgButtons::YesNo,
                  MsgIcon::Question) == MsgResult::Yes;
}

// Annulla, Esc and closing the window all reach reject, so each of them asks before edits are
// lost.
void frmArchivi::reject() {
    if (mayDiscard()) {
        QDialog::reject();
    }
}

}  // namespace solvan::ui
