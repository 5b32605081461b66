/*
 * Keeps the installer's company data in the settings and provides a dialog to edit it.
 * loadCompanyData and saveCompanyData read and write six keys of the Azienda section through a
 * CRegSettings that settings() sets up the same way each time. The dialog fills its fields from
 * loadCompanyData when it is built. OK trims the values, checks the logo, saves, and closes the
 * dialog only after a successful save.
 */
#include "report/companydata.h"

#include "core/regsettings.h"
#include "shell/appinfo.h"
#include "shell/messages.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace solvan::ui {

namespace {

// Each call builds a fresh CRegSettings with the same name, company and settings version, so the
// loader and the saver address the same store.
CRegSettings settings() {
    CRegSettings s;
    s.setAppName(app::title());
    s.setCompany(app::company());
    s.setAppVersion(app::settingsVersion());
    return s;
}

// Turns the CRegSettings name constants into QStrings as Latin-1.
QString key(const char* name) { return QLatin1String(name); }

}  // namespace

report::Azienda loadCompanyData() {
    const CRegSettings s = settings();
    const QString section = key(CRegSettings::kSectionAzienda);
    report::Azienda a;
    a.nome = s.GetSetting(section, key(CRegSettings::kAziendaNome));
    a.indirizzo = s.GetSetting(section, key(CRegSettings::kAziendaIndirizzo));
    a.partitaIva = s.GetSetting(section, key(CRegSettings::kAziendaPartitaIva));
    a.telefono = s.GetSetting(section, key(CRegSettings::kAziendaTelefono));
    a.email = s.GetSetting(section, key(CRegSettings::kAziendaEmail));
    a.logo = s.GetSetting(section, key(CRegSettings::kAziendaLogo));
    return a;
}

bool saveCompanyData(const report::Azienda& a) {
    CRegSettings s = settings();
    const QString section = key(CRegSettings::kSectionAzienda);
    // &= keeps writing the remaining keys after one fails; the result is false if any write
    // failed.
    bool ok = true;
    ok &= s.SaveSetting(section, key(CRegSettings::kAziendaNome), a.nome);
    ok &= s.SaveSetting(section, key(CRegSettings::kAziendaIndirizzo), a.indirizzo);
    ok &= s.SaveSetting(section, key(CRegSettings::kAziendaPartitaIva), a.partitaIva);
    ok &= s.SaveSetting(section, key(CRegSettings::kAziendaTelefono), a.telefono);
    ok &= s.SaveSetting(section, key(CRegSettings::kAziendaEmail), a.email);
    ok &= s.SaveSetting(section, key(CRegSettings::kAziendaLogo), a.logo);
    return ok;
}

DlgAzienda::DlgAzienda(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgAzienda"));
    setWindowTitle(QStringLiteral("Dati azienda"));
    setModal(true);
    const report::Azienda a = loadCompanyData();
    // Each edit is parented to the dialog, so it is deleted with it.
    auto field = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(340);
        return e;
    };
    txtNome_ = field("txtNome", a.nome);
    // The address may span several lines. setTabChangesFocus makes Tab move to the next field
    // instead of typing a tab.
    txtIndirizzo_ = new QPlainTextEdit(a.indirizzo, this);
    txtIndirizzo_->setObjectName(QStringLiteral("txtIndirizzo"));
    txtIndirizzo_->setTabChangesFocus(true);
    txtIndirizzo_->setFixedHeight(64);
    txtPartitaIva_ = field("txtPartitaIva", a.partitaIva);
    txtTelefono_ = field("txtTelefono", a.telefono);
    txtEmail_ = field("txtEmail", a.email);
    txtLogo_ = field("txtLogo", a.logo);
    txtLogo_->setPlaceholderText(QStringLiteral("nessun logo"));
    auto* browse = new QPushButton(QStringLiteral("&Sfoglia..."), this);
    browse->setObjectName(QStringLiteral("cmdSfoglia"));
    // The file dialog starts from the current logo path. A cancelled dialog returns an empty path,
    // which leaves the field as it was.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Logo dell'azienda"), txtLogo_->text(),
            QStringLiteral("Immagini (*.png *.jpg *.jpeg *.svg)"));
        if (!path.isEmpty()) {
            txtLogo_->setText(path);
        }
    });
    auto* logo = new QHBoxLayout;
    // Stretch 1 gives the path field all the spare width beside the button.
    logo->addWidget(txtLogo_, 1);
    logo->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Ragione sociale:"), txtNome_);
    form->addRow(QStringLiteral("&Indirizzo:"), txtIndirizzo_);
    form->addRow(QStringLiteral("&Partita IVA:"), txtPartitaIva_);
    form->addRow(QStringLiteral("&Telefono:"), txtTelefono_);
    form->addRow(QStringLiteral("&E-mail:"), txtEmail_);
    form->addRow(QStringLiteral("Logo:"), logo);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through OKButton_Click instead of accept, so a bad logo or a failed save keeps the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgAzienda::OKButton_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Values are trimmed before they are checked and stored.
void DlgAzienda::OKButton_Click() {
    report::Azienda a;
    a.nome = txtNome_->text().trimmed();
    a.indirizzo = txtIndirizzo_->toPlainText().trimmed();
    a.partitaIva = txtPartitaIva_->text().trimmed();
    a.telefono = txtTelefono_->text().trimmed();
    a.email = txtEmail_->text().trimmed();
    a.logo = txtLogo_->text().trimmed();
    // A logo the offer could not draw is said now, not discovered on the printed page.
    if (!a.logo.isEmpty() && (!QFileInfo(a.logo).isFile() || QImageReader(a.logo).size().isEmpty())) {
        MsgBox(QStringLiteral("Il file del logo non è un'immagine leggibile: %1").arg(a.logo),
               MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // After a failed save the dialog stays open with what was typed.
    if (!saveCompanyData(a)) {
        MsgBox(QStringLiteral("Impossibile salvare i dati dell'azienda nelle impostazioni."),
               MsgButtons::Ok, MsgIcon::Critical);
        return;
    }
    accept();
}

}  // namespace solvan::ui
