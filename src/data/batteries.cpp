/*
 * Keeps the battery catalogue table and the column through which a project names its battery,
 * creating either on demand and reading rows back under range checks. ensureBatteryTable creates
 * the table and seeds it with defaultBatteries in one step. readBatteries falls back to those
 * defaults when the table is absent. Otherwise it turns each row into the five texts of kColumns,
 * checks every one with rules::batteryProblem and builds the Battery with batteryFromValues.
 * findBattery scans that whole reading, and batteryValues is the inverse of batteryFromValues over
 * the same column order.
 */
#include "data/batteries.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "data/database.h"
#include "data/referencerules.h"
#include "data/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace solvan::data {

namespace {

QString table() {
    return QString::fromLatin1(kBatteriesTable);
}

QString projects() {
    return QString::fromLatin1(schema::kProjects.data(), qsizetype(schema::kProjects.size()));
}

// The order is shared by the insert, the select, batteryValues and batteryFromValues: index 0 is
// the name, 1 to 4 the numbers. The id is not listed because every query adds it separately.
const QStringList kColumns{QStringLiteral("nome"), QStringLiteral("capacita_kwh"),
                           QStringLiteral("potenza_kw"), QStringLiteral("rendimento"),
                           QStringLiteral("prezzo")};

// The name is compared without regard to case, so a table stored as "batterie" also counts. A
// failing query raises through fail() instead of reporting false.
bool tableExists(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
    q.addBindValue(name);
    if (!q.exec()) {
        fail(QStringLiteral("Lettura dello schema non riuscita."), q.lastError());
    }
    return q.next();
}

}  // namespace

std::vector<Battery> defaultBatteries() {
    // Installed prices before VAT, 2026, indicative: about 600 euro per usable kWh for a small
    // battery, falling toward 500 for a large one (the inverter and the installation weigh
    // less per kWh). Power: about half the capacity per hour, what hybrid inverters of these
    // sizes charge and discharge at.
    return {
        {1, QStringLiteral("Batteria litio 5 kWh"), 5, 2.5, 90, 3000},
        {2, QStringLiteral("Batteria litio 10 kWh"), 10, 5, 90, 5400},
        {3, QStringLiteral("Batteria litio 15 kWh"), 15, 6, 90, 7500},
    };
}

bool hasBatteryTable(QSqlDatabase& db) {
    return tableExists(db, table());
}

void ensureBatteryTable(QSqlDatabase& db) {
    if (hasBatteryTable(db)) {
        return;
    }
    exec(db, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT NOT "
                            "NULL, capacita_kwh REAL NOT NULL, potenza_kw REAL NOT NULL, "
                            "rendimento REAL NOT NULL, prezzo REAL NOT NULL)")
                 .arg(table()));
    QSqlQuery q(db);
    // The ids are bound explicitly, so the seeded rows keep ids 1, 2 and 3 rather than whatever
    // the engine would assign.
    q.prepare(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?, ?, ?, ?, ?)")
                  .arg(table(), kColumns.join(QStringLiteral(", "))));
    for (const Battery& b : defaultBatteries()) {
        q.addBindValue(b.id);
        q.addBindValue(b.nome);
        q.addBindValue(b.capacitaKwh);
        q.addBindValue(b.potenzaKw);
        q.addBindValue(b.rendimento);
        q.addBindValue(b.prezzo);
        // A failing insert raises at once, and the rows after it are not inserted.
        if (!q.exec()) {
            fail(QStringLiteral("Creazione della tabella delle batterie non riuscita."),
                 q.lastError());
        }
    }
}

bool hasProjectBatteryColumn(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(projects()))) {
        fail(QStringLiteral("Lettura dello schema non riuscita."), q.lastError());
    }
    while (q.next()) {
        if (q.value(1).toString().compare(QLatin1String(kProjectBatteryColumn),
                                          Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void ensureProjectBatteryColumn(QSqlDatabase& db) {
    if (!hasProjectBatteryColumn(db)) {
        // The NOT NULL DEFAULT 0 gives every existing project the value 0, which means no battery.
        exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 0")
                     .arg(projects(), QLatin1String(kProjectBatteryColumn)));
    }
}

std::vector<Battery> readBatteries(QSqlDatabase& db) {
    if (!hasBatteryTable(db)) {
        return defaultBatteries();
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id")
                    .arg(kColumns.join(QStringLiteral(", ")), table()))) {
        fail(QStringLiteral("Lettura delle batterie non riuscita."), q.lastError());
    }
    std::vector<Battery> out;
    while (q.next()) {
        QStringList values;
        // Field 0 is the id and field 1 the name; fields 2 to 5 are the four numbers, in kColumns
        // order.
        values << q.value(1).toString();
        for (int c = 2; c <= 5; ++c) {
            const QVariant v = q.value(c);
            bool ok = false;
            const double d = v.toDouble(&ok);
            // Numbers are rewritten with generalText, so the rules judge the same text a user
            // would type. The isNull test keeps a NULL from passing as 0: it reaches
            // batteryProblem as its empty string. Non-numeric text is passed as it is stored.
            values << (ok && !v.isNull() ? num::generalText(d) : v.toString());
        }
        const int id = q.value(0).toInt();
        // The first column that fails raises, naming that row's id and column. The whole reading
        // is abandoned, not just that row.
        for (qsizetype c = 0; c < kColumns.size(); ++c) {
            const QString problem = rules::batteryProblem(kColumns[c], values[c]);
            if (!problem.isEmpty()) {
                throw RunError(err::DamagedReferenceData,
                               QStringLiteral("Dati di riferimento danneggiati: batteria %1, "
                                              "colonna %2.")
                                   .arg(id)
                                   .arg(kColumns[c]),
                               problem);
            }
        }
        out.push_back(batteryFromValues(id, values));
    }
    return out;
}

std::optional<Battery> findBattery(QSqlDatabase& db, int id) {
    // 0, meaning no battery, and negative ids return at once without touching the database.
    if (id <= 0) {
        return std::nullopt;
    }
    // Every call reads and checks the full catalogue, so a damaged row anywhere raises even when
    // another id is sought.
    for (const Battery& b : readBatteries(db)) {
        if (b.id == id) {
            return b;
        }
    }
    return std::nullopt;
}

QStringList batteryValues(const Battery& b) {
    return {b.nome, num::generalText(b.capacitaKwh), num::generalText(b.potenzaKw),
            num::generalText(b.rendimento), num::generalText(b.prezzo)};
}

// QStringList::value returns an empty string for a missing index, so a short list yields empty
// fields instead of going out of range.
Battery batteryFromValues(int id, const QStringList& v) {
    Battery b;
    b.id = id;
    b.nome = v.value(0).trimmed();
    b.capacitaKwh = num::parseNumber(v.value(1));
    b.potenzaKw = num::parseNumber(v.value(2));
    b.rendimento = num::parseNumber(v.value(3));
    b.prezzo = num::parseNumber(v.value(4));
    return b;
}

}  // namespace solvan::data
