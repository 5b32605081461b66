// The sizing window: site, orientation, irradiation, kits and energy of one plant design.
//
// There is no "calculate" command: every change runs the procedures that depend on it, in a
// fixed chain, and the window's texts are both what the designer sees and what the next
// procedure reads (display rounding is part of the results):
//
//   locality chosen    cboCitta_Click -> S_QryUNI: site and monthly horizontal values into the
//                      labels -> S_IrraPianoIncli (tilted plane, yearly sums, chart)
//                      -> S_distanzaTraStringhe (row spacing); then, once the plant has a
//                      power, S_CalcEnergia -> S_CtrlOVER (limit checks)
//   surface chosen     cboAlbedo_Click: albedo -> S_IrraPianoIncli ... as above
//   tilt, azimuth      txtTilt_Change, txtAzimut_Change (typed or stepped by the up-down
//                      arrows): S_IrraPianoIncli ..., then S_CalcEnergia when a power exists
//   kit of a phase     cboKitFase_Click(i): S_CalcKit(i) -> S_CtrlOVER, then
//                      S_distanzaTraStringhe (module length) and S_CalcEnergia
//   kits on a phase    txtLinea_Change(i): "0" becomes "1"; once a power exists,
//                      S_CalcKit(i) and S_CalcEnergia
//   customer fields    txtArea/txtConsumo/txtPtzaImp_Change: S_CtrlOVER once a power exists
//
// The calculations themselves live in sizing/calc (no widgets): this class reads its
// controls, calls them and writes the results into its controls and the shared state
// (shell/sharedstate.h), where the composition detail and the project dialogs find them.
//
// Loading fills the surface list, the three kit lists and the locality list, selecting the
// first entry of each, which computes a complete first design. Each activation resumes the
// project picked in the open dialog, if one waits (gModoPro = "APRI").
//
// A fault in a handler (a locality at latitude 0, a kit row that is missing, a sum out of
// range) is reported once through the common error report; the procedure that failed writes
// nothing and the window stays usable.
#pragma once

#include "data/projects.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace solvan::ui {

class MonthlyChart;
class PanelStatusBar;
class UpDown;

class frmUno : public QDialog {
    Q_OBJECT
public:
    // The window's one shared instance, created (and loaded) on first use and again after it
    // was unloaded.
    static frmUno* instance();
    // The instance if it is loaded, else nullptr.
    static frmUno* loaded();
    // Unloads the shared instance (its controls go back to their design-time state).
    static void unload();

    // Controls, by the names the rest of the program and the tests know them by. Arrays:
    // index 0 = L1 or January.
    struct Controls {
        QComboBox* cboCitta = nullptr;
        QLabel *lblAslm = nullptr, *lblLatG = nullptr, *lblLatP = nullptr,
               *lblLatitudine = nullptr, *lblLonG = nullptr, *lblLonP = nullptr,
               *lblLongitudine = nullptr;
        QComboBox* cboAlbedo = nullptr;
        QLineEdit* txtalbedo = nullptr;
        QLineEdit *txtAzimut = nullptr, *txtTilt = nullptr;
        UpDown *UpDown1 = nullptr, *UpDown2 = nullptr;

        QLineEdit *txtUtente = nullptr, *txtPtzaImp = nullptr, *txtFase = nullptr,
                  *txtConsumo = nullptr, *txtArea = nullptr, *txtNote = nullptr;

        std::array<QLabel*, 12> lblMj{}, lblKwh{}, lblKwhIncl{};
        QLabel *lblMjSomma = nullptr, *lblKwSomma = nullptr, *lblsumKwhIncl = nullptr;
        QLabel *lblMjMedia = nullptr, *lblKwhMedia = nullptr, *lblmediaKwhIncl = nullptr;
        QLabel *lblOreEq = nullptr, *lblTilt = nullptr, *lblAzimut = nullptr;
        MonthlyChart* MSChart1 = nullptr;

        QLineEdit *txtSize = nullptr, *txtL = nullptr, *txtA = nullptr, *txtD = nullptr,
                  *txtD_L = nullptr, *txtAlfa = nullptr;

        std::array<QComboBox*, 3> cboKitFase{};
        std::array<QLineEdit*, 3> txtLinea{}, txtPotenzaFase{}, txtmq{}, txtEnerFase{},
            txtStringeL{}, txtModStringaL{}, txtModTotL{}, txtTensMPP{}, txtQtaInv{},
            txtTipoInv{}, txtTipoM{}, txtSizeM{};
        QLineEdit *txtPotenzaTot = nullptr, *txtTotalMq = nullptr, *txtEnergiaI = nullptr,
                  *txtTotalStringe = nullptr, *txtTotalModTot = nullptr,
                  *txtSumQtaInv = nullptr;
        QLabel* lblAttenzione = nullptr;
        PanelStatusBar* sbStatusBar = nullptr;

        QPushButton *cmdApplica = nullptr, *CmdDettagli = nullptr, *cmdPrint = nullptr,
                    *CmdCancel = nullptr, *cmdOK = nullptr, *cmdPdf = nullptr;
    };
    const Controls& controls() const { return c_; }

    // Command buttons (project record, details, printing) are wired by the windows that own
    // those features; the sizing window exposes its handlers.
    void cmdApplica_Click();
    void cmdOK_Click();
    void CmdCancel_Click();
    // Details, printing and PDF export (frmuno_print.cpp).
    void CmdDettagli_Click();
    void cmdPrint_Click();
    void cmdPdf_Click();

    // Resumes the current project of the shared state into the controls, as if the designer
    // had entered it (runs on activation when gModoPro is "APRI").
    void S_RiprendiPro();

    // Runs the activation work (also used by the headless tool, which never shows the window).
    void Form_Activate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    explicit frmUno(QWidget* parent = nullptr);
    ~frmUno() override;

    void buildLayout();
    void connectEvents();
    void Form_Load();

    // Event handlers.
    void cboCitta_Click();
    void cboAlbedo_Click();
    void txtTilt_Change();
    void txtAzimut_Change();
    void cboKitFase_Click(int index);
    void txtLinea_Change(int index);
    void txtUserField_Change();

    // Procedures.
    void fillSurfaces();
    void fillKits();
    void fillLocalities();
    void S_QryUNI();
    void S_IrraPianoIncli();
    void S_distanzaTraStringhe();
    void S_CalcEnergia();
    void S_CalcKit(int index);
    void S_CtrlOVER();
    bool plantHasPower() const;
    // The design as the project record holds it: the texts of the fields and the lists'
    // selected entries.
    data::ProjectTexts projectTexts() const;

    // Runs an event handler: a fault is reported once for the outermost event, however many
    // handlers the program's own assignments set off inside it.
    void handle(const std::function<void()>& body);

    Controls c_;
};

}  // namespace solvan::ui
