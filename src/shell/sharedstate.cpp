#include "sharedstate.h"

#include "core/regsettings.h"

namespace solvan::glb {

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
    gIDProgetto = 0;
    gNomeProgetto.clear();
}

void resetAll() {
    gDb.reset();
    gRegSettings.reset();
    gPathDb.clear();
    gKeyPublic = 0;
    gFormAttivo = nullptr;
    gControlloAttivo = nullptr;
    gModoPro.clear();
    gIDCitta = 0;
    emptyCurrentProject();
    gLocalita.clear();
    gAlbedo = 0;
    gRiflettanzaVar.clear();
    gSommaOrizKWh = 0;
    gSommaOrizMJ = 0;
    gTestoTemp.clear();
    gPlant = calc::PlantState{};
}

}  // namespace solvan::glb
