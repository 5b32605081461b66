// What the open and delete dialogs share: the list of stored projects (each entry carries the
// row's id) and the fields that show the highlighted project.
#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace solvan::data {
struct ProjectRecord;
}

namespace solvan::ui {

class ProjectListDialog : public QDialog {
    Q_OBJECT
public:
    QComboBox* listNomePro() const { return listNomePro_; }

protected:
    ProjectListDialog(const QString& caption, const QString& listCaption, QWidget* parent);

    // Fills the list from the whole table, first to last, and selects the first entry (which
    // runs the selection change at once).
    void loadList();
    // The selected entry's project id, or 0 when nothing is selected.
    std::int32_t selectedId() const;
    // Shows a project's place, user, notes and id.
    void showProject(const data::ProjectRecord& project);
    // Runs when the selection changes, by the user or by the program.
    virtual void selectionChanged() = 0;

    void showEvent(QShowEvent* event) override;

    QGridLayout* grid_;
    QComboBox* listNomePro_;
    QLineEdit* txtUtente_;
    QLineEdit* txtNote_;
    QLabel* lblLuogo_;
    QLabel* lblID_;
    QPushButton* OKButton_;
    QPushButton* CancelButton_;
};

}  // namespace solvan::ui
