#include "tools/calc/financeoutput.h"

#include <QJsonArray>
#include <QJsonObject>

namespace solvan::tools {

namespace {

QJsonValue orNull(const std::optional<double>& v, double scale = 1.0) {
    return v ? QJsonValue(*v * scale) : QJsonValue(QJsonValue::Null);
}

QString years(const std::optional<double>& v) {
    return v ? QStringLiteral("%1 anni").arg(*v, 0, 'f', 1) : QStringLiteral("oltre l'orizzonte");
}

}  // namespace

QJsonValue financeJson(const std::optional<finance::Result>& r) {
    if (!r) {
        return QJsonValue(QJsonValue::Null);
    }
    QJsonObject o;
    o[QStringLiteral("investimento")] = r->investimento;
    o[QStringLiteral("van")] = r->van;
    o[QStringLiteral("tir")] = orNull(r->tir, 100.0);
    o[QStringLiteral("rientro_anni")] = orNull(r->rientro);
    o[QStringLiteral("rientro_attualizzato_anni")] = orNull(r->rientro_attualizzato);
    o[QStringLiteral("lcoe")] = r->lcoe;
    o[QStringLiteral("quota_autoconsumo")] = r->autoconsumo;
    o[QStringLiteral("quota_stimata")] = r->autoconsumoStimato;
    if (r->batteria) {
        o[QStringLiteral("batteria")] =
            QJsonObject{{QStringLiteral("investimento"), r->batteria->investimento},
                        {QStringLiteral("risparmio"), orNull(r->batteria->risparmio)},
                        {QStringLiteral("rientro_anni"), orNull(r->batteria->rientro)},
                        {QStringLiteral("van"), orNull(r->batteria->van)}};
    } else {
        o[QStringLiteral("batteria")] = QJsonValue(QJsonValue::Null);
    }
    QJsonArray flows;
    for (const finance::YearFlow& f : r->flussi) {
        QJsonObject y;
        y[QStringLiteral("anno")] = f.anno;
        y[QStringLiteral("energia")] = f.energia;
        y[QStringLiteral("autoconsumo")] = f.autoconsumo;
        y[QStringLiteral("immessa")] = f.immessa;
        y[QStringLiteral("risparmio")] = f.risparmio;
        y[QStringLiteral("vendita")] = f.vendita;
        y[QStringLiteral("detrazione")] = f.detrazione;
        y[QStringLiteral("manutenzione")] = f.manutenzione;
        y[QStringLiteral("sostituzioni")] = f.sostituzioni;
        y[QStringLiteral("flusso")] = f.flusso;
        y[QStringLiteral("cumulato")] = f.cumulato;
        y[QStringLiteral("cumulato_attualizzato")] = f.cumulato_attualizzato;
        flows.append(y);
    }
    o[QStringLiteral("flussi")] = flows;
    return o;
}

namespace {

QJsonObject balanceJson(const selfconsumption::Bilancio& b) {
    QJsonArray months;
    for (const selfconsumption::Flussi& f : b.mesi) {
        months.append(QJsonObject{{QStringLiteral("produzione"), f.produzione},
                                  {QStringLiteral("autoconsumata"), f.autoconsumata},
                                  {QStringLiteral("immessa"), f.immessa},
                                  {QStringLiteral("prelevata"), f.prelevata},
                                  {QStringLiteral("perdite"), f.perdite}});
    }
    return QJsonObject{{QStringLiteral("scr"), b.scr},
                       {QStringLiteral("ssr"), b.ssr},
                       {QStringLiteral("mesi"), months}};
}

}  // namespace

QJsonValue selfConsumptionJson(const selfconsumption::Stima& s) {
    if (!s.disponibile) {
        return QJsonValue(QJsonValue::Null);
    }
    const QJsonValue null(QJsonValue::Null);
    return QJsonObject{
        {QStringLiteral("senza"), balanceJson(s.senza)},
        {QStringLiteral("con_batteria"),
         s.conBatteria ? QJsonValue(balanceJson(*s.conBatteria)) : null},
        {QStringLiteral("prudente"),
         QJsonObject{
             {QStringLiteral("senza"), QJsonObject{{QStringLiteral("ssr"), s.prudente.ssrSenza}}},
             {QStringLiteral("con_batteria"),
              s.prudente.ssrConBatteria
                  ? QJsonValue(QJsonObject{{QStringLiteral("ssr"), *s.prudente.ssrConBatteria}})
                  : null}}}};
}

QString selfConsumptionReport(const selfconsumption::Stima& s) {
    QString out = QStringLiteral("\nAUTOCONSUMO STIMATO\n");
    if (!s.disponibile) {
        return out + QStringLiteral("  Nessuna stima: ") + s.motivo + QLatin1Char('\n');
    }
    auto pc = [](double v) { return QStringLiteral("%1 %").arg(v * 100, 0, 'f', 1); };
    out += QStringLiteral("  Senza batteria:  autoconsumo %1, autosufficienza %2 (prudente %3)\n")
               .arg(pc(s.senza.scr), pc(s.senza.ssr), pc(s.prudente.ssrSenza));
    if (s.conBatteria) {
        out +=
            QStringLiteral("  Con batteria:    autoconsumo %1, autosufficienza %2 (prudente %3)\n")
                .arg(pc(s.conBatteria->scr), pc(s.conBatteria->ssr),
                     pc(s.prudente.ssrConBatteria.value_or(0)));
    }
    return out;
}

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
            row.append(double(map.at(t, a)));
        }
        rows.append(row);
    }
    return QJsonObject{{QStringLiteral("tilt"), tilts},
                       {QStringLiteral("azimut"), azimuths},
                       {QStringLiteral("kwh"), rows},
                       {QStringLiteral("ottimo"),
                        QJsonObject{{QStringLiteral("tilt"), map.bestTilt},
                                    {QStringLiteral("azimut"), map.bestAzimuth},
                                    {QStringLiteral("kwh"), double(map.bestKwh)}}}};
}

QString financeReport(const std::optional<finance::Result>& r, const QString& whyNone) {
    QString out = QStringLiteral("\nANALISI FINANZIARIA\n");
    if (!r) {
        return out + QStringLiteral("  Nessuna analisi: ") + whyNone + QLatin1Char('\n');
    }
    out += QStringLiteral("  Investimento (IVA inclusa):  %1 €\n").arg(r->investimento, 0, 'f', 0);
    out += QStringLiteral("  VAN:                         %1 €\n").arg(r->van, 0, 'f', 0);
    out += QStringLiteral("  TIR:                         %1\n")
               .arg(r->tir ? QStringLiteral("%1 %").arg(*r->tir * 100, 0, 'f', 2)
                           : QStringLiteral("nessuno"));
    out += QStringLiteral("  Tempo di rientro:            %1\n").arg(years(r->rientro));
    out += QStringLiteral("  Rientro attualizzato:        %1\n").arg(years(r->rientro_attualizzato));
    out += QStringLiteral("  LCOE:                        %1 €/kWh\n").arg(r->lcoe, 0, 'f', 3);
    out +=
        QStringLiteral("  Quota autoconsumata:         %1 % (%2)\n")
            .arg(r->autoconsumo * 100, 0, 'f', 1)
            .arg(r->autoconsumoStimato ? QStringLiteral("stimata") : QStringLiteral("impostata"));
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
