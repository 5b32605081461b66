// The financial analysis, the self-consumption estimate and the yield map in solvan-calc's
// outputs: the JSON objects "finanza", "autoconsumo" and "mappa", and the lines of the
// readable report.
#pragma once

#include "finance/calc/finance.h"
#include "selfconsumption/calc/selfconsumption.h"
#include "sizing/calc/yieldmap.h"
#include "tools/calc/jsonwriter.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace solvan::tools {

// {"investimento", "van", "tir" (percent or null), "rientro_anni", "rientro_attualizzato_anni",
// "lcoe", "quota_autoconsumo" (fraction used), "quota_stimata" (true: from the estimate),
// "batteria": {"investimento", "risparmio", "rientro_anni", "van"} or null (no battery),
// "flussi": [{"anno", "energia", ... "cumulato_attualizzato"} per year 0 … anni]},
// every number unrounded; null when there is no analysis (a design without energy).
void writeFinanceJson(JsonWriter& json, const std::optional<finance::Result>& result);

// {"senza": {"scr", "ssr", "mesi": [{"produzione", "autoconsumata", "immessa", "prelevata",
// "perdite"} × 12]}, "con_batteria": the same or null (no battery), "prudente": {"senza":
// {"ssr"}, "con_batteria": {"ssr"} or null}}: shares as fractions, energies in kWh, unrounded.
// null when there is no estimate (no consumption).
void writeSelfConsumptionJson(JsonWriter& json, const selfconsumption::Stima& estimate);

// The readable lines of the estimate, or why there is none.
QString selfConsumptionReport(const selfconsumption::Stima& estimate);

// {"tilt": [0..90], "azimut": [-180..180], "kwh": [[...] per tilt], "ottimo": {"tilt", "azimut",
// "kwh"}}, kWh/m² per year, unrounded.
QJsonValue yieldMapJson(const calc::YieldMap& map);

// The readable summary: the four figures, or why there are none.
QString financeReport(const std::optional<finance::Result>& result, const QString& whyNone);

}  // namespace solvan::tools
