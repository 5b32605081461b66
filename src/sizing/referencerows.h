// The rows of the reference tables as the sizing calculations take them: a kit row with its
// columns' texts, a locality row as the window's labels show it, a battery of the catalogue.
// The window and the headless tool read the tables through these, so both compute from the
// same texts.
#pragma once

#include "data/batteries.h"
#include "data/referencetables.h"
#include "selfconsumption/calc/selfconsumption.h"
#include "sizing/calc/designtexts.h"
#include "sizing/calc/kitsizing.h"

namespace solvan::ui {

calc::KitRow kitRow(const data::ReferenceRow& row);

// A full locality row (ReferenceTables::locality): its name, altitude, latitude and the twelve
// horizontal monthly values in kWh/m² and MJ/m².
calc::SiteTexts siteTexts(const data::ReferenceRow& row);

// A row of the battery catalogue as the self-consumption estimate takes it (the efficiency as
// a fraction).
selfconsumption::Batteria batteriaOf(const data::Battery& battery);

}  // namespace solvan::ui
