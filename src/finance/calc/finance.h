// What a plant is worth to its owner: the yearly cash flows of a grid-connected PV plant and
// the four figures a customer asks for (net present value, internal rate of return, payback,
// levelised cost of energy), with or without a battery.
//
// Conventions. Money in euro, energy in kWh, rates and shares as fractions (0.10 = 10 %).
// Year 0 is the purchase; years 1 … anni are whole years of operation, each flow counted at
// the end of its year. Costs are positive amounts; a flow carries its sign (income +, cost −).
//
//   I  = (P + altri_costi + B) · (1 + iva)                  investment, paid in year 0: F₀ = −I
//                                                           (B: the battery's price, 0 for none)
//   a  = the self-consumed share: the estimate of the design with its battery
//        (PlantFigures::autoconsumoStimato) unless the designer set it by hand
//        (autoconsumo_manuale) or there is no estimate (no consumption): then `autoconsumo`
//   Eᵧ = E₁ · (1 − degrado)^(y−1)                           energy of year y (modules age)
//   Sᵧ = Eᵧ · a, at most C when C > 0                       self-consumed
//   Xᵧ = Eᵧ − Sᵧ                                            exported
//   Rᵧ = Sᵧ · prezzo_acquisto · (1 + inflazione_energia)^(y−1)   bill saved
//   Vᵧ = Xᵧ · prezzo_vendita  · (1 + inflazione_energia)^(y−1)   energy sold
//   Dᵧ = min(I, massimale) · detrazione / anni_detrazione   tax deduction, y ≤ anni_detrazione
//   Mᵧ = manutenzione · (1 + inflazione)^(y−1)              maintenance (year-1 euro); by
//        default 1 % of the plant's investment without the battery, whose upkeep is its
//        replacement
//   Kᵧ = inverter price · (1 + iva) in year anno_inverter   replacements (0: never)
//      + B · (1 + iva) in year anno_batteria
//   Fᵧ = Rᵧ + Vᵧ + Dᵧ − Mᵧ − Kᵧ
//
//   VAN  = Σ_{y=0..anni} Fᵧ / (1 + tasso)^y
//   TIR  = the rate r in (−99 %, 1000 %] where Σ Fᵧ / (1 + r)^y = 0, to 0.01 %, the lowest such
//          rate when there are several; none when the flows never change sign (or no rate in
//          that range balances them).
//   Payback: with Gᵧ = Σ_{k≤y} Fₖ, the first y with Gᵧ ≥ 0 gives (y − 1) + (−G_{y−1}) / Fᵧ years,
//          interpolating linearly inside the year; none within the horizon otherwise. The
//          discounted payback is the same on discounted flows.
//   LCOE = (I + Σ_{y≥1} (Mᵧ + Kᵧ − Dᵧ) / (1 + tasso)^y) / Σ_{y≥1} Eᵧ / (1 + tasso)^y, €/kWh:
//          what each kWh costs over the plant's life, the deduction counted as a lower cost.
//
// The battery on its own: the same analysis without it (B = 0, the share without a battery:
// the estimate's, or the hand-set share less what the estimate says the battery adds) and the
// difference of the two flows: what the battery adds to the first year's savings and sales,
// and the payback of its own flows (its price with VAT in year 0, its share of the deduction,
// its replacement, the energy it shifts). Without an estimate nothing says what it adds.
//
// Defaults fit a home plant in Italy in 2026; rates and incentives change with the rules in
// force, which is why every one of them is a parameter.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

namespace solvan::finance {

// The roof the structures are priced for.
enum class Tetto { Falda, Terrazzo };

struct Parameters {
    Tetto tetto = Tetto::Falda;
    double iva = 0.10;            // VAT on the plant
    double altri_costi = 0;       // other costs before VAT, €
    double detrazione = 0.50;     // share of the investment deducted from taxes
    double anni_detrazione = 10;  // years the deduction is spread over
    double massimale = 96000;     // cap of the deductible expense, €
    double degrado = 0.005;       // yearly loss of the modules' output
    double autoconsumo = 0.35;    // share of the energy used on site, set by hand
    // Is `autoconsumo` the designer's own figure (true) or a default the estimate replaces
    // when there is one (false)? Setting "autoconsumo" sets it.
    bool autoconsumo_manuale = false;
    double prezzo_acquisto = 0.28;       // price of energy bought from the grid, €/kWh
    double prezzo_vendita = 0.10;        // price of energy sold to the grid, €/kWh
    double inflazione_energia = 0.02;    // yearly growth of both energy prices
    std::optional<double> manutenzione;  // yearly maintenance in year 1, €; none: 1 % of I
    double inflazione = 0.02;            // general yearly inflation (maintenance)
    double anno_inverter = 12;           // year of the inverter replacement; 0: none
    double anno_batteria = 12;           // year of the battery replacement; 0: none
    double tasso = 0.03;                 // discount rate
    double anni = 25;                    // horizon, years

    bool operator==(const Parameters&) const = default;
};

// One parameter as the windows, the command line and the archive know it. Percentages are
// shown and typed as percent ("10" for 10 %) and kept as fractions.
struct ParameterInfo {
    const char* key;       // "iva", "anni" ... (the name on the command line and in the archive)
    const char* label;     // Italian caption
    const char* unit;      // "%", "€", "€/kWh", "anni"
    double minimum;        // inclusive bounds, in the unit shown
    double maximum;
    bool percent;          // shown ×100
    bool whole;            // whole numbers only
    double Parameters::*field;
};

// Every numeric parameter, in the order the window shows them (the roof type, the optional
// maintenance and the flag of a hand-set share are handled on their own: "tetto",
// "manutenzione", "autoconsumo_manuale").
const std::vector<ParameterInfo>& parameterTable();

// Sets one parameter from its shown value (percent for shares). "tetto" takes "falda" or
// "terrazzo"; "manutenzione" an amount, or an empty text for the default;
// "autoconsumo_manuale" "1" or "0". Setting "autoconsumo" makes the share hand-set. A key
// that does not exist or a value out of range raises RunError(err::InvalidCall) with an
// Italian message.
void setParameter(Parameters& p, const QString& key, const QString& value);
// The shown value of a parameter ("10" for iva = 0.10; "" for the default maintenance).
QString parameterText(const Parameters& p, const QString& key);

// Every parameter as (key, shown text), "tetto", "manutenzione" and "autoconsumo_manuale"
// included: how a project stores them. Back from such a list, a key left out keeps its
// default; a bad entry raises the RunError of setParameter. A list without
// "autoconsumo_manuale" (stored before the estimate existed) counts the share as hand-set when
// it differs from the default 35 %: a designer changed it.
QList<QPair<QString, QString>> parameterTexts(const Parameters& p);
Parameters parametersFromTexts(const QList<QPair<QString, QString>>& texts);

// What the analysis needs from the design.
struct PlantFigures {
    double prezzoFalda = 0;     // grand total with pitched-roof structures, € before VAT
    double prezzoTerrazzo = 0;  // grand total with flat-roof structures, € before VAT
    double prezzoInverter = 0;  // inverters of the plant, € before VAT
    double energia = 0;         // E₁, kWh in the first year
    double consumo = 0;         // C, the customer's yearly consumption, kWh; 0: unknown
    double prezzoBatteria = 0;  // B, the battery's price, € before VAT; 0: no battery
    // The self-consumed share the estimate gives with the chosen battery (or without one when
    // there is none) and without any battery; none when there is no estimate, and then
    // `motivoStima` says why.
    std::optional<double> autoconsumoStimato;
    std::optional<double> autoconsumoStimatoSenza;
    QString motivoStima;
};

struct YearFlow {
    int anno = 0;
    double energia = 0, autoconsumo = 0, immessa = 0;  // kWh
    double risparmio = 0, vendita = 0, detrazione = 0;  // €, income
    double manutenzione = 0, sostituzioni = 0;          // €, costs as positive amounts
    double flusso = 0;                                  // € with its sign
    double cumulato = 0, cumulato_attualizzato = 0;     // €
};

// What the battery alone adds (the analysis with it less the analysis without it).
struct BatteryEffect {
    double investimento = 0;  // B · (1 + iva), €
    // € it adds to the first year's savings and sales, its own payback (years) and net present
    // value; none without an estimate (risparmio) or within the horizon (rientro).
    std::optional<double> risparmio;
    std::optional<double> rientro;
    std::optional<double> van;
};

struct Result {
    double investimento = 0;                // I, €
    double autoconsumo = 0;                 // a, the self-consumed share used
    bool autoconsumoStimato = false;        // a comes from the estimate (else from the parameter)
    std::optional<BatteryEffect> batteria;  // with a battery only
    double van = 0;                         // €
    std::optional<double> tir;              // fraction
    std::optional<double> rientro;          // years
    std::optional<double> rientro_attualizzato;
    double lcoe = 0;               // €/kWh
    std::vector<YearFlow> flussi;  // years 0 … anni
};

// Whether the plant produces energy, without which there is nothing to analyse.
bool producesEnergy(const PlantFigures& plant);

// The analysis of a design. A design without energy, or parameters out of their ranges, raise
// RunError(err::InvalidCall) with a plain Italian sentence and no figures.
// With a battery (prezzoBatteria > 0) the result carries its own effect.
Result analyse(const Parameters& parameters, const PlantFigures& plant);

// The rate where the flows balance, searched from −99 % to 1000 %; none when there is none.
std::optional<double> internalRateOfReturn(const std::vector<double>& flows);

}  // namespace solvan::finance
