#include "sizing/calc/design.h"

#include "core/vectorstate.h"

namespace solvan::calc {

LimitInputs limitInputs(const DesignInput& in, const DesignResult& r) {
    const KitResult& last = r.kits[2];
    LimitInputs limits;
    limits.txtArea = in.txtArea;
    limits.txtTotalMq = last.txtTotalMq;
    limits.txtPtzaImp = in.txtPtzaImp;
    limits.txtPotenzaTot = last.txtPotenzaTot;
    limits.txtConsumo = in.txtConsumo;
    limits.txtEnergiaI = r.energy.txtEnergiaI;
    limits.gPotenzaFase = r.state.gPotenzaFase;
    return limits;
}

DesignResult recomputeDesign(const DesignInput& in) {
    cpu::releaseUpperVectorState();
    DesignResult r;
    r.irradiation = S_IrraPianoIncli(in.irradiation);
    for (int i = 0; i < 3; ++i) {
        const KitChoice& k = in.kits[i];
        // Only the last run's totals are shown: they add up all three phases.
        r.kits[i] = S_CalcKit(i, k.listPosition, k.txtLinea, k.kit, r.state, i == 2);
    }
    // Totals come from the last kit run, which sums all three phases.
    const KitResult& last = r.kits[2];
    // The first entry of a kit list is "no kit".
    for (int i = 2; i >= 0; --i) {
        if (in.kits[i].listPosition > 0) {
            r.txtSize = r.kits[i].txtSize;
            r.txtL = r.kits[i].txtL;
            break;
        }
    }
    r.spacing = S_distanzaTraStringhe(r.txtL, in.irradiation.txtTilt, in.irradiation.lblLatitudine);

    const std::array<QString, 3> phasePower{r.kits[0].txtPotenzaFase, r.kits[1].txtPotenzaFase,
                                            r.kits[2].txtPotenzaFase};
    r.energy = S_CalcEnergia(last.txtPotenzaTot, phasePower, r.irradiation.lblsumKwhIncl, r.state,
                             in.parameters.performanceRatio);
    r.energy.applyTo(r.state);

    if (r.energy.runChecks) {
        r.warning = S_CtrlOVER(limitInputs(in, r));
    }

    r.prices = F_TotaliPrezzi(r.state, in.parameters);
    r.prices.applyTo(r.state);
    return r;
}

}  // namespace solvan::calc
