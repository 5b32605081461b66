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
    out += QStringLiteral("  Aliquote, prezzi e incentivi sono indicativi: verificarli con le "
                          "regole in vigore.\n");
    return out;
}

}  // namespace solvan::tools
