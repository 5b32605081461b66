#include "frmuno.h"

#include "core/numbers.h"
#include "data/referencetables.h"
#include "detail/frmlistino.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/controls/updown.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "shell/textfield.h"
#include "sizing/calc/energy.h"
#include "sizing/calc/irradiation.h"
#include "sizing/calc/kitsizing.h"
#include "sizing/calc/limits.h"
#include "sizing/calc/rowspacing.h"
#include "sizing/monthlychart.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

calc::KitRow kitRow(const data::ReferenceRow& row) {
    calc::KitRow k;
    k.nomeKit = row[QStringLiteral("nomeKit")];
    k.PotenzaKit = row[QStringLiteral("PotenzaKit")];
    k.AreaI = row[QStringLiteral("AreaI")];
    k.Nstringe = row[QStringLiteral("Nstringe")];
    k.TipoM = row[QStringLiteral("TipoM")];
    k.SizeM = row[QStringLiteral("SizeM")];
    k.NmoduliStringa = row[QStringLiteral("NmoduliStringa")];
    k.NmoduliTot = row[QStringLiteral("NmoduliTot")];
    k.StringaTensione = row[QStringLiteral("StringaTensione")];
    k.Inverter = row[QStringLiteral("Inverter")];
    k.PrezzoInverter = row[QStringLiteral("PrezzoInverter")];
    k.DescStruTER = row[QStringLiteral("DescStruTER")];
    k.PrezzoStruTerrazzo = row[QStringLiteral("PrezzoStruTerrazzo")];
    k.DescStruFAL = row[QStringLiteral("DescStruFAL")];
    k.PrezzoStruFalda = row[QStringLiteral("PrezzoStruFalda")];
    k.PrezzoTerrazzo = row[QStringLiteral("PrezzoTerrazzo")];
    k.PrezzoFalda = row[QStringLiteral("PrezzoFalda")];
    return k;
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
}

// --- Loading and activation ------------------------------------------------------------------

void frmUno::Form_Load() {
    handle([this] { fillSurfaces(); });
    handle([this] { fillKits(); });
    handle([this] { fillLocalities(); });
    c_.lblTilt->setText(c_.txtTilt->text());
    c_.lblAzimut->setText(c_.txtAzimut->text());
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
    }
    selectPosition(c_.cboAlbedo, 0);
}

void frmUno::fillKits() {
    const QList<data::ReferenceRow> rows = tables().kits();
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

void frmUno::fillLocalities() {
    const QList<data::ReferenceRow> rows = tables().localities();
    {
        const QSignalBlocker block(c_.cboCitta);
        c_.cboCitta->clear();
        for (const data::ReferenceRow& row : rows) {
            c_.cboCitta->addItem(row[QStringLiteral("Provincia")], row.id);
        }
        c_.cboCitta->setCurrentIndex(-1);
    }
    selectPosition(c_.cboCitta, 0);
}

// --- Locality and surface --------------------------------------------------------------------

void frmUno::cboCitta_Click() {
    handle([this] {
        if (c_.cboCitta->currentIndex() < 0) {
            return;
        }
        glb::gIDCitta = num::toInt16(c_.cboCitta->currentData().toDouble());
        S_QryUNI();
    });
}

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
    c_.lblAslm->setText(row[QStringLiteral("Altitudine")]);
    c_.lblLatG->setText(row[QStringLiteral("LatGradi")]);
    c_.lblLatP->setText(row[QStringLiteral("LatPrimi")]);
    c_.lblLatitudine->setText(row[QStringLiteral("Latitudine")]);
    c_.lblLonG->setText(row[QStringLiteral("LonGradi")]);
    c_.lblLonP->setText(row[QStringLiteral("LonPrimi")]);
    c_.lblLongitudine->setText(row[QStringLiteral("Longitudine")]);
    for (int i = 0; i < 12; ++i) {
        c_.lblMj[i]->setText(row[QStringLiteral("Hh") + QString::number(i + 1)]);
    }
    for (int i = 0; i < 12; ++i) {
        c_.lblKwh[i]->setText(row[QStringLiteral("WHh") + QString::number(i + 1)]);
    }
    S_IrraPianoIncli();
    if (plantHasPower()) {
        S_CalcEnergia();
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
        const data::ReferenceRow row = tables().surface(position + 1);
        glb::gRiflettanzaVar = row[QStringLiteral("riflettanza")];
        glb::gAlbedo = num::parseSingle(glb::gRiflettanzaVar);
        c_.txtalbedo->setText(num::generalText(glb::gAlbedo));
        S_IrraPianoIncli();
        if (plantHasPower()) {
            S_CalcEnergia();
        }
    });
}

// --- Orientation -------------------------------------------------------------------------------

void frmUno::txtTilt_Change() {
    handle([this] {
        c_.lblTilt->setText(c_.txtTilt->text());
        S_IrraPianoIncli();
        if (plantHasPower()) {
            S_CalcEnergia();
        }
    });
}

void frmUno::txtAzimut_Change() {
    handle([this] {
        c_.lblAzimut->setText(c_.txtAzimut->text());
        S_IrraPianoIncli();
        if (plantHasPower()) {
            S_CalcEnergia();
        }
    });
}

// --- Calculations ------------------------------------------------------------------------------

bool frmUno::plantHasPower() const {
    return num::leadingNumber(c_.txtPotenzaTot->text()) != 0;
}

void frmUno::S_IrraPianoIncli() {
    calc::IrraInput in;
    in.lblLatitudine = c_.lblLatitudine->text();
    in.txtTilt = c_.txtTilt->text();
    in.txtAzimut = c_.txtAzimut->text();
    in.gAlbedo = glb::gAlbedo;
    for (int i = 0; i < 12; ++i) {
        in.lblKwh[i] = c_.lblKwh[i]->text();
    }
    const calc::IrraResult r = calc::S_IrraPianoIncli(in);

    for (int i = 0; i < 12; ++i) {
        c_.lblKwhIncl[i]->setText(r.lblKwhIncl[i]);
    }
    for (const calc::ChartPoint& p : r.chart) {
        c_.MSChart1->setColumn(p.column);
        c_.MSChart1->setRow(p.row);
        c_.MSChart1->setData(p.data);
    }
    glb::gSommaOrizKWh = r.gSommaOrizKWh;
    glb::gSommaOrizMJ = r.gSommaOrizMJ;
    c_.lblMjSomma->setText(r.lblMjSomma);
    c_.lblMjMedia->setText(r.lblMjMedia);
    c_.lblKwSomma->setText(r.lblKwSomma);
    c_.lblKwhMedia->setText(r.lblKwhMedia);
    c_.lblsumKwhIncl->setText(r.lblsumKwhIncl);
    c_.lblmediaKwhIncl->setText(r.lblmediaKwhIncl);
    c_.lblOreEq->setText(r.lblOreEq);
    S_distanzaTraStringhe();
}

void frmUno::S_distanzaTraStringhe() {
    const auto r = calc::S_distanzaTraStringhe(c_.txtL->text(), c_.txtTilt->text(),
                                               c_.lblLatitudine->text());
    if (!r) {
        return;
    }
    c_.txtAlfa->setText(r->txtAlfa);
    c_.txtA->setText(r->txtA);
    c_.txtD->setText(r->txtD);
    c_.txtD_L->setText(r->txtD_L);
}

void frmUno::S_CalcEnergia() {
    std::array<QString, 3> phasePower;
    for (int i = 0; i < 3; ++i) {
        phasePower[i] = c_.txtPotenzaFase[i]->text();
    }
    const calc::EnergyResult r = calc::S_CalcEnergia(
        c_.txtPotenzaTot->text(), phasePower, c_.lblsumKwhIncl->text(), glb::gPlant);
    for (int i = 0; i < 3; ++i) {
        if (r.txtEnerFase[i]) {
            c_.txtEnerFase[i]->setText(*r.txtEnerFase[i]);
        }
    }
    if (r.txtEnergiaI) {
        c_.txtEnergiaI->setText(*r.txtEnergiaI);
    }
    r.applyTo(glb::gPlant);
    if (r.runChecks) {
        S_CtrlOVER();
    }
}

void frmUno::cboKitFase_Click(int index) {
    handle([this, index] {
        if (c_.cboKitFase[index]->currentIndex() < 0) {
            return;  // nothing selected (a resumed kit that the list no longer holds)
        }
        S_CalcKit(index);
        S_distanzaTraStringhe();
        S_CalcEnergia();
    });
}

void frmUno::txtLinea_Change(int index) {
    handle([this, index] {
        if (c_.txtLinea[index]->text() == QLatin1String("0")) {
            // The new text raises this event again, which computes with one kit.
            c_.txtLinea[index]->setText(QStringLiteral("1"));
            return;
        }
        if (plantHasPower() && c_.cboKitFase[index]->currentIndex() >= 0) {
            S_CalcKit(index);
            S_CalcEnergia();
        }
    });
}

void frmUno::S_CalcKit(int index) {
    QComboBox* list = c_.cboKitFase[index];
    const int position = list->currentIndex();
    if (position == 0) {
        c_.txtEnerFase[index]->clear();
    }
    const calc::KitRow kit = kitRow(tables().kit(list->currentData().toInt()));
    const calc::KitResult r =
        calc::S_CalcKit(index, position, c_.txtLinea[index]->text(), kit, glb::gPlant);

    c_.txtPotenzaFase[index]->setText(r.txtPotenzaFase);
    c_.txtPotenzaTot->setText(r.txtPotenzaTot);
    c_.txtmq[index]->setText(r.txtmq);
    c_.txtTotalMq->setText(r.txtTotalMq);
    c_.txtStringeL[index]->setText(r.txtStringeL);
    c_.txtTotalStringe->setText(r.txtTotalStringe);
    c_.txtTipoM[index]->setText(r.txtTipoM);
    c_.txtSizeM[index]->setText(r.txtSizeM);
    c_.txtSize->setText(r.txtSize);
    c_.txtL->setText(r.txtL);
    c_.txtModStringaL[index]->setText(r.txtModStringaL);
    c_.txtModTotL[index]->setText(r.txtModTotL);
    c_.txtTotalModTot->setText(r.txtTotalModTot);
    c_.txtTensMPP[index]->setText(r.txtTensMPP);
    c_.txtQtaInv[index]->setText(r.txtQtaInv);
    c_.txtSumQtaInv->setText(r.txtSumQtaInv);
    c_.txtTipoInv[index]->setText(r.txtTipoInv);
    S_CtrlOVER();
}

// The first broken limit, in the order surface, contracted power, phase imbalance, 20 kWp,
// consumption, shows in the warning label and the first panel of the status bar.
void frmUno::S_CtrlOVER() {
    calc::LimitInputs in;
    in.txtArea = c_.txtArea->text();
    in.txtTotalMq = c_.txtTotalMq->text();
    in.txtPtzaImp = c_.txtPtzaImp->text();
    in.txtPotenzaTot = c_.txtPotenzaTot->text();
    in.txtConsumo = c_.txtConsumo->text();
    in.txtEnergiaI = c_.txtEnergiaI->text();
    in.gPotenzaFase = glb::gPlant.gPotenzaFase;
    const std::optional<QString> warning = calc::S_CtrlOVER(in);
    c_.lblAttenzione->setVisible(warning.has_value());
    glb::gTestoTemp = warning.value_or(QString());
    c_.sbStatusBar->setPanelText(1, glb::gTestoTemp);
}

void frmUno::txtUserField_Change() {
    handle([this] {
        if (plantHasPower()) {
            S_CtrlOVER();
        }
    });
}

// --- Resume ------------------------------------------------------------------------------------

// Every assignment below sets a control as the designer would, so the window's own change
// events recompute at once, in this order: locality (irradiation, energy), quantities, kits
// (kit sizing, row spacing, energy), surface (albedo, irradiation), the customer's fields
// (limit checks), azimuth and tilt last, with everything else in place.
void frmUno::S_RiprendiPro() {
    using namespace glb;
    gIDCitta = gIDLuogo;
    handle([this] {
        const int position = c_.cboCitta->findData(int(glb::gIDCitta));
        if (position < 0) {
            return;  // a locality the list does not hold (an empty project): keep the one shown
        }
        {
            const QSignalBlocker block(c_.cboCitta);
            selectPosition(c_.cboCitta, position);
        }
        S_QryUNI();
    });
    c_.txtLinea[0]->setText(num::generalText(int(gQtaL1)));
    c_.txtLinea[1]->setText(num::generalText(int(gQtaL2)));
    c_.txtLinea[2]->setText(num::generalText(int(gQtaL3)));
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
    // After the surface: the saved coefficient replaces the one the selection put there.
    c_.txtalbedo->setText(num::generalText(gCoeffAlbedo));
    c_.txtPtzaImp->setText(num::generalText(gPtzaImp));
    c_.txtConsumo->setText(num::generalText(std::int64_t{gConsumo}));
    c_.txtArea->setText(num::generalText(int(gAreaDisp)));
    c_.txtAzimut->setText(num::generalText(int(gAzimut)));
    c_.txtTilt->setText(num::generalText(int(gTilt)));
    gModoPro = kModoAT;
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
    t.Luogo = c_.cboCitta->currentText();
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
    return t;
}

// Rewrites the open project's row with what the window shows; the window stays open. With no
// open project (or one that was deleted) there is no row and nothing is written.
void frmUno::cmdApplica_Click() {
    try {
        data::Projects(glb::gDb->sql()).update(glb::gIDProgetto, projectTexts());
    } catch (const RunError& e) {
        if (e.number() == err::TypeMismatch || e.number() == err::Overflow) {
            // A field the record cannot take: nothing was written.
            MsgBox(QStringLiteral("Progetto non aggiornato: ") + e.description(), MsgButtons::Ok,
                   MsgIcon::Critical);
        } else {
            S_MostraErrore(e);
        }
    }
}

// Takes the design over into the current project, from which "Salva..." stores it, and hides
// the window (it keeps its values). A number field that cannot be read refuses OK with a
// message naming it, and nothing is taken over.
void frmUno::cmdOK_Click() {
    data::ProjectRecord p;
    try {
        p = data::projectFromTexts(projectTexts());
    } catch (const RunError& e) {
        MsgBox(QStringLiteral("Progetto non confermato: ") + e.description(), MsgButtons::Ok,
               MsgIcon::Critical);
        return;
    }
    glb::setCurrentProject(p);
    hide();
}

void frmUno::CmdCancel_Click() {
    glb::gModoPro = glb::kModoAT;
    hide();
    deleteLater();
    frmListino::unload();
}

void frmUno::reject() { CmdCancel_Click(); }

void frmUno::closeEvent(QCloseEvent* event) {
    event->ignore();
    CmdCancel_Click();
}

}  // namespace solvan::ui
