// The shared figures of the plant being sized.
//
// The sizing window leaves here what the kit sizing and the energy yield produce, and the
// composition detail reads it back at every activation. The member names are those of the
// program's shared values, so that a reader can follow a figure from window to window.
//
// Every per-phase array has four elements: 0, 1 and 2 are the phases L1, L2 and L3, element 3
// is never used (it exists because the arrays were always declared with bounds 0 to 3). The
// total beside each array is the sum of elements 0 to 2. Types mirror the stored ones: float
// for single precision, int16_t and int32_t for the 16- and 32-bit integers, double.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace solvan::calc {

template <typename T>
using PerPhase = std::array<T, 4>;

struct PlantState {
    // Peak power: W per phase, kWp in total (sum / 1000).
    PerPhase<float> gPotenzaFase{};
    float gPotenzaTot = 0.0f;
    // Module surface, m².
    PerPhase<float> gAreaFase{};
    float gAreaTot = 0.0f;
    // Strings.
    PerPhase<std::int16_t> gStringheFase{};
    std::int16_t gStringheTot = 0;
    // Modules per string (no total).
    PerPhase<std::int16_t> gModStringaFase{};
    // Modules.
    PerPhase<std::int16_t> gModuliFase{};
    std::int16_t gModuliTot = 0;
    // String voltage at the maximum power point, V (no total).
    PerPhase<std::int32_t> gTensioneMPPFase{};
    // Inverters and their price, euro.
    PerPhase<std::int16_t> gQtaInvFase{};
    std::int16_t gQtaInvTot = 0;
    PerPhase<std::int32_t> gPrezzoInvFase{};
    std::int32_t gPrezzoInvTot = 0;
    // Support structure for a flat roof (terrace): description and price, euro.
    PerPhase<QString> gDescStruTerFase{};
    PerPhase<std::int32_t> gPrezzoStruTerFase{};
    std::int32_t gPrezzoStruTerTot = 0;
    // Support structure for a pitched roof: description and price, euro.
    PerPhase<QString> gDescStruFalFase{};
    PerPhase<std::int32_t> gPrezzoStruFalFase{};
    std::int32_t gPrezzoStruFalTot = 0;
    // List price of the kits for flat-roof and pitched-roof mounting, euro.
    PerPhase<std::int32_t> gPrezzoTerFase{};
    std::int32_t gPrezzoTerTot = 0;
    PerPhase<std::int32_t> gPrezzoFalFase{};
    std::int32_t gPrezzoFalTot = 0;
    // Yearly energy, kWh (written by the energy yield).
    PerPhase<double> gEnergiaFase{};
    double gEnergiaTot = 0.0;
    // Module prices, euro (written by the composition detail).
    PerPhase<std::int32_t> gPrezzoModFase{};
    std::int32_t gPrezzoModTot = 0;
};

}  // namespace solvan::calc
