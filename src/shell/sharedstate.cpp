/*
 * Fills, copies and clears the program-wide values declared in sharedstate.h. The price parameters
 * come from the open database; without one they stay at their defaults. currentProject and
 * setCurrentProject copy the per-column project values to and from a data::ProjectRecord, leaving
 * out the project id and name. emptyCurrentProject zeroes those same values and also clears the id
 * and name. resetAll returns every value to its start state and closes the database by releasing
 * gDb.
 */
#include "sharedstate.h"

#include "core/regsettings.h"
#include "data/archives.h"

namespace solvan::glb {

void loadPriceParameters() {
    calc::PriceParameters p;
    if (gDb) {
        const data::ArchiveParameters stored = data::readParameters(gDb->sql(), gKeyPublic);
        p.modulePrice = stored.modulePrice;
        p.performanceRatio = stored.performanceRatio;
    }
    // The whole struct is replaced, so any field other than the two copied ones takes its default
    // from a fresh PriceParameters; with no database both copied fields keep their defaults as
    // well.
    gParametri = p;
}

void emptyCurrentProject() {
    gUtente.clear();
    gPtzaImp = 0;
    gLineaMT.clear();
    gConsumo = 0;
    gAreaDisp = 0;
    gNote.clear();
    gIDLuogo = 0;
    gLuogo.clear();
    gAzimut = 0;
    gTilt = 0;
    gCoeffAlbedo = 0;
    gIDalbedo = 0;
    gDescAlbedo.clear();
    gQtaL1 = gQtaL2 = gQtaL3 = 0;
    gIDKitL1 = gIDKitL2 = gIDKitL3 = 0;
    gNomeKitL1.clear();
    gNomeKitL2.clear();
    gNomeKitL3.clear();
    gIDBatteria = 0;
    // Unlike setCurrentProject, this also forgets the id and name, so projectDisplayName
    // afterwards yields "nuovo progetto".
    gIDProgetto = 0;
    gNomeProgetto.clear();
}

QString projectDisplayName() {
    // Both conditions must hold: an id of 0 with a name, or an id with an empty name, still shows
    // "nuovo progetto".
    return gIDProgetto != 0 && !gNomeProgetto.isEmpty() ? gNomeProgetto
                                                        : QStringLiteral("nuovo progetto");
}

data::ProjectRecord currentProject() {
    // The record's name and id are left at their defaults; callers that save must fill them from
    // gNomeProgetto and gIDProgetto.
    data::ProjectRecord p;
    p.Utente = gUtente;
    p.PtzaImp = gPtzaImp;
    p.LineaMT = gLineaMT;
    p.Consumo = gConsumo;
    p.AreaDisp = gAreaDisp;
    p.Note = gNote;
    p.IDLuogo = gIDLuogo;
    p.Luogo = gLuogo;
    p.Azimut = gAzimut;
    p.Tilt = gTilt;
    p.coeffAlbedo = gCoeffAlbedo;
    p.IDalbedo = gIDalbedo;
    p.DescAlbedo = gDescAlbedo;
    p.QtaL1 = gQtaL1;
    p.IDKitL1 = gIDKitL1;
    p.nomeKitL1 = gNomeKitL1;
    p.QtaL2 = gQtaL2;
    p.IDKitL2 = gIDKitL2;
    p.nomeKitL2 = gNomeKitL2;
    p.QtaL3 = gQtaL3;
    p.IDKitL3 = gIDKitL3;
    p.nomeKitL3 = gNomeKitL3;
    p.IDBatteria = gIDBatteria;
    return p;
}

void setCurrentProject(const data::ProjectRecord& p) {
    gUtente = p.Utente;
    gPtzaImp = p.PtzaImp;
    gLineaMT = p.LineaMT;
    gConsumo = p.Consumo;
    gAreaDisp = p.AreaDisp;
    gNote = p.Note;
    gIDLuogo = p.IDLuogo;
    gLuogo = p.Luogo;
    gAzimut = p.Azimut;
    gTilt = p.Tilt;
    gCoeffAlbedo = p.coeffAlbedo;
    gIDalbedo = p.IDalbedo;
    gDescAlbedo = p.DescAlbedo;
    gQtaL1 = p.QtaL1;
    gIDKitL1 = p.IDKitL1;
    gNomeKitL1 = p.nomeKitL1;
    gQtaL2 = p.QtaL2;
    gIDKitL2 = p.IDKitL2;
    gNomeKitL2 = p.nomeKitL2;
    gQtaL3 = p.QtaL3;
    gIDKitL3 = p.IDKitL3;
    gNomeKitL3 = p.nomeKitL3;
    gIDBatteria = p.IDBatteria;
}

void resetAll() {
    // Releasing the unique_ptr destroys the database object and so closes the archive held for the
    // run.
    gDb.reset();
    gRegSettings.reset();
    gPathDb.clear();
    gKeyPublic = 0;
    gParametri = {};
    gFormAttivo = nullptr;
    gControlloAttivo = nullptr;
    gModoPro.clear();
    gIDCitta = 0;
    emptyCurrentProject();
    gConfermato = false;
    gDaSalvare = false;
    gFinanza = finance::Parameters{};
    gLocalita.clear();
    gAlbedo = 0;
    gRiflettanzaVar.clear();
    gSommaOrizKWh = 0;
    gSommaOrizMJ = 0;
    gTestoTemp.clear();
    gPlant = calc::PlantState{};
}

}  // namespace solvan::glb
