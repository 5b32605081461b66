/*
 * Turns the designer's parameters and the design's figures into the yearly cash flows of a PV
 * plant and the figures drawn from them. Parameters travel as shown text: setParameter parses one
 * key and range-checks it against parameterTable, parameterText and parameterTexts write them
 * back, and parametersFromTexts rebuilds a whole set. analyse checks every input again and picks
 * the self-consumed share. It calls flowsOf with the battery and, when the battery is priced and
 * both estimates exist, again without it, then subtracts the two. flowsOf reads per-thread cached
 * yearly factors and hands its flows to internalRateOfReturn and payback.
 */
#include "finance/calc/finance.h"

#include "core/runerror.h"
#include "core/vectorstate.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace solvan::finance {

namespace {

// Every validation failure in this file ends here as RunError with err::InvalidCall, so a refused
// call returns nothing; the function never returns.
[[noreturn]] void refuse(const QString& message) {
    throw RunError(err::InvalidCall, message);
}

// Σ F_y · x^y by Horner's rule, x = 1 / (1 + r).
double presentValue(const std::vector<double>& flows, double rate) {
    const double x = 1.0 / (1.0 + rate);
    double v = 0;
    // Walks from the last year back to year 0, so each step multiplies the running sum by one more
    // discount factor; e.g. flows {−100, 110} at 0.10: v = 110, then 110 / 1.1 − 100 = 0.
    for (auto it = flows.rbegin(); it != flows.rend(); ++it) {
        v = v * x + *it;
    }
    return v;
}

// Years (with the fraction inside the year) until the running sum of `flows` is no longer
// negative; none within the horizon.
std::optional<double> payback(const std::vector<double>& flows) {
    double cumulative = 0;
    for (std::size_t y = 0; y < flows.size(); ++y) {
        const double before = cumulative;
        cumulative += flows[y];
        if (cumulative >= 0) {
            if (y == 0) {
                return 0.0;  // nothing to pay back
            }
            // Here before < 0 and before + flows[y] ≥ 0, so flows[y] > 0 and the fraction lies in
            // (0, 1]; e.g. {−1000, 400, 400, 400}: at y = 3 before is −200, giving 2 + 200/400 =
            // 2.5.
            return double(y - 1) + (-before) / flows[y];
        }
    }
    return std::nullopt;
}

QString number(double v) {
    // The C locale keeps "." as the decimal point whatever the system locale, with 12 significant
    // digits.
    return QLocale::c().toString(v, 'g', 12);
}

// Linear search by key; nullptr for unknown keys and for tetto, manutenzione and
// autoconsumo_manuale, which are not in the table.
const ParameterInfo* info(const QString& key) {
    for (const ParameterInfo& i : parameterTable()) {
        if (key == QLatin1String(i.key)) {
            return &i;
        }
    }
    return nullptr;
}

// `shown` is in the unit the user sees (percent for shares), so the bounds compare directly; NaN
// and infinities fail isfinite, and whole-only parameters refuse any fraction, e.g. anni = 12.5.
void checkRange(const ParameterInfo& i, double shown) {
    if (!std::isfinite(shown) || shown < i.minimum || shown > i.maximum ||
        (i.whole && shown != std::floor(shown))) {
        // Unitless parameters such as anno_inverter leave the unit slot empty and two spaces
        // before "(ora"; the replace collapses them.
        refuse(QStringLiteral("%1: il valore deve essere %2 tra %3 e %4 %5 (ora: %6).")
                   .arg(QString::fromUtf8(i.label),
                        i.whole ? QStringLiteral("un numero intero") : QStringLiteral("un numero"),
                        number(i.minimum), number(i.maximum), QString::fromUtf8(i.unit),
                        number(shown))
                   .replace(QStringLiteral("  ("), QStringLiteral(" (")));
    }
}

}  // namespace

// Built once as a function-local static, so info() can return pointers into it that stay valid.
// Bounds are in shown units: tasso spans −99 to 100, stored as −0.99 to 1.0.
const std::vector<ParameterInfo>& parameterTable() {
    using P = Parameters;
    static const std::vector<ParameterInfo> table{
        {"iva", "IVA", "%", 0, 100, true, false, &P::iva},
        {"altri_costi", "Altri costi (senza IVA)", "€", 0, 1e7, false, false, &P::altri_costi},
        {"detrazione", "Detrazione fiscale", "%", 0, 100, true, false, &P::detrazione},
        {"anni_detrazione", "Anni della detrazione", "anni", 1, 30, false, true,
         &P::anni_detrazione},
        {"massimale", "Massimale della detrazione", "€", 0, 1e7, false, false, &P::massimale},
        {"degrado", "Degrado annuo dei moduli", "%", 0, 20, true, false, &P::degrado},
        {"autoconsumo", "Quota autoconsumata", "%", 0, 100, true, false, &P::autoconsumo},
        {"prezzo_acquisto", "Prezzo di acquisto dell'energia", "€/kWh", 0, 10, false, false,
         &P::prezzo_acquisto},
        {"prezzo_vendita", "Prezzo di vendita dell'energia immessa", "€/kWh", 0, 10, false, false,
         &P::prezzo_vendita},
        {"inflazione_energia", "Crescita annua dei prezzi dell'energia", "%", -50, 100, true, false,
         &P::inflazione_energia},
        {"inflazione", "Inflazione annua", "%", -50, 100, true, false, &P::inflazione},
        {"anno_inverter", "Anno di sostituzione degli inverter (0 = mai)", "", 0, 50, false, true,
         &P::anno_inverter},
        {"anno_batteria", "Anno di sostituzione della batteria (0 = mai)", "", 0, 50, false, true,
         &P::anno_batteria},
        {"tasso", "Tasso di attualizzazione", "%", -99, 100, true, false, &P::tasso},
        {"anni", "Orizzonte dell'analisi", "anni", 1, 50, false, true, &P::anni},
    };
    return table;
}

void setParameter(Parameters& p, const QString& key, const QString& value) {
    // Surrounding blanks are ignored for every key, but error messages quote the value as it was
    // given.
    const QString text = value.trimmed();
    // The three keys outside the table are handled before the table lookup; tetto is matched
    // case-insensitively and parses no number.
    if (key == QLatin1String("tetto")) {
        if (text.compare(QLatin1String("falda"), Qt::CaseInsensitive) == 0) {
            p.tetto = Tetto::Falda;
        } else if (text.compare(QLatin1String("terrazzo"), Qt::CaseInsensitive) == 0) {
            p.tetto = Tetto::Terrazzo;
        } else {
            refuse(QStringLiteral("Tipo di tetto: indicare falda o terrazzo (ora: \"%1\").")
                       .arg(value));
        }
        return;
    }
    bool ok = false;
    // Numbers are written with "." or "," as the decimal point, never with thousands.
    const double shown =
        QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (key == QLatin1String("manutenzione")) {
        // An empty text clears the amount, so flowsOf falls back to 1 % of the plant's cost.
        if (text.isEmpty()) {
            p.manutenzione.reset();
            return;
        }
        // Checked here rather than by checkRange because manutenzione is optional and not a table
        // field; the amount is in euro, not a percentage.
        if (!ok || !std::isfinite(shown) || shown < 0 || shown > 1e7) {
            refuse(
                QStringLiteral("Manutenzione annua: indicare un importo da 0 a 10000000 € "
                               "(vuoto: 1 % dell'investimento)."));
        }
        p.manutenzione = shown;
        return;
    }
    if (key == QLatin1String("autoconsumo_manuale")) {
        // Only an exact "0" or "1" after trimming is accepted; "true" or "sì" is refused.
        if (text != QLatin1String("0") && text != QLatin1String("1")) {
            refuse(QStringLiteral("Quota autoconsumata impostata a mano: indicare 1 (sì) o 0 (no), "
                                  "ora: \"%1\".")
                       .arg(value));
        }
        p.autoconsumo_manuale = text == QLatin1String("1");
        return;
    }
    const ParameterInfo* i = info(key);
    if (i == nullptr) {
        refuse(QStringLiteral("Parametro finanziario sconosciuto \"%1\".").arg(key));
    }
    // A non-numeric text is refused before the range check, so the message names the text rather
    // than the 0 of the failed parse.
    if (!ok) {
        refuse(
            QStringLiteral("%1: \"%2\" non è un numero.").arg(QString::fromUtf8(i->label), value));
    }
    checkRange(*i, shown);
    // Writes through the member pointer; percentages are typed as percent and stored as fractions,
    // e.g. iva "10" → 0.10.
    p.*(i->field) = i->percent ? shown / 100.0 : shown;
    // Typing a share marks it as the designer's own, so analyse no longer replaces it with the
    // estimate.
    if (key == QLatin1String("autoconsumo")) {
        p.autoconsumo_manuale = true;
    }
}

QString parameterText(const Parameters& p, const QString& key) {
    if (key == QLatin1String("tetto")) {
        return p.tetto == Tetto::Falda ? QStringLiteral("falda") : QStringLiteral("terrazzo");
    }
    if (key == QLatin1String("manutenzione")) {
        return p.manutenzione ? number(*p.manutenzione) : QString();
    }
    if (key == QLatin1String("autoconsumo_manuale")) {
        return p.autoconsumo_manuale ? QStringLiteral("1") : QStringLiteral("0");
    }
    const ParameterInfo* i = info(key);
    if (i == nullptr) {
        // An unknown key yields an empty text here, whereas setParameter refuses it.
        return {};
    }
    const double v = p.*(i->field);
    // Percentages: 0.035 shows as 3.5, not 3.5000000000000004.
    return number(i->percent ? std::round(v * 1e10) / 1e8 : v);
}

QList<QPair<QString, QString>> parameterTexts(const Parameters& p) {
    // Order: tetto, every table key in table order, then manutenzione and autoconsumo_manuale.
    QList<QPair<QString, QString>> out{
        {QStringLiteral("tetto"), parameterText(p, QStringLiteral("tetto"))}};
    for (const ParameterInfo& i : parameterTable()) {
        const QString key = QString::fromLatin1(i.key);
        out.append({key, parameterText(p, key)});
    }
    out.append({QStringLiteral("manutenzione"), parameterText(p, QStringLiteral("manutenzione"))});
    out.append({QStringLiteral("autoconsumo_manuale"),
                parameterText(p, QStringLiteral("autoconsumo_manuale"))});
    return out;
}

Parameters parametersFromTexts(const QList<QPair<QString, QString>>& texts) {
    // Starts from the defaults, so a key left out keeps its default; a repeated key is applied
    // each time and the last one wins.
    Parameters p;
    std::optional<QString> manual;
    for (const auto& [key, value] : texts) {
        // The flag is held back because setting "autoconsumo" forces it to true; applying the
        // stored flag after every other key lets a stored 0 survive, whatever the list's order.
        if (key == QLatin1String("autoconsumo_manuale")) {
            manual = value;
        } else {
            setParameter(p, key, value);
        }
    }
    if (manual) {
        setParameter(p, QStringLiteral("autoconsumo_manuale"), *manual);
    } else {
        // A list without the flag: e.g. autoconsumo 0.40 differs from the default 0.35 and counts
        // as hand-set, while exactly 0.35 leaves the share to the estimate.
        p.autoconsumo_manuale = p.autoconsumo != Parameters{}.autoconsumo;
    }
    return p;
}

namespace {

// The present values of `flows` at eight rates at once: eight independent Horner chains, each
// the very steps of presentValue, so that each value is the same to the last bit.
constexpr int kLanes = 8;
std::array<double, kLanes> presentValues(const std::vector<double>& flows,
                                         const std::array<double, kLanes>& rates) {
    std::array<double, kLanes> x{};
    std::array<double, kLanes> v{};
    for (int j = 0; j < kLanes; ++j) {
        x[std::size_t(j)] = 1.0 / (1.0 + rates[std::size_t(j)]);
    }
    // Same outer loop as presentValue, with all eight lanes advanced per flow; lanes never mix, so
    // each result depends only on its own rate.
    for (auto it = flows.rbegin(); it != flows.rend(); ++it) {
        for (int j = 0; j < kLanes; ++j) {
            v[std::size_t(j)] = v[std::size_t(j)] * x[std::size_t(j)] + *it;
        }
    }
    return v;
}

// The yearly factors of the rates, y = 0 … anni: (1 + r)^y for the energy prices, the
// discount and the inflation, (1 - degrado)^y for the modules. A batch of designs mostly
// shares its parameters, so the last ones are kept per thread.
struct YearFactors {
    // The inputs the tables were built from, compared exactly against the next Parameters to
    // decide whether the tables can be reused.
    double inflazione_energia = 0, tasso = 0, degrado = 0, inflazione = 0;
    // −1 is below any horizon analyse accepts, so the first prepare always fills the tables.
    int years = -1;
    // Index y holds the factor raised to the power y, for y = 0 … years.
    std::vector<double> growth, discount, ageing, inflation;

    void prepare(const Parameters& p, int n) {
        // Reuse needs the same horizon and the same four rates; no other parameter enters these
        // tables.
        if (years == n && inflazione_energia == p.inflazione_energia && tasso == p.tasso &&
            degrado == p.degrado && inflazione == p.inflazione) {
            return;
        }
        inflazione_energia = p.inflazione_energia;
        tasso = p.tasso;
        degrado = p.degrado;
        inflazione = p.inflazione;
        years = n;
        growth.resize(std::size_t(n) + 1);
        discount.resize(std::size_t(n) + 1);
        ageing.resize(std::size_t(n) + 1);
        inflation.resize(std::size_t(n) + 1);
        // Each power comes straight from pow, not from a running product, so a factor depends only
        // on its rate and its year.
        for (int y = 0; y <= n; ++y) {
            growth[std::size_t(y)] = std::pow(1 + p.inflazione_energia, y);
            discount[std::size_t(y)] = std::pow(1 + p.tasso, y);
            ageing[std::size_t(y)] = std::pow(1 - p.degrado, y);
            inflation[std::size_t(y)] = std::pow(1 + p.inflazione, y);
        }
    }
};

}  // namespace

std::optional<double> internalRateOfReturn(const std::vector<double>& flows) {
    // A balancing rate needs both an inflow and an outflow; all-zero, one-signed or empty flows
    // have none.
    const bool positive = std::any_of(flows.begin(), flows.end(), [](double f) { return f > 0; });
    const bool negative = std::any_of(flows.begin(), flows.end(), [](double f) { return f < 0; });
    if (!positive || !negative) {
        return std::nullopt;
    }
    // The present value is smooth in the rate: walk up from −99 % in steps of 0.5 % and take
    // the first step where it changes sign, then halve that step.
    constexpr double kLowest = -0.99;
    constexpr double kHighest = 10.0;
    constexpr double kStep = 0.005;
    double a = kLowest;
    double va = presentValue(flows, a);
    // Exactly zero at the lowest rate is the answer itself; the sign tests below compare against
    // va, which from here on is non-zero.
    if (va == 0) {
        return a;
    }
    // Halves the step from a to b, where the present value changes sign, down to well below
    // 0.01 %.
    auto refine = [&flows](double lo, double hi, double vlo) {
        // Each pass halves [lo, hi], keeping lo on the side of vlo's sign and hi across the
        // change; a width of 1e-9 is far below 0.01 %, and the midpoint of the last bracket is
        // returned.
        while (hi - lo > 1e-9) {
            const double mid = 0.5 * (lo + hi);
            const double vm = presentValue(flows, mid);
            if ((vm < 0) == (vlo < 0)) {
                lo = mid;
                vlo = vm;
            } else {
                hi = mid;
            }
        }
        return 0.5 * (lo + hi);
    };
    // Flows whose sign changes once (an outlay, then returns) balance at one rate only: by
    // Descartes' rule their present value, a polynomial in 1 / (1 + r), has one positive
    // root, so the signs along the steps change once. The first step past the change is then
    // found by halving the range of steps instead of walking it: the same step, the same
    // values (each computed as the walk computes it), the same rate.
    int changes = 0;
    // Counts sign changes between successive non-zero flows; zeros are skipped, so {−1, 0, 2}
    // counts one change.
    double previous = 0;
    for (const double f : flows) {
        if (f != 0) {
            changes += previous != 0 && (f < 0) != (previous < 0) ? 1 : 0;
            previous = f;
        }
    }
    if (changes == 1) {
        auto rateAt = [&](int k) {
            // Step k of the walk: the rate rises by 0.5 % from −99 % and is clamped at 1000 %.
            return k == 0 ? kLowest : std::min(kHighest, kLowest + k * kStep);
        };
        // A step counts as crossed when its value is zero or has the opposite sign of the value at
        // −99 %.
        auto crossed = [&](double v) { return v == 0 || (v < 0) != (va < 0); };
        int last = 1;  // the walk's last step, the first at kHighest
        // Finds the first step whose rate reaches kHighest by the very sum the walk uses, so both
        // paths end on the same step.
        while (kLowest + last * kStep < kHighest) {
            ++last;
        }
        // With at most one crossing, a value at 1000 % on the same side as at −99 % means no rate
        // in range balances the flows.
        if (!crossed(presentValue(flows, rateAt(last)))) {
            return std::nullopt;
        }
        int lo = 0;
        int hi = last;
        // Invariant: step lo is not crossed (step 0 is va, non-zero) and step hi is; with one sign
        // change the crossed steps run unbroken up to last, so bisecting the indices finds the
        // walk's first crossed step.
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (crossed(presentValue(flows, rateAt(mid))) ? hi : lo) = mid;
        }
        const double b = rateAt(hi);
        if (presentValue(flows, b) == 0) {
            return b;
        }
        // Reuses va for step 0; any other bound is evaluated exactly as the walk would evaluate
        // it.
        return refine(rateAt(lo), b, lo == 0 ? va : presentValue(flows, rateAt(lo)));
    }
    // Otherwise the steps are walked, eight evaluated at a time and then taken one by one.
    std::array<double, kLanes> rates{}, values{};
    // Stops once a reaches kHighest, that is, after the step clamped to 1000 % has been tested.
    for (int k = 1; a < kHighest; ++k) {
        const int lane = (k - 1) % kLanes;
        // Every eighth step fills the rates of steps k … k+7 with rateAt's formula and evaluates
        // them in one pass; e.g. k = 1 covers steps 1–8 and k = 9 covers steps 9–16.
        if (lane == 0) {
            for (int j = 0; j < kLanes; ++j) {
                rates[std::size_t(j)] = std::min(kHighest, kLowest + (k + j) * kStep);
            }
            values = presentValues(flows, rates);
        }
        const double b = rates[std::size_t(lane)];
        const double vb = values[std::size_t(lane)];
        if (vb == 0) {
            return b;
        }
        // The first sign change walking upward, so when there are several roots the lowest rate in
        // range is the one refined.
        if ((va < 0) != (vb < 0)) {
            return refine(a, b, va);
        }
        a = b;
        va = vb;
    }
    return std::nullopt;
}

bool producesEnergy(const PlantFigures& plant) {
    // NaN fails the first comparison and infinity the second, so only a finite, positive
    // first-year energy counts.
    return plant.energia > 0 && std::isfinite(plant.energia);
}

namespace {

// The flows of one plant, with or without its battery, at self-consumed share `share`.
Result flowsOf(const Parameters& p, const PlantFigures& plant, double share, bool battery) {
    Result r;
    const double price = p.tetto == Tetto::Falda ? plant.prezzoFalda : plant.prezzoTerrazzo;
    const int years = int(p.anni);
    const double batteryCost = battery ? plant.prezzoBatteria * (1 + p.iva) : 0.0;
    const double plantCost = (price + p.altri_costi) * (1 + p.iva);
    // e.g. price 9000, altri_costi 1000, iva 0.10, battery 5000: plantCost 11000, batteryCost
    // 5500, I = 16500.
    const double I = plantCost + batteryCost;
    // The default upkeep is 1 % of the cost without the battery, so the runs with and without it
    // carry the same maintenance.
    const double maintenance = p.manutenzione.value_or(0.01 * plantCost);
    // The same amount in each deduction year; e.g. I = 16500, massimale 96000, detrazione 0.5 over
    // 10 years gives 825 a year.
    const double deduction = std::min(I, p.massimale) * p.detrazione / p.anni_detrazione;
    r.investimento = I;
    r.autoconsumo = share;

    std::vector<double> flows{-I};
    std::vector<double> discounted{-I};
    r.flussi.reserve(std::size_t(years) + 1);
    YearFlow first;
    first.flusso = first.cumulato = first.cumulato_attualizzato = -I;
    r.flussi.push_back(first);
    double energyPv = 0;
    double costPv = 0;
    // One cache per thread, so concurrent analyses never share it; consecutive calls with the same
    // rates and horizon skip the pow calls.
    thread_local YearFactors factors;
    factors.prepare(p, years);
    for (int y = 1; y <= years; ++y) {
        YearFlow f;
        f.anno = y;
        // Prices and ageing use index y − 1 (year 1 at today's values); the discount uses index y
        // because each flow counts at the end of its year.
        const double growth = factors.growth[std::size_t(y - 1)];
        const double discount = factors.discount[std::size_t(y)];
        f.energia = plant.energia * factors.ageing[std::size_t(y - 1)];
        f.autoconsumo = f.energia * share;
        if (plant.consumo > 0) {
            // A known consumption caps the self-consumed energy; the rest is exported.
            f.autoconsumo = std::min(f.autoconsumo, plant.consumo);
        }
        f.immessa = f.energia - f.autoconsumo;
        f.risparmio = f.autoconsumo * p.prezzo_acquisto * growth;
        f.vendita = f.immessa * p.prezzo_vendita * growth;
        f.detrazione = y <= int(p.anni_detrazione) ? deduction : 0;
        f.manutenzione = maintenance * factors.inflation[std::size_t(y - 1)];
        // A replacement year of 0 never matches because y starts at 1, and a year past the horizon
        // is never reached; without a battery batteryCost is 0.
        f.sostituzioni = (y == int(p.anno_inverter) ? plant.prezzoInverter * (1 + p.iva) : 0) +
                         (y == int(p.anno_batteria) ? batteryCost : 0);
        f.flusso = f.risparmio + f.vendita + f.detrazione - f.manutenzione - f.sostituzioni;
        f.cumulato = r.flussi.back().cumulato + f.flusso;
        f.cumulato_attualizzato = r.flussi.back().cumulato_attualizzato + f.flusso / discount;
        flows.push_back(f.flusso);
        discounted.push_back(f.flusso / discount);
        energyPv += f.energia / discount;
        // The deduction enters with a minus sign, as a lower cost.
        costPv += (f.manutenzione + f.sostituzioni - f.detrazione) / discount;
        r.flussi.push_back(f);
    }
    // The last discounted cumulative is the sum of all discounted flows, year 0 included.
    r.van = r.flussi.back().cumulato_attualizzato;
    r.tir = internalRateOfReturn(flows);
    r.rientro = payback(flows);
    r.rientro_attualizzato = payback(discounted);
    r.lcoe = (I + costPv) / energyPv;
    return r;
}

void checkShare(const std::optional<double>& share) {
    // An absent estimate passes; a present one must be a finite fraction in [0, 1].
    if (share && (!std::isfinite(*share) || *share < 0 || *share > 1)) {
        refuse(QStringLiteral("Quota autoconsumata stimata fuori dall'intervallo 0-100 %."));
    }
}

}  // namespace

Result analyse(const Parameters& p, const PlantFigures& plant) {
    cpu::releaseUpperVectorState();
    for (const ParameterInfo& i : parameterTable()) {
        // Stored fractions go back to shown percent, so Parameters built in code meet the same
        // checks as typed values.
        const double v = p.*(i.field);
        checkRange(i, i.percent ? v * 100.0 : v);
    }
    if (p.manutenzione && (!std::isfinite(*p.manutenzione) || *p.manutenzione < 0)) {
        refuse(QStringLiteral("Manutenzione annua: l'importo non può essere negativo."));
    }
    if (!producesEnergy(plant)) {
        refuse(
            QStringLiteral("Il dimensionamento non produce energia: scegliere almeno un kit "
                           "per calcolare l'analisi finanziaria."));
    }
    const double price = p.tetto == Tetto::Falda ? plant.prezzoFalda : plant.prezzoTerrazzo;
    // The !(x >= 0) forms refuse a NaN price or battery price as well as a negative one.
    if (!(price >= 0) || plant.prezzoInverter < 0 || plant.consumo < 0 ||
        !(plant.prezzoBatteria >= 0) || !std::isfinite(plant.prezzoBatteria)) {
        refuse(QStringLiteral("Prezzi o consumo del dimensionamento non validi."));
    }
    checkShare(plant.autoconsumoStimato);
    checkShare(plant.autoconsumoStimatoSenza);

    // The estimate is used unless the designer set the share or the design has no estimate.
    const bool estimated = !p.autoconsumo_manuale && plant.autoconsumoStimato.has_value();
    const double share = estimated ? *plant.autoconsumoStimato : p.autoconsumo;
    Result r = flowsOf(p, plant, share, true);
    r.autoconsumoStimato = estimated;
    // Only a priced battery gets an effect; without both estimates the effect carries its
    // investment alone.
    if (plant.prezzoBatteria > 0) {
        BatteryEffect b;
        b.investimento = plant.prezzoBatteria * (1 + p.iva);
        if (plant.autoconsumoStimato && plant.autoconsumoStimatoSenza) {
            // Without the battery: the estimate's own share, or the hand-set one less what the
            // estimate says the battery adds.
            const double gain = *plant.autoconsumoStimato - *plant.autoconsumoStimatoSenza;
            // e.g. estimate 0.60 with and 0.40 without, hand-set share 0.50: gain 0.20, so 0.30
            // without; the clamp keeps the result within [0, 1].
            const double without =
                estimated ? *plant.autoconsumoStimatoSenza : std::clamp(share - gain, 0.0, 1.0);
            // Same parameters and horizon, so both flow lists are equally long and carry the same
            // maintenance; the year-by-year difference is the battery's cost, its deduction share,
            // its replacement and the energy it shifts.
            const Result alone = flowsOf(p, plant, without, false);
            std::vector<double> difference;
            difference.reserve(r.flussi.size());
            for (std::size_t y = 0; y < r.flussi.size(); ++y) {
                difference.push_back(r.flussi[y].flusso - alone.flussi[y].flusso);
            }
            // Year 1 exists because anni is at least 1.
            const YearFlow& with1 = r.flussi[1];
            const YearFlow& alone1 = alone.flussi[1];
            b.risparmio = (with1.risparmio + with1.vendita) - (alone1.risparmio + alone1.vendita);
            b.rientro = payback(difference);
            // The NPVs subtract directly, since both are sums over the same years at the same
            // rate.
            b.van = r.van - alone.van;
        }
        r.batteria = b;
    }
    return r;
}

}  // namespace solvan::finance
