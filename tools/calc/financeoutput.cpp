/*
 * Turns the finance result, the self-consumption estimate and the yield map into solvan-calc's
 * output. The JSON objects are streamed through a JsonWriter, the yield map is built as a
 * QJsonValue, and the readable report sections are Italian QStrings. The JSON writers put keys in
 * alphabetical order, so the text matches what a QJsonObject with the same content holds. An
 * absent result or estimate becomes a JSON null, and in the report it becomes one line giving the
 * reason.
 */
#include "tools/calc/financeoutput.h"

#include <QJsonArray>
#include <QJsonObject>

namespace solvan::tools {

namespace {

// Writes the number times scale, or null when there is none; with scale 100 a TIR of 0.075 is
// written as 7.5.
void valueOrNull(JsonWriter& json, const std::optional<double>& v, double scale = 1.0) {
    if (v) {
        json.value(*v * scale);
    } else {
        json.null();
    }
}

// Years with one decimal, 7.26 gives "7.3 anni"; with no value it prints "oltre l'orizzonte".
QString years(const std::optional<double>& v) {
    return v ? QStringLiteral("%1 anni").arg(*v, 0, 'f', 1) : QStringLiteral("oltre l'orizzonte");
}

}  // namespace

void writeFinanceJson(JsonWriter& json, const std::optional<finance::Result>& r) {
    if (!r) {
        json.null();
        return;
    }
    // Keys in the order QJsonObject keeps them.
    json.beginObject();
    // Every key here and in the nested objects sits at its alphabetical place, so a new key must
    // go where a sorted QJsonObject would put it, not at the end.
    json.key("batteria");
    if (r->batteria) {
        const finance::BatteryEffect& b = *r->batteria;
        json.beginObject();
        json.field("investimento", b.investimento);
        json.key("rientro_anni");
        valueOrNull(json, b.rientro);
        json.key("risparmio");
        valueOrNull(json, b.risparmio);
        json.key("van");
        valueOrNull(json, b.van);
        json.endObject();
    } else {
        json.null();
    }
    json.key("flussi");
    json.beginArray();
    // One object per entry of flussi, in the order the result holds them.
    for (const finance::YearFlow& f : r->flussi) {
        json.beginObject();
        json.field("anno", f.anno);
        json.field("autoconsumo", f.autoconsumo);
        json.field("cumulato", f.cumulato);
        json.field("cumulato_attualizzato", f.cumulato_attualizzato);
        json.field("detrazione", f.detrazione);
        json.field("energia", f.energia);
        json.field("flusso", f.flusso);
        json.field("immessa", f.immessa);
        json.field("manutenzione", f.manutenzione);
        json.field("risparmio", f.risparmio);
        json.field("sostituzioni", f.sostituzioni);
        json.field("vendita", f.vendita);
        json.endObject();
    }
    json.endArray();
    json.field("investimento", r->investimento);
    json.field("lcoe", r->lcoe);
    // quota_autoconsumo stays a fraction (0.42 means 42 %), unlike tir below.
    json.field("quota_autoconsumo", r->autoconsumo);
    json.field("quota_stimata", r->autoconsumoStimato);
    json.key("rientro_anni");
    valueOrNull(json, r->rientro);
    json.key("rientro_attualizzato_anni");
    valueOrNull(json, r->rientro_attualizzato);
    json.key("tir");
    // The only scaled figure: a TIR fraction of 0.0612 is written as 6.12.
    valueOrNull(json, r->tir, 100.0);
    json.field("van", r->van);
    json.endObject();
}

namespace {

// Writes each entry of mesi, then the shares scr and ssr as unscaled fractions.
void writeBalance(JsonWriter& json, const selfconsumption::Bilancio& b) {
    json.beginObject();
    json.key("mesi");
    json.beginArray();
    for (const selfconsumption::Flussi& f : b.mesi) {
        json.beginObject();
        json.field("autoconsumata", f.autoconsumata);
        json.field("immessa", f.immessa);
        json.field("perdite", f.perdite);
        json.field("prelevata", f.prelevata);
        json.field("produzione", f.produzione);
        json.endObject();
    }
    json.endArray();
    json.field("scr", b.scr);
    json.field("ssr", b.ssr);
    json.endObject();
}

void writeSsr(JsonWriter& json, double ssr) {
    json.beginObject();
    json.field("ssr", ssr);
    json.endObject();
}

}  // namespace

void writeSelfConsumptionJson(JsonWriter& json, const selfconsumption::Stima& s) {
    if (!s.disponibile) {
        json.null();
        return;
    }
    // Keys in the order QJsonObject keeps them.
    json.beginObject();
    // The keys follow sorted order, con_batteria, prudente, senza, rather than the order of the
    // estimate's fields.
    json.key("con_batteria");
    if (s.conBatteria) {
        writeBalance(json, *s.conBatteria);
    } else {
        json.null();
    }
    json.key("prudente");
    json.beginObject();
    json.key("con_batteria");
    // The cautious share with a battery can be absent on its own, so it is tested apart from
    // conBatteria.
    if (s.prudente.ssrConBatteria) {
        writeSsr(json, *s.prudente.ssrConBatteria);
    } else {
        json.null();
    }
    json.key("senza");
    writeSsr(json, s.prudente.ssrSenza);
    json.endObject();
    json.key("senza");
    writeBalance(json, s.senza);
    json.endObject();
}

// Returns the heading followed either by the reason in motivo or by one line per case, with the
// battery line only when there is a battery balance.
QString selfConsumptionReport(const selfconsumption::Stima& s) {
    QString out = QStringLiteral("\nAUTOCONSUMO STIMATO\n");
    if (!s.disponibile) {
        return out + QStringLiteral("  Nessuna stima: ") + s.motivo + QLatin1Char('\n');
    }
    // Turns fractions into percent with one decimal: 0.4567 gives "45.7 %".
    auto pc = [](double v) { return QStringLiteral("%1 %").arg(v * 100, 0, 'f', 1); };
    out += QStringLiteral("  Senza batteria:  autoconsumo %1, autosufficienza %2 (prudente %3)\n")
               .arg(pc(s.senza.scr), pc(s.senza.ssr), pc(s.prudente.ssrSenza));
    // If conBatteria is present but the cautious battery share is not, that place prints "0.0 %".
    if (s.conBatteria) {
        out +=
            QStringLiteral("  Con batteria:    autoconsumo %1, autosufficienza %2 (prudente %3)\n")
                .arg(pc(s.conBatteria->scr), pc(s.conBatteria->ssr),
                     pc(s.prudente.ssrConBatteria.value_or(0)));
    }
    return out;
}

// Builds three parallel arrays: entry i of "tilt" labels row i of "kwh", and column j of each row
// holds azimuth j − 180. That gives 361 columns from −180 to 180 inclusive, so column 0 is −180
// and column 180 is 0.
QJsonValue yieldMapJson(const calc::YieldMap& map) {
    QJsonArray tilts;
    for (int t = 0; t < calc::YieldMap::kTilts; ++t) {
        tilts.append(t);
    }
    QJsonArray azimuths;
    for (int a = -180; a <= 180; ++a) {
        azimuths.append(a);
    }
    QJsonArray rows;
    for (int t = 0; t < calc::YieldMap::kTilts; ++t) {
        QJsonArray row;
        for (int a = -180; a <= 180; ++a) {
            // Each value is converted to double for QJsonValue and is not rounded.
            row.append(double(map.at(t, a)));
        }
        rows.append(row);
    }
    // ottimo copies the best point the map already holds; nothing is searched here.
    return QJsonObject{{QStringLiteral("tilt"), tilts},
                       {QStringLiteral("azimut"), azimuths},
                       {QStringLiteral("kwh"), rows},
                       {QStringLiteral("ottimo"),
                        QJsonObject{{QStringLiteral("tilt"), map.bestTilt},
                                    {QStringLiteral("azimut"), map.bestAzimuth},
                                    {QStringLiteral("kwh"), double(map.bestKwh)}}}};
}

// whyNone is used only when r is empty. Otherwise each figure is rounded for reading: euros to
// whole units, TIR to two decimals in percent, LCOE to three.
QString financeReport(const std::optional<finance::Result>& r, const QString& whyNone) {
    QString out = QStringLiteral("\nANALISI FINANZIARIA\n");
    if (!r) {
        return out + QStringLiteral("  Nessuna analisi: ") + whyNone + QLatin1Char('\n');
    }
    out += QStringLiteral("  Investimento (IVA inclusa):  %1 €\n").arg(r->investimento, 0, 'f', 0);
    out += QStringLiteral("  VAN:                         %1 €\n").arg(r->van, 0, 'f', 0);
    // A missing TIR prints "nessuno".
    out += QStringLiteral("  TIR:                         %1\n")
               .arg(r->tir ? QStringLiteral("%1 %").arg(*r->tir * 100, 0, 'f', 2)
                           : QStringLiteral("nessuno"));
    out += QStringLiteral("  Tempo di rientro:            %1\n").arg(years(r->rientro));
    out += QStringLiteral("  Rientro attualizzato:        %1\n").arg(years(r->rientro_attualizzato));
    out += QStringLiteral("  LCOE:                        %1 €/kWh\n").arg(r->lcoe, 0, 'f', 3);
    // The label tells whether the share came from the estimate or from the value that was set.
    out +=
        QStringLiteral("  Quota autoconsumata:         %1 % (%2)\n")
            .arg(r->autoconsumo * 100, 0, 'f', 1)
            .arg(r->autoconsumoStimato ? QStringLiteral("stimata") : QStringLiteral("impostata"));
    // The battery line appears only with a battery effect; a missing extra saving prints "non
    // stimato".
    if (r->batteria) {
        out +=
            QStringLiteral("  Batteria (IVA inclusa):      %1 €, risparmio in più %2, rientro %3\n")
                .arg(r->batteria->investimento, 0, 'f', 0)
                .arg(r->batteria->risparmio
                         ? QStringLiteral("%1 €/anno").arg(*r->batteria->risparmio, 0, 'f', 0)
                         : QStringLiteral("non stimato"))
                .arg(years(r->batteria->rientro));
    }
    out += QStringLiteral("  Aliquote, prezzi e incentivi sono indicativi: verificarli con le "
                          "regole in vigore.\n");
    return out;
}

}  // namespace solvan::tools
