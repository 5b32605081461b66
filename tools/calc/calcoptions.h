// The options of solvan-calc and how they become the current project that the sizing window
// resumes.
#pragma once

#include "sizing/frmuno.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace solvan::data {
class ReferenceTables;
}

namespace solvan::tools {

struct KitOption {
    int id = 1;                  // Id in KitImpiantiK
    std::int16_t quantity = 1;   // number of kits on the phase
};

// An option left out is empty: the design takes what the freshly loaded window shows.
struct CalcOptions {
    bool help = false;
    bool version = false;
    bool json = false;
    QString db;
    std::optional<std::int32_t> key;
    std::optional<int> localita;    // Id in UNI10349K
    std::optional<int> superficie;  // position in the surface list, from 1
    std::optional<std::int16_t> tilt, azimut;
    std::array<std::optional<KitOption>, 3> kit;
    std::optional<float> potenzaImpegnata;
    std::optional<std::int32_t> consumo;
    std::optional<std::int16_t> area;
    std::optional<std::int32_t> batteria;  // Id in Batterie, 0: none
    std::optional<QString> linea, utente, note;
    std::optional<std::int32_t> progetto;  // a saved project instead of the design options
    std::optional<QString> passi;          // a script of actions to replay, "-" = stdin
    QList<QPair<QString, QString>> finanza;  // financial parameters given, in order
    std::optional<QString> report;           // PDF file of the offer to write
    bool mappa = false;                      // the yield map in the JSON output
};

// Reads the command line (the program name first). A bad option raises RunError with an
// Italian message that names it.
CalcOptions parseCalcOptions(const QStringList& arguments);
QString calcUsage();

// Refuses a locality, surface or kit the database does not hold (RunError with a message).
void checkAgainstTables(const CalcOptions& options, const data::ReferenceTables& tables);
// Refuses a battery the catalogue does not hold.
void checkBattery(const CalcOptions& options, QSqlDatabase& db);

// Fills the current project of the shared state from the options, taking what the freshly
// loaded window shows for every option left out.
void loadCurrentProject(const CalcOptions& options, const ui::frmUno::Controls& window);

// The resume writes every number of the project into its field; a customer figure that was
// not given goes back to the empty field the fresh window shows (it reads as 0 all the same).
void restoreEmptyCustomerFields(const CalcOptions& options, const ui::frmUno::Controls& window);

}  // namespace solvan::tools
