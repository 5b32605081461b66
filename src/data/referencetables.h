// Reading the reference tables: localities (UNI10349K), surface types (RiflettanzaK) and kits
// (KitImpiantiK). Every value comes back descrambled, as text; the caller turns it into a
// number where a calculation needs one.
//
// Every row is checked as it is read, before anyone may show or compute with it (see
// referencerules.h): a value that does not descramble into what its column holds raises
// RunError(err::DamagedReferenceData) naming the table, the row's Id and the column, e.g.
// "Dati di riferimento danneggiati: località 5, colonna WHh7.", with the value and the rule it
// breaks in the details.
//
// Localities are never renumbered: a project keeps the Id of its locality for good. Loading
// another locality table keeps the rows saved projects refer to, marked as no longer listed
// (InLista = 0), beside the new, listed ones. The list of the sizing window holds the listed
// rows only; a lookup by Id finds any row.
#pragma once

#include <QMap>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "data/localitysource.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace solvan::data {

// One row of a reference table: its Id and the descrambled text of each column, by the
// column's name as the schema writes it ("Provincia", "WHh1", "nomeKit" ...).
struct ReferenceRow {
    int id = 0;
    // By column name. An ordered map, not QHash: Qt's seeded string hash, on processors with
    // VAES, made reading the 7,960 locality rows a third slower (0.59 s against 0.46 s for
    // the batch's start) and leaves the vector registers in a state that slows the
    // arithmetic after it.
    QMap<QString, QString> values;
    // The text of a column; a column the row does not hold raises RunError(err::ItemNotFound).
    const QString& operator[](const QString& column) const;
};

// A listed locality as the list shows it.
struct LocalityName {
    int id = 0;
    QString name;  // "Roma (RM)", descrambled
};

class ReferenceTables {
public:
    ReferenceTables(QSqlDatabase db, std::int32_t key) : db_(std::move(db)), key_(key) {}

    // Whole tables in their stored order (the order of their Ids). An empty table is damage.
    QList<ReferenceRow> surfaces() const;
    QList<ReferenceRow> localities() const;  // listed rows, Id and Provincia only
    QList<ReferenceRow> kits() const;        // Id and nomeKit only

    // One row by its Id. No such row: RunError(err::NoCurrentRecord).
    ReferenceRow surface(int id) const;
    ReferenceRow locality(int id) const;  // listed or not, with Tipo and Provenienza if any

    // Every locality row, listed or not, with every column as locality() reads it, checked,
    // in Id order: the whole table at once for work on many designs.
    QList<ReferenceRow> allLocalities() const;

    // The listed localities' Ids and names in Id order, each name checked: the fast read for
    // the locality list (7,894 comuni in a few milliseconds). Order them for the list with
    // localities::italianOrder and search them with localities::NameIndex.
    QList<LocalityName> listedLocalityNames() const;

    // Where a locality's figures come from (checked like the row). An archive from before the
    // provenance columns gives Tipo "stazione" and kFormerSource for every row. No such row:
    // RunError(err::NoCurrentRecord).
    LocalitySource localitySource(int id) const;

    // For a row of the former table ("Roma (Ciampino)", "Milano (Linate)"): the listed comune of
    // the same name ("Roma (RM)", "Milano (MI)"), the part of the name before " (" compared
    // without regard to case and accents (either half of a bilingual name: "Bolzano" finds
    // "Bolzano/Bozen (BZ)"); among comuni of equal name, the nearest. Nothing when no comune
    // has that name ("Capo Bellavista", "Monte Cimone") or the archive has no comuni yet.
    std::optional<int> comuneOfSameName(int formerId) const;
    ReferenceRow kit(int id) const;

    // Every row of every table, every column, checked: one line per problem found (empty when
    // all is well), as "località 5, colonna WHh7: valore 99 fuori dall'intervallo ...".
    QStringList problems() const;

private:
    QSqlDatabase db_;
    std::int32_t key_;
};

// Where the figures of a full locality row (ReferenceTables::locality, allLocalities) come
// from: tipo, fonte and stazioni (inLista is left as it is). A row of an archive from before
// the provenance columns is one of the former table.
LocalitySource sourceOfRow(const ReferenceRow& row);

// Does the locality table have its InLista column (archives built before it lack it: every
// row is then listed)?
bool hasListedColumn(QSqlDatabase& db);

// Does it have the provenance columns Tipo and Provenienza (schema.h)?
bool hasSourceColumns(QSqlDatabase& db);

}  // namespace solvan::data
