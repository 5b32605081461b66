/*
 * Stores and reads projects in the Progetti table, together with each project's battery column and
 * its key/value financial parameters. Every write goes through inTransaction, so the project row,
 * its battery and its parameters commit together or not at all. update converts all the window's
 * texts with projectFromTexts before its transaction opens. Reading goes through RowReader, which
 * range-checks each stored number and raises DamagedProject naming the project and column.
 * requireReferences then checks that the locality, surface, kits and battery the project refers to
 * exist. kColumns, columnValues and fromRow must keep the same column order, since the SQL, the
 * bindings and the error messages all depend on it.
 */
#include "projects.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "data/batteries.h"
#include "data/database.h"
#include "data/schema.h"

#include <cmath>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace solvan::data {

namespace {

// Columns after id, in the order they are written.
const QStringList kColumns = {
    QStringLiteral("NomeProgetto"), QStringLiteral("Utente"),     QStringLiteral("PtzaImp"),
    QStringLiteral("LineaMT"),      QStringLiteral("Consumo"),    QStringLiteral("AreaDisp"),
    QStringLiteral("Note"),         QStringLiteral("IDLuogo"),    QStringLiteral("Luogo"),
    QStringLiteral("Azimut"),       QStringLiteral("Tilt"),       QStringLiteral("coeffAlbedo"),
    QStringLiteral("IDalbedo"),     QStringLiteral("DescAlbedo"), QStringLiteral("QtaL1"),
    QStringLiteral("IDKitL1"),      QStringLiteral("nomeKitL1"),  QStringLiteral("QtaL2"),
    QStringLiteral("IDKitL2"),      QStringLiteral("nomeKitL2"),  QStringLiteral("QtaL3"),
    QStringLiteral("IDKitL3"),      QStringLiteral("nomeKitL3")};

// Singles are stored with the value they hold in single precision, as text would show it
// ("0.2", not 0.200000002980232).
QVariant single(float v) { return num::parseNumber(num::generalText(v)); }

// The order matches kColumns. The two float fields pass through single() so they are stored as
// their text shows them.
QVariantList columnValues(const ProjectRecord& p) {
    return {p.NomeProgetto,
            p.Utente,
            single(p.PtzaImp),
            p.LineaMT,
            p.Consumo,
            p.AreaDisp,
            p.Note,
            p.IDLuogo,
            p.Luogo,
            p.Azimut,
            p.Tilt,
            single(p.coeffAlbedo),
            p.IDalbedo,
            p.DescAlbedo,
            p.QtaL1,
            p.IDKitL1,
            p.nomeKitL1,
            p.QtaL2,
            p.IDKitL2,
            p.nomeKitL2,
            p.QtaL3,
            p.IDKitL3,
            p.nomeKitL3};
}

// Values are bound in order with addBindValue, so the list must follow the placeholders of the
// prepared statement.
void bindAll(QSqlQuery& q, const QVariantList& v) {
    for (const QVariant& value : v) {
        // Texts are never NULL in the table: an empty field is stored as empty text.
        q.addBindValue(value.typeId() == QMetaType::QString && value.toString().isNull()
                           ? QVariant(QString(QLatin1String("")))
                           : value);
    }
}

void execOrFail(QSqlQuery& q, const QString& what) {
    if (!q.exec()) {
        fail(what, q.lastError());
    }
}

// Runs `body` in a transaction: committed when it returns, rolled back when it raises.
template <typename Body>
auto inTransaction(QSqlDatabase& db, Body body) {
    // Returns whatever the body returns. If the transaction cannot begin, the failure is raised
    // before the body runs.
    if (!db.transaction()) {
        fail(QStringLiteral("Impossibile iniziare la transazione."), db.lastError());
    }
    try {
        auto result = body();
        if (!db.commit()) {
            // The commit error is captured before rollback, which could replace lastError().
            const QSqlError e = db.lastError();
            db.rollback();
            fail(QStringLiteral("Impossibile salvare le modifiche."), e);
        }
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}

// A field of the sizing window as a number of its column's type; `field` is its caption.
double number(const QString& text, const QString& field) {
    try {
        // Any parse failure is reported as TypeMismatch, naming the field's caption and the text
        // as typed.
        return num::parseNumber(text);
    } catch (const RunError&) {
        throw RunError(err::TypeMismatch,
                       QStringLiteral("Il campo \"%1\" deve contenere un numero (ora: \"%2\").")
                           .arg(field, text));
    }
}

template <typename Convert>
auto convert(const QString& text, const QString& field, Convert to) {
    const double v = number(text, field);
    // A RunError from the conversion becomes Overflow. Parse failures are raised by number()
    // before this and stay TypeMismatch.
    try {
        return to(v);
    } catch (const RunError&) {
        throw RunError(err::Overflow,
                       QStringLiteral("Il campo \"%1\" contiene un numero fuori dall'intervallo "
                                      "ammesso (%2).")
                           .arg(field, text));
    }
}

std::int16_t int16Field(const QString& t, const QString& f) { return convert(t, f, num::toInt16); }
std::int32_t int32Field(const QString& t, const QString& f) { return convert(t, f, num::toInt32); }
float singleField(const QString& t, const QString& f) { return convert(t, f, num::toSingle); }

std::int16_t int16Id(std::int32_t id, const QString& f) {
    // The id goes through text so that an id out of int16 range gets the same Overflow message as
    // a typed field.
    return convert(QString::number(id), f, num::toInt16);
}

// A stored number of a project, checked: a number (or a text holding one) within [low, high].
// Anything else names the project and the field; nothing is replaced by 0.
class RowReader {
public:
    // The query must sit on a row selected as id followed by kColumns: column 1 is NomeProgetto,
    // used to name the project in errors.
    explicit RowReader(const QSqlQuery& q) : q_(q), name_(q.value(1).toString()) {}

    // A NULL value reads as a null QString; any other value is converted with toString.
    QString text(int i) const { return q_.value(i).isNull() ? QString() : q_.value(i).toString(); }

    double number(int i, double low, double high) const {
        const QVariant v = q_.value(i);
        double d = 0;
        bool ok = false;
        // Accepts stored integers, doubles and text that num::parseNumber reads. Any other type,
        // NULL included, counts as damaged.
        switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
                d = v.toDouble(&ok);
                break;
            case QMetaType::QString:
                try {
                    d = num::parseNumber(v.toString());
                    ok = true;
                } catch (const RunError&) {
                }
                break;
            default:
                break;
        }
        // isfinite also rejects infinities and NaN. Position i counts id as column 0, so the
        // column's name is kColumns[i - 1]: i = 3 names PtzaImp.
        if (!ok || !std::isfinite(d) || d < low || d > high) {
            throw RunError(err::DamagedProject,
                           QStringLiteral("Il progetto \"%1\" è danneggiato: il campo %2 contiene "
                                          "\"%3\" (ammesso un numero da %4 a %5). Correggerlo "
                                          "salvando di nuovo il progetto o eliminarlo.")
                               .arg(name_, kColumns[i - 1],
                                    v.isNull() ? QStringLiteral("(vuoto)") : v.toString(),
                                    num::generalText(low), num::generalText(high)));
        }
        return d;
    }
    // Without explicit bounds the whole int16 range is accepted; i16(6, 0) accepts 0 to 32767.
    std::int16_t i16(int i, double low = -32768, double high = 32767) const {
        return num::toInt16(number(i, low, high));
    }
    std::int32_t i32(int i, double low, double high) const {
        return num::toInt32(number(i, low, high));
    }
    float sng(int i, double low, double high) const { return num::toSingle(number(i, low, high)); }

    QString name() const { return name_; }

private:
    // Holds a reference, so the reader must not outlive the query.
    const QSqlQuery& q_;
    QString name_;
};

ProjectRecord fromRow(const QSqlQuery& q) {
    // Just under the largest finite float, about 3.4028e38, so that toSingle can take any accepted
    // value.
    constexpr double kMaxSingle = 3.4e38;
    const RowReader r(q);
    ProjectRecord p;
    // The id column is converted directly, with no RowReader range check.
    p.id = num::toInt32(q.value(0).toDouble());
    p.NomeProgetto = r.text(1);
    p.Utente = r.text(2);
    p.PtzaImp = r.sng(3, 0, kMaxSingle);
    p.LineaMT = r.text(4);
    p.Consumo = r.i32(5, 0, 2147483647.0);
    p.AreaDisp = r.i16(6, 0);
    p.Note = r.text(7);
    // Stored Ids must be at least 1. Azimut accepts -180 to 180, Tilt 0 to 90, and coeffAlbedo 0
    // to 1.
    p.IDLuogo = r.i16(8, 1);
    p.Luogo = r.text(9);
    p.Azimut = r.i16(10, -180, 180);
    p.Tilt = r.i16(11, 0, 90);
    p.coeffAlbedo = r.sng(12, 0, 1);
    p.IDalbedo = r.i16(13, 1);
    p.DescAlbedo = r.text(14);
    p.QtaL1 = r.i16(15, 0);
    p.IDKitL1 = r.i16(16, 1);
    p.nomeKitL1 = r.text(17);
    p.QtaL2 = r.i16(18, 0);
    p.IDKitL2 = r.i16(19, 1);
    p.nomeKitL2 = r.text(20);
    p.QtaL3 = r.i16(21, 0);
    p.IDKitL3 = r.i16(22, 1);
    p.nomeKitL3 = r.text(23);
    return p;
}

// The battery id stored with project `p` (0 where the archive has no such column yet).
std::int32_t storedBattery(QSqlDatabase& db, const ProjectRecord& p) {
    // An archive without the battery column reads as having no battery for every project.
    if (!hasProjectBatteryColumn(db)) {
        return 0;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM Progetti WHERE id = ?")
                  .arg(QLatin1String(kProjectBatteryColumn)));
    q.addBindValue(p.id);
    execOrFail(q, QStringLiteral("Lettura del progetto non riuscita."));
    // A project row that is missing gives 0 rather than an error.
    if (!q.next()) {
        return 0;
    }
    bool ok = false;
    const qlonglong id = q.value(0).toLongLong(&ok);
    // Accepts 0 to 2147483647. A negative or non-numeric value marks the project as damaged.
    if (!ok || id < 0 || id > 2147483647) {
        throw RunError(
            err::DamagedProject,
            QStringLiteral("Il progetto \"%1\" è danneggiato: il campo %2 contiene "
                           "\"%3\". Correggerlo salvando di nuovo il progetto o "
                           "eliminarlo.")
                .arg(p.NomeProgetto, QLatin1String(kProjectBatteryColumn), q.value(0).toString()));
    }
    return std::int32_t(id);
}

// The battery a project is about to store must be in the catalogue; the column (and, for a
// battery, the catalogue's table) are created in the caller's transaction when missing.
void writeBattery(QSqlDatabase& db, std::int32_t projectId, std::int32_t battery,
                  const QString& projectName) {
    // A nonzero battery must exist in the catalogue. An unknown one refuses before the column is
    // touched.
    if (battery != 0) {
        ensureBatteryTable(db);
        if (!findBattery(db, battery)) {
            throw RunError(err::InvalidCall,
                           QStringLiteral("Progetto \"%1\": la batteria %2 non è nell'archivio "
                                          "delle batterie.")
                               .arg(projectName)
                               .arg(battery));
        }
    }
    // Zero with no column means nothing changes, so an archive that never used batteries is left
    // without the column.
    if (battery == 0 && !hasProjectBatteryColumn(db)) {
        return;  // nothing to record: an archive without the column reads 0
    }
    // The column is created when missing inside the caller's transaction, so it is dropped again
    // if a later step fails.
    ensureProjectBatteryColumn(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Progetti SET %1 = ? WHERE id = ?")
                  .arg(QLatin1String(kProjectBatteryColumn)));
    q.addBindValue(battery);
    q.addBindValue(projectId);
    execOrFail(q, QStringLiteral("Salvataggio del progetto non riuscito."));
}

// A project's locality, surface and kits must be rows the reference tables hold.
void requireReferences(QSqlDatabase& db, const ProjectRecord& p) {
    struct Ref {
        std::string_view table;
        const char* field;
        int id;
    };
    // The three kit levels all refer to the same kits table.
    const Ref refs[] = {{schema::kLocalities, "IDLuogo", p.IDLuogo},
                        {schema::kSurfaces, "IDalbedo", p.IDalbedo},
                        {schema::kKits, "IDKitL1", p.IDKitL1},
                        {schema::kKits, "IDKitL2", p.IDKitL2},
                        {schema::kKits, "IDKitL3", p.IDKitL3}};
    // Each reference is looked up on its own. The first missing row raises DamagedProject naming
    // its field and Id.
    for (const Ref& r : refs) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE Id=?")
                      .arg(QString::fromLatin1(r.table.data(), qsizetype(r.table.size()))));
        q.addBindValue(r.id);
        execOrFail(q, QStringLiteral("Lettura del progetto non riuscita."));
        if (!q.next()) {
            throw RunError(err::DamagedProject,
                           QStringLiteral("Il progetto \"%1\" è danneggiato: il campo %2 indica la "
                                          "riga %3, che i dati di riferimento non hanno. "
                                          "Eliminarlo o ripristinare una copia del database.")
                               .arg(p.NomeProgetto, QLatin1String(r.field))
                               .arg(r.id));
        }
    }
    // Battery 0 means none, so it is not looked up.
    if (p.IDBatteria != 0 && !findBattery(db, p.IDBatteria)) {
        throw RunError(err::DamagedProject,
                       QStringLiteral("Il progetto \"%1\" è danneggiato: il campo %2 indica la "
                                      "batteria %3, che l'archivio delle batterie non ha. "
                                      "Eliminarlo o ripristinare una copia del database.")
                           .arg(p.NomeProgetto, QLatin1String(kProjectBatteryColumn))
                           .arg(p.IDBatteria));
    }
}

}  // namespace

// Lists every project as Id and name in Id order; the values are taken without range checks.
QList<ProjectName> Projects::names() const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, NomeProgetto FROM Progetti ORDER BY id"))) {
        fail(QStringLiteral("Lettura dei progetti non riuscita."), q.lastError());
    }
    QList<ProjectName> out;
    while (q.next()) {
        out.append({q.value(0).toInt(), q.value(1).toString()});
    }
    return out;
}

// Returns nullopt when no project has this id. Otherwise damaged numbers or missing references
// raise instead of returning.
std::optional<ProjectRecord> Projects::read(std::int32_t id) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, ") + kColumns.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM Progetti WHERE id = ?"));
    q.addBindValue(id);
    execOrFail(q, QStringLiteral("Lettura del progetto non riuscita."));
    if (!q.next()) {
        return std::nullopt;
    }
    ProjectRecord p = fromRow(q);
    // Releases the result set before the next queries run on the same connection.
    q.finish();
    // A copy of the handle refers to the same connection; the helpers below need a non-const
    // reference inside this const method.
    QSqlDatabase db = db_;
    p.IDBatteria = storedBattery(db, p);
    requireReferences(db, p);
    return p;
}

// True when at least one row holds exactly this name, compared by the database's own `=`. Insert
// does not call it.
bool Projects::nameExists(const QString& name) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT NomeProgetto FROM Progetti WHERE NomeProgetto = ?"));
    q.addBindValue(name);
    execOrFail(q, QStringLiteral("Ricerca del nome del progetto non riuscita."));
    return q.next();
}

namespace {

const QString kFinanceTable = QStringLiteral("ParametriFinanziari");

// The table name is matched case-insensitively.
bool hasFinanceTable(const QSqlDatabase& db) { return db.tables().contains(kFinanceTable, Qt::CaseInsensitive); }

// Replaces the parameters of project `id` (inside the caller's transaction).
void writeFinance(QSqlDatabase& db, std::int32_t id, const ProjectValues& values) {
    QSqlQuery q(db);
    // With no table and nothing to write, the table is not created. Otherwise it is created with
    // key (IDProgetto, Chiave), so a key repeated in `values` fails the insert and the caller's
    // transaction rolls back.
    if (!hasFinanceTable(db)) {
        if (values.isEmpty()) {
            return;
        }
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (IDProgetto INTEGER NOT NULL, Chiave TEXT NOT "
                                   "NULL, Valore TEXT NOT NULL, PRIMARY KEY (IDProgetto, Chiave))")
                        .arg(kFinanceTable))) {
            fail(QStringLiteral("Creazione della tabella dei parametri finanziari non riuscita."),
                 q.lastError());
        }
    }
    // Deleting first makes the stored parameters exactly `values`; an empty list clears them.
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE IDProgetto = ?").arg(kFinanceTable));
    q.addBindValue(id);
    execOrFail(q, QStringLiteral("Salvataggio dei parametri finanziari non riuscito."));
    // Prepared once and bound again for each pair.
    q.prepare(QStringLiteral("INSERT INTO %1 (IDProgetto, Chiave, Valore) VALUES (?, ?, ?)")
                  .arg(kFinanceTable));
    for (const auto& [key, value] : values) {
        q.addBindValue(id);
        q.addBindValue(key);
        // Valore is NOT NULL, so a null text is stored as empty text.
        q.addBindValue(value.isNull() ? QString(QLatin1String("")) : value);
        execOrFail(q, QStringLiteral("Salvataggio dei parametri finanziari non riuscito."));
    }
}

}  // namespace

// Rows come back in rowid order, which is the order writeFinance inserted them. An archive without
// the table gives an empty list.
ProjectValues Projects::finance(std::int32_t id) const {
    ProjectValues out;
    if (!hasFinanceTable(db_)) {
        return out;
    }
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT Chiave, Valore FROM %1 WHERE IDProgetto = ? ORDER BY rowid")
                  .arg(kFinanceTable));
    q.addBindValue(id);
    execOrFail(q, QStringLiteral("Lettura dei parametri finanziari non riuscita."));
    while (q.next()) {
        out.append({q.value(0).toString(), q.value(1).toString()});
    }
    return out;
}

// kColumns has no id, so the database assigns it and lastInsertId reads it back. The battery and
// the parameters are then written under that id in the same transaction.
std::int32_t Projects::insert(const ProjectRecord& project, const ProjectValues& finance) {
    return inTransaction(db_, [&] {
        QStringList marks;
        for (int i = 0; i < kColumns.size(); ++i) {
            marks << QStringLiteral("?");
        }
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("INSERT INTO Progetti (") + kColumns.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
        bindAll(q, columnValues(project));
        execOrFail(q, QStringLiteral("Salvataggio del progetto non riuscito."));
        const std::int32_t id = num::toInt32(q.lastInsertId().toDouble());
        writeBattery(db_, id, project.IDBatteria, project.NomeProgetto);
        writeFinance(db_, id, finance);
        return id;
    });
}

// NomeProgetto is left unset: update writes every column except the name. Texts are copied as they
// are, and each numeric field's caption is used in its error message.
ProjectRecord projectFromTexts(const ProjectTexts& t) {
    ProjectRecord p;
    p.Utente = t.Utente;
    p.PtzaImp = singleField(t.PtzaImp, QStringLiteral("Potenza impegnata"));
    p.LineaMT = t.LineaMT;
    p.Consumo = int32Field(t.Consumo, QStringLiteral("Consumo annuo [kWh]"));
    p.AreaDisp = int16Field(t.AreaDisp, QStringLiteral("Superficie disponibile [mq]"));
    p.Note = t.Note;
    p.Luogo = t.Luogo;
    // The ids are int32 in the texts and are narrowed through int16Id. An Id above 32767 raises
    // Overflow.
    p.IDLuogo = int16Id(t.IDLuogo, QStringLiteral("Luogo di progetto"));
    p.Azimut = int16Field(t.Azimut, QStringLiteral("Angolo di azimut [°]"));
    p.Tilt = int16Field(t.Tilt, QStringLiteral("Angolo di tilt [°]"));
    p.coeffAlbedo = singleField(t.coeffAlbedo, QStringLiteral("Albedo"));
    p.IDalbedo = int16Id(t.IDalbedo, QStringLiteral("Albedo"));
    p.DescAlbedo = t.DescAlbedo;
    p.QtaL1 = int16Field(t.QtaL1, QStringLiteral("Q.tà x L1"));
    p.IDKitL1 = int16Id(t.IDKitL1, QStringLiteral("Tipo Kit x L1"));
    p.nomeKitL1 = t.nomeKitL1;
    p.QtaL2 = int16Field(t.QtaL2, QStringLiteral("Q.tà x L2"));
    p.IDKitL2 = int16Id(t.IDKitL2, QStringLiteral("Tipo Kit x L2"));
    p.nomeKitL2 = t.nomeKitL2;
    p.QtaL3 = int16Field(t.QtaL3, QStringLiteral("Q.tà x L3"));
    p.IDKitL3 = int16Id(t.IDKitL3, QStringLiteral("Tipo Kit x L3"));
    p.nomeKitL3 = t.nomeKitL3;
    p.IDBatteria = t.IDBatteria;
    return p;
}

bool Projects::update(std::int32_t id, const ProjectTexts& t,
                      const std::optional<ProjectValues>& finance) {
    // Convert every field first: a text the column cannot take stops here, before any write.
    const ProjectRecord p = projectFromTexts(t);
    // The whole conversion above has already succeeded, so a bad text never opens the transaction.
    return inTransaction(db_, [&] {
        QStringList sets;
        // Starting at 1 skips NomeProgetto, so update never renames a project. removeFirst below
        // drops the matching value.
        for (int i = 1; i < kColumns.size(); ++i) {  // every column but the name
            sets << kColumns[i] + QStringLiteral(" = ?");
        }
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("UPDATE Progetti SET ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE id = ?"));
        QVariantList v = columnValues(p);
        v.removeFirst();
        bindAll(q, v);
        q.addBindValue(id);
        execOrFail(q, QStringLiteral("Aggiornamento del progetto non riuscito."));
        // When no row has this id, neither the battery nor the parameters are touched, false is
        // returned, and the empty transaction commits.
        const bool found = q.numRowsAffected() > 0;
        if (found) {
            // p carries no name, so the id is used to identify the project in the battery error.
            writeBattery(db_, id, p.IDBatteria, QString::number(id));
        }
        // A finance value of nullopt leaves the stored parameters as they are; an empty list
        // clears them.
        if (found && finance) {
            writeFinance(db_, id, *finance);
        }
        return found;
    });
}

// Deletes the project row and, when the table exists, its parameters. The battery column belongs
// to the row, so it goes with it.
bool Projects::remove(std::int32_t id) {
    return inTransaction(db_, [&] {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("DELETE FROM Progetti WHERE id = ?"));
        q.addBindValue(id);
        execOrFail(q, QStringLiteral("Eliminazione del progetto non riuscita."));
        const bool found = q.numRowsAffected() > 0;
        if (found && hasFinanceTable(db_)) {
            q.prepare(QStringLiteral("DELETE FROM %1 WHERE IDProgetto = ?").arg(kFinanceTable));
            q.addBindValue(id);
            execOrFail(q, QStringLiteral("Eliminazione del progetto non riuscita."));
        }
        return found;
    });
}

}  // namespace solvan::data
