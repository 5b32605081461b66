#include "detail/calc/prices.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "sizing/calc/intsum.h"

namespace solvan::calc {

namespace {

PriceField field(std::int32_t euro) {
    return PriceField{F_TestoPrezzo(euro), 0};
}

// A field showing a sum: its text, or the error of a sum that left the 32-bit range.
PriceField sumField(std::optional<std::int32_t> value, int error) {
    return value ? field(*value) : PriceField{std::nullopt, error};
}

// Runs `sum`; its value, or nothing and the run-time error number in `error`.
template <typename Sum>
std::optional<std::int32_t> checkedSum(Sum&& sum, int& error) {
    try {
        return sum();
    } catch (const RunError& e) {
        error = e.number();
        return std::nullopt;
    }
}

}  // namespace

QString F_TestoPrezzo(std::int32_t euro) {
    if (euro == 0) {
        return QStringLiteral("0 €");  // every phase without a kit
    }
    // "#0 €" of a whole number is its digits, and the sign of a negative one, then " €":
    // written directly, since a design shows some twenty of them.
    char16_t text[16];
    char16_t* end = text + 16;
    char16_t* p = end;
    *--p = u'€';
    *--p = u' ';
    std::uint32_t magnitude = euro < 0 ? 0u - std::uint32_t(euro) : std::uint32_t(euro);
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (euro < 0) {
        *--p = u'-';
    }
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

QString moduleCaption(std::int32_t modulePrice) {
    return QStringLiteral("Prezzi in euro; moduli fotovoltaici a %1 cadauno.")
        .arg(F_TestoPrezzo(modulePrice));
}

PriceTotals F_TotaliPrezzi(const PlantState& state, const PriceParameters& parameters) {
    PriceTotals p;
    p.gPrezzoModFase = state.gPrezzoModFase;
    p.gPrezzoModTot = state.gPrezzoModTot;
    for (int i = 0; i < 3; ++i) {
        // At most 32767 modules: the product stays well inside 32 bits.
        p.gPrezzoModFase[i] = std::int32_t{state.gModuliFase[i]} * parameters.modulePrice;
    }
    if (const auto modTot =
            checkedSum([&] { return phaseTotal(p.gPrezzoModFase); }, p.erroreModTot)) {
        p.gPrezzoModTot = *modTot;
    }
    p.totaleTerrazzo = checkedSum(
        [&] {
            return checkedAdd(checkedAdd(p.gPrezzoModTot, state.gPrezzoInvTot),
                              state.gPrezzoStruTerTot);
        },
        p.erroreTerrazzo);
    p.totaleFalda = checkedSum(
        [&] {
            return checkedAdd(checkedAdd(p.gPrezzoModTot, state.gPrezzoInvTot),
                              state.gPrezzoStruFalTot);
        },
        p.erroreFalda);
    return p;
}

DetailPrices F_PrezziDettaglio(const PlantState& state, const PriceParameters& parameters) {
    DetailPrices p;
    static_cast<PriceTotals&>(p) = F_TotaliPrezzi(state, parameters);
    for (int i = 0; i < 3; ++i) {
        p.txtPrzMod[i] = field(p.gPrezzoModFase[i]);
        p.txtPrzInv[i] = field(state.gPrezzoInvFase[i]);
        p.txtPrzStruTER[i] = field(state.gPrezzoStruTerFase[i]);
        p.txtPrzStruFAL[i] = field(state.gPrezzoStruFalFase[i]);
        p.txtPzTerrazzo[i] = field(state.gPrezzoTerFase[i]);
        p.txtPzFalda[i] = field(state.gPrezzoFalFase[i]);
    }
    p.txtPrzModTOT = sumField(p.erroreModTot == 0 ? std::optional(p.gPrezzoModTot) : std::nullopt,
                              p.erroreModTot);
    p.txtPrzInvTOT = field(state.gPrezzoInvTot);
    p.txtSumStruPzT = field(state.gPrezzoStruTerTot);
    p.txtSumStruPzF = field(state.gPrezzoStruFalTot);
    p.txtSumPzTerrazzo = field(state.gPrezzoTerTot);
    p.txtTOTPzTerrazzo = sumField(p.totaleTerrazzo, p.erroreTerrazzo);
    p.txtSumPzFalda = field(state.gPrezzoFalTot);
    p.txtTOTPzFalda = sumField(p.totaleFalda, p.erroreFalda);
    return p;
}

}  // namespace solvan::calc
