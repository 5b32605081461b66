// The financial analysis window: what the current design is worth to the customer.
//
//   opening            the parameters of the current project (glb::gFinanza) into the fields;
//                      the design is the one the sizing window shows (glb::gPlant and its
//                      consumption field)
//   a field edited     finance::setParameter: a value out of range marks the field and says
//                      why; then recompute()
//   recompute()        finance::plantFigures -> finance::analyse -> the figures (investment,
//                      VAN, TIR, payback, discounted payback, LCOE), the yearly table and the
//                      chart of the cumulative flow; a design without energy or a wrong
//                      parameter shows the message and no figures
//   OK                 the parameters become the current project's (saved with it by Salva
//                      and Applica); Annulla and Esc drop the changes
//
// The calculation lives in finance/calc (no widgets); this window only reads and writes its
// controls.
#pragma once

#include "finance/calc/finance.h"

#include <QDialog>

#include <map>
#include <optional>

class QChartView;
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
        QTableWidget* tblFlussi = nullptr;
        QChartView* chtCumulato = nullptr;
    };
    const Controls& controls() const { return c_; }

    // The parameters as the fields hold them, and the result shown (none: a message).
    const finance::Parameters& parameters() const { return parameters_; }
    const std::optional<finance::Result>& result() const { return result_; }

    void cmdOK_Click();
    void recompute();

private:
    void buildLayout();
    void parameterEdited(const QString& key);
    void showResult();

    Controls c_;
    finance::Parameters parameters_;
    std::optional<finance::Result> result_;
    QLineSeries* cumulative_ = nullptr;
    QLineSeries* discounted_ = nullptr;
    QLineSeries* payback_ = nullptr;
    QValueAxis* years_ = nullptr;
    QValueAxis* euros_ = nullptr;
};

// The design the windows show, as the financial analysis reads it: the plant of the sizing
// window and its customer's consumption (kWh; 0 when unknown).
finance::PlantFigures currentPlantFigures();

}  // namespace solvan::ui
