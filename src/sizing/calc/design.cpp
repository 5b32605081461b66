#include "sizing/calc/design.h"

#include "sizing/calc/limits.h"

namespace solvan::calc {

DesignResult recomputeDesign(const DesignInput& in) {
    DesignResult r;
    r.irradiation = S_IrraPianoIncli(in.irradiation);
    for (int i = 0; i < 3; ++i) {
        const KitChoice& k = in.kits[i];
        r.kits[i] = S_CalcKit(i, k.listPosition, k.txtLinea, k.kit, r.state);
    }
    // The totals and the module length are those written by the last kit run.
    const KitResult& last = r.kits[2];
    r.spacing =
        S_distanzaTraStringhe(last.txtL, in.irradiation.txtTilt, in.irradiation.lblLatitudine);

    const std::array<QString, 3> phasePower{r.kits[0].txtPotenzaFase, r.kits[1].txtPotenzaFase,
                                            r.kits[2].txtPotenzaFase};
    r.energy = S_CalcEnergia(last.txtPotenzaTot, phasePower, r.irradiation.lblsumKwhIncl, r.state);
    r.energy.applyTo(r.state);

    if (r.energy.runChecks) {
        LimitInputs limits;
        limits.txtArea = in.txtArea;
        limits.txtTotalMq = last.txtTotalMq;
        limits.txtPtzaImp = in.txtPtzaImp;
        limits.txtPotenzaTot = last.txtPotenzaTot;
        limits.txtConsumo = in.txtConsumo;
        limits.txtEnergiaI = r.energy.txtEnergiaI.value_or(QString());
        limits.gPotenzaFase = r.state.gPotenzaFase;
        r.warning = S_CtrlOVER(limits);
    }

    r.prices = F_PrezziDettaglio(r.state);
    r.prices.applyTo(r.state);
    return r;
}

}  // namespace solvan::calc
