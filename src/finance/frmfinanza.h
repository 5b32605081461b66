// The financial analysis window: what the current design is worth to the customer.
//
//   opening            the parameters of the current project (glb::gFinanza) into the fields;
//                      the design is the one the sizing window shows (glb::gPlant and its
//                      consumption field)
//   a field edited     finance::setParameter: a value out of range marks the field and says
//                      why; then recompute()
//   recompute()        the design's figures and its self-consumption estimate with the chosen
//                      battery (currentPlantFigures) -> finance::analyse -> the figures
//                      (investment, VAN, TIR, payback, discounted payback, LCOE), the battery's
//                      own lines (price, added savings, payback), the notice on the share, the
//                      yearly table, the chart of the cumulative flow and the monthly chart of
//                      production, self-consumed and exported energy; a design without energy
//                      or a wrong parameter shows the message and no figures
//   chkStima           on: the share is the estimate's (the field shows it, read-only); off or
//                      the share typed: the designer's figure, stored with the project
//   OK                 the parameters become the current project's (saved with it by Salva
//                      and Applica); Annulla and Esc drop the changes
//
// The calculation lives in finance/calc (no widgets); this window only reads and writes its
// controls.
#pragma once

#include "finance/calc/finance.h"
#include "selfconsumption/calc/selfconsumption.h"

#include <QDialog>

#include <array>
#include <map>
#include <optional>

class QBarSet;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QLineSeries;
class QValueAxis;

namespace solvan::ui {

class frmFinanza : public QDialog {
    Q_OBJECT
public:
    explicit frmFinanza(QWidget* parent = nullptr);

    struct Controls {
        QComboBox* cboTetto = nullptr;
        std::map<QString, QLineEdit*> parametri;  // by parameter key, "manutenzione" included
        QLabel *lblInvestimento = nullptr, *lblVan = nullptr, *lblTir = nullptr,
               *lblRientro = nullptr, *lblRientroAttualizzato = nullptr, *lblLcoe = nullptr;
        QLabel* lblMessaggio = nullptr;
        QCheckBox* chkStima = nullptr;  // the share from the estimate
        QLabel* lblStima = nullptr;     // where the share comes from, or why no estimate
        // The battery alone: its price with VAT, what it adds each year, its own payback.
        QLabel *lblBatteria = nullptr, *lblRisparmioBatteria = nullptr,
               *lblRientroBatteria = nullptr;
        QTableWidget* tblFlussi = nullptr;
        QChartView* chtCumulato = nullptr;
        QChartView* chtMensile = nullptr;  // production, self-consumed, exported per month
    };
    const Controls& controls() const { return c_; }

    // The parameters as the fields hold them, and the result shown (none: a message).
    const finance::Parameters& parameters() const { return parameters_; }
    const std::optional<finance::Result>& result() const { return result_; }
    const selfconsumption::Stima& estimate() const { return estimate_; }

    void cmdOK_Click();
    void recompute();

private:
    void buildLayout();
    void parameterEdited(const QString& key);
    void showResult();
    void showEstimate();
    void shareSourceChanged(bool estimated);

    Controls c_;
    finance::Parameters parameters_;
    std::optional<finance::Result> result_;
    selfconsumption::Stima estimate_;
    finance::PlantFigures figures_;
    std::array<QBarSet*, 3> monthly_{};
    QLineSeries* cumulative_ = nullptr;
    QLineSeries* discounted_ = nullptr;
    QLineSeries* payback_ = nullptr;
    QValueAxis* years_ = nullptr;
    QValueAxis* euros_ = nullptr;
    QValueAxis* monthlyEnergy_ = nullptr;
};

// The design the windows show, as the financial analysis reads it: the plant of the sizing
// window, its customer's consumption (kWh; 0 when unknown), the chosen battery's price and the
// shares of the self-consumption estimate (also given in `estimate` when asked for).
finance::PlantFigures currentPlantFigures(selfconsumption::Stima* estimate = nullptr);

}  // namespace solvan::ui
