// Everything the offer document shows, as plain values.
//
// The report draws what it is given and computes nothing: the windows (or the headless tool)
// fill this from the design they hold, the same figures they show, so that the customer's
// paper and the designer's screen never disagree. Numbers stay numbers here (no captions):
// the report writes them in the Italian format (1.234,56 €; 3.096,5 kWh) itself.
//
// Units: energy kWh, irradiation kWh/m² (per day for the months, per year for the sums),
// power W per phase, area m², lengths m, angles degrees, money euro before VAT unless said.
#pragma once

#include "finance/calc/finance.h"
#include "selfconsumption/calc/selfconsumption.h"
#include "sizing/calc/limits.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace solvan::report {

// The installer, as entered once in "Dati azienda..." and kept in the settings.
struct Azienda {
    QString nome;
    QString indirizzo;   // one line, or several separated by '\n'
    QString partitaIva;  // shown after "P. IVA"
    QString telefono;
    QString email;
    QString logo;  // path of an image file; empty: no logo
};

// One phase of the plant (L1, L2, L3). A phase without a kit has an empty `kit` and zeros.
struct Fase {
    QString kit;         // kit name as the kit list shows it
    int quantita = 0;    // number of kits
    int moduli = 0;      // modules
    int stringhe = 0;    // strings
    int inverter = 0;    // inverters
    double potenza = 0;  // peak power, W
    double area = 0;     // module surface, m²
    double energia = 0;  // yearly energy, kWh; 0: none
};

// Prices of one column of the composition detail (a phase or the total), euro before VAT.
struct PrezziFase {
    double moduli = 0;
    double inverter = 0;
    double struttureFalda = 0;     // pitched-roof structures
    double struttureTerrazzo = 0;  // flat-roof (terrace) structures
    double kitFalda = 0;           // the kits' list price, pitched roof
    double kitTerrazzo = 0;        // the kits' list price, flat roof
};

// The priced composition with both roof types.
struct Composizione {
    std::array<PrezziFase, 3> fasi{};
    PrezziFase totale;
    // Grand totals: modules + inverters + structures of the roof type; none when the detail
    // could not form them (a sum out of range).
    std::optional<double> totaleFalda;
    std::optional<double> totaleTerrazzo;
    finance::Tetto scelto = finance::Tetto::Falda;  // the roof type of the offer
};

// One design limit check: its name, whether it holds and, when broken, the reason in words.
struct Verifica {
    QString nome;
    bool superato = false;  // false: "rispettato"
    QString messaggio;      // empty when the limit holds
};

// The five checks of the sizing window in their fixed order, run one by one (the window
// stops at the first broken one; the offer shows them all).
std::vector<Verifica> verificheLimiti(const calc::LimitInputs& in);

// Figures of the row spacing; the lengths are missing when no phase has a module.
struct Spaziatura {
    QString modulo;            // "size-type" of the module the rows are spaced for
    std::optional<double> L;   // module length along the slope, m
    std::optional<double> A;   // height of its upper edge, m
    std::optional<double> D;   // distance between the front edges of two rows, m
    std::optional<double> DL;  // D / L
    double altezzaSolare = 0;  // solar altitude at noon of the winter solstice, degrees
};

struct Finanza {
    finance::Parameters parametri;
    finance::Result risultato;
};

struct OfferData {
    Azienda azienda;

    // The offer: its number (the project id) and date.
    QString numero;
    QDate data;

    // The customer.
    QString cliente;
    QString note;
    double consumo = 0;                // yearly consumption, kWh; 0: not given
    double potenzaImpegnata = 0;       // contracted power, kW; 0: not given
    double superficieDisponibile = 0;  // available surface, m²; 0: not given

    // The site.
    QString localita;        // as the list names it: "Roma (RM)"
    double latitudine = 0;   // degrees, north positive
    double longitudine = 0;  // degrees, east positive
    double altitudine = 0;   // m above sea level
    QString provenienza;     // where the irradiation figures come from
    double albedo = 0;       // 0 … 1
    QString superficie;      // name of the ground surface the albedo belongs to
    double tilt = 0;         // degrees
    double azimut = 0;       // degrees, 0 = south, negative toward east

    // Irradiation: daily means of each month, kWh/m² per day, and the yearly sums, kWh/m².
    std::array<double, 12> irrOrizzontale{};
    std::array<double, 12> irrInclinata{};
    double sommaOrizzontale = 0;
    double sommaInclinata = 0;
    double mediaOrizzontale = 0;  // kWh/m² per day over the year
    double mediaInclinata = 0;
    QString oreEquivalenti;  // mean daily equivalent hours as the window shows them, " 4:30"

    Spaziatura spaziatura;

    // The plant.
    std::array<Fase, 3> fasi{};
    double potenzaTotale = 0;  // kWp
    double areaTotale = 0;     // m²
    int moduliTotali = 0;
    int stringheTotali = 0;
    int inverterTotali = 0;
    double energiaAnnua = 0;  // kWh per year of the plant; 0: none

    Composizione composizione;
    std::vector<Verifica> verifiche;

    // The self-consumption estimate of the design with its battery (none: `motivo` says why),
    // and the battery's name (empty: none).
    selfconsumption::Stima autoconsumo;
    QString batteria;

    // The financial analysis; none when the design has no energy. `finanzaMessaggio` says
    // why there is none (or why the parameters were refused).
    std::optional<Finanza> finanza;
    QString finanzaMessaggio;
    QString notaAliquote = QStringLiteral(
        "Aliquote, prezzi dell'energia e incentivi sono indicativi: verificarli con le regole in "
        "vigore.");

    // Sources of the data, printed in every footer: those of the shipped reference tables
    // (a designer who loaded other climate data says so here).
    QString crediti = QStringLiteral(
        "Irraggiamento: medie mensili dai file climatici IGDG (Italian Climatic data collection "
        "\"Gianni De Giorgio\", 1951-1970). Albedo: UNI 8477-1. Prezzi dei kit: listino "
        "dell'installatore.");
};

}  // namespace solvan::report
