// The options of solvan-calc and how they become the current project that the sizing window
// resumes.
#pragma once

#include "sizing/calc/designtexts.h"
#include "sizing/frmuno.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace solvan::data {
class ReferenceTables;
struct ReferenceRow;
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
    bool batch = false;                      // designs from standard input, one per line
};

// Reads the command line (the program name first). A bad option raises RunError with an
// Italian message that names it.
CalcOptions parseCalcOptions(const QStringList& arguments);
QString calcUsage();

// What the checks of the options need to know of the reference tables.
struct TableCatalogue {
    std::function<bool(int)> hasLocality;
    std::function<bool(int)> hasSurface;
    int surfaceCount = 0;
    // A kit's strings or modules, whichever is more (what one kit adds to the phase's 16-bit
    // counts); nothing when there is no kit with that Id.
    std::function<std::optional<double>(int)> kitCount;
};

// Refuses a locality, surface or kit the database does not hold (RunError with a message).
void checkAgainstTables(const CalcOptions& options, const TableCatalogue& tables);
void checkAgainstTables(const CalcOptions& options, const data::ReferenceTables& tables);
// Refuses a battery the catalogue does not hold (`hasBattery`: is there a row with this Id).
void checkBattery(const CalcOptions& options, const std::function<bool(int)>& hasBattery);
void checkBattery(const CalcOptions& options, QSqlDatabase& db);
// A kit row's TableCatalogue::kitCount.
double kitCount(const data::ReferenceRow& row);

// What the freshly loaded sizing window shows, which an option left out keeps.
struct FreshWindow {
    int localityId = 0;  // the first entry of the locality list
    QString localityName;
    QString txtTilt, txtAzimut;
    QStringList surfaces;  // the surface list's entries, "0.2 Erba ..."
};
FreshWindow freshWindow(const ui::frmUno::Controls& window);

// The project the options describe, as the current project of the shared state holds it.
struct OptionProject {
    std::int16_t idLuogo = 0;
    QString luogo;
    std::int16_t idAlbedo = 1;
    float coeffAlbedo = 0;  // the surface entry's leading number, as a saved project keeps it
    QString descAlbedo;
    std::int16_t tilt = 0, azimut = 0;
    std::array<std::int16_t, 3> kitId{}, kitCount{};
    float ptzaImp = 0;
    std::int32_t consumo = 0;
    std::int16_t area = 0;
    QString linea, utente, note;
    std::int32_t batteria = 0;  // Id in Batterie, 0: none
};
OptionProject optionProject(const CalcOptions& options, const FreshWindow& window);

// Fills the current project of the shared state from the options, taking what the freshly
// loaded window shows for every option left out.
void loadCurrentProject(const CalcOptions& options, const ui::frmUno::Controls& window);

// The resume writes every number of the project into its field; a customer figure that was
// not given goes back to the empty field the fresh window shows (it reads as 0 all the same).
void restoreEmptyCustomerFields(const CalcOptions& options, calc::ResumedFields& fields);
void restoreEmptyCustomerFields(const CalcOptions& options, const ui::frmUno::Controls& window);

}  // namespace solvan::tools
