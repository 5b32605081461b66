// Reading the reference tables: localities (UNI10349K), surface types (RiflettanzaK) and kits
// (KitImpiantiK). Every value comes back descrambled, as text; the caller turns it into a
// number where a calculation needs one.
#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <string_view>

namespace solvan::data {

// One row of a reference table: its Id and the descrambled text of each column, by the
// column's name as the schema writes it ("Provincia", "WHh1", "nomeKit" ...).
struct ReferenceRow {
    int id = 0;
    QHash<QString, QString> values;
    // The text of a column; a column the row does not hold raises RunError(err::ItemNotFound).
    const QString& operator[](const QString& column) const;
};

class ReferenceTables {
public:
    ReferenceTables(QSqlDatabase db, std::int32_t key) : db_(std::move(db)), key_(key) {}

    // Whole tables in their stored order (the order of their Ids).
    QList<ReferenceRow> surfaces() const;
    QList<ReferenceRow> localities() const;  // Id and Provincia only
    QList<ReferenceRow> kits() const;        // Id and nomeKit only

    // One row by its Id. No such row: RunError(err::NoCurrentRecord).
    ReferenceRow surface(int id) const;
    ReferenceRow locality(int id) const;
    ReferenceRow kit(int id) const;

private:
    QList<ReferenceRow> readAll(std::string_view table, const QStringList& columns) const;
    ReferenceRow readOne(std::string_view table, const QStringList& columns, int id) const;

    QSqlDatabase db_;
    std::int32_t key_;
};

}  // namespace solvan::data
