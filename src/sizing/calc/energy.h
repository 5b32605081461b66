// Yearly energy yield of the plant.
#pragma once

#include "sizing/calc/plantstate.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace solvan::calc {

// Texts to write and shared values to store after an energy run. Every run gives the whole
// answer: nothing is kept from an earlier run, so the figures depend on the design alone.
struct EnergyResult {
    std::array<QString, 3> txtEnerFase;  // kWh per year of L1, L2, L3; empty: no energy
    QString txtEnergiaI;                 // kWh per year of the plant; empty: no energy
    PerPhase<double> gEnergiaFase{};     // as stored after the run, 0 where there is none
    double gEnergiaTot = 0;
    // The limit checks follow the run, except when there is no plant power.
    bool runChecks = false;

    void applyTo(PlantState& state) const {
        state.gEnergiaFase = gEnergiaFase;
        state.gEnergiaTot = gEnergiaTot;
    }
};

// Yearly energy with the performance ratio PR, whole percent (75 by default):
//
//     E(i) = Pf(i) / 1000 / Sf(i) · PR / 100 · Ht · Sf(i)      per phase
//     Etot = PR · (P / S) / 100 · Ht · S                        plant
//
// each rounded to one decimal through the format "###.0" and read back, and shown in its
// shortest form ("3375", "3224.5"). The area cancels out, but the steps keep this order
// (power per m², performance ratio, irradiation, area) so that the roundings match.
//
// txtPotenzaTot  : total power P, kWp. 0 or no number: no energy anywhere (texts empty,
//                  energies 0) and no check runs.
// txtPotenzaFase : power Pf(i) of each phase, W.
// lblsumKwhIncl  : yearly irradiation on the tilted plane Ht, kWh/m², as shown (two decimals).
// state          : gAreaFase (Sf, m²) and gAreaTot (S, m²). A phase without modules (no kit,
//                  or no kits, Sf = 0) produces nothing: empty text, energy 0. Likewise the
//                  plant when S is 0.
// An overflow raises RunError(err::Overflow) and nothing is returned.
EnergyResult S_CalcEnergia(QStringView txtPotenzaTot, const std::array<QString, 3>& txtPotenzaFase,
                           QStringView lblsumKwhIncl, const PlantState& state,
                           int performanceRatio = 75);

}  // namespace solvan::calc
