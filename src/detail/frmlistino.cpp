/*
 * Fills the composition-detail window from the shared plant figures and from the sizing window's
 * fields, and gives control back to the sizing window on OK, Escape or the close box.
 * Form_Activate works in steps wrapped in reportFailures, so one failing step does not stop the
 * next. It takes the energies and prices from calc::detailTexts and writes the module prices back
 * into glb::gPlant. It then writes each price through put, which reports a sum out of range and
 * leaves that field as it was. shownTexts reads the same fields back. The window is one shared
 * instance held in a QPointer.
 */
#include "detail/frmlistino.h"

#include "core/numbers.h"
#include "detail/calc/prices.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/messages.h"
#include "shell/printing.h"
#include "shell/sharedstate.h"
#include "shell/textfield.h"
#include "sizing/calc/designtexts.h"
#include "sizing/frmuno.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>

namespace solvan::ui {

namespace {

// A QPointer turns null when the dialog is deleted, so after unload() loaded() returns nullptr and
// instance() builds a new window.
QPointer<frmListino> sharedInstance;

// Writes a price field, or reports why it has no text (its sum left the 32-bit range) and
// leaves the field as it was.
void put(QLineEdit* field, const calc::PriceField& price) {
    if (price.text) {
        field->setText(*price.text);
    } else {
        // The field keeps its previous text; only the error number carried by the PriceField is
        // reported.
        S_MostraErrore(RunError(price.error));
    }
}

template <typename T>
void putPhases(const std::array<QLineEdit*, 3>& fields, const calc::PerPhase<T>& values) {
    for (int p = 0; p < 3; ++p) {
        fields[p]->setText(num::generalText(values[p]));
    }
}

// This non-template overload wins over the template for PerPhase<std::int16_t>, widening each
// figure to int before it is formatted.
void putPhases(const std::array<QLineEdit*, 3>& fields,
               const calc::PerPhase<std::int16_t>& values) {
    for (int p = 0; p < 3; ++p) {
        fields[p]->setText(num::generalText(int(values[p])));
    }
}

// A description: shown from its start, whole in the tooltip when the field is too narrow.
void putText(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->setCursorPosition(0);
    field->setToolTip(text);
}

// Descriptions go through putText, so each one starts at its first character and carries its full
// text as a tooltip.
void putPhases(const std::array<QLineEdit*, 3>& fields, const calc::PerPhase<QString>& values) {
    for (int p = 0; p < 3; ++p) {
        putText(fields[p], values[p]);
    }
}

void putPrices(const std::array<QLineEdit*, 3>& fields,
               const std::array<calc::PriceField, 3>& prices) {
    for (int p = 0; p < 3; ++p) {
        put(fields[p], prices[p]);
    }
}

}  // namespace

frmListino* frmListino::instance() {
    if (sharedInstance.isNull()) {
        sharedInstance = new frmListino();
    }
    return sharedInstance.data();
}

frmListino* frmListino::loaded() {
    return sharedInstance.data();
}

void frmListino::unload() {
    // Deleting a null pointer does nothing, so this is harmless when no window is loaded.
    delete sharedInstance.data();
}

frmListino::frmListino(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListino"));
    setWindowTitle(QStringLiteral("ANALISI TECNICA - DETTAGLIO COMPOSIZIONE IMPIANTO PV"));
    setWindowModality(Qt::ApplicationModal);
    buildLayout();
}

frmListino::~frmListino() = default;

void frmListino::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show requested by the program refills the fields; a spontaneous show from the window
    // system, such as restoring a minimised window, leaves them as they were.
    if (!event->spontaneous()) {
        Form_Activate();
    }
}

// Every field again from the shared plant figures and the sizing window; each step that
// fails is reported and the next one still runs.
void frmListino::Form_Activate() {
    reportFailures([this] { recordActivation(this); });

    // Kit quantities and names as the sizing window shows them, in every section.
    reportFailures([this] {
        // With no sizing window loaded, every quantity and kit label is cleared. Phase p is copied
        // into elements p, p+3, p+6 and p+9; for example, phase index 1 fills 1, 4, 7 and 10.
        const frmUno* sizing = frmUno::loaded();
        for (int p = 0; p < 3; ++p) {
            const QString quantity =
                sizing != nullptr ? sizing->controls().txtLinea[p]->text() : QString();
            const QString kit =
                sizing != nullptr ? sizing->controls().cboKitFase[p]->currentText() : QString();
            for (int section = 0; section < 4; ++section) {
                c_.txtLinea[p + 3 * section]->setText(quantity);
                c_.lblcboKitFase[p + 3 * section]->setText(kit);
            }
        }
    });

    const calc::PlantState& plant = glb::gPlant;
    reportFailures([&] {
        putPhases(c_.txtPotenzaFase, plant.gPotenzaFase);
        c_.txtPotenzaTot->setText(num::generalText(plant.gPotenzaTot));
        putPhases(c_.txtmq, plant.gAreaFase);
        c_.txtTotalMq->setText(num::generalText(plant.gAreaTot));
        putPhases(c_.txtStringeL, plant.gStringheFase);
        c_.txtTotalStringe->setText(num::generalText(int(plant.gStringheTot)));
        putPhases(c_.txtModStringaL, plant.gModStringaFase);
        putPhases(c_.txtModTotL, plant.gModuliFase);
        c_.txtTotalModTot->setText(num::generalText(int(plant.gModuliTot)));
        putPhases(c_.txtTensMPP, plant.gTensioneMPPFase);
    });
    // Computed once, outside any step: both the energy texts below and the price fields further
    // down come from this one result.
    const calc::DetailTexts texts = calc::detailTexts(plant, glb::gParametri);
    reportFailures([&] {
        for (std::size_t p = 0; p < 3; ++p) {
            c_.txtEnerFase[p]->setText(texts.txtEnerFase[p]);
        }
        c_.txtEnergiaI->setText(texts.txtEnergiaI);
    });
    reportFailures([this] {
        const frmUno* sizing = frmUno::loaded();
        for (int p = 0; p < 3; ++p) {
            putText(c_.txtTipoM[p],
                    sizing != nullptr ? sizing->controls().txtTipoM[p]->text() : QString());
            putText(c_.txtSizeM[p],
                    sizing != nullptr ? sizing->controls().txtSizeM[p]->text() : QString());
        }
    });

    // Module prices and grand totals; a sum out of range fails only its own field.
    const calc::DetailPrices& prices = texts.prices;
    // The caption is rebuilt on each activation, so a module price changed since the window was
    // built shows here.
    c_.sbStatusBar->setPanelText(1, calc::moduleCaption(glb::gParametri.modulePrice));
    // plant refers to glb::gPlant, so from here on it holds the new per-phase module prices and,
    // unless its sum failed, the new module total.
    prices.applyTo(glb::gPlant);
    // These price writes are not wrapped in reportFailures, because put reports a failed field
    // itself and goes on to the next.
    putPrices(c_.txtPrzMod, prices.txtPrzMod);
    put(c_.txtPrzModTOT, prices.txtPrzModTOT);

    reportFailures([&] {
        putPhases(c_.txtQtaInv, plant.gQtaInvFase);
        c_.txtSumQtaInv->setText(num::generalText(int(plant.gQtaInvTot)));
        const frmUno* sizing = frmUno::loaded();
        for (int p = 0; p < 3; ++p) {
            putText(c_.txtTipoInv[p],
                    sizing != nullptr ? sizing->controls().txtTipoInv[p]->text() : QString());
        }
    });
    putPrices(c_.txtPrzInv, prices.txtPrzInv);
    put(c_.txtPrzInvTOT, prices.txtPrzInvTOT);

    // Structures: flat roof first, then pitched roof.
    putPhases(c_.txtStruTer, plant.gDescStruTerFase);
    putPrices(c_.txtPrzStruTER, prices.txtPrzStruTER);
    put(c_.txtSumStruPzT, prices.txtSumStruPzT);
    putPhases(c_.txtStruFal, plant.gDescStruFalFase);
    putPrices(c_.txtPrzStruFAL, prices.txtPrzStruFAL);
    put(c_.txtSumStruPzF, prices.txtSumStruPzF);

    putPrices(c_.txtPzTerrazzo, prices.txtPzTerrazzo);
    put(c_.txtSumPzTerrazzo, prices.txtSumPzTerrazzo);
    put(c_.txtTOTPzTerrazzo, prices.txtTOTPzTerrazzo);
    putPrices(c_.txtPzFalda, prices.txtPzFalda);
    put(c_.txtSumPzFalda, prices.txtSumPzFalda);
    put(c_.txtTOTPzFalda, prices.txtTOTPzFalda);
}

// Only the texts are read: each error stays 0, and the numeric totals in d.prices keep their
// defaults. A field that kept an old text after a failed sum reads back that old text.
calc::DetailTexts frmListino::shownTexts() const {
    calc::DetailTexts d;
    auto read = [](const std::array<QLineEdit*, 3>& fields, std::array<calc::PriceField, 3>& out) {
        for (std::size_t p = 0; p < 3; ++p) {
            out[p].text = fields[p]->text();
        }
    };
    for (std::size_t p = 0; p < 3; ++p) {
        d.txtEnerFase[p] = c_.txtEnerFase[p]->text();
    }
    d.txtEnergiaI = c_.txtEnergiaI->text();
    calc::DetailPrices& x = d.prices;
    read(c_.txtPrzMod, x.txtPrzMod);
    x.txtPrzModTOT.text = c_.txtPrzModTOT->text();
    read(c_.txtPrzInv, x.txtPrzInv);
    x.txtPrzInvTOT.text = c_.txtPrzInvTOT->text();
    read(c_.txtPrzStruTER, x.txtPrzStruTER);
    x.txtSumStruPzT.text = c_.txtSumStruPzT->text();
    read(c_.txtPrzStruFAL, x.txtPrzStruFAL);
    x.txtSumStruPzF.text = c_.txtSumStruPzF->text();
    read(c_.txtPzTerrazzo, x.txtPzTerrazzo);
    x.txtSumPzTerrazzo.text = c_.txtSumPzTerrazzo->text();
    x.txtTOTPzTerrazzo.text = c_.txtTOTPzTerrazzo->text();
    read(c_.txtPzFalda, x.txtPzFalda);
    x.txtSumPzFalda.text = c_.txtSumPzFalda->text();
    x.txtTOTPzFalda.text = c_.txtTOTPzFalda->text();
    return d;
}

// --- Commands ----------------------------------------------------------------------------------

void frmListino::cmdOK_Click() {
    // frmUno::instance() builds the sizing window again if it had been unloaded, so the designer
    // always gets a window back.
    hide();
    frmUno::instance()->show();
}

void frmListino::cmdPrint_Click() {
    printWindow(this);
}

void frmListino::cmdPdf_Click() {
    // The suggested name combines a fixed title, the current locality and today's date.
    exportWindowPdf(this, suggestedPdfName(QStringLiteral("Dettaglio composizione"), glb::gLocalita,
                                           QDate::currentDate()));
}

// Escape and the close box leave the window as OK does: the sizing window must come back,
// or the designer would be left with no window to go on with.
void frmListino::reject() {
    cmdOK_Click();
}

void frmListino::closeEvent(QCloseEvent* event) {
    // The close is refused so the dialog is not closed; cmdOK_Click hides it instead, and the
    // shared instance stays loaded for the next Dettagli.
    event->ignore();
    cmdOK_Click();
}

}  // namespace solvan::ui
