// Self-consumption of a home PV plant with and without a battery, from the monthly figures the
// design already has: the plant's 12 monthly energies, the locality's 12 monthly mean daily
// horizontal irradiations, the plane's orientation, the customer's yearly consumption and
// contract class, and the calendar of the year.
//
// Energy balance of one step (an hour here), with PV energy p, load l, usable capacity C_u
// (kWh), power limit P_b (kWh per hour) and charge and discharge efficiencies η_c = η_d = √η_rt:
// the battery charges only from the plant's surplus and discharges only into the home's load,
// never from or to the grid.
//   surplus s = p − l > 0: charge = min(s, P_b, (C_u − SOC)/η_c), SOC += η_c · charge,
//                          export = s − charge;
//   deficit s < 0:         discharge = min(−s, P_b, η_d · SOC), SOC −= discharge/η_d,
//                          import = −s − discharge.
//
// From monthly data (solarshape.h for the production side, loadprofile.h for the load):
//   - each month has 3 day types t × 10 equally likely classes i of daily clearness; a day
//     produces PV[m,i,h] = (K_i / mean K_i) · (E_m / days_m) · s[m,h] and draws L[m,t,h];
//   - one battery cycle a day: X = Σ_h max(PV − L, 0), Y = Σ_h max(L − PV, 0), S and D the same
//     sums with each hour capped at P_b; charge = min(S, C_u/√η_rt, D/η_rt), delivered
//     B = η_rt · charge, export = X − charge, import = Y − B, losses = charge − B;
//   - each day weighs N[m,t]/10 (N = days of type t in month m) in the month's sums.
// Energy carried from one day to the next is ignored: with large batteries the shares come out
// slightly low (about 1.4 points with 10 kWh for a 2,700 kWh home).
//
// Figures, per month and for the year (kWh):
//   produzione     the plant's energy, E_m
//   autoconsumata  the plant's energy used at home, directly or through the battery
//                  (produzione − immessa)
//   immessa        exported to the grid
//   prelevata      imported from the grid
//   perdite        the battery's losses (charge − delivered)
//   consumo        the home's load; consumo = prelevata + autoconsumata − perdite
// and the shares (fractions): scr = autoconsumata / produzione (0 without production),
// ssr = 1 − prelevata / consumo.
//
// The cautious figure. An average load is smoother than any one home, so the estimate leans
// optimistic. Beside it stands the self-sufficiency of individual households fitted by Quoilin
// et al., "Quantifying self-consumption linked to solar home battery systems: statistical
// analysis and economic assessment", Applied Energy 182 (2016) 58-67, as a function of
// r_PV = yearly PV / yearly load (kWh/kWh) and r_bat = usable battery capacity per MWh of
// yearly load (kWh/MWh); never above the estimate itself.
#pragma once

#include "selfconsumption/calc/loadprofile.h"

#include <QString>

#include <array>
#include <optional>

namespace solvan::selfconsumption {

struct Batteria {
    double capacitaKwh = 0;   // usable capacity, kWh, ≥ 0
    double potenzaKw = 0;     // charge and discharge power limit, kW, ≥ 0
    double rendimento = 0.9;  // round-trip efficiency η_rt, fraction, 0 < η ≤ 1
};

struct Ingresso {
    // The plant's monthly energies, kWh, ≥ 0.
    std::array<double, 12> energiaMese{};
    // The locality's monthly mean daily horizontal irradiation, kWh/m² per day.
    std::array<double, 12> irraOrizzontale{};
    double latitudine = 0;    // degrees, north positive, |φ| ≤ 66
    double longitudine = 0;   // degrees, east positive, −180 … 180
    double tilt = 0;          // degrees, 0 … 90
    double azimut = 0;        // degrees, −180 … 180, 0 = south, negative toward east
    double albedo = 0.2;      // 0 … 1
    double consumoAnnuo = 0;  // the customer's yearly consumption, kWh; 0: unknown
    // From the contracted power: classeContratto(kW).
    ClasseContratto classe = ClasseContratto::Da1_5a3kW;
    // Calendar year of weekdays, holidays and summer time, 1900 … 2200.
    int anno = 2026;
    std::optional<Batteria> batteria;  // none: only the figures without a battery
};

struct Flussi {
    double produzione = 0, autoconsumata = 0, immessa = 0, prelevata = 0, perdite = 0;
    double consumo = 0;
};

struct Bilancio {
    std::array<Flussi, 12> mesi{};
    Flussi anno;
    double scr = 0;  // autoconsumata / produzione
    double ssr = 0;  // 1 − prelevata / consumo
};

// The cautious self-sufficiency, fraction, min(fit, estimate).
struct Prudente {
    double ssrSenza = 0;
    std::optional<double> ssrConBatteria;  // with a battery in the input
};

struct Stima {
    bool disponibile = false;             // false: no estimate, `motivo` says why
    QString motivo;                       // Italian, one sentence; empty when disponibile
    Bilancio senza;                       // without a battery
    std::optional<Bilancio> conBatteria;  // with the input's battery
    Prudente prudente;
};

// The estimate of a design. Without a consumption (0) there is no estimate: disponibile is
// false and motivo says so. An input out of its range (negative energy, tilt beyond 90°, an
// efficiency of 0, a latitude beyond 66° …) raises RunError(err::InvalidCall) with an Italian
// message and no figures.
Stima stimaAutoconsumo(const Ingresso& ingresso);

// One day's exchange with the grid and the battery (kWh), from its 24 hourly productions and
// loads; `batteria` null for none. The daily-cycle rule above.
struct Giornata {
    double produzione = 0, consumo = 0;
    double immessa = 0, prelevata = 0;
    // Into the battery (from the plant) and out of it (to the home).
    double carica = 0, erogata = 0;
};
Giornata giornata(const std::array<double, 24>& pv, const std::array<double, 24>& carico,
                  const Batteria* batteria);

// Quoilin et al.'s fitted self-sufficiency of individual households, fraction 0 … 1, for
// r_PV = yearly PV / yearly load and r_bat = usable kWh per MWh of yearly load.
double ssrQuoilin(double rPv, double rBat);

}  // namespace solvan::selfconsumption
