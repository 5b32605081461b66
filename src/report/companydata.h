// The installer's company data printed on every page of an offer: kept in the settings
// (section Azienda), entered once in "Strumenti ▸ Dati azienda...".
#pragma once

#include "report/offerdata.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace solvan::ui {

report::Azienda loadCompanyData();
// False when the settings could not be written.
bool saveCompanyData(const report::Azienda& company);

// "Dati azienda": name, address, VAT number, phone, e-mail and a logo image; OK stores them.
class DlgAzienda : public QDialog {
    Q_OBJECT
public:
    explicit DlgAzienda(QWidget* parent = nullptr);

    void OKButton_Click();

private:
    QLineEdit *txtNome_, *txtPartitaIva_, *txtTelefono_, *txtEmail_, *txtLogo_;
    QPlainTextEdit* txtIndirizzo_;
};

}  // namespace solvan::ui
