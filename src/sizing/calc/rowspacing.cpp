/*
 * Computes the row spacing. It reads the three fields with the leading-number reading and finds
 * the solar altitude at noon of the winter solstice by chaining the solar-geometry functions. When
 * the module length is not zero, it then derives A, D and D/L, each formatted to two decimals.
 */
#include "sizing/calc/rowspacing.h"

#include "core/arith.h"
#include "core/numbers.h"
#include "sizing/calc/solargeometry.h"

#include <cmath>

namespace solvan::calc {

SpacingResult S_distanzaTraStringhe(QStringView txtL, QStringView txtTilt,
                                    QStringView lblLatitudine) {
    const double L = arith::finite(num::leadingNumber(txtL));
    const double tilt = arith::finite(num::leadingNumber(txtTilt));
    const double latitude = arith::finite(num::leadingNumber(lblLatitudine));

    // The winter solstice of a common year, at solar noon.
    static const std::int16_t n = F_GiornoAnno(u"21/12/2003");
    // Hour 12 gives an hour angle of 0, so the zenith angle comes out as roughly |φ - δ|.
    const float omega = F_AngoloOrario(12);
    const double delta = F_Declinazione(n);
    const float alpha = F_AltezzaSolare(F_AngoloZenit(delta, latitude, omega));

    static constexpr num::NumberPattern kTwoDecimals{u"##0.00"};
    SpacingResult res;
    res.txtAlfa = num::formatNumber(alpha, kTwoDecimals);
    // With no module only `txtAlfa` is filled; the other three fields stay empty strings.
    if (L == 0) {
        return res;
    }
    const double beta = F_GradiRad(tilt);
    const double A = arith::finite(L * std::sin(beta));
    const double B = arith::finite(L * std::cos(beta));
    // Worked example: φ = 45 gives α ≈ 21.55. With L = 1.58 and β = 30, A = 0.79 and B ≈ 1.368.
    // Since tan α ≈ 0.395, D ≈ 2.0 + 1.368 ≈ 3.37, and D/L ≈ 2.13.
    const double D = arith::finite(A * arith::div(1, std::tan(F_GradiRad(alpha))) + B);

    res.txtA = num::formatNumber(A, kTwoDecimals);
    res.txtD = num::formatNumber(D, kTwoDecimals);
    res.txtD_L = num::formatNumber(arith::div(D, L), kTwoDecimals);
    return res;
}

}  // namespace solvan::calc
