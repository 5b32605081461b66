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

QString phaseKitsText(const QString& typed) {
    return typed == QLatin1String("0") ? QStringLiteral("1") : typed;
}

SizingTexts sizingTexts(const SiteTexts& site, const QString& txtalbedo, const DesignInput& input,
                        const DesignResult* result) {
    static const DesignResult empty;
    const DesignResult& r = result != nullptr ? *result : empty;
    SizingTexts t;
    t.cboCitta = site.cboCitta;
    t.lblAslm = site.lblAslm;
    t.lblLatitudine = site.lblLatitudine;
    t.lblKwh = site.lblKwh;
    t.lblMj = site.lblMj;
    t.txtalbedo = txtalbedo;
    t.txtTilt = input.irradiation.txtTilt;
    t.txtAzimut = input.irradiation.txtAzimut;

    const IrraResult& irr = r.irradiation;
    t.lblKwhIncl = irr.lblKwhIncl;
    t.lblKwSomma = irr.lblKwSomma;
    t.lblKwhMedia = irr.lblKwhMedia;
    t.lblMjSomma = irr.lblMjSomma;
    t.lblMjMedia = irr.lblMjMedia;
    t.lblsumKwhIncl = irr.lblsumKwhIncl;
    t.lblmediaKwhIncl = irr.lblmediaKwhIncl;
    t.lblOreEq = irr.lblOreEq;

    t.txtSize = r.txtSize;
    t.txtL = r.txtL;
    t.txtAlfa = r.spacing.txtAlfa;
    t.txtA = r.spacing.txtA;
    t.txtD = r.spacing.txtD;
    t.txtD_L = r.spacing.txtD_L;

    for (std::size_t i = 0; i < 3; ++i) {
        t.cboKitFase[i] = input.kits[i].kit.nomeKit;
        t.txtLinea[i] = input.kits[i].txtLinea;
        const KitResult& k = r.kits[i];
        t.txtPotenzaFase[i] = k.txtPotenzaFase;
        t.txtmq[i] = k.txtmq;
        t.txtStringeL[i] = k.txtStringeL;
        t.txtModStringaL[i] = k.txtModStringaL;
        t.txtModTotL[i] = k.txtModTotL;
        t.txtTensMPP[i] = k.txtTensMPP;
        t.txtQtaInv[i] = k.txtQtaInv;
        t.txtTipoInv[i] = k.txtTipoInv;
        t.txtTipoM[i] = k.txtTipoM;
        t.txtSizeM[i] = k.txtSizeM;
        t.txtEnerFase[i] = r.energy.txtEnerFase[i];
    }
    // The totals are those of the last phase's run, which adds up all three.
    const KitResult& totals = r.kits[2];
    t.txtPotenzaTot = totals.txtPotenzaTot;
    t.txtTotalMq = totals.txtTotalMq;
    t.txtTotalStringe = totals.txtTotalStringe;
    t.txtTotalModTot = totals.txtTotalModTot;
    t.txtSumQtaInv = totals.txtSumQtaInv;
    t.txtEnergiaI = r.energy.txtEnergiaI;

    t.lblAttenzione = r.warning.has_value();
    t.sbStatusBar = r.warning.value_or(QString());
    return t;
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
