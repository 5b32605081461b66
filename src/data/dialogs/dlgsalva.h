// Save project: stores the current project (what the sizing window's OK took over, or the
// project last opened) as a new row under a new name typed in upper case.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace solvan::ui {

class TextField;

class DlgSalva : public QDialog {
    Q_OBJECT
public:
    explicit DlgSalva(QWidget* parent = nullptr);

    void OKButton_Click();
    void CancelButton_Click() { reject(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();

    QComboBox* cboNomePro_;
    TextField* txtnomePro_;
    QLineEdit* txtUtente_;
    QLineEdit* txtNote_;
    QLabel* lblLuogo_;
};

}  // namespace solvan::ui
