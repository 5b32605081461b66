#include "projects.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "data/database.h"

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
    if (!db.transaction()) {
        fail(QStringLiteral("Impossibile iniziare la transazione."), db.lastError());
    }
    try {
        auto result = body();
        if (!db.commit()) {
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
    return convert(QString::number(id), f, num::toInt16);
}

ProjectRecord fromRow(const QSqlQuery& q) {
    ProjectRecord p;
    auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    auto i16 = [&q](int i) { return num::toInt16(q.value(i).toDouble()); };
    auto i32 = [&q](int i) { return num::toInt32(q.value(i).toDouble()); };
    auto sng = [&q](int i) { return num::toSingle(q.value(i).toDouble()); };
    p.id = i32(0);
    p.NomeProgetto = text(1);
    p.Utente = text(2);
    p.PtzaImp = sng(3);
    p.LineaMT = text(4);
    p.Consumo = i32(5);
    p.AreaDisp = i16(6);
    p.Note = text(7);
    p.IDLuogo = i16(8);
    p.Luogo = text(9);
    p.Azimut = i16(10);
    p.Tilt = i16(11);
    p.coeffAlbedo = sng(12);
    p.IDalbedo = i16(13);
    p.DescAlbedo = text(14);
    p.QtaL1 = i16(15);
    p.IDKitL1 = i16(16);
    p.nomeKitL1 = text(17);
    p.QtaL2 = i16(18);
    p.IDKitL2 = i16(19);
    p.nomeKitL2 = text(20);
    p.QtaL3 = i16(21);
    p.IDKitL3 = i16(22);
    p.nomeKitL3 = text(23);
    return p;
}

}  // namespace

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
    return fromRow(q);
}

bool Projects::nameExists(const QString& name) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT NomeProgetto FROM Progetti WHERE NomeProgetto = ?"));
    q.addBindValue(name);
    execOrFail(q, QStringLiteral("Ricerca del nome del progetto non riuscita."));
    return q.next();
}

std::int32_t Projects::insert(const ProjectRecord& project) {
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
        return num::toInt32(q.lastInsertId().toDouble());
    });
}

ProjectRecord projectFromTexts(const ProjectTexts& t) {
    ProjectRecord p;
    p.Utente = t.Utente;
    p.PtzaImp = singleField(t.PtzaImp, QStringLiteral("Potenza impegnata"));
    p.LineaMT = t.LineaMT;
    p.Consumo = int32Field(t.Consumo, QStringLiteral("Consumo annuo [kWh]"));
    p.AreaDisp = int16Field(t.AreaDisp, QStringLiteral("Superficie disponibile [mq]"));
    p.Note = t.Note;
    p.Luogo = t.Luogo;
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
    return p;
}

bool Projects::update(std::int32_t id, const ProjectTexts& t) {
    // Convert every field first: a text the column cannot take stops here, before any write.
    const ProjectRecord p = projectFromTexts(t);
    return inTransaction(db_, [&] {
        QStringList sets;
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
        return q.numRowsAffected() > 0;
    });
}

bool Projects::remove(std::int32_t id) {
    return inTransaction(db_, [&] {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("DELETE FROM Progetti WHERE id = ?"));
        q.addBindValue(id);
        execOrFail(q, QStringLiteral("Eliminazione del progetto non riuscita."));
        return q.numRowsAffected() > 0;
    });
}

}  // namespace solvan::data
