#include "referencetables.h"

#include "core/decodifica.h"
#include "core/runerror.h"
#include "data/database.h"
#include "data/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace solvan::data {

namespace {

QString name(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

template <typename Names>
QStringList names(const Names& columns) {
    QStringList out;
    for (const auto& c : columns) {
        out << name(c);
    }
    return out;
}

}  // namespace

const QString& ReferenceRow::operator[](const QString& column) const {
    const auto it = values.constFind(column);
    if (it == values.constEnd()) {
        throw RunError(err::ItemNotFound,
                       QStringLiteral("Elemento non trovato in questo insieme: %1.").arg(column));
    }
    return *it;
}

QList<ReferenceRow> ReferenceTables::readAll(std::string_view table,
                                             const QStringList& columns) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT Id, %1 FROM %2 ORDER BY Id")
                            .arg(columns.join(QStringLiteral(", ")), name(table));
    if (!q.exec(sql)) {
        fail(QStringLiteral("Lettura della tabella %1 non riuscita.").arg(name(table)),
             q.lastError().databaseText());
    }
    QList<ReferenceRow> rows;
    while (q.next()) {
        ReferenceRow row;
        row.id = q.value(0).toInt();
        for (int c = 0; c < columns.size(); ++c) {
            row.values.insert(columns[c], F_DecodificaTesto(q.value(c + 1).toByteArray(), key_));
        }
        rows.append(std::move(row));
    }
    return rows;
}

ReferenceRow ReferenceTables::readOne(std::string_view table, const QStringList& columns,
                                      int id) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Id, %1 FROM %2 WHERE Id=?")
                  .arg(columns.join(QStringLiteral(", ")), name(table)));
    q.addBindValue(id);
    if (!q.exec()) {
        fail(QStringLiteral("Lettura della tabella %1 non riuscita.").arg(name(table)),
             q.lastError().databaseText());
    }
    if (!q.next()) {
        throw RunError(err::NoCurrentRecord,
                       QStringLiteral("Nessun record corrente: la tabella %1 non ha la riga con "
                                      "Id %2.")
                           .arg(name(table))
                           .arg(id));
    }
    ReferenceRow row;
    row.id = q.value(0).toInt();
    for (int c = 0; c < columns.size(); ++c) {
        row.values.insert(columns[c], F_DecodificaTesto(q.value(c + 1).toByteArray(), key_));
    }
    return row;
}

QList<ReferenceRow> ReferenceTables::surfaces() const {
    return readAll(schema::kSurfaces, names(schema::kSurfaceColumns));
}

QList<ReferenceRow> ReferenceTables::localities() const {
    return readAll(schema::kLocalities, {QStringLiteral("Provincia")});
}

QList<ReferenceRow> ReferenceTables::kits() const {
    return readAll(schema::kKits, {QStringLiteral("nomeKit")});
}

ReferenceRow ReferenceTables::surface(int id) const {
    return readOne(schema::kSurfaces, names(schema::kSurfaceColumns), id);
}

ReferenceRow ReferenceTables::locality(int id) const {
    return readOne(schema::kLocalities, names(schema::kLocalityColumns), id);
}

ReferenceRow ReferenceTables::kit(int id) const {
    return readOne(schema::kKits, names(schema::kKitColumns), id);
}

}  // namespace solvan::data
