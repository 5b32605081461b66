// What solvan-calc prints: the sizing window's texts and the composition detail's prices, as
// JSON (keys are the control names, arrays for control arrays) or as a readable Italian report.
#pragma once

#include "data/localitysource.h"
#include "detail/frmlistino.h"
#include "finance/calc/finance.h"
#include "selfconsumption/calc/selfconsumption.h"
#include "sizing/calc/designtexts.h"
#include "sizing/frmuno.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace solvan::tools {

// The design as JSON, compact, one line without its end: the sizing window's texts (keys are
// the control names, arrays for control arrays), the composition detail's energies and prices
// in the object "frmListino", "provenienza" (`provenance`, a JSON object written by
// provenanceJson), "finanza" (writeFinanceJson) and "autoconsumo" (writeSelfConsumptionJson).
// Appended to `out`.
void appendDesignJson(std::string& out, const calc::SizingTexts& window,
                      const calc::DetailTexts& detail, std::string_view provenance,
                      const std::optional<finance::Result>& analysis,
                      const selfconsumption::Stima& estimate);

// Where the shown locality's figures come from: {"fonte": "...", "stazioni": [{"nome": "...",
// "km": 6.7}, ...]}.
std::string provenanceJson(const data::LocalitySource& source);

// The report of --json: the same design, indented as QJsonDocument writes it, with `extra`
// holding further top-level keys (the yield map).
QString jsonReport(const calc::SizingTexts& window, const calc::DetailTexts& detail,
                   const data::LocalitySource& source,
                   const std::optional<finance::Result>& analysis,
                   const selfconsumption::Stima& estimate, const QJsonObject& extra = {});

QString readableReport(const ui::frmUno::Controls& window, const ui::frmListino::Controls& detail,
                       const data::LocalitySource& source);

}  // namespace solvan::tools
