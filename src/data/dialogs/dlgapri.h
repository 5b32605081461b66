// Open project: the highlighted project is shown; OK makes it the open and current project
// and asks the sizing window to resume it at its next activation (gModoPro = "APRI").
// Annulla and Esc leave the current project untouched.
#pragma once

#include "data/dialogs/projectlistdialog.h"
#include "data/projects.h"

#include <optional>

namespace solvan::ui {

class DlgApri : public ProjectListDialog {
    Q_OBJECT
public:
    explicit DlgApri(QWidget* parent = nullptr);

    void OKButton_Click();
    void CancelButton_Click();

protected:
    void selectionChanged() override;
    void reject() override { CancelButton_Click(); }

private:
    std::optional<data::ProjectRecord> picked_;
};

}  // namespace solvan::ui
