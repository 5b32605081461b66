#include "sizing/calc/kitsizing.h"

#include "core/arith.h"
#include "core/numbers.h"
#include "core/runerror.h"
#include "sizing/calc/intsum.h"

#include <cmath>
#include <utility>

namespace solvan::calc {

namespace {

// A single-precision sum or quotient that leaves the float range is an overflow.
float finiteSingle(float x) {
    if (!std::isfinite(x)) {
        throw RunError(err::Overflow);
    }
    return x;
}

}  // namespace

KitResult S_CalcKit(int index, int listPosition, QStringView txtLinea, const KitRow& kit,
                    PlantState& state, bool totals) {
    if (index < 0 || index > 2) {
        throw RunError(err::SubscriptOutOfRange);
    }
    const bool firstEntry = listPosition == 0;
    // Work on a copy: the plant changes only when the whole phase has been computed.
    PlantState s = state;
    KitResult res;
    res.index = index;
    res.clearEnerFase = firstEntry;
    res.cboKitFase = kit.nomeKit;

    // The quantity is the number the text begins with; no number counts as 0 kits.
    const double q = arith::finite(num::leadingNumber(txtLinea));

    // Power: W per phase, kWp in total.
    s.gPotenzaFase[index] = num::toSingle(num::parseNumber(kit.PotenzaKit) * q);
    res.txtPotenzaFase = num::generalText(s.gPotenzaFase[index]);
    s.gPotenzaTot = finiteSingle(
        finiteSingle(finiteSingle(s.gPotenzaFase[0] + s.gPotenzaFase[1]) + s.gPotenzaFase[2]) /
        1000.0f);
    if (totals) {
        res.txtPotenzaTot = num::generalText(s.gPotenzaTot);
    }

    // Module surface, m².
    s.gAreaFase[index] = num::toSingle(num::parseNumber(kit.AreaI) * q);
    res.txtmq = num::generalText(s.gAreaFase[index]);
    s.gAreaTot = finiteSingle(finiteSingle(s.gAreaFase[0] + s.gAreaFase[1]) + s.gAreaFase[2]);
    if (totals) {
        static constexpr num::NumberPattern kTotalMq{u"##.#0"};
        res.txtTotalMq = num::formatNumber(s.gAreaTot, kTotalMq);
    }

    // Strings.
    s.gStringheFase[index] = num::toInt16(num::parseNumber(kit.Nstringe) * q);
    res.txtStringeL = num::generalText(s.gStringheFase[index]);
    s.gStringheTot = phaseTotal(s.gStringheFase);
    if (totals) {
        res.txtTotalStringe = num::generalText(s.gStringheTot);
    }

    // Module: the length in metres comes from the first four characters of "size-type"
    // ("1580x808x35-..." -> 1.58), which the row spacing reads back.
    res.txtTipoM = kit.TipoM;
    res.txtSizeM = kit.SizeM;
    res.txtSize = kit.SizeM + u'-' + kit.TipoM;
    res.txtL =
        num::generalText(arith::div(num::leadingNumber(QStringView(res.txtSize).left(4)), 1000));

    // Modules per string, as the kit gives them.
    s.gModStringaFase[index] = num::parseInt16(kit.NmoduliStringa);
    res.txtModStringaL = num::generalText(s.gModStringaFase[index]);

    // Modules.
    s.gModuliFase[index] = num::toInt16(num::parseNumber(kit.NmoduliTot) * q);
    res.txtModTotL = num::generalText(s.gModuliFase[index]);
    s.gModuliTot = phaseTotal(s.gModuliFase);
    if (totals) {
        res.txtTotalModTot = num::generalText(s.gModuliTot);
    }

    // String voltage at the maximum power point.
    s.gTensioneMPPFase[index] = num::parseInt32(kit.StringaTensione);
    res.txtTensMPP = num::generalText(s.gTensioneMPPFase[index]);

    // Inverters: one per kit, none on the "no kit" entry at the top of the list. The field
    // takes the quantity text as it stands and the count is read back from it.
    res.txtQtaInv = firstEntry ? QStringLiteral("0") : txtLinea.toString();
    s.gQtaInvFase[index] = num::toInt16(num::leadingNumber(res.txtQtaInv));
    s.gQtaInvTot = phaseTotal(s.gQtaInvFase);
    if (totals) {
        res.txtSumQtaInv = num::generalText(s.gQtaInvTot);
    }
    res.txtTipoInv = kit.Inverter;

    // Prices, euro. The structures are one per phase whatever the number of kits.
    s.gPrezzoInvFase[index] = num::toInt32(num::parseNumber(kit.PrezzoInverter) *
                                           static_cast<double>(s.gQtaInvFase[index]));
    s.gPrezzoInvTot = phaseTotal(s.gPrezzoInvFase);

    s.gDescStruTerFase[index] = kit.DescStruTER;
    s.gPrezzoStruTerFase[index] = num::parseInt32(kit.PrezzoStruTerrazzo);
    s.gPrezzoStruTerTot = phaseTotal(s.gPrezzoStruTerFase);

    s.gDescStruFalFase[index] = kit.DescStruFAL;
    s.gPrezzoStruFalFase[index] = num::parseInt32(kit.PrezzoStruFalda);
    s.gPrezzoStruFalTot = phaseTotal(s.gPrezzoStruFalFase);

    s.gPrezzoTerFase[index] = num::toInt32(num::parseNumber(kit.PrezzoTerrazzo) * q);
    s.gPrezzoTerTot = phaseTotal(s.gPrezzoTerFase);

    s.gPrezzoFalFase[index] = num::toInt32(num::parseNumber(kit.PrezzoFalda) * q);
    s.gPrezzoFalTot = phaseTotal(s.gPrezzoFalFase);

    state = std::move(s);
    return res;
}

}  // namespace solvan::calc
