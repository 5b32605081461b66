/*
 * Implements the five design-limit checks. Each text check reads its two fields with `read`,
 * compares them in double precision and hands the verdict to `brokenWhen`, which turns it into the
 * message or nothing. `S_CtrlOVER` runs the checks in a fixed order and returns at the first
 * message. Only `S_Over5k` works on the shared float phase powers instead of text, and only it can
 * raise.
 */
#include "sizing/calc/limits.h"

#include "core/numbers.h"
#include "core/runerror.h"

#include <array>
#include <cmath>

namespace solvan::calc {

namespace {

// Builds the message string only when the limit is broken; a limit that holds returns an empty
// optional.
std::optional<QString> brokenWhen(bool broken, const char16_t* message) {
    if (broken) {
        return QString::fromUtf16(message);
    }
    return std::nullopt;
}

// One reading for every field, so all checks treat text alike: "12.5 m²" reads 12.5, and an empty
// field reads 0.
double read(QStringView text) {
    return num::leadingNumber(text);
}

}  // namespace

std::optional<QString> S_OverMq(QStringView txtArea, QStringView txtTotalMq) {
    return brokenWhen(read(txtArea) < read(txtTotalMq),
                      u"La superficie disponibile presso l'utente non basta per ospitare "
                      u"l'impianto fotovoltaico.");
}

std::optional<QString> S_OverPi(QStringView txtPtzaImp, QStringView txtPotenzaTot) {
    return brokenWhen(read(txtPtzaImp) < read(txtPotenzaTot),
                      u"La potenza dell'impianto è superiore a quella impegnata presso l'utente.");
}

std::optional<QString> S_Over5k(const PerPhase<float>& gPotenzaFase) {
    // Enel's connection rule tolerates at most 5 kW of imbalance between any two phases.
    static constexpr std::array<std::array<int, 2>, 3> kPairs{{{0, 1}, {0, 2}, {1, 2}}};
    for (const auto& pair : kPairs) {
        // The subtraction is done in float. Powers of 8000 and 2500 W differ by 5500 and break the
        // limit; 7500 and 2500 differ by exactly 5000 and do not, because the test below is
        // strict.
        const float diff = std::fabs(gPotenzaFase[pair[0]] - gPotenzaFase[pair[1]]);
        // An infinite difference fails this test, and so does a NaN one.
        if (!std::isfinite(diff)) {
            throw RunError(err::Overflow);
        }
        if (diff > 5000.0f) {
            return QString::fromUtf16(
                u"Superato lo scompenso di potenza tollerato al massimo "
                u"tra le fasi (Direttiva Enel 5950).");
        }
    }
    return std::nullopt;
}

std::optional<QString> S_Over20k(QStringView txtPotenzaTot) {
    // Strict comparison: a total of exactly 20 kWp still passes.
    return brokenWhen(read(txtPotenzaTot) > 20,
                      u"La potenza dell'impianto è superiore a 20kWp. L'opera non godrebbe di "
                      u"contributo pubblico.");
}

std::optional<QString> S_OverEnergia(QStringView txtConsumo, QStringView txtEnergiaI) {
    return brokenWhen(read(txtConsumo) < read(txtEnergiaI),
                      u"L'energia che fornirebbe l'impianto fotovoltaico è superiore al consumo "
                      u"dell'utente.");
}

// The order decides the message: when both the surface and the contracted power are broken, only
// the surface message is returned.
std::optional<QString> S_CtrlOVER(const LimitInputs& in) {
    if (auto m = S_OverMq(in.txtArea, in.txtTotalMq)) {
        return m;
    }
    if (auto m = S_OverPi(in.txtPtzaImp, in.txtPotenzaTot)) {
        return m;
    }
    if (auto m = S_Over5k(in.gPotenzaFase)) {
        return m;
    }
    if (auto m = S_Over20k(in.txtPotenzaTot)) {
        return m;
    }
    return S_OverEnergia(in.txtConsumo, in.txtEnergiaI);
}

}  // namespace solvan::calc
