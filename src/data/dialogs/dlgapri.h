// Open project: picking a project copies it into the current project and asks the sizing
// window to resume it at its next activation (gModoPro = "APRI").
#pragma once

#include "data/dialogs/projectlistdialog.h"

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
};

}  // namespace solvan::ui
