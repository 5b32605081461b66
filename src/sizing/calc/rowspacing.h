// Distance between rows of inclined modules on a flat surface.
#pragma once

#include <QString>
#include <QStringView>

namespace solvan::calc {

// The four fields of the row-spacing panel, each in the format "##0.00". Without a module
// (L = 0) only the solar altitude has a value; A, D and D/L are empty.
struct SpacingResult {
    QString txtAlfa;  // solar altitude α at noon of the winter solstice, degrees
    QString txtA;     // height of the module's upper edge above its base, m
    QString txtD;     // distance between the front edges of two rows, m
    QString txtD_L;   // D / L, from the unrounded D
};

// How far apart two rows must stand so that the front row does not shade the one behind at
// solar noon of 21 December, when the sun is lowest:
//
//     α = 90 - (φ - δ)          (F_AltezzaSolare of F_AngoloZenit at hour angle 0)
//     A = L · sin β             height of the inclined module
//     D = A / tan α + L · cos β shadow of that height plus the module's own footprint
//
// txtL          : module length along the slope, m (leading-number reading, as the window
//                 reads its fields). 0 or empty: there is no module, so A, D and D/L are
//                 empty; the solar altitude depends on the latitude alone and is still given.
// txtTilt       : tilt β, degrees, 0 … 90.
// lblLatitudine : latitude φ, degrees. At φ ≈ 66.55° the sun stays on the horizon (α = 0)
//                 and 1 / tan α raises RunError(err::DivisionByZero); beyond it α is negative
//                 and D meaningless. Italian latitudes reach neither.
SpacingResult S_distanzaTraStringhe(QStringView txtL, QStringView txtTilt,
                                                   QStringView lblLatitudine);

}  // namespace solvan::calc
