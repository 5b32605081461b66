// What solvan-calc prints: the sizing window's texts, as JSON (keys are the control names,
// arrays for control arrays) or as a readable Italian report.
#pragma once

#include "sizing/frmuno.h"

#include <QString>

namespace solvan::tools {

QString jsonReport(const ui::frmUno::Controls& window);
QString readableReport(const ui::frmUno::Controls& window);

}  // namespace solvan::tools
