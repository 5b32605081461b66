// The financial analysis and the yield map in solvan-calc's outputs: the JSON objects
// "finanza" and "mappa", and the lines of the readable report.
#pragma once

#include "finance/calc/finance.h"
#include "sizing/calc/yieldmap.h"
#include "tools/calc/jsonwriter.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace solvan::tools {

// {"investimento", "van", "tir" (percent or null), "rientro_anni", "rientro_attualizzato_anni",
// "lcoe", "flussi": [{"anno", "energia", ... "cumulato_attualizzato"} per year 0 … anni]},
// every number unrounded; null when there is no analysis (a design without energy).
void writeFinanceJson(JsonWriter& json, const std::optional<finance::Result>& result);

// {"tilt": [0..90], "azimut": [-180..180], "kwh": [[...] per tilt], "ottimo": {"tilt", "azimut",
// "kwh"}}, kWh/m² per year, unrounded.
QJsonValue yieldMapJson(const calc::YieldMap& map);

// The readable summary: the four figures, or why there are none.
QString financeReport(const std::optional<finance::Result>& result, const QString& whyNone);

}  // namespace solvan::tools
