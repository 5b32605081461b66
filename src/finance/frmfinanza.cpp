/*
 * Builds and drives the modal financial-analysis dialog for the sized plant. The constructor
 * copies the global financial parameters into a working copy, builds the widgets and computes
 * once. Each accepted change of a parameter field, the roof combo or the estimate check box
 * updates that copy and calls recompute. recompute gathers the plant figures from the sizing
 * window through currentPlantFigures, refreshes the share field and the monthly chart, runs the
 * analysis and hands the result to showResult. A field whose text fails to parse carries the error
 * as its tooltip, and that tooltip is the marker recompute checks before computing. OK writes the
 * working copy back to the globals; Cancel discards it.
 */
#include "finance/frmfinanza.h"

#include "core/numbers.h"
#include "finance/calc/plantfigures.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "shell/textfield.h"
#include "sizing/frmuno.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace solvan::ui {

namespace {

// Rounds to whole euros before formatting, so 1234.5 shows as "1235 €". Every money label and cell
// goes through here.
QString euro(double v) {
    return QString::number(std::round(v), 'f', 0) + QStringLiteral(" €");
}
QString kwh(double v) {
    return QString::number(v, 'f', 1);
}
// Takes a fraction, so 0.0734 shows as "7.34 %". An empty value, as for an internal rate of return
// the analysis could not give, shows "nessuno".
QString percent(const std::optional<double>& v) {
    return v ? QString::number(*v * 100.0, 'f', 2) + QStringLiteral(" %")
             : QStringLiteral("nessuno");
}
QString share(double v) {
    return QString::number(v * 100.0, 'f', 1) + QStringLiteral(" %");
}
// An empty payback time is shown as lying beyond the horizon, instead of leaving the label blank.
QString years(const std::optional<double>& v) {
    return v ? QString::number(*v, 'f', 1) + QStringLiteral(" anni")
             : QStringLiteral("oltre l'orizzonte");
}

// Headings of the yearly flow table. The table takes its column count from this list, and
// showResult fills its twelve cells per row in this same order, so a new column means changing
// both.
const QStringList kColumns{QStringLiteral("Anno"),
                           QStringLiteral("Energia\n[kWh]"),
                           QStringLiteral("Autoconsumo\n[kWh]"),
                           QStringLiteral("Immessa\n[kWh]"),
                           QStringLiteral("Risparmio\n[€]"),
                           QStringLiteral("Vendita\n[€]"),
                           QStringLiteral("Detrazione\n[€]"),
                           QStringLiteral("Manutenzione\n[€]"),
                           QStringLiteral("Sostituzioni\n[€]"),
                           QStringLiteral("Flusso\n[€]"),
                           QStringLiteral("Cumulato\n[€]"),
                           QStringLiteral("Attualizzato\n[€]")};

}  // namespace

// Gathers the figures from the current sizing window. Prices and yearly energy come from the
// global plant state, and the consumption is the leading number of the sizing window's consumption
// field. The battery price is 0 with no battery, and the self-consumption estimate is applied on
// top. When estimate is non-null the raw estimate is copied out too, so the caller can draw its
// monthly balance. A plant total out of range surfaces as the RunError of plantFigures.
finance::PlantFigures currentPlantFigures(selfconsumption::Stima* estimate) {
    const frmUno* sizing = frmUno::current();
    finance::PlantFigures f = finance::plantFigures(
        glb::gPlant, num::leadingNumber(sizing->controls().txtConsumo->text()), glb::gParametri);
    const std::optional<data::Battery> battery = sizing->currentBattery();
    const selfconsumption::Stima s = sizing->currentEstimate();
    finance::applyEstimate(f, battery ? battery->prezzo : 0.0, s);
    if (estimate) {
        *estimate = s;
    }
    return f;
}

// parameters_ is a working copy of the global financial parameters; edits change only it until OK.
frmFinanza::frmFinanza(QWidget* parent) : QDialog(parent), parameters_(glb::gFinanza) {
    setObjectName(QStringLiteral("frmFinanza"));
    setWindowTitle(QStringLiteral("ANALISI FINANZIARIA - ") + glb::projectDisplayName());
    setModal(true);
    // The layout comes first, because recompute writes into the widgets it creates.
    buildLayout();
    recompute();
}

void frmFinanza::buildLayout() {
    // --- Parameters ---------------------------------------------------------------------------
    auto* params = new QGroupBox(QStringLiteral("Parametri"), this);
    auto* form = new QFormLayout(params);
    form->setVerticalSpacing(3);
    c_.cboTetto = new QComboBox(params);
    c_.cboTetto->setObjectName(QStringLiteral("cboTetto"));
    c_.cboTetto->addItem(QStringLiteral("Su falda"), QStringLiteral("falda"));
    c_.cboTetto->addItem(QStringLiteral("Su terrazzo"), QStringLiteral("terrazzo"));
    // Any roof type other than Falda selects the second entry.
    c_.cboTetto->setCurrentIndex(parameters_.tetto == finance::Tetto::Falda ? 0 : 1);
    // setParameter receives the item data under the key "tetto", not the visible text.
    connect(c_.cboTetto, &QComboBox::currentIndexChanged, this, [this] {
        finance::setParameter(parameters_, QStringLiteral("tetto"),
                              c_.cboTetto->currentData().toString());
        recompute();
    });
    form->addRow(QStringLiteral("Tipo di tetto:"), c_.cboTetto);

    // Creates a line edit for a parameter key, seeded with its current text, and registers it in
    // c_.parametri under that key. It returns the field so a caller can adjust it further.
    // textEdited fires only on user typing, so texts the code sets later do not loop back into
    // parameterEdited.
    auto addField = [&](const QString& key, const QString& label) {
        auto* field = new QLineEdit(finance::parameterText(parameters_, key), params);
        field->setObjectName(QStringLiteral("txt_") + key);
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(140);
        installFocusColouring(field);
        connect(field, &QLineEdit::textEdited, this, [this, key] { parameterEdited(key); });
        c_.parametri[key] = field;
        form->addRow(label, field);
        return field;
    };
    // One field per entry of the parameter table, labelled "label [unit]:", or "label:" when the
    // unit is empty.
    for (const finance::ParameterInfo& i : finance::parameterTable()) {
        const QString unit = QString::fromUtf8(i.unit);
        addField(QString::fromLatin1(i.key),
                 QString::fromUtf8(i.label) +
                     (unit.isEmpty() ? QString() : QStringLiteral(" [") + unit + QLatin1Char(']')) +
                     QLatin1Char(':'));
    }
    // Maintenance is added apart from the table; its placeholder shows while the field is empty.
    addField(QStringLiteral("manutenzione"), QStringLiteral("Manutenzione annua [€]:"))
        ->setPlaceholderText(QStringLiteral("1 % dell'investimento"));
    // The share: the estimate of the design, or the designer's own figure.
    c_.chkStima = new QCheckBox(QStringLiteral("Quota autoconsumata stimata dal progetto"), params);
    c_.chkStima->setObjectName(QStringLiteral("chkStima"));
    // toggled also fires on programmatic changes, which is why showEstimate blocks the box's
    // signals when it sets it.
    connect(c_.chkStima, &QCheckBox::toggled, this, &frmFinanza::shareSourceChanged);
    {
        // Right under its field.
        int row = 0;
        QFormLayout::ItemRole role;
        // Finds the row of the share field so the check box lands on the row below. This needs the
        // autoconsumo field to exist, so it must come after the loop over the table.
        form->getWidgetPosition(c_.parametri.at(QStringLiteral("autoconsumo")), &row, &role);
        form->insertRow(row + 1, QString(), c_.chkStima);
    }

    // --- Results ------------------------------------------------------------------------------
    auto* results = new QGroupBox(QStringLiteral("Risultati"), this);
    auto* grid = new QGridLayout(results);
    // Each figure takes two grid cells: the caption at column and the bold sunken value at column
    // + 1. The results thus form two caption/value pairs per row over four columns, which the two
    // notices below span.
    auto figure = [&](const char* name, const QString& caption, int row, int column) {
        auto* value = new QLabel(results);
        value->setObjectName(QLatin1String(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        value->setFrameShape(QFrame::StyledPanel);
        value->setFrameShadow(QFrame::Sunken);
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        grid->addWidget(new QLabel(caption, results), row, column);
        grid->addWidget(value, row, column + 1);
        return value;
    };
    c_.lblInvestimento =
        figure("lblInvestimento", QStringLiteral("Investimento (IVA inclusa):"), 0, 0);
    c_.lblVan = figure("lblVan", QStringLiteral("Valore attuale netto (VAN):"), 1, 0);
    c_.lblTir = figure("lblTir", QStringLiteral("Tasso interno di rendimento (TIR):"), 2, 0);
    c_.lblRientro = figure("lblRientro", QStringLiteral("Tempo di rientro:"), 0, 2);
    c_.lblRientroAttualizzato =
        figure("lblRientroAttualizzato", QStringLiteral("Rientro attualizzato:"), 1, 2);
    c_.lblLcoe = figure("lblLcoe", QStringLiteral("Costo dell'energia (LCOE) [€/kWh]:"), 2, 2);
    c_.lblBatteria = figure("lblBatteria", QStringLiteral("Batteria (IVA inclusa):"), 3, 0);
    c_.lblRisparmioBatteria =
        figure("lblRisparmioBatteria", QStringLiteral("Risparmio in più con la batteria:"), 3, 2);
    c_.lblRientroBatteria =
        figure("lblRientroBatteria", QStringLiteral("Rientro della sola batteria:"), 4, 2);
    // The notice on where the share comes from, filled by showResult.
    c_.lblStima = new QLabel(results);
    c_.lblStima->setObjectName(QStringLiteral("lblStima"));
    c_.lblStima->setWordWrap(true);
    grid->addWidget(c_.lblStima, 5, 0, 1, 4);
    // Errors from parsing or computing, in red; cleared when a computation succeeds.
    c_.lblMessaggio = new QLabel(results);
    c_.lblMessaggio->setObjectName(QStringLiteral("lblMessaggio"));
    c_.lblMessaggio->setWordWrap(true);
    c_.lblMessaggio->setStyleSheet(QStringLiteral("QLabel { color: #b03020; font-weight: bold; }"));
    grid->addWidget(c_.lblMessaggio, 6, 0, 1, 4);

    // --- Chart of the cumulative flow -----------------------------------------------------------
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Flusso di cassa cumulato"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The three series share one pair of axes.
    cumulative_ = new QLineSeries(chart);
    cumulative_->setName(QStringLiteral("Cumulato"));
    discounted_ = new QLineSeries(chart);
    discounted_->setName(QStringLiteral("Attualizzato"));
    // payback_ draws the dashed vertical mark at the payback year; showResult gives it its name.
    payback_ = new QLineSeries(chart);
    QPen dashed(QColor(0x60, 0x60, 0x60));
    dashed.setStyle(Qt::DashLine);
    payback_->setPen(dashed);
    for (QLineSeries* s : {cumulative_, discounted_, payback_}) {
        chart->addSeries(s);
    }
    years_ = new QValueAxis(chart);
    years_->setLabelFormat(QStringLiteral("%d"));
    years_->setTitleText(QStringLiteral("anni"));
    euros_ = new QValueAxis(chart);
    euros_->setLabelFormat(QStringLiteral("%.0f"));
    euros_->setTitleText(QStringLiteral("€"));
    chart->addAxis(years_, Qt::AlignBottom);
    chart->addAxis(euros_, Qt::AlignLeft);
    for (QLineSeries* s : {cumulative_, discounted_, payback_}) {
        s->attachAxis(years_);
        s->attachAxis(euros_);
    }
    c_.chtCumulato = new QChartView(chart, this);
    c_.chtCumulato->setObjectName(QStringLiteral("chtCumulato"));
    c_.chtCumulato->setRenderHint(QPainter::Antialiasing);
    c_.chtCumulato->setMinimumSize(340, 240);
    c_.chtCumulato->setFocusPolicy(Qt::NoFocus);

    // --- Monthly energy: production, self-consumed, exported -------------------------------------
    auto* monthly = new QChart;
    monthly->setTitle(QStringLiteral("Energia mensile stimata [kWh]"));
    monthly->legend()->setAlignment(Qt::AlignBottom);
    auto* bars = new QBarSeries(monthly);
    // The order of these sets matters: showEstimate fills set 0 with production, set 1 with
    // self-consumed and set 2 with exported energy.
    const std::array<std::pair<QString, QColor>, 3> sets{{
        {QStringLiteral("Prodotta"), QColor(0xf0, 0xb4, 0x29)},
        {QStringLiteral("Autoconsumata"), QColor(0x2e, 0x86, 0x4b)},
        {QStringLiteral("Immessa"), QColor(0x3b, 0x6e, 0xa8)},
    }};
    for (QChart* c : {chart, monthly}) {
        QFont small = c->legend()->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        c->legend()->setFont(small);
    }
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // The sets start empty; showEstimate appends the twelve monthly values on first use.
        monthly_[i] = new QBarSet(sets[i].first, bars);
        monthly_[i]->setColor(sets[i].second);
        monthly_[i]->setBorderColor(sets[i].second);
        bars->append(monthly_[i]);
    }
    monthly->addSeries(bars);
    auto* months = new QBarCategoryAxis(monthly);
    // A category axis merges equal names: each month needs a name of its own ("G" twice would
    // leave nine groups for twelve months).
    months->append({QStringLiteral("Gen"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                    QStringLiteral("Apr"), QStringLiteral("Mag"), QStringLiteral("Giu"),
                    QStringLiteral("Lug"), QStringLiteral("Ago"), QStringLiteral("Set"),
                    QStringLiteral("Ott"), QStringLiteral("Nov"), QStringLiteral("Dic")});
    {
        QFont small = months->labelsFont();
        // Scaled from the dialog font at 70 %, not from the axis font, and left untruncated, so
        // the twelve names fit side by side.
        small.setPointSizeF(font().pointSizeF() * 0.7);
        months->setLabelsFont(small);
        months->setTruncateLabels(false);
    }
    monthlyEnergy_ = new QValueAxis(monthly);
    monthlyEnergy_->setLabelFormat(QStringLiteral("%.0f"));
    monthly->addAxis(months, Qt::AlignBottom);
    monthly->addAxis(monthlyEnergy_, Qt::AlignLeft);
    bars->attachAxis(months);
    bars->attachAxis(monthlyEnergy_);
    c_.chtMensile = new QChartView(monthly, this);
    c_.chtMensile->setObjectName(QStringLiteral("chtMensile"));
    c_.chtMensile->setRenderHint(QPainter::Antialiasing);
    c_.chtMensile->setMinimumSize(340, 240);
    c_.chtMensile->setFocusPolicy(Qt::NoFocus);

    // --- Yearly flows -------------------------------------------------------------------------
    c_.tblFlussi = new QTableWidget(0, int(kColumns.size()), this);
    c_.tblFlussi->setObjectName(QStringLiteral("tblFlussi"));
    c_.tblFlussi->setHorizontalHeaderLabels(kColumns);
    c_.tblFlussi->verticalHeader()->setVisible(false);
    c_.tblFlussi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c_.tblFlussi->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    c_.tblFlussi->setMinimumHeight(150);

    auto* note = new QLabel(
        QStringLiteral("Aliquote, prezzi dell'energia e incentivi sono indicativi: verificarli con "
                       "le regole in vigore prima di consegnare l'offerta."),
        this);
    note->setObjectName(QStringLiteral("lblNota"));
    note->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Neither button is auto-default, so Enter in a parameter field does not press them.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("A&nnulla"), this);
    cancel->setObjectName(QStringLiteral("cmdAnnulla"));
    cancel->setAutoDefault(false);
    // OK commits the working copy; Cancel only rejects, leaving the global parameters as they
    // were.
    connect(ok, &QPushButton::clicked, this, &frmFinanza::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* charts = new QHBoxLayout;
    charts->addWidget(c_.chtCumulato, 1);
    charts->addWidget(c_.chtMensile, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(results);
    right->addLayout(charts, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(params);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Parameters sit on the left and the results over the two charts on the right. The flow table
    // below takes the spare height, with the note and buttons last.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(c_.tblFlussi, 1);
    layout->addLayout(buttons);
    // A 1366 x 768 screen less the title bar and a panel.
    resize(1240, 730);
}

// Parses the edited text into the working copy. On success the field loses its marking and
// everything is recomputed. On a RunError the field turns red with the message as its tooltip, the
// result is cleared and shown empty, and no recompute runs. The tooltip stays until a later valid
// edit or a change of share source clears it.
void frmFinanza::parameterEdited(const QString& key) {
    QLineEdit* field = c_.parametri.at(key);
    try {
        finance::setParameter(parameters_, key, field->text());
        field->setStyleSheet(QString());
        field->setToolTip(QString());
    } catch (const RunError& e) {
        // The value stays as typed, marked; nothing is computed from it.
        field->setStyleSheet(QStringLiteral("QLineEdit { background: #f8d0c8; }"));
        field->setToolTip(e.description());
        result_.reset();
        c_.lblMessaggio->setText(e.description());
        showResult();
        return;
    }
    recompute();
}

// Works in a fixed order: the plant figures and estimate first, then showEstimate, which may write
// the estimated share into its field. Next comes the analysis of the working copy and those
// figures, then showResult. Any RunError leaves no result and puts its description in the message
// label. showResult runs in either case, so the results are cleared rather than left over from an
// earlier run.
void frmFinanza::recompute() {
    // A field still marked wrong keeps the figures away.
    for (const auto& [key, field] : c_.parametri) {
        if (!field->toolTip().isEmpty()) {
            c_.lblMessaggio->setText(field->toolTip());
            result_.reset();
            showResult();
            return;
        }
    }
    try {
        // estimate_ receives the raw estimate, whose monthly balances showEstimate draws.
        figures_ = currentPlantFigures(&estimate_);
        showEstimate();
        result_ = finance::analyse(parameters_, figures_);
        c_.lblMessaggio->clear();
    } catch (const RunError& e) {
        result_.reset();
        c_.lblMessaggio->setText(e.description());
    }
    showResult();
}

// The estimate: the share field and its check box, the monthly chart.
void frmFinanza::showEstimate() {
    // available: the estimate yielded a share. estimated: it is also the chosen source, not the
    // manual figure.
    const bool available = figures_.autoconsumoStimato.has_value();
    const bool estimated = available && !parameters_.autoconsumo_manuale;
    QLineEdit* field = c_.parametri.at(QStringLiteral("autoconsumo"));
    {
        // Blocks toggled while the box is set, so this does not call shareSourceChanged and
        // recompute again.
        const QSignalBlocker block(c_.chkStima);
        c_.chkStima->setEnabled(available);
        c_.chkStima->setChecked(estimated);
    }
    // With the estimate as source, the field only displays it as a percentage with one decimal:
    // 0.4237 shows "42.4". setText emits no textEdited, so this does not pass through
    // parameterEdited.
    field->setReadOnly(estimated);
    if (estimated) {
        field->setText(QString::number(*figures_.autoconsumoStimato * 100.0, 'f', 1));
    }

    // The same balance as the share in applyEstimate: with the battery when the estimate has one,
    // otherwise without. With no estimate available there is none, and all bars stay at zero.
    const selfconsumption::Bilancio* b = !estimate_.disponibile  ? nullptr
                                         : estimate_.conBatteria ? &*estimate_.conBatteria
                                                                 : &estimate_.senza;
    // The largest monthly value over all three sets, used for the axis.
    double top = 0;
    for (std::size_t i = 0; i < monthly_.size(); ++i) {
        QList<qreal> values;
        for (int m = 0; m < 12; ++m) {
            double v = 0;
            if (b) {
                const selfconsumption::Flussi& f = b->mesi[std::size_t(m)];
                // Set indices 0, 1 and 2 map to production, self-consumed and exported energy,
                // matching the order of the sets built in buildLayout.
                v = i == 0 ? f.produzione : i == 1 ? f.autoconsumata : f.immessa;
            }
            values.append(v);
            top = std::max(top, v);
        }
        // Once a set holds twelve bars, its values are replaced in place. The first time, or when
        // the count differs, the set is emptied and refilled.
        if (monthly_[i]->count() == 12) {
            for (int m = 0; m < 12; ++m) {
                monthly_[i]->replace(m, values[m]);
            }
        } else {
            monthly_[i]->remove(0, monthly_[i]->count());
            monthly_[i]->append(values);
        }
    }
    // Gives 5 % headroom above the tallest bar: a top of 800 kWh gives 840 before nice numbers
    // round the range. An all-zero chart gets 0..1, so the axis keeps a nonzero span.
    monthlyEnergy_->setRange(0, top > 0 ? top * 1.05 : 1.0);
    monthlyEnergy_->applyNiceNumbers();
    c_.chtMensile->chart()->setTitle(
        !b                      ? QStringLiteral("Energia mensile: nessuna stima")
        : estimate_.conBatteria ? QStringLiteral("Energia mensile stimata, con batteria [kWh]")
                                : QStringLiteral("Energia mensile stimata [kWh]"));
}

// Runs only on user clicks, since showEstimate blocks the box's signals. Ticking selects the
// estimate; unticking selects the designer's figure. Clearing the tooltip matters, because
// recompute would otherwise stop at the old error. When the estimate is chosen, showEstimate then
// overwrites the reset text.
void frmFinanza::shareSourceChanged(bool estimated) {
    parameters_.autoconsumo_manuale = !estimated;
    QLineEdit* field = c_.parametri.at(QStringLiteral("autoconsumo"));
    // Back to the designer's own figure (or the default), to be typed over; a figure left
    // marked wrong is dropped either way.
    field->setText(finance::parameterText(parameters_, QStringLiteral("autoconsumo")));
    field->setStyleSheet(QString());
    field->setToolTip(QString());
    recompute();
}

// Fills every output from result_ and figures_. With no result, the figure labels and table are
// emptied and the flow series cleared. The share notice depends only on figures_ and the
// parameters, so it still shows when the analysis failed.
void frmFinanza::showResult() {
    const bool has = result_.has_value();
    c_.lblInvestimento->setText(has ? euro(result_->investimento) : QString());
    c_.lblVan->setText(has ? euro(result_->van) : QString());
    c_.lblTir->setText(has ? percent(result_->tir) : QString());
    c_.lblRientro->setText(has ? years(result_->rientro) : QString());
    c_.lblRientroAttualizzato->setText(has ? years(result_->rientro_attualizzato) : QString());
    c_.lblLcoe->setText(has ? QString::number(result_->lcoe, 'f', 3) : QString());

    // Where the share comes from.
    QString notice;
    // No estimate: its reason is shown, or a generic one when the reason is empty, with the share
    // in use.
    if (!figures_.autoconsumoStimato) {
        notice = QStringLiteral("Nessuna stima dell'autoconsumo: %1 Si usa la quota indicata, %2.")
                     .arg(figures_.motivoStima.isEmpty()
                              ? QStringLiteral("il dimensionamento non è calcolabile.")
                              : figures_.motivoStima,
                          share(parameters_.autoconsumo));
    } else if (parameters_.autoconsumo_manuale) {
        notice = QStringLiteral(
                     "Quota autoconsumata impostata a mano (%1): la stima del progetto "
                     "darebbe %2.")
                     .arg(share(parameters_.autoconsumo), share(*figures_.autoconsumoStimato));
    } else {
        // The text mentions the battery's losses only when the battery price is above zero.
        notice = QStringLiteral(
                     "Quota autoconsumata stimata dal progetto%1: %2 (senza batteria "
                     "%3). Profilo medio delle famiglie: per un singolo cliente può "
                     "risultare più bassa.")
                     .arg(figures_.prezzoBatteria > 0
                              ? QStringLiteral(", con la batteria al netto delle sue perdite")
                              : QString(),
                          share(*figures_.autoconsumoStimato),
                          share(figures_.autoconsumoStimatoSenza.value_or(0)));
    }
    c_.lblStima->setText(notice);

    // The battery alone.
    const bool battery = has && result_->batteria.has_value();
    // Shows "nessuna" whenever there is no result or the result has no battery part.
    c_.lblBatteria->setText(battery ? euro(result_->batteria->investimento)
                                    : QStringLiteral("nessuna"));
    // The saving and the battery's own payback show only when the battery's saving could be
    // estimated. A missing payback alongside a saving reads as beyond the horizon through years.
    c_.lblRisparmioBatteria->setText(!battery ? QString()
                                     : result_->batteria->risparmio
                                         ? euro(*result_->batteria->risparmio) +
                                               QStringLiteral("/anno")
                                         : QStringLiteral("non stimabile"));
    c_.lblRientroBatteria->setText(!battery ? QString()
                                   : result_->batteria->risparmio
                                       ? years(result_->batteria->rientro)
                                       : QStringLiteral("non stimabile"));

    // Setting the row count drops surplus rows. The table owns the new items and deletes any it
    // replaces.
    c_.tblFlussi->setRowCount(has ? int(result_->flussi.size()) : 0);
    QList<QPointF> cumulative, discounted;
    // low and high start at zero, so the euro axis and the payback mark always reach the zero
    // line, even when every cumulative value lies on one side.
    double low = 0, high = 0;
    if (has) {
        for (int row = 0; row < int(result_->flussi.size()); ++row) {
            const finance::YearFlow& f = result_->flussi[std::size_t(row)];
            // Twelve cells, in the order of kColumns.
            const QStringList cells{
                QString::number(f.anno), kwh(f.energia),       kwh(f.autoconsumo),
                kwh(f.immessa),          euro(f.risparmio),    euro(f.vendita),
                euro(f.detrazione),      euro(f.manutenzione), euro(f.sostituzioni),
                euro(f.flusso),          euro(f.cumulato),     euro(f.cumulato_attualizzato)};
            for (int col = 0; col < cells.size(); ++col) {
                auto* item = new QTableWidgetItem(cells[col]);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                c_.tblFlussi->setItem(row, col, item);
            }
            cumulative.append(QPointF(f.anno, f.cumulato));
            discounted.append(QPointF(f.anno, f.cumulato_attualizzato));
            low = std::min({low, f.cumulato, f.cumulato_attualizzato});
            high = std::max({high, f.cumulato, f.cumulato_attualizzato});
        }
    }
    cumulative_->replace(cumulative);
    discounted_->replace(discounted);
    // The payback: where the cumulative flow crosses zero, a vertical mark.
    if (has && result_->rientro) {
        const double y = *result_->rientro;
        payback_->setName(QStringLiteral("Rientro: %1 anni").arg(y, 0, 'f', 1));
        payback_->replace({QPointF(y, low), QPointF(y, high)});
    } else {
        payback_->setName(QStringLiteral("Rientro: oltre l'orizzonte"));
        payback_->clear();
    }
    // The x axis runs from 0 to one less than the number of yearly rows; with no result it falls
    // back to 0..1.
    years_->setRange(0, has ? double(result_->flussi.size() - 1) : 1.0);
    // The margin is 5 % of the span, at least 1 €. Low −12000 and high 8000 give a margin of 1000
    // and a range of −13000..9000 before nice numbers; with no result the range is −1..1.
    const double margin = std::max(1.0, (high - low) * 0.05);
    euros_->setRange(low - margin, high + margin);
    euros_->applyNiceNumbers();
}

// Commits the working copy to the global financial parameters, then accepts; this is the only path
// that changes them.
void frmFinanza::cmdOK_Click() {
    glb::gFinanza = parameters_;
    accept();
}

}  // namespace solvan::ui
