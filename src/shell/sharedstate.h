// The program-wide values through which the windows exchange data.
//
// A window writes its results here and another reads them later: start-up leaves the open
// database, the sizing window leaves the plant figures for the composition detail, the open
// dialog leaves the picked project for the sizing window. Each value exists once for the
// whole run; at start every number is 0 and every text empty. Nothing here is stored on disk:
// projects are stored only through the table Progetti.
//
// Per-phase values are arrays of four elements: 0, 1, 2 are the phases L1, L2, L3, element 3
// is never used, and the total beside an array is the sum of elements 0 to 2.
#pragma once

#include "core/regsettings.h"
#include "data/database.h"
#include "data/projects.h"
#include "detail/calc/prices.h"
#include "finance/calc/finance.h"
#include "sizing/calc/plantstate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace solvan::glb {

// --- Shell and database -------------------------------------------------------------------
inline std::unique_ptr<CRegSettings> gRegSettings;  // the settings store (start-up)
inline QString gPathDb;                             // full path of the database file
inline std::int32_t gKeyPublic = 0;                 // descrambling key of the reference tables
inline std::unique_ptr<data::Database> gDb;         // the database, open for the whole run
inline QPointer<QWidget> gFormAttivo;               // the window activated last
inline QPointer<QWidget> gControlloAttivo;          // the field that has the focus
// The module price and performance ratio of the archive (Prezzi e parametri), read at start
// and after every save of the archives; the defaults until then.
inline calc::PriceParameters gParametri;
// Reads them from gDb (data::readParameters). Raises its RunError.
void loadPriceParameters();

// --- Projects and hand-over between windows -----------------------------------------------
inline const QString kModoApri = QStringLiteral("APRI");  // a picked project waits to be resumed
inline const QString kModoAT = QStringLiteral("AT");      // nothing pending
inline QString gModoPro;
inline std::int16_t gIDCitta = 0;     // Id of the locality chosen in the sizing window
inline std::int32_t gIDProgetto = 0;  // id of the open project (opened or saved); 0 = none
inline QString gNomeProgetto;         // name of that project

// The standing of the current project below. A design is "confirmed" once it was taken over
// with OK or Applica, or opened from the archive; it is "to be saved" while it differs from
// what the archive holds (confirmed and never saved, changed since, or its row deleted).
// Questions before work is thrown away (Esci, Apri) and Salva read these.
inline bool gConfermato = false;
inline bool gDaSalvare = false;

// The financial parameters of the current project (the analysis window edits them; they are
// stored with the project).
inline finance::Parameters gFinanza;

// What the titles call the open project: its name, or "nuovo progetto".
QString projectDisplayName();

// --- Current project: one value per column of Progetti ------------------------------------
inline QString gUtente;
inline float gPtzaImp = 0;
inline QString gLineaMT;
inline std::int32_t gConsumo = 0;
inline std::int16_t gAreaDisp = 0;
inline QString gNote;
inline std::int16_t gIDLuogo = 0;
inline QString gLuogo;
inline std::int16_t gAzimut = 0;
inline std::int16_t gTilt = 0;
inline float gCoeffAlbedo = 0;
inline std::int16_t gIDalbedo = 0;
inline QString gDescAlbedo;
inline std::int16_t gQtaL1 = 0, gQtaL2 = 0, gQtaL3 = 0;
inline std::int16_t gIDKitL1 = 0, gIDKitL2 = 0, gIDKitL3 = 0;
inline QString gNomeKitL1, gNomeKitL2, gNomeKitL3;
inline std::int32_t gIDBatteria = 0;  // the battery of the catalogue, 0: none

// Empties the current project (texts empty, numbers 0) and forgets the highlighted project.
void emptyCurrentProject();

// The current project as a record (its name and id empty), and back: setting it copies every
// column but the name and the id, which belong to the project dialogs (gNomeProgetto,
// gIDProgetto).
data::ProjectRecord currentProject();
void setCurrentProject(const data::ProjectRecord& project);

// --- Locality, irradiation and energy ------------------------------------------------------
inline QString gLocalita;        // name of the locality just loaded
inline float gAlbedo = 0;        // reflectance of the chosen ground
inline QString gRiflettanzaVar;  // last text read from the surface table
inline float gSommaOrizKWh = 0;  // yearly irradiation on the horizontal plane, kWh/m2
inline float gSommaOrizMJ = 0;   // the same in MJ/m2
inline QString gTestoTemp;       // text of the warning just raised

// --- Plant composition --------------------------------------------------------------------
// Written by the kit sizing and the energy yield of the sizing window, read by the limit
// checks and the composition detail (which adds the module prices): gPlant.gPotenzaFase,
// gPlant.gAreaTot, gPlant.gEnergiaFase ... (sizing/calc/plantstate.h).
inline calc::PlantState gPlant;

// Resets every value to its state at start (used by start-up and by tests).
void resetAll();

}  // namespace solvan::glb
