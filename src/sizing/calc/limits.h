// Design limit checks of the sizing window.
//
// Five limits, tested in a fixed order: available surface, contracted power, imbalance
// between phases, the 20 kWp ceiling for public funding, yearly consumption. Only the first
// broken limit is reported; the window shows its message in the status bar and makes the
// "ATTENZIONE!" label visible, or hides the label and empties the panel when every limit
// holds. Equality never breaks a limit.
//
// The user's values and the plant's totals are read from the window's fields with the
// leading-number reading (no number counts as 0, so an empty surface, contracted power or
// consumption is broken as soon as the plant value is above 0) and compared in double
// precision; the phase powers come from the shared single-precision values.
#pragma once

#include "sizing/calc/plantstate.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace solvan::calc {

// The fields the checks read.
struct LimitInputs {
    QString txtArea;                 // available surface, m²
    QString txtTotalMq;              // total module surface, m²
    QString txtPtzaImp;              // contracted power, kW
    QString txtPotenzaTot;           // total plant power, kWp
    QString txtConsumo;              // yearly consumption, kWh
    QString txtEnergiaI;             // total yearly energy, kWh
    PerPhase<float> gPotenzaFase{};  // phase powers, W
};

// Each check returns its message when its limit is broken, nothing otherwise.

// Available surface < total module surface.
std::optional<QString> S_OverMq(QStringView txtArea, QStringView txtTotalMq);
// Contracted power < total power.
std::optional<QString> S_OverPi(QStringView txtPtzaImp, QStringView txtPotenzaTot);
// For the pairs (L1, L2), (L1, L3), (L2, L3) in this order, |difference| > 5000 W. The
// difference and its absolute value are single-precision, like the powers; a difference
// beyond the float range raises RunError(err::Overflow).
std::optional<QString> S_Over5k(const PerPhase<float>& gPotenzaFase);
// Total power > 20 kWp.
std::optional<QString> S_Over20k(QStringView txtPotenzaTot);
// Yearly consumption < total yearly energy.
std::optional<QString> S_OverEnergia(QStringView txtConsumo, QStringView txtEnergiaI);

// The five checks in order; the message of the first broken limit (gTestoTemp), or nothing.
std::optional<QString> S_CtrlOVER(const LimitInputs& in);

}  // namespace solvan::calc
