// The four framed sections of the composition detail, its buttons and status bar.
//
// Each section is a grid whose first three columns (phase, kit, number of kits) have the same
// fixed widths in every section, so that the kit columns line up down the whole page. Numbers
// and prices are right-aligned; the "Totale" row and the grand totals are bold.
#include "detail/frmlistino.h"

#include "detail/calc/prices.h"
#include "shell/sharedstate.h"

#include "shell/controls/panelstatusbar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace solvan::ui {

namespace {

// Widths of the columns every section shares, in pixels.
constexpr int kPhaseWidth = 44;
constexpr int kKitWidth = 150;
constexpr int kQtyWidth = 36;
// Widths of the figure columns.
constexpr int kNumberWidth = 58;
constexpr int kPriceWidth = 78;
// Structure descriptions run to some sixty characters.
constexpr int kDescriptionWidth = 340;

QString indexed(const char* name, int index) {
    return QLatin1String(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

void setBold(QWidget* w, bool bold = true) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// One framed section: a bold caption over a grid whose contents use the window's font.
class Section {
public:
    Section(const QString& caption, QWidget* owner) : box_(new QGroupBox(caption, owner)) {
        setBold(box_);
        grid_ = new QGridLayout(box_);
        grid_->setContentsMargins(8, 4, 8, 6);
        grid_->setHorizontalSpacing(4);
        grid_->setVerticalSpacing(2);
        grid_->setColumnMinimumWidth(0, kPhaseWidth);
        grid_->setColumnMinimumWidth(1, kKitWidth);
        grid_->setColumnMinimumWidth(2, kQtyWidth);
    }

    QGroupBox* box() const { return box_; }
    QGridLayout* grid() const { return grid_; }

    // A column heading (bold, centred, at the bottom of its cell).
    QLabel* heading(const QString& text, int row, int column, int columnSpan = 1, int rowSpan = 1) {
        auto* l = new QLabel(text, box_);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        setBold(l, false);
        l->setStyleSheet(QStringLiteral("QLabel { color: #505050; }"));
        grid_->addWidget(l, row, column, rowSpan, columnSpan);
        return l;
    }
    // A group heading over several columns, underlined by a thin rule.
    void groupHeading(const QString& text, int row, int column, int columnSpan) {
        QLabel* l = heading(text, row, column, columnSpan);
        l->setStyleSheet(
            QStringLiteral("QLabel { color: #505050; border-bottom: 1px solid #a0a0a0; }"));
    }

    // A figure written by the program: read-only, right-aligned unless it is a text.
    QLineEdit* field(const QString& name, int row, int column, int width,
                     Qt::Alignment align = Qt::AlignRight) {
        auto* e = new QLineEdit(box_);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setAlignment(align | Qt::AlignVCenter);
        setBold(e, false);
        if (width > 0) {
            e->setFixedWidth(width);
        } else {
            e->setMinimumWidth(90);
        }
        grid_->addWidget(e, row, column);
        return e;
    }
    QLineEdit* total(const QString& name, int row, int column, int width) {
        QLineEdit* e = field(name, row, column, width);
        setBold(e);
        return e;
    }

    // The kit columns: "Tipo Kit" and "Q.tà" headings on headingRow, one row per phase from
    // firstRow (labels "x L1" ...) and the total's caption below them. `offset` is the
    // section's first element of lblcboKitFase / txtLinea.
    void kitColumns(frmListino::Controls& c, int offset, int headingRow, int firstRow,
                    const QString& totalCaption = QStringLiteral("Totale")) {
        heading(QStringLiteral("Tipo Kit"), headingRow, 1);
        heading(QStringLiteral("Q.tà"), headingRow, 2);
        for (int p = 0; p < 3; ++p) {
            const int row = firstRow + p;
            auto* phase = new QLabel(QStringLiteral("x L%1").arg(p + 1), box_);
            setBold(phase, false);
            grid_->addWidget(phase, row, 0);
            auto* kit = new QLabel(box_);
            kit->setObjectName(indexed("lblcboKitFase", offset + p));
            kit->setFixedWidth(kKitWidth);
            kit->setContentsMargins(2, 0, 2, 0);
            setBold(kit, false);
            grid_->addWidget(kit, row, 1);
            c.lblcboKitFase[offset + p] = kit;
            c.txtLinea[offset + p] =
                field(indexed("txtLinea", offset + p), row, 2, kQtyWidth, Qt::AlignHCenter);
        }
        caption(totalCaption, firstRow + 3);
    }
    // A bold caption at the right of the kit columns, for a row of totals.
    void caption(const QString& text, int row) {
        auto* l = new QLabel(text, box_);
        setBold(l);
        grid_->addWidget(l, row, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    }

private:
    QGroupBox* box_;
    QGridLayout* grid_ = nullptr;
};

}  // namespace

void frmListino::buildLayout() {
    setWindowIcon(QIcon(QStringLiteral(":/images/analisi-tecnica.svg")));

    // --- Modules ------------------------------------------------------------------------------
    // Columns: 3 type, 4 size, 5 power, 6 surface, 7 energy, 8-11 strings, 12 price.
    Section modules(QStringLiteral("Moduli fotovoltaici:"), this);
    {
        modules.groupHeading(QStringLiteral("M o d u l o"), 0, 3, 2);
        modules.heading(QStringLiteral("Tipo"), 1, 3);
        modules.heading(QStringLiteral("Dimensioni"), 1, 4);
        modules.heading(QStringLiteral("Potenza\n[W]"), 0, 5, 1, 2);
        modules.heading(QStringLiteral("Superficie"), 0, 6);
        modules.heading(QStringLiteral("[mq]"), 1, 6);
        modules.heading(QStringLiteral("Energia"), 0, 7);
        modules.heading(QStringLiteral("[kWh]"), 1, 7);
        modules.groupHeading(QStringLiteral("S t r i n g h e"), 0, 8, 4);
        modules.heading(QStringLiteral("Q.tà"), 1, 8);
        modules.heading(QStringLiteral("n. Mod"), 1, 9);
        modules.heading(QStringLiteral("Mod. Fase"), 1, 10);
        modules.heading(QStringLiteral("T.MPP"), 1, 11);
        modules.heading(QStringLiteral("Prezzo"), 1, 12);
        modules.kitColumns(c_, 0, 1, 2);
        for (int p = 0; p < 3; ++p) {
            const int r = p + 2;
            c_.txtTipoM[p] = modules.field(indexed("txtTipoM", p), r, 3, 0, Qt::AlignLeft);
            c_.txtTipoM[p]->setMinimumWidth(150);
            c_.txtSizeM[p] = modules.field(indexed("txtSizeM", p), r, 4, 96, Qt::AlignLeft);
            c_.txtPotenzaFase[p] = modules.field(indexed("txtPotenzaFase", p), r, 5, kNumberWidth);
            c_.txtmq[p] = modules.field(indexed("txtmq", p), r, 6, kNumberWidth);
            c_.txtEnerFase[p] = modules.field(indexed("txtEnerFase", p), r, 7, 68);
            c_.txtStringeL[p] = modules.field(indexed("txtStringeL", p), r, 8, 48);
            c_.txtModStringaL[p] = modules.field(indexed("txtModStringaL", p), r, 9, 48);
            c_.txtModTotL[p] = modules.field(indexed("txtModTotL", p), r, 10, 60);
            c_.txtTensMPP[p] = modules.field(indexed("txtTensMPP", p), r, 11, 48);
            c_.txtPrzMod[p] = modules.field(indexed("txtPrzMod", p), r, 12, kPriceWidth);
        }
        c_.txtPotenzaTot = modules.total(QStringLiteral("txtPotenzaTot"), 5, 5, kNumberWidth);
        c_.txtTotalMq = modules.total(QStringLiteral("txtTotalMq"), 5, 6, kNumberWidth);
        c_.txtEnergiaI = modules.total(QStringLiteral("txtEnergiaI"), 5, 7, 68);
        c_.txtTotalStringe = modules.total(QStringLiteral("txtTotalStringe"), 5, 8, 48);
        c_.txtTotalModTot = modules.total(QStringLiteral("txtTotalModTot"), 5, 10, 60);
        c_.txtPrzModTOT = modules.total(QStringLiteral("txtPrzModTOT"), 5, 12, kPriceWidth);
        // The phases are in W, the total in kWp.
        QLabel* unit = modules.heading(QStringLiteral("[kWp]"), 6, 5);
        unit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        modules.grid()->setColumnStretch(3, 1);
    }

    // --- Inverters ----------------------------------------------------------------------------
    Section inverters(QStringLiteral("Inverter:"), this);
    {
        inverters.groupHeading(QStringLiteral("I n v e r t e r"), 0, 3, 2);
        inverters.heading(QStringLiteral("Tipo"), 1, 3);
        inverters.heading(QStringLiteral("Q.tà"), 1, 4);
        inverters.heading(QStringLiteral("Prezzo"), 1, 5);
        inverters.kitColumns(c_, 3, 1, 2);
        for (int p = 0; p < 3; ++p) {
            const int r = p + 2;
            c_.txtTipoInv[p] = inverters.field(indexed("txtTipoInv", p), r, 3, 0, Qt::AlignLeft);
            c_.txtTipoInv[p]->setMinimumWidth(200);
            c_.txtQtaInv[p] = inverters.field(indexed("txtQtaInv", p), r, 4, 48);
            c_.txtPrzInv[p] = inverters.field(indexed("txtPrzInv", p), r, 5, kPriceWidth);
        }
        c_.txtSumQtaInv = inverters.total(QStringLiteral("txtSumQtaInv"), 5, 4, 48);
        c_.txtPrzInvTOT = inverters.total(QStringLiteral("txtPrzInvTOT"), 5, 5, kPriceWidth);
        inverters.grid()->setColumnStretch(6, 1);
    }

    // --- Support structures -------------------------------------------------------------------
    Section structures(QStringLiteral("Strutture di sostegno:"), this);
    {
        structures.groupHeading(QStringLiteral("S t r u t t u r e"), 0, 3, 4);
        structures.heading(QStringLiteral("su falda"), 1, 3);
        structures.heading(QStringLiteral("Prezzo"), 1, 4);
        structures.heading(QStringLiteral("su terrazzo"), 1, 5);
        structures.heading(QStringLiteral("Prezzo"), 1, 6);
        structures.kitColumns(c_, 6, 1, 2);
        for (int p = 0; p < 3; ++p) {
            const int r = p + 2;
            c_.txtStruFal[p] = structures.field(indexed("txtStruFal", p), r, 3, 0, Qt::AlignLeft);
            c_.txtStruFal[p]->setMinimumWidth(kDescriptionWidth);
            c_.txtPrzStruFAL[p] = structures.field(indexed("txtPrzStruFAL", p), r, 4, kPriceWidth);
            c_.txtStruTer[p] = structures.field(indexed("txtStruTer", p), r, 5, 0, Qt::AlignLeft);
            c_.txtStruTer[p]->setMinimumWidth(kDescriptionWidth);
            c_.txtPrzStruTER[p] = structures.field(indexed("txtPrzStruTER", p), r, 6, kPriceWidth);
        }
        c_.txtSumStruPzF = structures.total(QStringLiteral("txtSumStruPzF"), 5, 4, kPriceWidth);
        c_.txtSumStruPzT = structures.total(QStringLiteral("txtSumStruPzT"), 5, 6, kPriceWidth);
        structures.grid()->setColumnStretch(3, 1);
        structures.grid()->setColumnStretch(5, 1);
    }

    // --- List prices ----------------------------------------------------------------------
    Section list(QStringLiteral("LISTINO:"), this);
    {
        list.heading(QStringLiteral("Prezzo di listino con struttura su terrazzo"), 1, 3);
        list.heading(QStringLiteral("Prezzo di listino con struttura su falda"), 1, 4);
        // The columns add up to the kits' list prices; the offer's figure is the plant
        // priced piece by piece (structures go one per phase), on a row of its own.
        list.kitColumns(c_, 9, 1, 2, QStringLiteral("Totale listini kit"));
        for (int p = 0; p < 3; ++p) {
            const int r = p + 2;
            c_.txtPzTerrazzo[p] = list.field(indexed("txtPzTerrazzo", p), r, 3, 0);
            c_.txtPzFalda[p] = list.field(indexed("txtPzFalda", p), r, 4, 0);
        }
        c_.txtSumPzTerrazzo = list.total(QStringLiteral("txtSumPzTerrazzo"), 5, 3, 0);
        c_.txtSumPzFalda = list.total(QStringLiteral("txtSumPzFalda"), 5, 4, 0);
        list.caption(QStringLiteral("Totale impianto (moduli + inverter + strutture)"), 6);
        c_.txtTOTPzTerrazzo = list.total(QStringLiteral("txtTOTPzTerrazzo"), 6, 3, 0);
        c_.txtTOTPzFalda = list.total(QStringLiteral("txtTOTPzFalda"), 6, 4, 0);
        // The two grand totals are what the offer quotes: set them apart.
        for (QLineEdit* grand : {c_.txtTOTPzTerrazzo, c_.txtTOTPzFalda}) {
            grand->setStyleSheet(QStringLiteral(
                "QLineEdit { background: #fff6d5; border: 1px solid #b8a060; padding: 1px 3px; }"));
        }
        list.grid()->setColumnStretch(3, 1);
        list.grid()->setColumnStretch(4, 1);
        list.grid()->setColumnStretch(5, 2);
    }

    // --- Buttons and status bar -----------------------------------------------------------
    auto button = [this](const QString& name, const QString& caption, const QString& icon) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        if (!icon.isEmpty()) {
            b->setIcon(QIcon(icon));
        }
        return b;
    };
    c_.cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Stampa"),
                         QStringLiteral(":/images/print.svg"));
    c_.cmdPdf = button(QStringLiteral("cmdPdf"), QStringLiteral("Esporta &PDF..."),
                       QStringLiteral(":/images/pdf.svg"));
    c_.cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), {});
    c_.cmdOK->setDefault(true);
    c_.cmdOK->setMinimumWidth(90);
    connect(c_.cmdPrint, &QPushButton::clicked, this, &frmListino::cmdPrint_Click);
    connect(c_.cmdPdf, &QPushButton::clicked, this, &frmListino::cmdPdf_Click);
    connect(c_.cmdOK, &QPushButton::clicked, this, &frmListino::cmdOK_Click);

    c_.sbStatusBar = new PanelStatusBar(this);
    c_.sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    c_.sbStatusBar->addPanel(calc::moduleCaption(glb::gParametri.modulePrice), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c_.cmdPrint);
    buttons->addWidget(c_.cmdPdf);
    buttons->addStretch(1);
    buttons->addWidget(c_.cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 0);
    layout->setSpacing(4);
    for (const Section* s : {&modules, &inverters, &structures, &list}) {
        layout->addWidget(s->box());
    }
    layout->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(c_.sbStatusBar);
}

}  // namespace solvan::ui
