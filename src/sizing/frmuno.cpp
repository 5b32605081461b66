#include "frmuno.h"

#include "core/numbers.h"
#include "data/dialogs/dlgsalva.h"
#include "data/localitysource.h"
#include "data/referencetables.h"
#include "detail/frmlistino.h"
#include "localities/search.h"
#include "selfconsumption/calc/designestimate.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/controls/updown.h"
#include "shell/mdifrmmain.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "shell/textfield.h"
#include "sizing/calc/design.h"
#include "sizing/localitysearch.h"
#include "sizing/monthlychart.h"
#include "sizing/referencerows.h"
#include "sizing/yieldmapview.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace solvan::ui {

namespace {

QPointer<frmUno> sharedInstance;

// How deep the handlers are nested (the program's own assignments raise events inside an
// event) and whether the outermost event has already reported a fault.
int handlerDepth = 0;
bool faultReported = false;

data::ReferenceTables tables() {
    if (!glb::gDb) {
        throw RunError(err::DatabaseFailure, QStringLiteral("Database non aperto."));
    }
    return data::ReferenceTables(glb::gDb->sql(), glb::gKeyPublic);
}

QString shown(const QLabel* w) {
    return w->text();
}
QString shown(const QLineEdit* w) {
    return w->text();
}
QString shown(const QComboBox* w) {
    return w->currentText();
}

template <typename Widget, std::size_t N>
void texts(std::array<QString, N>& out, const std::array<Widget*, N>& widgets) {
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = shown(widgets[i]);
    }
}

QString share(double v) {
    return QString::number(v * 100.0, 'f', 0) + QStringLiteral(" %");
}

// Selects `position` of a list as the program does: the selection change raises the list's
// click event (none when the selection does not change).
void selectPosition(QComboBox* list, int position) {
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

}  // namespace

frmUno* frmUno::instance() {
    if (sharedInstance.isNull()) {
        sharedInstance = new frmUno();
    }
    return sharedInstance.data();
}

frmUno* frmUno::loaded() { return sharedInstance.data(); }

void frmUno::unload() { delete sharedInstance.data(); }

frmUno* frmUno::current() {
    if (frmUno* w = loaded()) {
        return w;
    }
    frmUno* w = instance();
    if (glb::gConfermato) {
        reportFailures([w] { w->S_RiprendiPro(); });
    }
    return w;
}

std::pair<calc::DesignInput, calc::DesignResult> frmUno::currentDesign() const {
    calc::DesignInput in = designInput();
    calc::DesignResult r = calc::recomputeDesign(in);
    return {std::move(in), std::move(r)};
}

std::optional<data::Battery> frmUno::currentBattery() const {
    const int position = c_.cboBatteria->currentIndex();
    if (position <= 0 || std::size_t(position) > batteries_.size()) {
        return std::nullopt;
    }
    return batteries_[std::size_t(position - 1)];
}

selfconsumption::Stima frmUno::currentEstimate() const {
    try {
        const auto [in, r] = currentDesign();
        return estimateOf(in, r);
    } catch (const RunError& e) {
        selfconsumption::Stima none;
        none.motivo = e.description();
        return none;
    }
}

selfconsumption::Stima frmUno::estimateOf(const calc::DesignInput& in,
                                          const calc::DesignResult& r) const {
    const std::optional<data::Battery> battery = currentBattery();
    return selfconsumption::stimaDelProgetto(
        in, r, num::leadingNumber(c_.lblLongitudine->text()),
        battery ? std::optional(batteriaOf(*battery)) : std::nullopt,
        selfconsumption::annoCorrente());
}

frmUno::frmUno(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUno"));
    setWindowTitle(QStringLiteral("ANALISI TECNICA - DIMENSIONAMENTO IMPIANTO PV"));
    setWindowModality(Qt::ApplicationModal);
    buildLayout();
    connectEvents();
    Form_Load();
}

frmUno::~frmUno() = default;

void frmUno::handle(const std::function<void()>& body) {
    if (handlerDepth == 0) {
        faultReported = false;
    }
    ++handlerDepth;
    try {
        body();
    } catch (const RunError& e) {
        if (!faultReported) {
            faultReported = true;
            S_MostraErrore(e);
        }
    } catch (const std::exception& e) {
        if (!faultReported) {
            faultReported = true;
            S_MostraErrore(RunError(err::InvalidCall, QString::fromLocal8Bit(e.what())));
        }
    }
    --handlerDepth;
}

void frmUno::connectEvents() {
    connect(c_.cboCitta, &QComboBox::currentIndexChanged, this, [this] { cboCitta_Click(); });
    connect(c_.cboAlbedo, &QComboBox::currentIndexChanged, this, [this] { cboAlbedo_Click(); });
    connect(c_.txtTilt, &QLineEdit::textChanged, this, [this] { txtTilt_Change(); });
    connect(c_.txtAzimut, &QLineEdit::textChanged, this, [this] { txtAzimut_Change(); });
    for (int i = 0; i < 3; ++i) {
        connect(c_.cboKitFase[i], &QComboBox::currentIndexChanged, this,
                [this, i] { cboKitFase_Click(i); });
        connect(c_.txtLinea[i], &QLineEdit::textChanged, this, [this, i] { txtLinea_Change(i); });
    }
    for (QLineEdit* field : {c_.txtArea, c_.txtConsumo, c_.txtPtzaImp}) {
        connect(field, &QLineEdit::textChanged, this, [this] { txtUserField_Change(); });
    }
    connect(c_.cboBatteria, &QComboBox::currentIndexChanged, this, [this] { cboBatteria_Click(); });
    for (QComboBox* list : findChildren<QComboBox*>()) {
        list->installEventFilter(this);
    }
    // A long name or note is read from its beginning once the designer leaves it.
    connect(c_.cmdNuoviDati, &QPushButton::clicked, this, [this] {
        if (replacementComune_) {
            selectPosition(c_.cboCitta, c_.cboCitta->findData(*replacementComune_));
        }
    });
        // A click on the yield map takes its plane, as if typed.
    connect(c_.picMappaResa, &YieldMapView::orientationPicked, this, [this](int tilt, int azimuth) {
        beginBatch();
        c_.txtTilt->setText(QString::number(tilt));
        c_.txtAzimut->setText(QString::number(azimuth));
        endBatch();
    });
    for (QLineEdit* field : {c_.txtUtente, c_.txtNote}) {
        connect(field, &QLineEdit::editingFinished, field, [field] { field->setCursorPosition(0); });
    }
}

bool frmUno::eventFilter(QObject* watched, QEvent* event) {
    // Accelerators are shortcuts, handled before the key reaches a control: an Alt key press
    // that arrives here had none.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::AltModifier)) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Loading and activation ------------------------------------------------------------------

void frmUno::Form_Load() {
    beginBatch();
    handle([this] { fillSurfaces(); });
    handle([this] { fillKits(); });
    handle([this] { fillLocalities(); });
    handle([this] { fillBatteries(); });
    c_.lblTilt->setText(c_.txtTilt->text());
    c_.lblAzimut->setText(c_.txtAzimut->text());
    endBatch();
    baseline_ = projectTexts();
    refreshTitle();
    // Applica writes to the archive: not on one opened for consultation only.
    c_.cmdApplica->setEnabled(!(glb::gDb && glb::gDb->readOnly()));
}

void frmUno::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        Form_Activate();
    }
}

// Each step that fails is reported and the next one still runs.
void frmUno::Form_Activate() {
    reportFailures([this] { recordActivation(this); });
    if (glb::gModoPro == glb::kModoApri) {
        reportFailures([this] { S_RiprendiPro(); });
    }
}

void frmUno::fillSurfaces() {
    const QList<data::ReferenceRow> rows = tables().surfaces();
    {
        const QSignalBlocker block(c_.cboAlbedo);
        c_.cboAlbedo->clear();
        for (const data::ReferenceRow& row : rows) {
            // The item text is the reflectance, one blank, the description.
            glb::gRiflettanzaVar = row[QStringLiteral("riflettanza")];
            c_.cboAlbedo->addItem(glb::gRiflettanzaVar + QLatin1Char(' ') +
                                      row[QStringLiteral("TipoSuperficie")],
                                  row.id);
        }
        c_.cboAlbedo->setCurrentIndex(-1);
        // The open list shows the whole names, and each entry its name as tooltip.
        for (int i = 0; i < c_.cboAlbedo->count(); ++i) {
            c_.cboAlbedo->setItemData(i, c_.cboAlbedo->itemText(i), Qt::ToolTipRole);
        }
        c_.cboAlbedo->view()->setMinimumWidth(c_.cboAlbedo->view()->sizeHintForColumn(0) + 24);
    }
    selectPosition(c_.cboAlbedo, 0);
}

void frmUno::fillKits() {
    const data::ReferenceTables t = tables();
    const QList<data::ReferenceRow> rows = t.kits();
    // The whole kit table stays at hand: every recompute sizes all three phases.
    kitRows_.clear();
    for (const data::ReferenceRow& row : rows) {
        kitRows_.push_back(kitRow(t.kit(row.id)));
    }
    for (QComboBox* list : c_.cboKitFase) {
        const QSignalBlocker block(list);
        list->clear();
        for (const data::ReferenceRow& row : rows) {
            list->addItem(row[QStringLiteral("nomeKit")], row.id);
        }
        list->setCurrentIndex(-1);
    }
    for (QComboBox* list : c_.cboKitFase) {
        selectPosition(list, 0);
    }
}

// "Nessuna batteria", then the catalogue in Id order, each entry carrying its Id.
void frmUno::fillBatteries() {
    if (!glb::gDb) {
        throw RunError(err::DatabaseFailure, QStringLiteral("Database non aperto."));
    }
    const int selected =
        c_.cboBatteria->currentIndex() > 0 ? c_.cboBatteria->currentData().toInt() : 0;
    batteries_ = data::readBatteries(glb::gDb->sql());
    const QSignalBlocker block(c_.cboBatteria);
    c_.cboBatteria->clear();
    c_.cboBatteria->addItem(QStringLiteral("Nessuna batteria"), 0);
    for (const data::Battery& b : batteries_) {
        c_.cboBatteria->addItem(b.nome, b.id);
        c_.cboBatteria->setItemData(
            c_.cboBatteria->count() - 1,
            QStringLiteral("%1: %2 kWh utili, %3 kW, rendimento %4 %, %5 € + IVA")
                .arg(b.nome, num::generalText(b.capacitaKwh), num::generalText(b.potenzaKw),
                     num::generalText(b.rendimento), num::generalText(b.prezzo)),
            Qt::ToolTipRole);
    }
    // A battery that is gone (removed in the archives) leaves "Nessuna batteria".
    c_.cboBatteria->setCurrentIndex(std::max(0, c_.cboBatteria->findData(selected)));
}

// The listed localities in Italian alphabetical order ("L'Aquila" under L, "Agliè" among
// the A's), each entry carrying its Id.
void frmUno::fillLocalities() {
    const QList<data::LocalityName> rows = tables().listedLocalityNames();
    QStringList names;
    names.reserve(rows.size());
    for (const data::LocalityName& row : rows) {
        names << row.name;
    }
    QStringList sorted;
    std::vector<int> ids;
    sorted.reserve(names.size());
    ids.reserve(std::size_t(names.size()));
    for (const int i : localities::italianOrder(names)) {
        sorted << rows[i].name;
        ids.push_back(rows[i].id);
    }
    {
        const QSignalBlocker block(c_.cboCitta);
        c_.localityModel->reset(std::move(sorted), std::move(ids));
        c_.cboCitta->setCurrentIndex(-1);
    }
    c_.locSearch->reindex();
    selectPosition(c_.cboCitta, 0);
}

void frmUno::reloadLocalities() {
    const int id = c_.cboCitta->currentIndex() < 0 ? 0 : c_.cboCitta->currentData().toInt();
    beginBatch();
    handle([this, id] {
        fillLocalities();
        if (id > 0) {
            const QSignalBlocker block(c_.cboCitta);
            c_.cboCitta->setCurrentIndex(listPositionOf(id));
            glb::gIDCitta = std::int16_t(id);
        }
        S_QryUNI();
        recompute();
    });
    endBatch();
}

// A locality the list does not hold (a row of the former table that a saved project uses)
// joins the list, at its end, while the window shows it.
int frmUno::listPositionOf(int localityId) {
    int position = c_.cboCitta->findData(localityId);
    if (position < 0) {
        const data::ReferenceRow row = tables().locality(localityId);
        const QSignalBlocker block(c_.cboCitta);
        c_.localityModel->append(row[QStringLiteral("Provincia")], row.id);
        position = c_.cboCitta->count() - 1;
        c_.locSearch->reindex();
    }
    return position;
}

void frmUno::reloadReferenceLists() {
    const QString surface = c_.cboAlbedo->currentIndex() < 0
                                ? QString()
                                : c_.cboAlbedo->currentText();
    std::array<QString, 3> kits;
    for (int i = 0; i < 3; ++i) {
        kits[std::size_t(i)] = c_.cboKitFase[i]->currentText();
    }
    const QVariant locality = c_.cboCitta->currentData();
    beginBatch();
    reportFailures([] { glb::loadPriceParameters(); });
    handle([this] { fillSurfaces(); });
    handle([this] { fillKits(); });
    handle([this] { fillLocalities(); });
    handle([this] { fillBatteries(); });
    auto pick = [](QComboBox* list, int position) {
        list->setCurrentIndex(position >= 0 ? position : (list->count() > 0 ? 0 : -1));
    };
    pick(c_.cboAlbedo, c_.cboAlbedo->findText(surface));
    for (int i = 0; i < 3; ++i) {
        pick(c_.cboKitFase[i], c_.cboKitFase[i]->findText(kits[std::size_t(i)]));
    }
    if (locality.isValid()) {
        // A locality the archive still holds stays, listed or not.
        handle([this, &locality] {
            c_.cboCitta->setCurrentIndex(listPositionOf(locality.toInt()));
        });
    } else {
        pick(c_.cboCitta, 0);
    }
    recompute();
    endBatch();
}

// --- Locality and surface --------------------------------------------------------------------

void frmUno::cboCitta_Click() {
    handle([this] {
        if (c_.cboCitta->currentIndex() < 0) {
            return;
        }
        glb::gIDCitta = num::toInt16(c_.cboCitta->currentData().toDouble());
        S_QryUNI();
        recompute();
    });
}

// The site of the locality glb::gIDCitta into its labels: altitude, coordinates and the
// twelve monthly values on the horizontal, which the irradiation reads back.
void frmUno::S_QryUNI() {
    const data::ReferenceRow row = tables().locality(glb::gIDCitta);
    glb::gLocalita = row[QStringLiteral("Provincia")];
    {
        // The list already shows the locality; selecting its entry again raises no event.
        const QSignalBlocker block(c_.cboCitta);
        const int position = c_.cboCitta->findData(row.id);
        if (position >= 0) {
            c_.cboCitta->setCurrentIndex(position);
        }
    }
    const calc::SiteTexts site = siteTexts(row);
    c_.lblAslm->setText(site.lblAslm);
    c_.lblLatG->setText(row[QStringLiteral("LatGradi")]);
    c_.lblLatP->setText(row[QStringLiteral("LatPrimi")]);
    c_.lblLatitudine->setText(site.lblLatitudine);
    c_.lblLonG->setText(row[QStringLiteral("LonGradi")]);
    c_.lblLonP->setText(row[QStringLiteral("LonPrimi")]);
    c_.lblLongitudine->setText(row[QStringLiteral("Longitudine")]);
    for (int i = 0; i < 12; ++i) {
        c_.lblMj[i]->setText(site.lblMj[std::size_t(i)]);
    }
    for (int i = 0; i < 12; ++i) {
        c_.lblKwh[i]->setText(site.lblKwh[std::size_t(i)]);
    }
    showSource(row.id);
}

// The provenance line under the list. A row of the former table (1951-1970 data) says so and
// offers the comune of the same name, whose recent figures the designer may prefer.
void frmUno::showSource(int localityId) {
    const data::ReferenceTables t = tables();
    const data::LocalitySource source = t.localitySource(localityId);
    const QString line = data::provenanceLine(source);
    replacementComune_.reset();
    if (source.tipo == QLatin1String(data::kTipoStazione) && !source.inLista) {
        replacementComune_ = t.comuneOfSameName(localityId);
    }
    c_.lblProvenienza->setText(replacementComune_
                                   ? QStringLiteral("Dati della tabella precedente (1951-1970).")
                                   : line);
    c_.lblProvenienza->setToolTip(line);
    c_.cmdNuoviDati->setVisible(replacementComune_.has_value());
    if (replacementComune_) {
        c_.cmdNuoviDati->setText(QStringLiteral("Usa i dati di %1")
                                     .arg(t.locality(*replacementComune_)[QStringLiteral("Provincia")]));
    }
}

void frmUno::cboAlbedo_Click() {
    handle([this] {
        const int position = c_.cboAlbedo->currentIndex();
        if (position < 0) {
            return;
        }
        // The surface is found by its position in the list: the table's Ids run 1, 2, 3 ...
        // in the order the list shows them.
        c_.cboAlbedo->setToolTip(c_.cboAlbedo->currentText());
        const data::ReferenceRow row = tables().surface(position + 1);
        glb::gRiflettanzaVar = row[QStringLiteral("riflettanza")];
        glb::gAlbedo = num::parseSingle(glb::gRiflettanzaVar);
        c_.txtalbedo->setText(num::generalText(glb::gAlbedo));
        recompute();
    });
}

// --- Orientation, kits, customer -----------------------------------------------------------------

void frmUno::txtTilt_Change() {
    handle([this] {
        c_.lblTilt->setText(c_.txtTilt->text());
        recompute();
    });
}

void frmUno::txtAzimut_Change() {
    handle([this] {
        c_.lblAzimut->setText(c_.txtAzimut->text());
        recompute();
    });
}

void frmUno::cboKitFase_Click(int index) {
    handle([this, index] {
        if (c_.cboKitFase[index]->currentIndex() < 0) {
            return;  // nothing selected (a resumed kit that the list no longer holds)
        }
        recompute();
    });
}

void frmUno::txtLinea_Change(int index) {
    handle([this, index] {
        const QString kits = calc::phaseKitsText(c_.txtLinea[index]->text());
        if (kits != c_.txtLinea[index]->text()) {
            // The new text raises this event again.
            c_.txtLinea[index]->setText(kits);
            return;
        }
        recompute();
    });
}

void frmUno::txtUserField_Change() {
    handle([this] { recompute(); });
}

void frmUno::cboBatteria_Click() {
    handle([this] {
        c_.cboBatteria->setToolTip(c_.cboBatteria->currentData(Qt::ToolTipRole).toString());
        recompute();
    });
}

// --- The whole design ----------------------------------------------------------------------------

calc::DesignInput frmUno::designInput() const {
    calc::DesignInput in;
    in.parameters = glb::gParametri;
    in.irradiation.lblLatitudine = c_.lblLatitudine->text();
    in.irradiation.txtTilt = c_.txtTilt->text();
    in.irradiation.txtAzimut = c_.txtAzimut->text();
    in.irradiation.gAlbedo = glb::gAlbedo;
    for (int i = 0; i < 12; ++i) {
        in.irradiation.lblKwh[i] = c_.lblKwh[i]->text();
    }
    for (int i = 0; i < 3; ++i) {
        // A list showing nothing (a resumed kit it no longer holds) counts as its first
        // entry, "no kit".
        const int position = std::max(0, c_.cboKitFase[i]->currentIndex());
        if (std::size_t(position) >= kitRows_.size()) {
            throw RunError(err::NoCurrentRecord,
                           QStringLiteral("Kit L%1 non trovato nella tabella dei kit.").arg(i + 1));
        }
        in.kits[i].listPosition = position;
        in.kits[i].txtLinea = c_.txtLinea[i]->text();
        in.kits[i].kit = kitRows_[std::size_t(position)];
    }
    in.txtArea = c_.txtArea->text();
    in.txtPtzaImp = c_.txtPtzaImp->text();
    in.txtConsumo = c_.txtConsumo->text();
    return in;
}

void frmUno::recompute() {
    if (batchDepth_ > 0) {
        recomputePending_ = true;
        return;
    }
    calc::DesignResult r;
    try {
        lastInput_ = designInput();
        r = calc::recomputeDesign(lastInput_);
    } catch (...) {
        // No figure may outlive the inputs it came from: a design that cannot be computed
        // shows none, and the fault is reported by the handler.
        estimate_ = {};
        estimate_.motivo = QStringLiteral("Il dimensionamento non è calcolabile.");
        showDesign(std::nullopt);
        throw;
    }
    // The estimate of this design; one the method cannot make only says why.
    estimate_ = estimateOf(lastInput_, r);
    showDesign(r);
}

// The yearly shares: self-consumed share of production (autoconsumo) and share of the
// consumption covered (autosufficienza), without and with the battery, the cautious figure of
// self-sufficiency in brackets. No estimate: it says so, the reason as tooltip.
void frmUno::showEstimate() {
    const selfconsumption::Stima& s = estimate_;
    if (!s.disponibile) {
        c_.lblAutoconsumo->setText(QStringLiteral("Autoconsumo: nessuna stima"));
        c_.lblAutosufficienza->setText(QString());
        c_.lblAutoconsumo->setToolTip(s.motivo);
        c_.lblAutosufficienza->setToolTip(s.motivo);
        return;
    }
    if (s.conBatteria) {
        c_.lblAutoconsumo->setText(QStringLiteral("Autoconsumo %1 → %2 con batteria")
                                       .arg(share(s.senza.scr), share(s.conBatteria->scr)));
        c_.lblAutosufficienza->setText(QStringLiteral("Autosufficienza %1 → %2 (prudente %3 → %4)")
                                           .arg(share(s.senza.ssr), share(s.conBatteria->ssr),
                                                share(s.prudente.ssrSenza),
                                                share(s.prudente.ssrConBatteria.value_or(0))));
    } else {
        c_.lblAutoconsumo->setText(QStringLiteral("Autoconsumo %1").arg(share(s.senza.scr)));
        c_.lblAutosufficienza->setText(QStringLiteral("Autosufficienza %1 (prudente %2)")
                                           .arg(share(s.senza.ssr), share(s.prudente.ssrSenza)));
    }
    c_.lblAutoconsumo->setToolTip(QStringLiteral(
        "Stima della quota della produzione annua consumata dall'utenza, direttamente o tramite "
        "la batteria, dal profilo medio di consumo delle famiglie italiane."));
    c_.lblAutosufficienza->setToolTip(QStringLiteral(
        "Stima della quota del consumo annuo coperta dall'impianto, direttamente o tramite la "
        "batteria. Tra parentesi la stima prudente, ricavata da misure su singole abitazioni."));
}

void frmUno::beginBatch() { ++batchDepth_; }

void frmUno::endBatch() {
    if (--batchDepth_ == 0 && recomputePending_) {
        recomputePending_ = false;
        handle([this] { recompute(); });
    }
}

void frmUno::showDesign(const std::optional<calc::DesignResult>& design) {
    const calc::SizingTexts t =
        calc::sizingTexts({}, QString(), lastInput_, design ? &*design : nullptr);
    const calc::DesignResult empty;
    const calc::DesignResult& r = design ? *design : empty;
    c_.lblPR->setText(QStringLiteral("PR %1 %").arg(glb::gParametri.performanceRatio));

    // Irradiation: monthly table, yearly sums, chart.
    const calc::IrraResult& irr = r.irradiation;
    for (int i = 0; i < 12; ++i) {
        c_.lblKwhIncl[i]->setText(t.lblKwhIncl[std::size_t(i)]);
    }
    if (design) {
        for (const calc::ChartPoint& p : irr.chart) {
            c_.MSChart1->setColumn(p.column);
            c_.MSChart1->setRow(p.row);
            c_.MSChart1->setData(p.data);
        }
    } else {
        for (int column = 1; column <= MonthlyChart::kColumns; ++column) {
            for (int row = 1; row <= MonthlyChart::kRows; ++row) {
                c_.MSChart1->setColumn(column);
                c_.MSChart1->setRow(row);
                c_.MSChart1->setData(QString());
            }
        }
    }
    glb::gSommaOrizKWh = irr.gSommaOrizKWh;
    glb::gSommaOrizMJ = irr.gSommaOrizMJ;
    c_.lblMjSomma->setText(t.lblMjSomma);
    c_.lblMjMedia->setText(t.lblMjMedia);
    c_.lblKwSomma->setText(t.lblKwSomma);
    c_.lblKwhMedia->setText(t.lblKwhMedia);
    c_.lblsumKwhIncl->setText(t.lblsumKwhIncl);
    c_.lblmediaKwhIncl->setText(t.lblmediaKwhIncl);
    c_.lblOreEq->setText(t.lblOreEq);

    // The plant, phase by phase, and its totals.
    for (std::size_t i = 0; i < 3; ++i) {
        c_.txtPotenzaFase[i]->setText(t.txtPotenzaFase[i]);
        c_.txtmq[i]->setText(t.txtmq[i]);
        c_.txtStringeL[i]->setText(t.txtStringeL[i]);
        c_.txtTipoM[i]->setText(t.txtTipoM[i]);
        c_.txtSizeM[i]->setText(t.txtSizeM[i]);
        c_.txtModStringaL[i]->setText(t.txtModStringaL[i]);
        c_.txtModTotL[i]->setText(t.txtModTotL[i]);
        c_.txtTensMPP[i]->setText(t.txtTensMPP[i]);
        c_.txtQtaInv[i]->setText(t.txtQtaInv[i]);
        c_.txtTipoInv[i]->setText(t.txtTipoInv[i]);
        c_.txtEnerFase[i]->setText(t.txtEnerFase[i]);
    }
    c_.txtPotenzaTot->setText(t.txtPotenzaTot);
    c_.txtTotalMq->setText(t.txtTotalMq);
    c_.txtTotalStringe->setText(t.txtTotalStringe);
    c_.txtTotalModTot->setText(t.txtTotalModTot);
    c_.txtSumQtaInv->setText(t.txtSumQtaInv);
    c_.txtEnergiaI->setText(t.txtEnergiaI);

    // Row spacing, for the module of the highest phase that has a kit.
    c_.txtSize->setText(t.txtSize);
    c_.txtL->setText(t.txtL);
    c_.txtAlfa->setText(t.txtAlfa);
    c_.txtA->setText(t.txtA);
    c_.txtD->setText(t.txtD);
    c_.txtD_L->setText(t.txtD_L);

    // The first broken limit, in the order surface, contracted power, phase imbalance,
    // 20 kWp, consumption, shows in the warning label and the first panel of the status bar.
    c_.lblAttenzione->setVisible(t.lblAttenzione);
    glb::gTestoTemp = t.sbStatusBar;
    c_.sbStatusBar->setPanelText(1, glb::gTestoTemp);

    // What the composition detail and the limit checks read.
    glb::gPlant = r.state;

    showEstimate();

    // The yield map follows the site; the mark follows the plane.
    if (design) {
        const calc::IrraInput& site = lastInput_.irradiation;
        std::array<float, 12> H{};
        for (int i = 0; i < 12; ++i) {
            H[i] = float(num::leadingNumber(site.lblKwh[i]));
        }
        c_.picMappaResa->setSite(num::leadingNumber(site.lblLatitudine), H, site.gAlbedo);
        c_.picMappaResa->setOrientation(int(num::leadingNumber(site.txtTilt)),
                                        int(num::leadingNumber(site.txtAzimut)));
    }
}

calc::SizingTexts frmUno::shownTexts() const {
    calc::SizingTexts t;
    t.cboCitta = c_.cboCitta->currentText();
    t.lblAslm = c_.lblAslm->text();
    t.lblLatitudine = c_.lblLatitudine->text();
    texts(t.lblKwh, c_.lblKwh);
    texts(t.lblMj, c_.lblMj);
    t.txtalbedo = c_.txtalbedo->text();
    t.txtTilt = c_.txtTilt->text();
    t.txtAzimut = c_.txtAzimut->text();
    texts(t.cboKitFase, c_.cboKitFase);
    texts(t.txtLinea, c_.txtLinea);
    texts(t.lblKwhIncl, c_.lblKwhIncl);
    t.lblKwSomma = c_.lblKwSomma->text();
    t.lblKwhMedia = c_.lblKwhMedia->text();
    t.lblMjSomma = c_.lblMjSomma->text();
    t.lblMjMedia = c_.lblMjMedia->text();
    t.lblsumKwhIncl = c_.lblsumKwhIncl->text();
    t.lblmediaKwhIncl = c_.lblmediaKwhIncl->text();
    t.lblOreEq = c_.lblOreEq->text();
    t.txtSize = c_.txtSize->text();
    t.txtL = c_.txtL->text();
    t.txtAlfa = c_.txtAlfa->text();
    t.txtA = c_.txtA->text();
    t.txtD = c_.txtD->text();
    t.txtD_L = c_.txtD_L->text();
    texts(t.txtPotenzaFase, c_.txtPotenzaFase);
    texts(t.txtmq, c_.txtmq);
    texts(t.txtStringeL, c_.txtStringeL);
    texts(t.txtModStringaL, c_.txtModStringaL);
    texts(t.txtModTotL, c_.txtModTotL);
    texts(t.txtTensMPP, c_.txtTensMPP);
    texts(t.txtQtaInv, c_.txtQtaInv);
    texts(t.txtTipoInv, c_.txtTipoInv);
    texts(t.txtTipoM, c_.txtTipoM);
    texts(t.txtSizeM, c_.txtSizeM);
    texts(t.txtEnerFase, c_.txtEnerFase);
    t.txtPotenzaTot = c_.txtPotenzaTot->text();
    t.txtTotalMq = c_.txtTotalMq->text();
    t.txtTotalStringe = c_.txtTotalStringe->text();
    t.txtTotalModTot = c_.txtTotalModTot->text();
    t.txtSumQtaInv = c_.txtSumQtaInv->text();
    t.txtEnergiaI = c_.txtEnergiaI->text();
    t.lblAttenzione = !c_.lblAttenzione->isHidden();
    t.sbStatusBar = c_.sbStatusBar->panelText(1);
    return t;
}

// --- Resume ------------------------------------------------------------------------------------

// Every assignment below sets a control as the designer would; the design is recomputed once,
// when all of them are in place. The saved albedo coefficient replaces the one the surface
// put in its field.
void frmUno::S_RiprendiPro() {
    using namespace glb;
    beginBatch();
    gIDCitta = gIDLuogo;
    handle([this] {
        if (glb::gIDCitta <= 0) {
            return;  // an empty project: keep the locality shown
        }
        const int position = listPositionOf(glb::gIDCitta);
        {
            const QSignalBlocker block(c_.cboCitta);
            selectPosition(c_.cboCitta, position);
        }
        S_QryUNI();
        recompute();
    });
    const calc::ResumedFields fields = calc::resumedFields(
        gTilt, gAzimut, gCoeffAlbedo, {gQtaL1, gQtaL2, gQtaL3}, gPtzaImp, gConsumo, gAreaDisp);
    for (std::size_t i = 0; i < 3; ++i) {
        c_.txtLinea[i]->setText(fields.txtLinea[i]);
    }
    selectPosition(c_.cboKitFase[0], gIDKitL1 - 1);
    selectPosition(c_.cboKitFase[1], gIDKitL2 - 1);
    selectPosition(c_.cboKitFase[2], gIDKitL3 - 1);
    c_.txtUtente->setText(gUtente);
    c_.txtFase->setText(gLineaMT);
    c_.txtNote->setText(gNote);
    // Long texts are read from their beginning.
    c_.txtUtente->setCursorPosition(0);
    c_.txtNote->setCursorPosition(0);
    selectPosition(c_.cboAlbedo, gIDalbedo - 1);
    c_.txtalbedo->setText(fields.txtalbedo);
    c_.txtPtzaImp->setText(fields.txtPtzaImp);
    c_.txtConsumo->setText(fields.txtConsumo);
    c_.txtArea->setText(fields.txtArea);
    c_.txtAzimut->setText(fields.txtAzimut);
    c_.txtTilt->setText(fields.txtTilt);
    selectPosition(c_.cboBatteria, std::max(0, c_.cboBatteria->findData(int(gIDBatteria))));
    gModoPro = kModoAT;
    endBatch();
    baseline_ = projectTexts();
    refreshTitle();
}

// --- Commands ----------------------------------------------------------------------------------

data::ProjectTexts frmUno::projectTexts() const {
    data::ProjectTexts t;
    t.Utente = c_.txtUtente->text();
    t.PtzaImp = c_.txtPtzaImp->text();
    t.LineaMT = c_.txtFase->text();
    t.Consumo = c_.txtConsumo->text();
    t.AreaDisp = c_.txtArea->text();
    t.Note = c_.txtNote->text();
    // The entry's name (the field of the list may hold a search being typed).
    t.Luogo = c_.cboCitta->itemText(c_.cboCitta->currentIndex());
    t.IDLuogo = glb::gIDCitta;
    t.Azimut = c_.txtAzimut->text();
    t.Tilt = c_.txtTilt->text();
    t.coeffAlbedo = c_.txtalbedo->text();
    t.IDalbedo = c_.cboAlbedo->currentIndex() < 0 ? 0 : c_.cboAlbedo->currentData().toInt();
    t.DescAlbedo = c_.cboAlbedo->currentText();
    const std::array<QString*, 3> qty = {&t.QtaL1, &t.QtaL2, &t.QtaL3};
    const std::array<std::int32_t*, 3> kit = {&t.IDKitL1, &t.IDKitL2, &t.IDKitL3};
    const std::array<QString*, 3> kitName = {&t.nomeKitL1, &t.nomeKitL2, &t.nomeKitL3};
    for (std::size_t i = 0; i < 3; ++i) {
        QComboBox* list = c_.cboKitFase[i];
        *qty[i] = c_.txtLinea[i]->text();
        *kit[i] = list->currentIndex() < 0 ? 0 : list->currentData().toInt();
        *kitName[i] = list->currentText();
    }
    t.IDBatteria = c_.cboBatteria->currentIndex() > 0 ? c_.cboBatteria->currentData().toInt() : 0;
    return t;
}

bool frmUno::confirmDesign(const QString& refusal) {
    data::ProjectRecord p;
    try {
        p = data::projectFromTexts(projectTexts());
    } catch (const RunError& e) {
        MsgBox(refusal + e.description(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (!glb::gConfermato || !(p == glb::currentProject())) {
        glb::gDaSalvare = true;
    }
    glb::setCurrentProject(p);
    glb::gConfermato = true;
    baseline_ = projectTexts();
    return true;
}

// Rewrites the open project's row with what the window shows, which also becomes the
// confirmed design; the window stays open. With no open project (a new design, or one whose
// row was deleted) there is nothing to rewrite: the designer is offered to save it instead.
void frmUno::cmdApplica_Click() {
    if (!confirmDesign(QStringLiteral("Progetto non aggiornato: "))) {
        return;
    }
    bool written = false;
    if (glb::gIDProgetto != 0) {
        try {
            written = data::Projects(glb::gDb->sql())
                          .update(glb::gIDProgetto, projectTexts(),
                                  finance::parameterTexts(glb::gFinanza));
        } catch (const RunError& e) {
            S_MostraErrore(e);
            return;
        }
    }
    if (!written) {
        glb::gIDProgetto = 0;
        glb::gNomeProgetto.clear();
        refreshProjectTitles();
        if (MsgBox(QStringLiteral("Nessun progetto aperto da aggiornare: il dimensionamento non è "
                                  "stato ancora salvato, o il suo progetto è stato eliminato.\\n"
                                  "Salvarlo come nuovo progetto?"),
                   MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes) {
            DlgSalva dialog(this);
            dialog.exec();
        }
        return;
    }
    glb::gDaSalvare = false;
    c_.sbStatusBar->setPanelText(2, QStringLiteral("Progetto «%1» aggiornato.").arg(glb::gNomeProgetto));
    refreshProjectTitles();
}

// Takes the design over into the current project, from which "Salva..." stores it, and hides
// the window (it keeps its values). A number field that cannot be read refuses OK with a
// message naming it, and nothing is taken over.
void frmUno::cmdOK_Click() {
    if (!confirmDesign(QStringLiteral("Progetto non confermato: "))) {
        return;
    }
    refreshProjectTitles();
    hide();
}

// Gives up what changed since the last confirmed design, after asking when anything did.
// The window then holds the confirmed design again (or, with none, a fresh one) for the next
// time it opens.
void frmUno::CmdCancel_Click() {
    if (!(projectTexts() == baseline_) &&
        MsgBox(QStringLiteral("Abbandonare le modifiche?"), MsgButtons::YesNo, MsgIcon::Question) !=
            MsgResult::Yes) {
        return;
    }
    glb::gModoPro = glb::kModoAT;
    hide();
    frmListino::unload();
    if (glb::gConfermato) {
        if (!(projectTexts() == baseline_)) {
            reportFailures([this] { S_RiprendiPro(); });
        }
    } else {
        deleteLater();
    }
}

void frmUno::reject() { CmdCancel_Click(); }

void frmUno::closeEvent(QCloseEvent* event) {
    event->ignore();
    CmdCancel_Click();
}

void frmUno::refreshTitle() {
    setWindowTitle(QStringLiteral("ANALISI TECNICA - DIMENSIONAMENTO IMPIANTO PV - ") +
                   glb::projectDisplayName());
}

}  // namespace solvan::ui
