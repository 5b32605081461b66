// The composition detail: the plant of the sizing window phase by phase, with its prices.
//
// Four framed sections list the plant for L1, L2, L3 and in total:
//
//   "Moduli fotovoltaici:"     kit, quantity, module type and size, power, surface, energy,
//                              strings, modules per string and per phase, MPP voltage, price
//   "Inverter:"                kit, quantity, inverter type and count, price
//   "Strutture di sostegno:"   kit, quantity, pitched-roof and flat-roof structure with price
//   "LISTINO:"                 kit, quantity, list price with either structure, grand totals
//
// Nothing is kept between activations: every activation (showEvent, or Form_Activate called
// directly by the headless tool) refills every field from the shared plant figures
// (glb::gPlant) and from the sizing window's own fields, and recomputes the module prices
// (632 euro a module) and the two grand totals, which it leaves in glb::gPlant. A field whose
// sum leaves the 32-bit range is reported through the common error report and keeps its
// previous text; the other fields are still filled.
//
// The sizing window's "Dettagli" hides it and shows this window; OK (or closing the window)
// hides this one and shows the sizing window again. Both are application-modal windows shown
// with show(), so the hand-over never nests event loops and the main window stays blocked.
#pragma once

#include "sizing/calc/designtexts.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace solvan::ui {

class PanelStatusBar;

class frmListino : public QDialog {
    Q_OBJECT
public:
    // The window's one shared instance, created on first use and again after an unload.
    static frmListino* instance();
    // The instance if it is loaded, else nullptr.
    static frmListino* loaded();
    // Unloads the shared instance; nothing happens when it is not loaded.
    static void unload();

    // Controls, by their names. lblcboKitFase and txtLinea repeat the kit and its quantity in
    // each section: phase p owns elements p (modules), p+3 (inverters), p+6 (structures) and
    // p+9 (list prices). Every other array is indexed by phase.
    struct Controls {
        std::array<QLabel*, 12> lblcboKitFase{};
        std::array<QLineEdit*, 12> txtLinea{};

        std::array<QLineEdit*, 3> txtTipoM{}, txtSizeM{}, txtPotenzaFase{}, txtmq{}, txtEnerFase{},
            txtStringeL{}, txtModStringaL{}, txtModTotL{}, txtTensMPP{}, txtPrzMod{};
        QLineEdit *txtPotenzaTot = nullptr, *txtTotalMq = nullptr, *txtEnergiaI = nullptr,
                  *txtTotalStringe = nullptr, *txtTotalModTot = nullptr, *txtPrzModTOT = nullptr;

        std::array<QLineEdit*, 3> txtTipoInv{}, txtQtaInv{}, txtPrzInv{};
        QLineEdit *txtSumQtaInv = nullptr, *txtPrzInvTOT = nullptr;

        std::array<QLineEdit*, 3> txtStruFal{}, txtPrzStruFAL{}, txtStruTer{}, txtPrzStruTER{};
        QLineEdit *txtSumStruPzF = nullptr, *txtSumStruPzT = nullptr;

        std::array<QLineEdit*, 3> txtPzTerrazzo{}, txtPzFalda{};
        QLineEdit *txtSumPzTerrazzo = nullptr, *txtSumPzFalda = nullptr;  // kits' list prices
        QLineEdit *txtTOTPzTerrazzo = nullptr, *txtTOTPzFalda = nullptr;  // grand totals

        PanelStatusBar* sbStatusBar = nullptr;
        QPushButton *cmdPrint = nullptr, *cmdPdf = nullptr, *cmdOK = nullptr;
    };
    const Controls& controls() const { return c_; }

    // The energies and prices the window shows, read from its controls.
    calc::DetailTexts shownTexts() const;

    // The activation work: refills every field (also used by the headless tool, which never
    // shows the window).
    void Form_Activate();

    // Hides the window and shows the sizing window again.
    void cmdOK_Click();
    // Asks the orientation question and prints the window on the default printer.
    void cmdPrint_Click();
    // Saves the window's page as a PDF file chosen by the designer.
    void cmdPdf_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    explicit frmListino(QWidget* parent = nullptr);
    ~frmListino() override;

    void buildLayout();

    Controls c_;
};

}  // namespace solvan::ui
