// The panels of the sizing window and their design-time contents.
#include "frmuno.h"

#include "shell/controls/elidedlabel.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/controls/updown.h"
#include "shell/textfield.h"
#include "sizing/localitysearch.h"
#include "sizing/monthlychart.h"
#include "sizing/yieldmapview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSvgWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace solvan::ui {

namespace {

// Month captions for the irradiation table's header, index 0 = January. The table's loop reads
// kMonths[m] for m from 0 to 11, so the list must keep twelve entries in calendar order.
const QStringList kMonths = {
    QStringLiteral("Gen"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
    QStringLiteral("Mag"), QStringLiteral("Giu"), QStringLiteral("Lug"), QStringLiteral("Ago"),
    QStringLiteral("Set"), QStringLiteral("Ott"), QStringLiteral("Nov"), QStringLiteral("Dic")};

// Object name of one element of a control array, with its zero-based position in brackets:
// indexed("lblMj", 3) gives "lblMj(3)", the April cell, and indexed("cboKitFase", 0) the kit list
// of L1.
QString indexed(const char* name, int index) {
    return QLatin1String(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

// Builders for the window's kinds of control. Numbers are right-aligned everywhere.
class Factory {
public:
    // Each control is created with the window as its parent. Adding it to a layout later moves it
    // under the widget that holds that layout, such as a group box, which is what plainContents
    // relies on.
    explicit Factory(QWidget* owner) : owner_(owner) {}

    // Fixed texts such as headings and units; by default left-aligned and vertically centred in
    // their grid cell.
    QLabel* caption(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = new QLabel(text, owner_);
        l->setAlignment(align);
        return l;
    }
    // A figure shown by the program (a label with a sunken frame).
    QLabel* figure(const QString& name, const QString& text = QStringLiteral("Label1"),
                   int width = 56) {
        // "Label1" stays as the text until the program writes the label. The width is a minimum,
        // so a column can grow for a longer figure but never shrinks below it.
        auto* l = new QLabel(text, owner_);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(width);
        l->setContentsMargins(3, 0, 3, 0);
        return l;
    }
    // A field the designer types into.
    QLineEdit* input(const QString& name, const QString& text = {}, int width = 0,
                     Qt::Alignment align = Qt::AlignRight) {
        // Every input, and every output built on it, is a TextField. The static_casts to
        // TextField* when key filters are set depend on this.
        auto* e = new TextField(text, owner_);
        e->setObjectName(name);
        e->setAlignment(align | Qt::AlignVCenter);
        // A width of 0 sets no fixed width, so the field takes what its grid cell gives it
        // (txtUtente, txtNote, txtTipoInv).
        if (width > 0) {
            e->setFixedWidth(width);
        }
        return e;
    }
    // A result the program writes into a text field; the designer reads it.
    QLineEdit* output(const QString& name, int width = 0, Qt::Alignment align = Qt::AlignRight) {
        // Built through input, so a result field is also a TextField with the same alignment, then
        // made read-only.
        QLineEdit* e = input(name, {}, width, align);
        e->setReadOnly(true);
        // Tab passes over results, but a click still focuses one, so its text can be selected and
        // copied.
        e->setFocusPolicy(Qt::ClickFocus);
        // On the window's own grey, so that only the fields the designer types into are white.
        QPalette p = e->palette();
        // darker(103) divides the window colour's value by 1.03, giving a shade slightly darker
        // than the grey around it.
        p.setColor(QPalette::Base, p.color(QPalette::Window).darker(103));
        e->setPalette(p);
        return e;
    }
    QComboBox* list(const QString& name) {
        auto* c = new QComboBox(owner_);
        c->setObjectName(name);
        // An open list shows at most 20 entries; longer lists scroll.
        c->setMaxVisibleItems(20);
        return c;
    }

private:
    QWidget* owner_;
};

// A group box's font is inherited by every child that has no font of its own. Bolding the box
// would therefore bold all its contents, which plainContents undoes.
QGroupBox* frame(const QString& caption, QWidget* owner) {
    auto* g = new QGroupBox(caption, owner);
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    return g;
}

// Group boxes make their title bold; their contents keep the window's font and sit close to
// the frame, so that the whole window fits a 1366 x 768 screen.
void plainContents(QGroupBox* box) {
    // A box without a layout keeps its default margins; only its children's fonts change.
    if (box->layout() != nullptr) {
        box->layout()->setContentsMargins(8, 4, 8, 4);
    }
    QFont f = box->font();
    f.setBold(false);
    // Direct children are exactly the widgets placed in the box, including those in nested
    // layouts, because layouts do not become widget parents. A widget added to a box after this
    // call would still inherit the bold title font.
    for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->setFont(f);
    }
}

}  // namespace

// Only creates, places and labels the controls, sets their design-time texts and key filters, and
// wires the buttons. No list is filled and no figure is computed here, so figures show their
// placeholder texts until the window's handlers write them.
void frmUno::buildLayout() {
    Factory f(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/analisi-tecnica.svg")));

    // --- Site and orientation ----------------------------------------------------------------
    QGroupBox* site = frame(QStringLiteral("Luogo di progetto:"), this);
    {
        auto* g = new QGridLayout(site);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(2);
        // Created under the window, then moved at once into the site box; its model and search,
        // both parented to the list, go with it.
        c_.cboCitta = f.list(QStringLiteral("cboCitta"));
        c_.cboCitta->setParent(site);
        c_.cboCitta->setMinimumWidth(230);
        g->addWidget(c_.cboCitta, 0, 0, 1, 5);
        c_.localityModel = new LocalityListModel(c_.cboCitta);
        c_.cboCitta->setModel(c_.localityModel);
        // The width follows a typical name, not the longest of 7,894 measured at first show.
        c_.cboCitta->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Minimum width of 24 characters, with the AdjustToMinimumContentsLengthWithIcon policy
        // set above.
        c_.cboCitta->setMinimumContentsLength(24);
                c_.locSearch = new LocalitySearch(c_.cboCitta);

        // Where the figures of the locality come from, in small print under the list; a row
        // of the former table offers the comune of the same name.
        c_.lblProvenienza = new ElidedLabel(site);
        c_.lblProvenienza->setObjectName(QStringLiteral("lblProvenienza"));
        QFont small = c_.lblProvenienza->font();
        // Scales the inherited size by 0.85: 10 pt becomes 8.5 pt.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        c_.lblProvenienza->setFont(small);
        c_.lblProvenienza->setMinimumWidth(10);
        // Ignored horizontal policy: a long source text cannot widen the site box; the label takes
        // whatever width the row leaves beside the button.
        c_.lblProvenienza->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        c_.cmdNuoviDati = new QPushButton(site);
        c_.cmdNuoviDati->setObjectName(QStringLiteral("cmdNuoviDati"));
        c_.cmdNuoviDati->setAutoDefault(false);
        c_.cmdNuoviDati->setFont(small);
        // Starts hidden; the row below the orientation fields shows only the label until the
        // button is made visible.
        c_.cmdNuoviDati->setVisible(false);
        auto* source = new QHBoxLayout;
        source->setContentsMargins(0, 0, 0, 0);
        source->addWidget(c_.lblProvenienza, 1);
        source->addWidget(c_.cmdNuoviDati);
        // Grid row 7 puts the source line under the orientation rows 5 and 6, although it is
        // created before them; a grid places by index, not by creation order.
        g->addLayout(source, 7, 0, 1, 5);

        c_.lblAslm = f.figure(QStringLiteral("lblAslm"), QString(), 48);
        g->addWidget(f.caption(QStringLiteral("Altezza s.l.m.:")), 1, 0);
        g->addWidget(c_.lblAslm, 1, 1);
        g->addWidget(f.caption(QStringLiteral("m")), 1, 2);

        c_.lblLatG = f.figure(QStringLiteral("lblLatG"), QString(), 30);
        c_.lblLatP = f.figure(QStringLiteral("lblLatP"), QString(), 30);
        c_.lblLatitudine = f.figure(QStringLiteral("lblLatitudine"), QStringLiteral("38"), 64);
        g->addWidget(f.caption(QStringLiteral("Latitudine [gradi, primi]:")), 2, 0);
        g->addWidget(c_.lblLatG, 2, 1);
        g->addWidget(c_.lblLatP, 2, 2);
        g->addWidget(c_.lblLatitudine, 2, 3);

        c_.lblLonG = f.figure(QStringLiteral("lblLonG"), QString(), 30);
        c_.lblLonP = f.figure(QStringLiteral("lblLonP"), QString(), 30);
        c_.lblLongitudine = f.figure(QStringLiteral("lblLongitudine"), QString(), 64);
        g->addWidget(f.caption(QStringLiteral("Longitudine [gradi, primi]:")), 3, 0);
        g->addWidget(c_.lblLonG, 3, 1);
        g->addWidget(c_.lblLonP, 3, 2);
        g->addWidget(c_.lblLongitudine, 3, 3);

        c_.cboAlbedo = f.list(QStringLiteral("cboAlbedo"));
        c_.cboAlbedo->setMinimumWidth(180);
        // The surface names are long: the open list is as wide as they need.
        c_.cboAlbedo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Read-only: the designer chooses the surface in cboAlbedo and the albedo figure is
        // written here. "0.2" is the text before any surface is chosen.
        c_.txtalbedo = f.output(QStringLiteral("txtalbedo"), 48);
        c_.txtalbedo->setText(QStringLiteral("0.2"));
        g->addWidget(f.caption(QStringLiteral("Albedo")), 4, 0);
        // The surface list spans columns 1 to 3; its albedo figure sits in column 4.
        g->addWidget(c_.cboAlbedo, 4, 1, 1, 3);
        g->addWidget(c_.txtalbedo, 4, 4);

        // Azimuth and tilt, each with its arrows bound to the field. The field takes whole
        // degrees within the range the irradiation on the tilted plane is computed for, and
        // the arrows cover the same range.
        auto orientation = [&](int row, const QString& caption, const QString& field,
                               const QString& text, const QString& arrows, const KeyFilter& keys,
                               const QString& hint, QLineEdit*& edit, UpDown*& updown) {
            // The edit is created through input, so the static_cast to TextField below applies to
            // it.
            edit = f.input(field, text, 44);
            static_cast<TextField*>(edit)->setKeyFilter(keys);
            updown = new UpDown(this);
            updown->setObjectName(arrows);
            // Both calls give a NumberRange, so the arrows get -180 to 180 for azimuth and 0 to 90
            // for tilt, converted to whole numbers.
            updown->setRange(int(keys.range->min), int(keys.range->max));
            updown->setIncrement(1);
            // The arrows start at the field's design-time text: "0" gives 0 for azimuth and "30"
            // gives 30 for tilt.
            updown->setValue(text.toInt());
            updown->setBuddy(edit);
            auto* box = new QHBoxLayout;
            box->setSpacing(0);
            box->addWidget(edit);
            box->addWidget(updown);
            box->addSpacing(8);
            box->addWidget(f.caption(hint));
            box->addStretch(1);
            g->addWidget(f.caption(caption), row, 0);
            // Field, arrows and hint share one nested row spanning grid columns 1 to 4, so the
            // hint never pushes the site columns apart.
            g->addLayout(box, row, 1, 1, 4);
        };
        // Azimuth: 0 faces south, negative angles turn east, positive west.
        orientation(5, QStringLiteral("Angolo di azimut [°]"), QStringLiteral("txtAzimut"),
                    QStringLiteral("0"), QStringLiteral("UpDown1"),
                    KeyFilter::number(keymode::SignedWholeNumber, 4,
                                      NumberRange(-180, 180, QStringLiteral("°"))),
                    QStringLiteral("-180 - 180° (0 = Sud, - = Est)"), c_.txtAzimut, c_.UpDown1);
        // Whole numbers of at most two digits, enough for the top of the range, 90.
        orientation(6, QStringLiteral("Angolo di tilt [°]"), QStringLiteral("txtTilt"),
                    QStringLiteral("30"), QStringLiteral("UpDown2"),
                    KeyFilter::number(keymode::WholeNumber, 2,
                                      NumberRange(0, 90, QStringLiteral("°"))),
                    QStringLiteral("0 - 90°"), c_.txtTilt, c_.UpDown2);
        // Column 4 takes the box's spare width, so the figure columns keep their size.
        g->setColumnStretch(4, 1);
    }

    // --- Customer --------------------------------------------------------------------------------
    QGroupBox* customer = frame(QStringLiteral("Dati utenza:"), this);
    {
        auto* g = new QGridLayout(customer);
        g->setVerticalSpacing(2);
        c_.txtUtente = f.input(QStringLiteral("txtUtente"), {}, 0, Qt::AlignLeft);
        c_.txtPtzaImp = f.input(QStringLiteral("txtPtzaImp"), {}, 70);
        // 30 pixels, centred: room for the one letter M or T.
        c_.txtFase = f.input(QStringLiteral("txtFase"), {}, 30, Qt::AlignHCenter);
        c_.txtConsumo = f.input(QStringLiteral("txtConsumo"), {}, 70);
        c_.txtArea = f.input(QStringLiteral("txtArea"), {}, 70);
        c_.txtNote = f.input(QStringLiteral("txtNote"), {}, 0, Qt::AlignLeft);
        c_.txtNote->setPlaceholderText(QStringLiteral("Note"));
        // Each row's last addWidget uses row++ and so steps to the next row. Utente 0, Potenza 1,
        // Linea 2, Consumo 3, Superficie 4, Note 5, Batteria 6, leaving row at 7.
        int row = 0;
        g->addWidget(f.caption(QStringLiteral("Utente:")), row, 0);
        g->addWidget(c_.txtUtente, row++, 1, 1, 2);
        g->addWidget(f.caption(QStringLiteral("Potenza impegnata:")), row, 0);
        g->addWidget(c_.txtPtzaImp, row, 1);
        g->addWidget(f.caption(QStringLiteral("kW")), row++, 2);
        g->addWidget(f.caption(QStringLiteral("Linea Mono/Trifase [M/T]:")), row, 0);
        g->addWidget(c_.txtFase, row++, 1);
        g->addWidget(f.caption(QStringLiteral("Consumo annuo [kWh]:")), row, 0);
        g->addWidget(c_.txtConsumo, row++, 1);
        g->addWidget(f.caption(QStringLiteral("Superficie disponibile [mq]:")), row, 0);
        g->addWidget(c_.txtArea, row++, 1);
        // Top-aligned, so the caption stays level with the field's first line.
        g->addWidget(f.caption(QStringLiteral("Note:")), row, 0, Qt::AlignTop);
        g->addWidget(c_.txtNote, row++, 1, 1, 2);
        c_.cboBatteria = f.list(QStringLiteral("cboBatteria"));
        g->addWidget(f.caption(QStringLiteral("Batteria:")), row, 0);
        g->addWidget(c_.cboBatteria, row++, 1, 1, 2);
        g->setColumnStretch(2, 1);
        // row is now 7, one past Batteria: the empty row takes the box's spare height, keeping the
        // fields packed at the top.
        g->setRowStretch(row, 1);

        // Contracted power in kW with decimals ("100.5"); consumption in whole kWh (stored in
        // 32 bits) and surface in whole m² (stored in 16 bits), within what their stores hold;
        // the line is one letter, M or T.
        static_cast<TextField*>(c_.txtPtzaImp)
            ->setKeyFilter(KeyFilter::number(keymode::DecimalNumber, 5));
        static_cast<TextField*>(c_.txtFase)->setKeyFilter({1, keymode::UpperCase, QStringLiteral("MT")});
        // Seven digits allow at most 9,999,999 kWh, well within a signed 32-bit value.
        static_cast<TextField*>(c_.txtConsumo)
            ->setKeyFilter(KeyFilter::number(keymode::WholeNumber, 7));
        // Four digits allow at most 9,999 m², below 32,767, the largest signed 16-bit value.
        static_cast<TextField*>(c_.txtArea)->setKeyFilter(KeyFilter::number(keymode::WholeNumber, 4));
        for (QWidget* w : {static_cast<QWidget*>(c_.txtUtente), static_cast<QWidget*>(c_.txtNote),
                           static_cast<QWidget*>(c_.txtPtzaImp), static_cast<QWidget*>(c_.txtFase),
                           static_cast<QWidget*>(c_.txtConsumo), static_cast<QWidget*>(c_.txtArea)}) {
            // Only the six customer fields are registered here; the orientation fields and kit
            // counts are not.
            installFocusColouring(w);
        }
    }

    // --- Row spacing -------------------------------------------------------------------------------
    QGroupBox* spacing = frame(QStringLiteral("Distanza tra le file:"), this);
    {
        auto* g = new QGridLayout(spacing);
        g->setVerticalSpacing(2);
        // Left-aligned and spanning three columns: the module size is text, not a single number.
        c_.txtSize = f.output(QStringLiteral("txtSize"), 0, Qt::AlignLeft);
        c_.txtSize->setMinimumWidth(200);
        c_.txtL = f.output(QStringLiteral("txtL"), 56);
        c_.txtA = f.output(QStringLiteral("txtA"), 56);
        c_.txtD = f.output(QStringLiteral("txtD"), 56);
        c_.txtD_L = f.output(QStringLiteral("txtD_L"), 56);
        c_.txtAlfa = f.output(QStringLiteral("txtAlfa"), 56);
        g->addWidget(f.caption(QStringLiteral("Modulo [mm]:")), 0, 0);
        g->addWidget(c_.txtSize, 0, 1, 1, 3);
        g->addWidget(f.caption(QStringLiteral("L modulo [m]:")), 1, 0);
        g->addWidget(c_.txtL, 1, 1);
        g->addWidget(f.caption(QStringLiteral("A  [m]:")), 2, 0);
        g->addWidget(c_.txtA, 2, 1);
        g->addWidget(f.caption(QStringLiteral("D [m]:")), 3, 0);
        g->addWidget(c_.txtD, 3, 1);
        g->addWidget(f.caption(QStringLiteral("D/L:")), 4, 0);
        g->addWidget(c_.txtD_L, 4, 1);
        g->addWidget(f.caption(QStringLiteral("Altezza solare [°]:")), 5, 0);
        g->addWidget(c_.txtAlfa, 5, 1);
        // Fixed at 208 by 96 pixels, spanning rows 1 to 5 beside the figures, so the drawing keeps
        // its proportions whatever the box's width.
        auto* image = new QSvgWidget(QStringLiteral(":/images/row-spacing.svg"), spacing);
        image->setObjectName(QStringLiteral("Image1"));
        image->setFixedSize(208, 96);
        image->setToolTip(QStringLiteral(
            "Distanza D tra le file perché la fila anteriore non ombreggi quella posteriore "
            "a mezzogiorno del solstizio d'inverno."));
        g->addWidget(image, 1, 2, 5, 2, Qt::AlignCenter);
        g->setColumnStretch(3, 1);
    }

    // --- Monthly irradiation table -----------------------------------------------------------
    QGroupBox* irradiation = frame(QStringLiteral("Irraggiamento medio giornaliero mensile:"), this);
    {
        auto* g = new QGridLayout(irradiation);
        g->setHorizontalSpacing(3);
        g->setVerticalSpacing(3);
        // Months take columns 1 to 12, after the caption column 0; Anno and Media follow in 13 and
        // 14, so the table has 15 columns.
        for (int m = 0; m < 12; ++m) {
            g->addWidget(f.caption(kMonths[m], Qt::AlignCenter), 0, m + 1);
        }
        g->addWidget(f.caption(QStringLiteral("Anno"), Qt::AlignCenter), 0, 13);
        g->addWidget(f.caption(QStringLiteral("Media"), Qt::AlignCenter), 0, 14);

        // Fills one table row: the caption, twelve month cells named like lblKwh(0) to lblKwh(11),
        // then sum and mean. The array and the two labels are taken by reference, so the lambda
        // writes straight into c_.
        auto row = [&](int r, const QString& caption, std::array<QLabel*, 12>& cells,
                       const char* name, const char* sumName, QLabel*& sum, const char* meanName,
                       QLabel*& mean) {
            g->addWidget(f.caption(caption), r, 0);
            for (int m = 0; m < 12; ++m) {
                // Room for "15.49" MJ and "1.524" kWh: the comuni carry three decimals.
                cells[m] = f.figure(indexed(name, m), QStringLiteral("Label1"), 43);
                g->addWidget(cells[m], r, m + 1);
            }
            // Sum and mean are wider than a month cell (58 and 46 pixels against 43): a yearly
            // total has more digits.
            sum = f.figure(QLatin1String(sumName), QStringLiteral("Label1"), 58);
            mean = f.figure(QLatin1String(meanName), QStringLiteral("Label1"), 46);
            g->addWidget(sum, r, 13);
            g->addWidget(mean, r, 14);
        };
        row(1, QStringLiteral("Orizzontale [MJ/m²]"), c_.lblMj, "lblMj", "lblMjSomma",
            c_.lblMjSomma, "lblMjMedia", c_.lblMjMedia);
        row(2, QStringLiteral("Orizzontale [kWh/m²]"), c_.lblKwh, "lblKwh", "lblKwSomma",
            c_.lblKwSomma, "lblKwhMedia", c_.lblKwhMedia);
        row(3, QStringLiteral("Inclinato [kWh/m²]"), c_.lblKwhIncl, "lblKwhIncl",
            "lblsumKwhIncl", c_.lblsumKwhIncl, "lblmediaKwhIncl", c_.lblmediaKwhIncl);

        // The initial texts match txtTilt's "30" and txtAzimut's "0", so the plane shown agrees
        // with the fields before anything is computed.
        c_.lblTilt = f.figure(QStringLiteral("lblTilt"), QStringLiteral("30"), 30);
        c_.lblAzimut = f.figure(QStringLiteral("lblAzimut"), QStringLiteral("0"), 30);
        c_.lblOreEq = f.figure(QStringLiteral("lblOreEq"), QStringLiteral("Label1"), 50);
        auto* foot = new QHBoxLayout;
        foot->addWidget(f.caption(QStringLiteral("Piano dei moduli: tilt [°]")));
        foot->addWidget(c_.lblTilt);
        foot->addSpacing(8);
        foot->addWidget(f.caption(QStringLiteral("azimut [°]")));
        foot->addWidget(c_.lblAzimut);
        foot->addStretch(1);
        foot->addWidget(f.caption(QStringLiteral("Ore equivalenti medie giornaliere [h:min]:")));
        foot->addWidget(c_.lblOreEq);
        // Grid row 4, spanning all 15 columns under the three data rows.
        g->addLayout(foot, 4, 0, 1, 15);
    }

    // Created under the window and later moved into stkGrafici; the minimum size keeps the chart
    // readable beside the table.
    c_.MSChart1 = new MonthlyChart(this);
    c_.MSChart1->setObjectName(QStringLiteral("MSChart1"));
    c_.MSChart1->setMinimumSize(420, 168);
    // The chart shows; it takes no input, so Tab passes it by.
    c_.MSChart1->setFocusPolicy(Qt::NoFocus);

    // --- Plant ---------------------------------------------------------------------------------
    QGroupBox* plant = frame(QStringLiteral("Impianto:"), this);
    {
        auto* g = new QGridLayout(plant);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        // Fourteen headings for columns 0 to 13. Column 0 holds the phase caption "x L1".."x L3",
        // and columns 1 to 13 the thirteen cells of each phase, in this order.
        const QStringList headings = {
            QString(),         QStringLiteral("Tipo Kit"),   QStringLiteral("Q.tà"),
            QStringLiteral("Potenza\n[W]"), QStringLiteral("Superficie\n[mq]"),
            QStringLiteral("Energia\n[kWh]"), QStringLiteral("Stringhe"),
            QStringLiteral("Mod./\nStringa"), QStringLiteral("Tot Mod."), QStringLiteral("T.MPP\n[V]"),
            QStringLiteral("\nQ.tà"), QStringLiteral("\nTipo"), QStringLiteral("Tipo Modulo"),
            QStringLiteral("Dimensioni\n[mm]")};
        for (int col = 0; col < headings.size(); ++col) {
            g->addWidget(f.caption(headings[col], Qt::AlignCenter | Qt::AlignBottom), 1, col);
        }
        // The inverter columns share one heading above their own.
        auto* inverter = f.caption(QStringLiteral("I n v e r t e r"), Qt::AlignCenter | Qt::AlignTop);
        // Shares row 1 with the headings but is top-aligned over columns 10 and 11. Their headings
        // begin with a newline, which leaves their first line free for it.
        g->addWidget(inverter, 1, 10, 1, 2, Qt::AlignTop);
        for (int i = 0; i < 3; ++i) {
            // Grid rows 2, 3 and 4 hold L1, L2 and L3; row 5 holds the totals and row 6 their
            // units.
            const int r = i + 2;
            g->addWidget(f.caption(QStringLiteral("x L%1").arg(i + 1)), r, 0);
            c_.cboKitFase[i] = f.list(indexed("cboKitFase", i));
            c_.cboKitFase[i]->setMinimumWidth(150);
            // The count starts at "1". The filter admits 0 to 99 in two digits, so a typed 0
            // reaches the window.
            c_.txtLinea[i] = f.input(indexed("txtLinea", i), QStringLiteral("1"), 36);
            // How many kits on the line; the window turns a 0 into 1.
            static_cast<TextField*>(c_.txtLinea[i])
                ->setKeyFilter(KeyFilter::number(keymode::WholeNumber, 2, NumberRange(0, 99)));
            c_.txtPotenzaFase[i] = f.output(indexed("txtPotenzaFase", i), 60);
            c_.txtmq[i] = f.output(indexed("txtmq", i), 60);
            c_.txtEnerFase[i] = f.output(indexed("txtEnerFase", i), 66);
            c_.txtStringeL[i] = f.output(indexed("txtStringeL", i), 52);
            c_.txtModStringaL[i] = f.output(indexed("txtModStringaL", i), 52);
            c_.txtModTotL[i] = f.output(indexed("txtModTotL", i), 52);
            c_.txtTensMPP[i] = f.output(indexed("txtTensMPP", i), 48);
            c_.txtQtaInv[i] = f.output(indexed("txtQtaInv", i), 36);
            c_.txtTipoInv[i] = f.output(indexed("txtTipoInv", i), 0, Qt::AlignLeft);
            c_.txtTipoInv[i]->setMinimumWidth(150);
            c_.txtTipoM[i] = f.output(indexed("txtTipoM", i), 0, Qt::AlignLeft);
            c_.txtTipoM[i]->setMinimumWidth(140);
            c_.txtSizeM[i] = f.output(indexed("txtSizeM", i), 100, Qt::AlignLeft);
            // The order must follow the headings: cells[0] (the kit list) lands in column 1 under
            // "Tipo Kit", and cells[12] in column 13 under "Dimensioni".
            const std::array<QWidget*, 13> cells = {
                c_.cboKitFase[i], c_.txtLinea[i],       c_.txtPotenzaFase[i], c_.txtmq[i],
                c_.txtEnerFase[i], c_.txtStringeL[i],   c_.txtModStringaL[i], c_.txtModTotL[i],
                c_.txtTensMPP[i],  c_.txtQtaInv[i],     c_.txtTipoInv[i],     c_.txtTipoM[i],
                c_.txtSizeM[i]};
            for (int col = 0; col < int(cells.size()); ++col) {
                g->addWidget(cells[col], r, col + 1);
            }
        }
        c_.txtPotenzaTot = f.output(QStringLiteral("txtPotenzaTot"), 60);
        c_.txtPotenzaTot->setText(QStringLiteral("Text1"));
        c_.txtTotalMq = f.output(QStringLiteral("txtTotalMq"), 60);
        c_.txtEnergiaI = f.output(QStringLiteral("txtEnergiaI"), 66);
        c_.txtTotalStringe = f.output(QStringLiteral("txtTotalStringe"), 52);
        c_.txtTotalModTot = f.output(QStringLiteral("txtTotalModTot"), 52);
        c_.txtSumQtaInv = f.output(QStringLiteral("txtSumQtaInv"), 36);
        for (QLineEdit* total : {c_.txtPotenzaTot, c_.txtTotalMq, c_.txtEnergiaI,
                                 c_.txtTotalStringe, c_.txtTotalModTot, c_.txtSumQtaInv}) {
            QFont bold = total->font();
            bold.setBold(true);
            total->setFont(bold);
        }
        // Each total sits under its own column: power 3, surface 4, energy 5, strings 6, modules
        // 8, inverter quantity 10. Modules per string (7) and MPP voltage (9) have none.
        g->addWidget(f.caption(QStringLiteral("Totali:"), Qt::AlignRight | Qt::AlignVCenter), 5, 1, 1, 2);
        g->addWidget(c_.txtPotenzaTot, 5, 3);
        g->addWidget(c_.txtTotalMq, 5, 4);
        g->addWidget(c_.txtEnergiaI, 5, 5);
        g->addWidget(c_.txtTotalStringe, 5, 6);
        g->addWidget(c_.txtTotalModTot, 5, 8);
        g->addWidget(c_.txtSumQtaInv, 5, 10);
        // Units only under the first three totals. Power is headed [W] per phase but totalled in
        // kWp.
        g->addWidget(f.caption(QStringLiteral("Tot. [kWp]"), Qt::AlignCenter), 6, 3);
        g->addWidget(f.caption(QStringLiteral("Tot. [mq]"), Qt::AlignCenter), 6, 4);
        g->addWidget(f.caption(QStringLiteral("Tot. [kWh]"), Qt::AlignCenter), 6, 5);

        // Created hidden in row 5, column 11, beside the inverter total; its tooltip sends the
        // designer to the status bar.
        c_.lblAttenzione = new QLabel(QStringLiteral("ATTENZIONE!"), plant);
        c_.lblAttenzione->setObjectName(QStringLiteral("lblAttenzione"));
        c_.lblAttenzione->setAlignment(Qt::AlignCenter);
        c_.lblAttenzione->setStyleSheet(QStringLiteral(
            "QLabel { color: white; background: #c0392b; font-weight: bold; padding: 2px 10px;"
            " border-radius: 3px; }"));
        c_.lblAttenzione->setToolTip(QStringLiteral("Vedere il messaggio nella barra di stato."));
        c_.lblAttenzione->setVisible(false);
        g->addWidget(c_.lblAttenzione, 5, 11, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
        c_.lblPR = new QLabel(plant);
        c_.lblPR->setObjectName(QStringLiteral("lblPR"));
        c_.lblPR->setToolTip(QStringLiteral(
            "Rendimento dell'impianto (performance ratio) applicato all'energia annua; si "
            "cambia in Strumenti, Gli Archivi, Prezzi e parametri."));
        // Row 6, column 11, under the warning; the label has no text until the window writes the
        // performance ratio.
        g->addWidget(c_.lblPR, 6, 11, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
        // The yearly self-consumption estimate of the design, without and with the battery.
        c_.lblAutoconsumo = new QLabel(plant);
        c_.lblAutoconsumo->setObjectName(QStringLiteral("lblAutoconsumo"));
        c_.lblAutosufficienza = new QLabel(plant);
        c_.lblAutosufficienza->setObjectName(QStringLiteral("lblAutosufficienza"));
        // Rows 5 and 6, spanning columns 12 and 13, beside the warning and the PR.
        g->addWidget(c_.lblAutoconsumo, 5, 12, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
        g->addWidget(c_.lblAutosufficienza, 6, 12, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
        // Columns 11 and 12 share the plant box's spare width equally; the figure columns keep
        // their set widths.
        g->setColumnStretch(11, 1);
        g->setColumnStretch(12, 1);
    }

    // --- Buttons and status bar -----------------------------------------------------------
    auto button = [this](const QString& name, const QString& caption) {
        // No button is auto-default, so no button becomes the dialog's default even when focused,
        // and Enter in a field presses none of them, not even OK.
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    // The & marks the Alt accelerators: A Applica, D Dettagli, S Stampa, P PDF, M Mappa, O OK, N
    // Annulla.
    c_.cmdApplica = button(QStringLiteral("cmdApplica"), QStringLiteral("&Applica"));
    c_.CmdDettagli = button(QStringLiteral("CmdDettagli"), QStringLiteral("&Dettagli"));
    c_.cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Stampa"));
    c_.cmdPrint->setIcon(QIcon(QStringLiteral(":/images/print.svg")));
    c_.cmdPdf = button(QStringLiteral("cmdPdf"), QStringLiteral("Esporta &PDF..."));
    c_.cmdMappa = button(QStringLiteral("cmdMappa"), QStringLiteral("&Mappa di resa"));
    // Checkable: down shows the yield map, up shows the monthly chart.
    c_.cmdMappa->setCheckable(true);
    c_.cmdMappa->setToolTip(QStringLiteral("Resa annua di ogni tilt e azimut in questa località"));
    connect(c_.cmdMappa, &QPushButton::toggled, this, [this](bool on) {
        // The lambda reads stkGrafici and picMappaResa, which are created further down. It runs
        // only on a toggle, after buildLayout has finished. The cast gives both branches of ?: the
        // common type QWidget*.
        c_.stkGrafici->setCurrentWidget(on ? static_cast<QWidget*>(c_.picMappaResa) : c_.MSChart1);
    });
    c_.cmdPdf->setIcon(QIcon(QStringLiteral(":/images/pdf.svg")));
    connect(c_.CmdDettagli, &QPushButton::clicked, this, &frmUno::CmdDettagli_Click);
    connect(c_.cmdPrint, &QPushButton::clicked, this, &frmUno::cmdPrint_Click);
    connect(c_.cmdPdf, &QPushButton::clicked, this, &frmUno::cmdPdf_Click);
    // OK comes before Annulla, on screen and for Tab.
    c_.cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    c_.CmdCancel = button(QStringLiteral("CmdCancel"), QStringLiteral("A&nnulla"));
    connect(c_.cmdOK, &QPushButton::clicked, this, &frmUno::cmdOK_Click);
    connect(c_.cmdApplica, &QPushButton::clicked, this, &frmUno::cmdApplica_Click);
    connect(c_.CmdCancel, &QPushButton::clicked, this, &frmUno::CmdCancel_Click);

    c_.sbStatusBar = new PanelStatusBar(this);
    c_.sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    // Panel 1 takes the bar's spare width (stretch 1).
    c_.sbStatusBar->addPanel(QStringLiteral("Stato"), 1);
    // Panel 2: what the last command did to the archive ("Progetto «X» aggiornato.").
    c_.sbStatusBar->addPanel(QString());

    // Runs once, after all five boxes have their contents, so every control placed in them gets
    // the plain font and tight margins.
    for (QGroupBox* box : {site, customer, spacing, irradiation, plant}) {
        plainContents(box);
    }

    auto* top = new QHBoxLayout;
    // The top row splits its width 5:4:4 among site, customer and row spacing.
    top->addWidget(site, 5);
    top->addWidget(customer, 4);
    top->addWidget(spacing, 4);
    auto* middle = new QHBoxLayout;
    // Stretch 0 keeps the table at its own size; the chart stack, with stretch 1, takes the rest
    // of the row.
    middle->addWidget(irradiation, 0);
    // The monthly chart and the yield map share the place beside the table; the button
    // "Mappa di resa" switches between them.
    c_.picMappaResa = new YieldMapView(this);
    c_.stkGrafici = new QStackedWidget(this);
    c_.stkGrafici->setObjectName(QStringLiteral("stkGrafici"));
    // The chart is added first and so is the stack's initial page, matching cmdMappa starting
    // unchecked.
    c_.stkGrafici->addWidget(c_.MSChart1);
    c_.stkGrafici->addWidget(c_.picMappaResa);
    middle->addWidget(c_.stkGrafici, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c_.cmdApplica);
    buttons->addWidget(c_.CmdDettagli);
    buttons->addWidget(c_.cmdPrint);
    buttons->addWidget(c_.cmdPdf);
    buttons->addWidget(c_.cmdMappa);
    buttons->addStretch(1);
    buttons->addWidget(c_.cmdOK);
    buttons->addWidget(c_.CmdCancel);

    auto* layout = new QVBoxLayout(this);
    // Bottom margin 0, so the status bar sits on the window's lower edge.
    layout->setContentsMargins(6, 2, 6, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    // Only the middle row stretches: spare height goes to the table and the chart, not to the
    // plant or the buttons.
    layout->addLayout(middle, 1);
    layout->addWidget(plant);
    layout->addLayout(buttons);
    layout->addWidget(c_.sbStatusBar);
}

}  // namespace solvan::ui
