// Delete projects, one at a time and after a question, while the dialog stays open. The
// project with id 1 (the sample delivered with the database) is never deleted. Highlighting
// a project changes nothing but what the dialog shows.
#pragma once

#include "data/dialogs/projectlistdialog.h"
#include "data/projects.h"

#include <optional>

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
    std::optional<data::ProjectRecord> picked_;
};

}  // namespace solvan::ui
