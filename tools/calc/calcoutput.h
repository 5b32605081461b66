// What solvan-calc prints: the sizing window's texts and the composition detail's prices, as
// JSON (keys are the control names, arrays for control arrays) or as a readable Italian report.
#pragma once

#include "detail/frmlistino.h"
#include "sizing/frmuno.h"

#include <QJsonObject>
#include <QString>

namespace solvan::tools {

// `detail` is the composition detail filled from the same design: its price fields go into
// the JSON object "frmListino" and into the report's priced composition.
// `extra` holds further top-level keys (the financial analysis).
QString jsonReport(const ui::frmUno::Controls& window, const ui::frmListino::Controls& detail,
                   const QJsonObject& extra = {});
QString readableReport(const ui::frmUno::Controls& window, const ui::frmListino::Controls& detail);

}  // namespace solvan::tools
