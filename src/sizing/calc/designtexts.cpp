/*
 * Turns the stored figures of a resumed design into input-field texts, and gathers the locality,
 * the inputs as typed and a recomputed DesignResult into the SizingTexts the window writes. The
 * kit totals come from the third phase's run, which sums all three. One template, textsOf, serves
 * both sizingTexts overloads; the pair of take overloads decides whether each text is copied (from
 * a const result) or moved out (from a result handed over). detailTexts derives the detail's
 * energy and price texts from the plant state alone.
 */
#include "sizing/calc/designtexts.h"

#include "core/numbers.h"

namespace solvan::calc {

ResumedFields resumedFields(std::int16_t tilt, std::int16_t azimuth, float coeffAlbedo,
                            const std::array<std::int16_t, 3>& kits, float contractedPower,
                            std::int32_t consumption, std::int16_t area) {
    ResumedFields f;
    f.txtTilt = num::generalText(int(tilt));
    f.txtAzimut = num::generalText(int(azimuth));
    f.txtalbedo = num::generalText(coeffAlbedo);
    for (std::size_t i = 0; i < 3; ++i) {
        f.txtLinea[i] = num::generalText(int(kits[i]));
    }
    f.txtPtzaImp = num::generalText(contractedPower);
    f.txtConsumo = num::generalText(std::int64_t{consumption});
    f.txtArea = num::generalText(int(area));
    return f;
}

// Only the exact text "0" is replaced: "00" or " 0" stays as typed, as does an empty field.
QString phaseKitsText(const QString& typed) {
    return typed == QLatin1String("0") ? QStringLiteral("1") : typed;
}

namespace {

// A text of the result: copied from a result that stays, taken from one that goes.
template <typename T>
decltype(auto) take(T& text) {
    return std::move(text);
}
template <typename T>
const T& take(const T& text) {
    return text;
}

template <typename Result>
SizingTexts textsOf(const SiteTexts& site, const QString& txtalbedo, const DesignInput& input,
                    Result&& r) {
    SizingTexts t;
    t.cboCitta = site.cboCitta;
    t.lblAslm = site.lblAslm;
    t.lblLatitudine = site.lblLatitudine;
    t.lblKwh = site.lblKwh;
    t.lblMj = site.lblMj;
    t.txtalbedo = txtalbedo;
    t.txtTilt = input.irradiation.txtTilt;
    t.txtAzimut = input.irradiation.txtAzimut;

    // For a modifiable result irr binds to an rvalue, so its fields are moved in turn; for a const
    // result every take copies.
    auto&& irr = take(r.irradiation);
    t.lblKwhIncl = take(irr.lblKwhIncl);
    t.lblKwSomma = take(irr.lblKwSomma);
    t.lblKwhMedia = take(irr.lblKwhMedia);
    t.lblMjSomma = take(irr.lblMjSomma);
    t.lblMjMedia = take(irr.lblMjMedia);
    t.lblsumKwhIncl = take(irr.lblsumKwhIncl);
    t.lblmediaKwhIncl = take(irr.lblmediaKwhIncl);
    t.lblOreEq = take(irr.lblOreEq);

    t.txtSize = take(r.txtSize);
    t.txtL = take(r.txtL);
    t.txtAlfa = take(r.spacing.txtAlfa);
    t.txtA = take(r.spacing.txtA);
    t.txtD = take(r.spacing.txtD);
    t.txtD_L = take(r.spacing.txtD_L);

    for (std::size_t i = 0; i < 3; ++i) {
        t.cboKitFase[i] = input.kits[i].kit.nomeKit;
        t.txtLinea[i] = input.kits[i].txtLinea;
        auto&& k = take(r.kits[i]);
        t.txtPotenzaFase[i] = take(k.txtPotenzaFase);
        t.txtmq[i] = take(k.txtmq);
        t.txtStringeL[i] = take(k.txtStringeL);
        t.txtModStringaL[i] = take(k.txtModStringaL);
        t.txtModTotL[i] = take(k.txtModTotL);
        t.txtTensMPP[i] = take(k.txtTensMPP);
        t.txtQtaInv[i] = take(k.txtQtaInv);
        t.txtTipoInv[i] = take(k.txtTipoInv);
        t.txtTipoM[i] = take(k.txtTipoM);
        t.txtSizeM[i] = take(k.txtSizeM);
        t.txtEnerFase[i] = take(r.energy.txtEnerFase[i]);
    }
    // The totals are those of the last phase's run, which adds up all three.
    auto&& totals = r.kits[2];
    t.txtPotenzaTot = take(totals.txtPotenzaTot);
    t.txtTotalMq = take(totals.txtTotalMq);
    t.txtTotalStringe = take(totals.txtTotalStringe);
    t.txtTotalModTot = take(totals.txtTotalModTot);
    t.txtSumQtaInv = take(totals.txtSumQtaInv);
    t.txtEnergiaI = take(r.energy.txtEnergiaI);

    // The label and the status bar both follow the warning: with none the label is hidden and the
    // panel is empty.
    t.lblAttenzione = r.warning.has_value();
    t.sbStatusBar = r.warning ? take(*r.warning) : QString();
    return t;
}

}  // namespace

SizingTexts sizingTexts(const SiteTexts& site, const QString& txtalbedo, const DesignInput& input,
                        const DesignResult* result) {
    // A default-constructed, const result whose texts are empty; as a const object it is only
    // copied from, never emptied.
    static const DesignResult empty;
    return textsOf(site, txtalbedo, input, result != nullptr ? *result : empty);
}

SizingTexts sizingTexts(const SiteTexts& site, const QString& txtalbedo, const DesignInput& input,
                        DesignResult&& result) {
    // Inside this function `result` is a named lvalue, so Result deduces DesignResult& and every
    // take moves its texts out of the caller's result.
    return textsOf(site, txtalbedo, input, result);
}

DetailTexts detailTexts(const PlantState& plant, const PriceParameters& parameters) {
    DetailTexts d;
    for (std::size_t i = 0; i < 3; ++i) {
        d.txtEnerFase[i] = num::generalText(plant.gEnergiaFase[i]);
    }
    d.txtEnergiaI = num::generalText(plant.gEnergiaTot);
    d.prices = F_PrezziDettaglio(plant, parameters);
    return d;
}

}  // namespace solvan::calc
