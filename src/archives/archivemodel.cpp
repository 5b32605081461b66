/*
 * Serves one archive page to Qt views straight from a row vector it does not own, adding a
 * trailing Tipo column on the locality page. A cell's fault is computed on demand by problem(),
 * which combines data::cellProblem with a duplicate-name scan for kits and batteries; data() turns
 * that fault into a tint and a tooltip. Writes go through setData, which trims the text, fills in
 * the other unit of a locality month and emits dataChanged over every cell that may have changed.
 * Rows are inserted and removed through appendRow and removeRow so views stay in step, and a
 * wholesale replacement of the vector must be followed by reset().
 */
#include "archives/archivemodel.h"

#include "data/referencerules.h"
#include "localities/derivation.h"

#include <QBrush>
#include <QColor>
#include <QHash>

namespace solvan::ui {

namespace {

// "Hh7" -> 7, "WHh7" -> -7, anything else 0.
int monthOf(const QString& column) {
    if (column.startsWith(QLatin1String("WHh"))) {
        // The sign carries the unit: negative means the kWh/m² column, so setData knows which twin
        // to look up.
        return -column.mid(3).toInt();
    }
    if (column.startsWith(QLatin1String("Hh"))) {
        return column.mid(2).toInt();
    }
    // Also reached by "Hh0" or a name with no number after the prefix, since toInt gives 0 on
    // failure; setData reads 0 as "not a month".
    return 0;
}

}  // namespace

// extra_ is 1 only for Localities, which gives the Tipo column the index columns_.size().
ArchiveTableModel::ArchiveTableModel(data::ArchivePage page, std::vector<data::ArchiveRow>* rows,
                                     QObject* parent)
    : QAbstractTableModel(parent), page_(page), rows_(rows), columns_(data::pageColumns(page)),
      extra_(page == data::ArchivePage::Localities ? 1 : 0) {}

int ArchiveTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(rows_->size());
}

int ArchiveTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size()) + extra_;
}

bool ArchiveTableModel::isEditableRow(int row) const {
    // The row's position is passed along with its content, so the rule can depend on where the row
    // sits as well as on what it holds.
    return data::isEditable(page_, (*rows_)[std::size_t(row)], std::size_t(row));
}

QString ArchiveTableModel::problem(int row, int column) const {
    // Out-of-range cells, the Tipo column and rows that cannot be edited never report a problem,
    // so a greyed row is never tinted as wrong.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_.size() ||
        !isEditableRow(row)) {
        return {};
    }
    const data::ArchiveRow& r = (*rows_)[std::size_t(row)];
    const QString& text = r.values.at(column);
    QString why = data::cellProblem(page_, columns_[column], text);
    // The duplicate scan runs only when the cell has passed its own check, so a cell shows at most
    // one reason.
    if (why.isEmpty() &&
        (page_ == data::ArchivePage::Kits || page_ == data::ArchivePage::Batteries) &&
        column == 0) {
        // Names compare after trimming and case folding: " Solar" and "solar" on two rows clash.
        const QString key = text.trimmed().toCaseFolded();
        for (std::size_t i = 0; i < rows_->size(); ++i) {
            if (int(i) != row && (*rows_)[i].values.value(0).trimmed().toCaseFolded() == key) {
                // Stops at the first other row with the same key and gives its 1-based number;
                // with two rows of one name, each points to the other.
                return QStringLiteral("il nome \"%1\" è già quello della riga %2")
                    .arg(text)
                    .arg(i + 1);
            }
        }
    }
    return why;
}

QVariant ArchiveTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const data::ArchiveRow& r = (*rows_)[std::size_t(index.row())];
    // Any column past the table's own is the Tipo column: it is shown but never checked or edited.
    const bool tipo = index.column() >= columns_.size();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return tipo ? r.tipo : r.values.value(index.column());
    case Qt::BackgroundRole:
        // A fault outranks the grey of a read-only row; an editable row without a fault gets no
        // brush, so the view's default background shows.
        if (!tipo && !problem(index.row(), index.column()).isEmpty()) {
            return QBrush(QColor(0xf5, 0xb7, 0xb1));
        }
        if (!isEditableRow(index.row())) {
            return QBrush(QColor(0xee, 0xee, 0xee));
        }
        return {};
    case Qt::ToolTipRole:
        return tipo ? QVariant() : QVariant(problem(index.row(), index.column()));
    default:
        return {};
    }
}

namespace {

// The caption a designer reads over a column, with its unit; the table's own column name is
// the tooltip.
QString columnCaption(const QString& column) {
    // Built once on first use; names not found here fall through to the month rule and then to the
    // raw name.
    static const QHash<QString, QString> captions{
        {QStringLiteral("nomeKit"), QStringLiteral("Nome kit")},
        {QStringLiteral("PotenzaKit"), QStringLiteral("Potenza [W]")},
        {QStringLiteral("AreaI"), QStringLiteral("Superficie [m²]")},
        {QStringLiteral("Nstringe"), QStringLiteral("Stringhe")},
        {QStringLiteral("TipoM"), QStringLiteral("Tipo modulo")},
        {QStringLiteral("SizeM"), QStringLiteral("Dimensioni modulo [mm]")},
        {QStringLiteral("NmoduliStringa"), QStringLiteral("Moduli per stringa")},
        {QStringLiteral("NmoduliTot"), QStringLiteral("Moduli")},
        {QStringLiteral("StringaTensione"), QStringLiteral("Tensione MPP [V]")},
        {QStringLiteral("Inverter"), QStringLiteral("Inverter")},
        {QStringLiteral("PrezzoInverter"), QStringLiteral("Prezzo inverter [€]")},
        {QStringLiteral("DescStruTER"), QStringLiteral("Struttura su terrazzo")},
        {QStringLiteral("PrezzoStruTerrazzo"), QStringLiteral("Prezzo struttura terrazzo [€]")},
        {QStringLiteral("DescStruFAL"), QStringLiteral("Struttura su falda")},
        {QStringLiteral("PrezzoStruFalda"), QStringLiteral("Prezzo struttura falda [€]")},
        {QStringLiteral("PrezzoTerrazzo"), QStringLiteral("Listino su terrazzo [€]")},
        {QStringLiteral("PrezzoFalda"), QStringLiteral("Listino su falda [€]")},
        {QStringLiteral("TipoSuperficie"), QStringLiteral("Superficie")},
        {QStringLiteral("riflettanza"), QStringLiteral("Albedo")},
        {QStringLiteral("Provincia"), QStringLiteral("Località")},
        {QStringLiteral("Altitudine"), QStringLiteral("Altitudine [m]")},
        {QStringLiteral("LatGradi"), QStringLiteral("Lat. [°]")},
        {QStringLiteral("LatPrimi"), QStringLiteral("Lat. [']")},
        {QStringLiteral("Latitudine"), QStringLiteral("Latitudine")},
        {QStringLiteral("LonGradi"), QStringLiteral("Lon. [°]")},
        {QStringLiteral("LonPrimi"), QStringLiteral("Lon. [']")},
        {QStringLiteral("Longitudine"), QStringLiteral("Longitudine")},
        {QStringLiteral("nome"), QStringLiteral("Nome batteria")},
        {QStringLiteral("capacita_kwh"), QStringLiteral("Capacità utile [kWh]")},
        {QStringLiteral("potenza_kw"), QStringLiteral("Potenza [kW]")},
        {QStringLiteral("rendimento"), QStringLiteral("Rendimento [%]")},
        {QStringLiteral("prezzo"), QStringLiteral("Prezzo senza IVA [€]")},
    };
    static const QStringList months{u"Gen"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"Mag"_qs, u"Giu"_qs,
                                    u"Lug"_qs, u"Ago"_qs, u"Set"_qs, u"Ott"_qs, u"Nov"_qs, u"Dic"_qs};
    if (const auto it = captions.find(column); it != captions.end()) {
        return *it;
    }
    // Monthly values: Hh1 … Hh12 in MJ/m², WHh1 … WHh12 in kWh/m² per day.
    for (const auto& [prefix, unit] : {std::pair{QStringLiteral("WHh"), QStringLiteral("kWh/m²")},
                                       std::pair{QStringLiteral("Hh"), QStringLiteral("MJ/m²")}}) {
        if (column.startsWith(prefix)) {
            bool ok = false;
            const int m = column.mid(prefix.size()).toInt(&ok);
            // The ok flag and the 1..12 bound keep names such as "Hh0" or "Hh13" from indexing
            // outside months; those fall back to the raw name. Example: "WHh3" gives "Mar
            // [kWh/m²]".
            if (ok && m >= 1 && m <= 12) {
                return QStringLiteral("%1 [%2]").arg(months[m - 1], unit);
            }
        }
    }
    return column;
}

}  // namespace

QVariant ArchiveTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Row headers count from 1, matching the row numbers in problem messages.
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    // The extra section on the locality page is titled Tipo, which has no caption and so shows as
    // it is.
    const QString column = section < columns_.size() ? columns_[section] : QStringLiteral("Tipo");
    if (role == Qt::DisplayRole) {
        return columnCaption(column);
    }
    if (role == Qt::ToolTipRole) {
        return column;
    }
    return {};
}

Qt::ItemFlags ArchiveTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the table's own columns of editable rows take edits, so setData never writes the Tipo
    // column.
    if (index.isValid() && index.column() < columns_.size() && isEditableRow(index.row())) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ArchiveTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Going through flags() applies the same editability rule to programmatic writes as to the
    // view's editor.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    data::ArchiveRow& r = (*rows_)[std::size_t(index.row())];
    const QString text = value.toString().trimmed();
    // A value that is unchanged after trimming returns false and emits nothing.
    if (r.values[index.column()] == text) {
        return false;
    }
    r.values[index.column()] = text;
    int last = index.column();
    int first = index.column();
    // The other unit of the month, derived.
    const int month = page_ == data::ArchivePage::Localities ? monthOf(columns_[index.column()]) : 0;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The twin is rewritten only for a parseable, non-negative number; otherwise it keeps its
    // previous text. Example: typing 18 in Hh7 divides by kMjPerKwh, and with kMjPerKwh at 3.6
    // WHh7 becomes whhText(5).
    if (month != 0 && ok && v >= 0) {
        const auto twin = month > 0 ? columns_.indexOf(QStringLiteral("WHh%1").arg(month))
                                    : columns_.indexOf(QStringLiteral("Hh%1").arg(-month));
        r.values[twin] = month > 0 ? localities::whhText(v / data::rules::kMjPerKwh)
                                   : localities::hhText(v * data::rules::kMjPerKwh);
        // The twin may lie left or right of the edited cell, so the range is widened both ways and
        // one dataChanged covers both cells.
        first = std::min(first, int(twin));
        last = std::max(last, int(twin));
    }
    // A kit's name may make or unmake a duplicate elsewhere in its column.
    if (page_ == data::ArchivePage::Kits && index.column() == 0) {
        Q_EMIT dataChanged(this->index(0, 0), this->index(rowCount() - 1, 0));
    }
    Q_EMIT dataChanged(this->index(index.row(), first), this->index(index.row(), last));
    return true;
}

int ArchiveTableModel::appendRow(const data::ArchiveRow& row) {
    const int at = rowCount();
    // Announcing the insertion before the push_back and closing it afterwards keeps attached views
    // and selection models consistent.
    beginInsertRows({}, at, at);
    rows_->push_back(row);
    endInsertRows();
    return at;
}

void ArchiveTableModel::removeRow(int row) {
    // No bounds check here: the caller must pass an existing row.
    beginRemoveRows({}, row, row);
    rows_->erase(rows_->begin() + row);
    endRemoveRows();
}

// The caller has already replaced the vector's contents; this only tells views to drop cached rows
// and read everything again.
void ArchiveTableModel::reset() {
    beginResetModel();
    endResetModel();
}

}  // namespace solvan::ui
