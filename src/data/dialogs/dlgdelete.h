// Delete projects, one at a time, while the dialog stays open. The project with id 1 (the
// sample delivered with the database) is never deleted.
#pragma once

#include "data/dialogs/projectlistdialog.h"

#include <QString>

#include <cstdint>

namespace solvan::ui {

class DlgDelete : public ProjectListDialog {
    Q_OBJECT
public:
    explicit DlgDelete(QWidget* parent = nullptr);

    void cmdCancella_Click();
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void selectionChanged() override;
    void reject() override { CancelButton_Click(); }

private:
    // The project the sizing window's Apply addressed when the dialog opened: highlighting a
    // project here must not redirect Apply to it.
    std::int32_t idBefore_ = 0;
    QString nameBefore_;
};

}  // namespace solvan::ui
