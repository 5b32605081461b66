// The sizing window: site, orientation, irradiation, kits and energy of one plant design.
//
// There is no "calculate" command. Every change the designer makes runs its handler, which
// takes in what is new and then recomputes the WHOLE design from what the window shows
// (calc::recomputeDesign) and writes every figure back:
//
//   locality chosen    cboCitta_Click: S_QryUNI loads the site and the monthly horizontal
//                      values into their labels, then recompute()
//   surface chosen     cboAlbedo_Click: albedo of the surface, then recompute()
//   tilt, azimuth      txtTilt_Change, txtAzimut_Change (typed or stepped by the arrows)
//   kit of a phase     cboKitFase_Click(i)
//   kits on a phase    txtLinea_Change(i): an exact "0" becomes "1"
//   customer fields    txtArea/txtConsumo/txtPtzaImp_Change
//   battery chosen     cboBatteria_Click
//
//   recompute(): irradiation on the tilted plane -> kit sizing of L1, L2, L3 -> row spacing
//   (module of the highest phase with a kit) -> energy yield -> limit checks -> prices, all
//   in sizing/calc, then the self-consumption estimate of that design without and with the
//   chosen battery (selfconsumption/calc/designestimate.h), then showDesign() writes the texts,
//   the chart, the yearly shares and the shared plant figures (shell/sharedstate.h) that the
//   composition detail and the project dialogs read. An estimate that cannot be made (no
//   consumption, a plane that sees no light) only says why in its labels: the design stands.
//
// Recomputing everything costs a few microseconds plus the chart, and it is what makes the
// figures trustworthy: whatever the order of the edits, the window shows what a freshly
// opened window shows for the same inputs. Work that changes many controls at once (loading,
// resuming a project) runs as one batch and recomputes once at its end.
//
// Loading fills the surface list, the three kit lists and the locality list, selecting the
// first entry of each. Each activation resumes the project picked in the open dialog, if one
// waits (gModoPro = "APRI").
//
// OK takes the design over as the current project ("confirmed"); Applica rewrites the open
// project's row (and confirms); Annulla, Esc and the close box give up the changes made since
// the last confirmed design, after a question, and the window shows that design again the
// next time it opens.
//
// A fault in a handler (a locality at latitude 0, a kit row that is missing, a sum out of
// range) is reported once through the common error report; no figure stays on screen that
// the current inputs did not produce.
#pragma once

#include "data/batteries.h"
#include "data/projects.h"
#include "selfconsumption/calc/selfconsumption.h"
#include "sizing/calc/design.h"
#include "sizing/calc/designtexts.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace solvan::ui {

class LocalityListModel;
class LocalitySearch;
class MonthlyChart;
class YieldMapView;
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
    // The window holding the current design, for the windows that work on it (financial
    // analysis, offer): the loaded instance, or a new one showing the confirmed design (a
    // fresh design when none was confirmed). It is not shown.
    static frmUno* current();

    // The design the window shows, recomputed from its inputs.
    std::pair<calc::DesignInput, calc::DesignResult> currentDesign() const;
    // The battery chosen in cboBatteria; none for "Nessuna batteria".
    std::optional<data::Battery> currentBattery() const;
    // The self-consumption estimate of the design shown with the chosen battery. A design the
    // method cannot take gives no estimate (disponibile false) and the reason, never a fault.
    selfconsumption::Stima currentEstimate() const;

    // Controls, by the names the rest of the program and the tests know them by. Arrays:
    // index 0 = L1 or January.
    struct Controls {
        QComboBox* cboCitta = nullptr;
        LocalitySearch* locSearch = nullptr;  // typing in cboCitta finds a comune
        LocalityListModel* localityModel = nullptr;  // cboCitta's entries
        QLabel* lblProvenienza = nullptr;      // where the locality's figures come from
        QPushButton* cmdNuoviDati = nullptr;   // former data: move to the comune of the same name
        QLabel *lblAslm = nullptr, *lblLatG = nullptr, *lblLatP = nullptr,
               *lblLatitudine = nullptr, *lblLonG = nullptr, *lblLonP = nullptr,
               *lblLongitudine = nullptr;
        QComboBox* cboAlbedo = nullptr;
        QLineEdit* txtalbedo = nullptr;
        QLineEdit *txtAzimut = nullptr, *txtTilt = nullptr;
        UpDown *UpDown1 = nullptr, *UpDown2 = nullptr;

        QLineEdit *txtUtente = nullptr, *txtPtzaImp = nullptr, *txtFase = nullptr,
                  *txtConsumo = nullptr, *txtArea = nullptr, *txtNote = nullptr;
        QComboBox* cboBatteria = nullptr;  // "Nessuna batteria", then the catalogue (data: id)
        // The yearly self-consumed share of production and self-sufficiency share of the
        // consumption, without and with the battery, the cautious figure beside.
        QLabel *lblAutoconsumo = nullptr, *lblAutosufficienza = nullptr;

        std::array<QLabel*, 12> lblMj{}, lblKwh{}, lblKwhIncl{};
        QLabel *lblMjSomma = nullptr, *lblKwSomma = nullptr, *lblsumKwhIncl = nullptr;
        QLabel *lblMjMedia = nullptr, *lblKwhMedia = nullptr, *lblmediaKwhIncl = nullptr;
        QLabel *lblOreEq = nullptr, *lblTilt = nullptr, *lblAzimut = nullptr;
        MonthlyChart* MSChart1 = nullptr;
        YieldMapView* picMappaResa = nullptr;  // in the chart's place while cmdMappa is down
        QStackedWidget* stkGrafici = nullptr;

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
        QLabel* lblPR = nullptr;  // "PR 75 %": the performance ratio of the yearly energy
        PanelStatusBar* sbStatusBar = nullptr;

        QPushButton *cmdApplica = nullptr, *CmdDettagli = nullptr, *cmdPrint = nullptr,
                    *CmdCancel = nullptr, *cmdOK = nullptr, *cmdPdf = nullptr, *cmdMappa = nullptr;
    };
    const Controls& controls() const { return c_; }

    // The texts the window shows for its design, read from its controls.
    calc::SizingTexts shownTexts() const;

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

    // The locality list read again (a locality was added), keeping the one selected.
    void reloadLocalities();

    // "ANALISI TECNICA - DIMENSIONAMENTO IMPIANTO PV - " and the open project's name.
    void refreshTitle();

    // After the archives were saved: the surface, kit and locality lists read again, each
    // keeping its selection (kits and surfaces by name, since a save renumbers them; the
    // locality by Id), the price parameters read again, and the design recomputed once.
    void reloadReferenceLists();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Alt+letter with no accelerator of the window does nothing (a list would otherwise
    // jump to the first entry beginning with the letter).
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void cboBatteria_Click();

    // Procedures.
    void fillSurfaces();
    void fillBatteries();
    // The estimate of a computed design with the chosen battery; none (and why) when the
    // method cannot take it.
    selfconsumption::Stima estimateOf(const calc::DesignInput& in,
                                      const calc::DesignResult& r) const;
    void showEstimate();
    void fillKits();
    void fillLocalities();
    void S_QryUNI();
    void showSource(int localityId);
    int listPositionOf(int localityId);
    // The design from the window's inputs, every figure recomputed and shown; inside a batch
    // only noted, and run once when the batch ends.
    void recompute();
    calc::DesignInput designInput() const;
    // Writes a design's figures; nothing (a design that could not be computed) empties them.
    void showDesign(const std::optional<calc::DesignResult>& design);
    void beginBatch();
    void endBatch();
    // Takes the window's design over as the current project; false (with a message naming
    // the field) when a field cannot be stored.
    bool confirmDesign(const QString& refusal);
    // The design as the project record holds it: the texts of the fields and the lists'
    // selected entries.
    data::ProjectTexts projectTexts() const;

    // Runs an event handler: a fault is reported once for the outermost event, however many
    // handlers the program's own assignments set off inside it.
    void handle(const std::function<void()>& body);

    Controls c_;
    std::vector<calc::KitRow> kitRows_;  // the kit table, by list position
    std::vector<data::Battery> batteries_;  // the catalogue, by list position - 1
    selfconsumption::Stima estimate_;       // of the design shown
    calc::DesignInput lastInput_;        // what the figures shown were computed from
    std::optional<int> replacementComune_;  // the comune offered for a former row
    int batchDepth_ = 0;
    bool recomputePending_ = false;
    // The design last confirmed (or loaded, or resumed): what Annulla goes back to.
    data::ProjectTexts baseline_;
};

}  // namespace solvan::ui
