/*
 * Copies one finished sizing run into an OfferData and then adds its financial analysis.
 * fillFromDesign takes some values as numbers from the irradiation result and the plant state. It
 * takes others by parsing the caption texts of the design input and result, so the offer carries
 * the figures the window displays. fillFinance then runs the finance chain on the plant state and
 * keeps either the result or the refusal message. The caller must store the self-consumption
 * estimate in the offer between the two calls, because fillFinance reads it.
 */
#include "report/offerdesign.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "finance/calc/plantfigures.h"

#include <cmath>

namespace solvan::report {

namespace {

double read(QStringView text) {
    return num::leadingNumber(text);
}

// A blank or whitespace-only caption becomes nullopt instead of 0, so the report prints a dash for
// a spacing value the window left empty. Any other text goes through read.
std::optional<double> readOptional(QStringView text) {
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return read(text);
}

}  // namespace

void fillFromDesign(OfferData& o, const calc::DesignInput& in, const calc::DesignResult& r) {
    const calc::IrraResult& irr = r.irradiation;
    const calc::PlantState& s = r.state;

    o.consumo = read(in.txtConsumo);
    o.potenzaImpegnata = read(in.txtPtzaImp);
    o.superficieDisponibile = read(in.txtArea);

    o.latitudine = read(in.irradiation.lblLatitudine);
    o.albedo = in.irradiation.gAlbedo;
    o.tilt = read(in.irradiation.txtTilt);
    o.azimut = read(in.irradiation.txtAzimut);

    // The horizontal values are parsed from the window's twelve monthly captions, while the tilted
    // ones are the computed Ht array of the same run.
    for (int m = 0; m < 12; ++m) {
        o.irrOrizzontale[m] = read(in.irradiation.lblKwh[m]);
        o.irrInclinata[m] = irr.Ht[m];
    }
    // Only the horizontal yearly sum and the equivalent hours are held as values in the result;
    // the tilted sum and both means exist only as captions and are parsed.
    o.sommaOrizzontale = irr.gSommaOrizKWh;
    o.sommaInclinata = read(irr.lblsumKwhIncl);
    o.mediaOrizzontale = read(irr.lblKwhMedia);
    o.mediaInclinata = read(irr.lblmediaKwhIncl);
    o.oreEquivalenti = irr.lblOreEq;

    o.spaziatura.modulo = r.txtSize;
    // A length of 0 or less, including a caption with no number, counts as unknown, so the spacing
    // table shows a dash for L.
    o.spaziatura.L = read(r.txtL) > 0 ? std::optional<double>(read(r.txtL)) : std::nullopt;
    o.spaziatura.A = readOptional(r.spacing.txtA);
    o.spaziatura.D = readOptional(r.spacing.txtD);
    o.spaziatura.DL = readOptional(r.spacing.txtD_L);
    o.spaziatura.altezzaSolare = read(r.spacing.txtAlfa);

    for (int i = 0; i < 3; ++i) {
        Fase& f = o.fasi[i];
        // Each phase is reset before filling, so a phase without a kit keeps no figures from an
        // earlier fill of the same OfferData.
        f = Fase{};
        // The first entry of a kit list is "no kit".
        if (in.kits[i].listPosition <= 0) {
            // A skipped phase keeps an empty kit name, which the report's plant table turns into
            // "nessun kit" with dashes.
            continue;
        }
        f.kit = in.kits[i].kit.nomeKit;
        // The kit count caption is rounded to the nearest integer: a parsed 2.6 becomes 3.
        f.quantita = int(std::lround(read(in.kits[i].txtLinea)));
        f.moduli = s.gModuliFase[i];
        f.stringhe = s.gStringheFase[i];
        f.inverter = s.gQtaInvFase[i];
        f.potenza = s.gPotenzaFase[i];
        f.area = s.gAreaFase[i];
        f.energia = s.gEnergiaFase[i];
    }
    // Totals are copied from the plant state rather than summed from the three phases above.
    o.potenzaTotale = s.gPotenzaTot;
    o.areaTotale = s.gAreaTot;
    o.moduliTotali = s.gModuliTot;
    o.stringheTotali = s.gStringheTot;
    o.inverterTotali = s.gQtaInvTot;
    o.energiaAnnua = s.gEnergiaTot;

    Composizione& k = o.composizione;
    for (int i = 0; i < 3; ++i) {
        // Module prices come from r.prices, every other component price from the plant state; all
        // become doubles.
        k.fasi[i] = {double(r.prices.gPrezzoModFase[i]), double(s.gPrezzoInvFase[i]),
                     double(s.gPrezzoStruFalFase[i]),    double(s.gPrezzoStruTerFase[i]),
                     double(s.gPrezzoFalFase[i]),        double(s.gPrezzoTerFase[i])};
    }
    k.totale = {double(r.prices.gPrezzoModTot), double(s.gPrezzoInvTot),
                double(s.gPrezzoStruFalTot),    double(s.gPrezzoStruTerTot),
                double(s.gPrezzoFalTot),        double(s.gPrezzoTerTot)};
    // An empty roof total stays empty here; the composition table prints it as "fuori intervallo".
    k.totaleFalda =
        r.prices.totaleFalda ? std::optional<double>(*r.prices.totaleFalda) : std::nullopt;
    k.totaleTerrazzo =
        r.prices.totaleTerrazzo ? std::optional<double>(*r.prices.totaleTerrazzo) : std::nullopt;

    // Cleared first so a design without checks leaves no stale results; the report reads an empty
    // list as checks not run.
    o.verifiche.clear();
    if (r.energy.runChecks) {
        o.verifiche = verificheLimiti(calc::limitInputs(in, r));
    }
}

void fillFinance(OfferData& o, const calc::PlantState& plant, const finance::Parameters& p,
                 double consumo, const calc::PriceParameters& prices, double prezzoBatteria) {
    // The roof type is marked even when the analysis below fails, so the composition table still
    // highlights it.
    o.composizione.scelto = p.tetto;
    // Earlier results are dropped, so after a failure only this run's message is left.
    o.finanza.reset();
    o.finanzaMessaggio.clear();
    try {
        finance::PlantFigures figures = finance::plantFigures(plant, consumo, prices);
        // Folds the battery price and o.autoconsumo into the figures, so the caller must fill the
        // estimate before this call.
        finance::applyEstimate(figures, prezzoBatteria, o.autoconsumo);
        o.finanza = Finanza{p, finance::analyse(p, figures)};
    } catch (const RunError& e) {
        o.finanzaMessaggio = e.description();
    }
}

}  // namespace solvan::report
