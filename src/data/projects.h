// Saved designs: the rows of the table Progetti.
//
// The save dialog inserts rows, the open dialog reads one, the delete dialog removes one and
// the sizing window's Apply rewrites the open one in place. Every statement binds its values
// as parameters (a name may hold apostrophes, quotes, SQL text), and every write runs in one
// transaction: a failure leaves the table exactly as it was and raises RunError.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <optional>

namespace solvan::data {

// One project as stored. Column types: text, single (float), 16- and 32-bit integers.
struct ProjectRecord {
    std::int32_t id = 0;
    QString NomeProgetto;
    QString Utente;
    float PtzaImp = 0;
    QString LineaMT;
    std::int32_t Consumo = 0;
    std::int16_t AreaDisp = 0;
    QString Note;
    std::int16_t IDLuogo = 0;
    QString Luogo;
    std::int16_t Azimut = 0;
    std::int16_t Tilt = 0;
    float coeffAlbedo = 0;
    std::int16_t IDalbedo = 0;
    QString DescAlbedo;
    std::int16_t QtaL1 = 0, QtaL2 = 0, QtaL3 = 0;
    std::int16_t IDKitL1 = 0, IDKitL2 = 0, IDKitL3 = 0;
    QString nomeKitL1, nomeKitL2, nomeKitL3;
    // The battery of the catalogue (batteries.h), 0 for none. Kept in Progetti.IDBatteria, a
    // column older archives lack (their projects have none).
    std::int32_t IDBatteria = 0;

    bool operator==(const ProjectRecord&) const = default;
};

struct ProjectName {
    std::int32_t id = 0;
    QString NomeProgetto;
};

// What the sizing window's Apply writes: the texts of its fields as they stand, each to be
// converted to its column's type. `field` names are the window's captions, for messages.
struct ProjectTexts {
    QString Utente, PtzaImp, LineaMT, Consumo, AreaDisp, Note, Luogo, Azimut, Tilt, coeffAlbedo,
        DescAlbedo;
    std::int32_t IDLuogo = 0;
    std::int32_t IDalbedo = 0;
    QString QtaL1, QtaL2, QtaL3;
    std::int32_t IDKitL1 = 0, IDKitL2 = 0, IDKitL3 = 0;
    QString nomeKitL1, nomeKitL2, nomeKitL3;
    std::int32_t IDBatteria = 0;  // 0: "Nessuna batteria"

    bool operator==(const ProjectTexts&) const = default;
};

// The project the window's texts describe, each field converted to its column's type (numbers
// with "." as decimal separator, integers rounded half to even). A text the column cannot take
// raises RunError naming the field by its caption: err::TypeMismatch for a text that is not a
// number (an empty field included), err::Overflow for a number out of the column's range.
// NomeProgetto and id stay empty.
ProjectRecord projectFromTexts(const ProjectTexts& texts);

// Further values stored with a project, as (key, text) pairs: the parameters of its financial
// analysis. They live in a table of their own, ParametriFinanziari, created by the first save
// that has some (archives of earlier releases have none: every project then has none).
using ProjectValues = QList<QPair<QString, QString>>;

class Projects {
public:
    explicit Projects(QSqlDatabase db) : db_(std::move(db)) {}

    // Every project's id and name, in the order they were stored.
    QList<ProjectName> names() const;

    // The project with this id, or nothing.
    std::optional<ProjectRecord> read(std::int32_t id) const;

    // Is a project stored under this name? Names compare without regard to case, as the
    // table's text comparison does.
    bool nameExists(const QString& name) const;

    // Stores a new project (its id is given by the database) with its financial parameters,
    // and returns the id.
    std::int32_t insert(const ProjectRecord& project, const ProjectValues& finance = {});

    // The financial parameters stored with project `id`; empty when it has none.
    ProjectValues finance(std::int32_t id) const;

    // Rewrites project `id` from the window's texts; the name and the id never change.
    // Returns false (and writes nothing) when there is no such row. A text that its column
    // cannot take (not a number, out of range) raises RunError(err::TypeMismatch or
    // err::Overflow) naming the field, and nothing is written.
    // With `finance`, the stored parameters are replaced by those given, in the same
    // transaction.
    bool update(std::int32_t id, const ProjectTexts& texts,
                const std::optional<ProjectValues>& finance = std::nullopt);

    // Deletes project `id` and what is stored with it; false when there is no such row.
    bool remove(std::int32_t id);

private:
    QSqlDatabase db_;
};

}  // namespace solvan::data
