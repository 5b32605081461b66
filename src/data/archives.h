// The designer's own archive: kits, surfaces, localities, batteries and the price parameters, read
// whole into plain rows, checked cell by cell, and written back in one transaction.
//
// The flow of an edit: readArchive() gives the pages as stored (every value descrambled, as
// text); the caller edits a copy; cellProblem() and pageProblems() say what is wrong; then
// saveArchive(before, after) writes every page in one transaction, scrambled with the key as
// the installer step writes them, and rewrites the check values (Integrita), so that the digest
// always covers what is stored.
//
// Ids. Kits and surfaces are listed by the sizing window in Id order and selected by position,
// so they are stored under Ids 1, 2, 3 ... in page order at every save; the saved projects that
// refer to a kit or surface that moved are renumbered in the same transaction (IDKitL1..3,
// IDalbedo). Localities are never renumbered and their Ids never given out twice: a new row
// gets the next Id after the highest ever given out.
//
// What may change. A row that a saved project uses cannot be removed (the refusal names the
// projects, the first ten and how many more). The first kit, "Nessun kit", stands for "no kit
// on this phase" and is neither edited nor removed. The localities derived for a comune (Tipo
// comune) and the former stations (Tipo stazione) are shown but not edited: their figures come
// from the shipped reference files. Changing a kit's figures or prices is allowed: the
// catalogue is a price list, and a project shows the current figures when it is resumed.
//
// The parameters live in the table Parametri (Voce TEXT PRIMARY KEY, Valore BLOB scrambled like
// the reference values): the module price per piece, whole euros (default 632), and the
// performance ratio of the yearly energy, whole percent (default 75, range 50-95). An archive
// built before the table existed reads the defaults; the table is created at the first save.
//
// Batteries (batteries.h) keep their Ids: an edited row is updated in place, a new one gets the
// next Id never given out, a removed one goes unless a saved project uses it. The table is
// created (with its default rows) by the first save of an archive that lacks it.
//
// CSV files: the kit, surface and locality pages in the formats of the shipped files
// (referencebuild.h: "," separator, "." decimals, one header, ids 1, 2, 3 ... in file order);
// the parameters as prezzi.csv:
//     voce,valore
//     prezzo_modulo,632
//     rendimento_pr,75
// (both lines required, in any order, whole numbers); the batteries as batterie.csv:
//     id,nome,capacita_kwh,potenza_kw,rendimento,prezzo
//     1,Batteria litio 5 kWh,5,2.5,90,3000
// (id: the stored Id, empty for a row not stored yet; rendimento in percent, prezzo in euro
// before VAT). An import is checked as the installer step checks a table, and refused whole
// with the line and column.
#pragma once

#include "data/referencebuild.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace solvan::data {

class Database;

inline constexpr std::int32_t kDefaultModulePrice = 632;  // euro per module
inline constexpr int kDefaultPerformanceRatio = 75;       // percent
inline constexpr int kMinPerformanceRatio = 50;
inline constexpr int kMaxPerformanceRatio = 95;
inline constexpr std::int32_t kMaxModulePrice = 100000;  // euro: beyond any module on sale

inline constexpr const char* kParametersTable = "Parametri";
inline constexpr const char* kModulePriceItem = "prezzo_modulo";
inline constexpr const char* kPerformanceRatioItem = "rendimento_pr";
inline constexpr const char* kPricesHeader = "voce,valore";

struct ArchiveParameters {
    std::int32_t modulePrice = kDefaultModulePrice;  // euro per module
    int performanceRatio = kDefaultPerformanceRatio;  // percent
    bool operator==(const ArchiveParameters&) const = default;
};

// One row of a page: the stored Id (0 for a row not stored yet) and the text of every column in
// the table's order (schema.h: kKitColumns, kSurfaceColumns, kLocalityColumns).
struct ArchiveRow {
    int id = 0;
    QStringList values;
    // Localities only: listed in the sizing window, and where the figures come from.
    bool listed = true;
    QString tipo;
    QString provenienza;
    bool operator==(const ArchiveRow&) const = default;
};

struct ArchivePages {
    std::vector<ArchiveRow> kits;        // page order; the first is "Nessun kit"
    std::vector<ArchiveRow> surfaces;    // page order
    std::vector<ArchiveRow> localities;  // every row of the table, Id order
    std::vector<ArchiveRow> batteries;   // page order (Id order as read)
    ArchiveParameters parameters;
};

enum class ArchivePage { Kits, Surfaces, Localities, Batteries };

// Column names of a page, as the table names them.
QStringList pageColumns(ArchivePage page);

// May the row's cells be edited (not "Nessun kit", not a derived comune or former station)?
bool isEditable(ArchivePage page, const ArchiveRow& row, std::size_t position);

// The whole archive, every value descrambled. Raises RunError(err::DamagedReferenceData) for a
// parameter value out of its range, the translated engine failures.
ArchivePages readArchive(QSqlDatabase& db, std::int32_t key);

// The parameters alone (defaults when the archive has no Parametri table).
ArchiveParameters readParameters(QSqlDatabase& db, std::int32_t key);

// The problem with one cell (column named as the table names it), or an empty string: a number
// where a number is due, within the bounds of the reference checks (referencerules.h), a name
// present, text that Windows-1252 can store.
QString cellProblem(ArchivePage page, const QString& column, const QString& text);

// The problem with a parameter value ("prezzo_modulo", "rendimento_pr"), or an empty string.
QString parameterProblem(const QString& item, const QString& text);

// Every problem of the pages, one line each ("Kit, riga 3, colonna PotenzaKit: ..."), beside
// the cells': two kits of the same name, a month whose kWh does not match its MJ.
QStringList pageProblems(const ArchivePages& pages);

// The saved projects that use a kit, surface, locality or battery Id: "12 - ROSSI", in id order.
QStringList projectsUsing(QSqlDatabase& db, ArchivePage page, int id);

// "Il kit "X" non si può eliminare: è usato dai progetti salvati A, B, ... e altri 3." (the
// first ten; "usata" for the feminine items).
QString usedByMessage(ArchivePage page, const QString& name, const QStringList& projects);

// Writes the changes from `before` (as read) to `after` in one transaction: the kit and
// surface pages rewritten under Ids 1..N with the projects renumbered, localities removed,
// changed and added (new Ids after the highest ever given out, Tipo utente), the parameters,
// the check values. `beforeCommit` runs just before the commit; throwing rolls it back.
// Refused (err::InvalidCall, nothing written) while pageProblems() finds any, for a removal
// that a project uses (usedByMessage), an edit of "Nessun kit" or of a derived locality.
// Raises RunError: err::WrongKey, err::WriteProtected, the translated engine failures.
void saveArchive(Database& db, std::int32_t key, const ArchivePages& before,
                 const ArchivePages& after, const std::function<void()>& beforeCommit = {});

// CSV of a page, in the shipped file's format (ids 1..N in page order).
QByteArray exportPage(const ArchivePages& pages, ArchivePage page);
QByteArray exportParameters(const ArchiveParameters& parameters);

// `pages` with one page replaced by the rows of a CSV file (checked like the installer step's
// tables; refused whole with line and column, err::InvalidCall). A kit or surface row keeps the
// Id of its position; a battery row the Id in its first column when the page has it (else it is
// a new row); a locality row equal, value for value, to a stored one keeps its Id and
// origin, the others are new rows (Tipo tabella, fonte the file's name); stored localities
// missing from the file go.
ArchivePages importPage(const ArchivePages& pages, ArchivePage page, const QByteArray& content,
                        const QString& fileName);
ArchiveParameters importParameters(const QByteArray& content, const QString& fileName);

}  // namespace solvan::data
