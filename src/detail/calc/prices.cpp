#include "detail/calc/prices.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "sizing/calc/intsum.h"

namespace solvan::calc {

namespace {

PriceField field(std::int32_t euro) {
    return PriceField{F_TestoPrezzo(euro), 0};
}

// A field showing a sum that may leave the 32-bit range.
template <typename Sum>
PriceField sumField(Sum&& sum, std::optional<std::int32_t>* value = nullptr) {
    try {
        const std::int32_t v = sum();
        if (value != nullptr) {
            *value = v;
        }
        return field(v);
    } catch (const RunError& e) {
        return PriceField{std::nullopt, e.number()};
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

DetailPrices F_PrezziDettaglio(const PlantState& state, const PriceParameters& parameters) {
    DetailPrices p;
    p.gPrezzoModFase = state.gPrezzoModFase;
    p.gPrezzoModTot = state.gPrezzoModTot;

    for (int i = 0; i < 3; ++i) {
        // At most 32767 modules: the product stays well inside 32 bits.
        p.gPrezzoModFase[i] = std::int32_t{state.gModuliFase[i]} * parameters.modulePrice;
        p.txtPrzMod[i] = field(p.gPrezzoModFase[i]);
    }
    std::optional<std::int32_t> modTot;
    p.txtPrzModTOT = sumField([&] { return phaseTotal(p.gPrezzoModFase); }, &modTot);
    if (modTot) {
        p.gPrezzoModTot = *modTot;
    }

    for (int i = 0; i < 3; ++i) {
        p.txtPrzInv[i] = field(state.gPrezzoInvFase[i]);
    }
    p.txtPrzInvTOT = field(state.gPrezzoInvTot);

    for (int i = 0; i < 3; ++i) {
        p.txtPrzStruTER[i] = field(state.gPrezzoStruTerFase[i]);
    }
    p.txtSumStruPzT = field(state.gPrezzoStruTerTot);
    for (int i = 0; i < 3; ++i) {
        p.txtPrzStruFAL[i] = field(state.gPrezzoStruFalFase[i]);
    }
    p.txtSumStruPzF = field(state.gPrezzoStruFalTot);

    for (int i = 0; i < 3; ++i) {
        p.txtPzTerrazzo[i] = field(state.gPrezzoTerFase[i]);
    }
    p.txtSumPzTerrazzo = field(state.gPrezzoTerTot);
    p.txtTOTPzTerrazzo = sumField(
        [&] {
            return checkedAdd(checkedAdd(p.gPrezzoModTot, state.gPrezzoInvTot),
                              state.gPrezzoStruTerTot);
        },
        &p.totaleTerrazzo);
    for (int i = 0; i < 3; ++i) {
        p.txtPzFalda[i] = field(state.gPrezzoFalFase[i]);
    }
    p.txtSumPzFalda = field(state.gPrezzoFalTot);
    p.txtTOTPzFalda = sumField(
        [&] {
            return checkedAdd(checkedAdd(p.gPrezzoModTot, state.gPrezzoInvTot),
                              state.gPrezzoStruFalTot);
        },
        &p.totaleFalda);
    return p;
}

}  // namespace solvan::calc
