/*
 * Draws an offer as paginated A4 pages on a printer or into a PDF file. Each section function
 * feeds a Builder that turns headings, paragraphs, tables, charts and fixed boxes into Blocks,
 * each holding a measured height and a paint closure. renderOffer then places the blocks top to
 * bottom. It breaks before a block that would cross the footer, keeps headings with what follows
 * them, and repeats a table's heading row on the new page. Only then does it paint header, blocks
 * and footer page by page. Canvas converts points to device units for every measurement and
 * drawing call, so heights measured while building match what is painted.
 */
#include "report/offerreport.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>

namespace solvan::report {

namespace {

const QLocale& italian() {
    // Built once on first use; every number the report prints goes through this locale, so
    // decimals take a comma and thousands a dot.
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

// Up to `decimals` digits, trailing zeros dropped: "10", "0,5", "96.000".
QString formatShort(double value, int decimals) {
    // formatShort(0.50, 2) gets "0,50" and chops it to "0,5"; formatShort(10.00, 2) loses both
    // zeros and then the comma, giving "10". With decimals 0 nothing is chopped, so "100" keeps
    // its zeros.
    QString text = formatNumber(value, decimals);
    if (decimals > 0) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char(','))) {
            text.chop(1);
        }
    }
    if (text == QLatin1String("-0")) {
        text = QStringLiteral("0");
    }
    return text;
}

QString dash() {
    // The placeholder printed for any value that is missing, not given or not finite.
    return QStringLiteral("—");
}

// --- Page geometry, in points (1/72 in) --------------------------------------------------------

constexpr double kMargin = 15.0 / 25.4 * 72.0;  // 15 mm on every side
// Added below a block only when its gapAfter is set, so the lines of one paragraph and the rows of
// one table sit flush.
constexpr double kGap = 6;                      // between blocks
// Headings, their rules, table heading rows and the plain cash-flow curve.
const QColor kAccent(0x1a, 0x4f, 0x9c);
// Table grid lines and the footer rule.
const QColor kRule(0x99, 0x99, 0x99);
// Background of total rows.
const QColor kShade(0xec, 0xf1, 0xf8);
// Background of the chosen roof total and of the battery row in the self-consumption table.
const QColor kChosen(0xdc, 0xf0, 0xdc);
// Text colour of the result and reason cells of a failed check.
const QColor kBroken(0xb0, 0x1c, 0x1c);

// The painter with the page's coordinates in points. Drawing happens in device units (the PDF
// writer's 1200 dpi) so that the glyph advances come from the font at its true size, not from
// a small hinted size scaled up.
class Canvas {
public:
    // Wraps a painter whose unit is the device's pixel. k_ is device units per point: at the PDF
    // writer's 1200 dpi it is 1200/72 ≈ 16.67, so the 15 mm margin of about 42.5 pt becomes about
    // 709 device units.
    Canvas(QPainter& painter, QPaintDevice& device)
        : p_(painter), device_(device), k_(device.logicalDpiX() / 72.0) {}

    QPainter& painter() { return p_; }
    double k() const { return k_; }

    QFont font(double size, bool bold = false, bool italic = false) const {
        // Every font asks for DejaVu Sans; where it is missing, Qt substitutes another family and
        // all measured heights follow that one.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        // No ligatures: "ff" and "fi" must come back from the PDF as two letters, or "Offerta"
        // and "finanziaria" are not found by a text search.
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }

    QRectF dev(const QRectF& r) const {
        // Scales position and size alike; the drawing methods go through it, while the measuring
        // methods divide by k_ to give points back.
        return {r.x() * k_, r.y() * k_, r.width() * k_, r.height() * k_};
    }
    QPointF dev(const QPointF& pt) const { return pt * k_; }

    // Metrics are taken on the device itself, so a height in points matches what is later drawn at
    // device resolution.
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, &device_).height() / k_; }
    double width(const QFont& f, const QString& text) const {
        return QFontMetricsF(f, &device_).horizontalAdvance(text) / k_;
    }
    // The lines of `text` wrapped at word boundaries within `w` points; '\n' starts a line.
    QStringList wrap(const QFont& f, double w, const QString& text) const {
        // Each '\n'-separated part gets its own QTextLayout, with the line width given in device
        // units. A word wider than the line is broken inside, and each line is trimmed of the
        // space it broke at. An empty part adds an empty entry, so a blank line in the notes still
        // takes a line.
        QStringList lines;
        for (const QString& part : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(part, f, &device_);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(w * k_);
                lines << part.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
            if (part.isEmpty()) {
                lines << QString();
            }
        }
        return lines;
    }
    // Height of `text` wrapped at `width` points.
    double wrappedHeight(const QFont& f, double w, const QString& text) const {
        // Empty text still counts one line, so an empty table cell keeps its row at least one line
        // tall.
        if (text.isEmpty()) {
            return lineHeight(f);
        }
        const QRectF r = QFontMetricsF(f, &device_)
                             .boundingRect(QRectF(0, 0, w * k_, 1e7), Qt::TextWordWrap, text);
        return r.height() / k_;
    }

    void text(const QRectF& r, int flags, const QString& text, const QFont& f,
              const QColor& color = Qt::black) {
        // The rectangle is in points; flags are Qt alignment and wrap flags.
        p_.setFont(f);
        p_.setPen(color);
        p_.drawText(dev(r), flags, text);
    }
    void line(double x1, double y1, double x2, double y2, double w, const QColor& color,
              Qt::PenStyle style = Qt::SolidLine) {
        // Width in points like every other length; flat caps keep a rule from overhanging its end
        // points by half its width.
        QPen pen(color, w * k_, style);
        pen.setCapStyle(Qt::FlatCap);
        p_.setPen(pen);
        p_.drawLine(dev(QPointF(x1, y1)), dev(QPointF(x2, y2)));
    }
    void fill(const QRectF& r, const QColor& color) { p_.fillRect(dev(r), color); }
    void frame(const QRectF& r, double w, const QColor& color) {
        p_.setPen(QPen(color, w * k_));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(dev(r));
    }

private:
    QPainter& p_;
    QPaintDevice& device_;
    double k_;
};

// --- Blocks ----------------------------------------------------------------------------------

// A piece of the body that stays whole on one page: its height and how to draw it with its
// top at y, across the body's width.
struct Block {
    // Height in points, fixed when the block is built; pagination never measures the content
    // again.
    double height = 0;
    // Called with the block's top-left corner and the body width in points. A table's heading row
    // may be painted on several pages, so painting must not assume it runs once.
    std::function<void(Canvas&, double x, double y, double width)> paint;
    bool keepWithNext = false;  // a heading: never the last block of a page
    int repeat = -1;            // a table row: the heading row to draw again atop a new page
    // When set, renderOffer adds kGap below the block.
    bool gapAfter = true;
};

// Collects blocks in document order. The index that add returns is what keepWithNextFrom and a
// row's repeat refer to.
class Builder {
public:
    Builder(Canvas& canvas, double width) : c_(canvas), width_(width) {}

    std::vector<Block>& blocks() { return blocks_; }
    double width() const { return width_; }
    Canvas& canvas() { return c_; }

    int add(Block b) {
        blocks_.push_back(std::move(b));
        return int(blocks_.size()) - 1;
    }

    // The blocks added since `first` stay on one page with the block that follows them (a
    // title and its introduction with the chart or box they introduce).
    void keepWithNextFrom(int first) {
        // A negative first is clamped to 0, marking every block built so far.
        for (int i = std::max(0, first); i < int(blocks_.size()); ++i) {
            blocks_[std::size_t(i)].keepWithNext = true;
        }
    }

    void heading(const QString& title) {
        // Height is one line plus 5 pt; the title is bottom-aligned in the top h − 3 and the rule
        // lies 1 pt above the block's bottom.
        const QFont f = c_.font(11.5, true);
        const double h = c_.lineHeight(f) + 5;
        Block b;
        b.height = h;
        b.keepWithNext = true;
        b.paint = [f, title, h](Canvas& c, double x, double y, double w) {
            c.text(QRectF(x, y, w, h - 3), Qt::AlignLeft | Qt::AlignBottom, title, f, kAccent);
            c.line(x, y + h - 1, x + w, y + h - 1, 0.8, kAccent);
        };
        add(std::move(b));
    }

    // Text wrapped at the body's width, one block per line: a long text (the customer's
    // notes) runs on to the next page instead of over the footer.
    void paragraph(const QString& text, double size = 8.5, bool italic = false,
                   const QColor& color = Qt::black, bool bold = false, double indent = 0) {
        // Lines are wrapped at the body width minus the indent and drawn shifted by it; only the
        // last line carries the gap.
        const QFont f = c_.font(size, bold, italic);
        const double h = c_.lineHeight(f);
        const QStringList lines = c_.wrap(f, width_ - indent, text);
        for (int i = 0; i < lines.size(); ++i) {
            Block b;
            b.height = h;
            b.gapAfter = i == lines.size() - 1;
            b.paint = [f, line = lines[i], color, h, indent](Canvas& c, double x, double y,
                                                             double w) {
                c.text(QRectF(x + indent, y, w - indent, h), Qt::AlignLeft | Qt::AlignVCenter, line,
                       f, color);
            };
            add(std::move(b));
        }
    }

    struct Column {
        QString title;
        double weight = 1;
        Qt::Alignment align = Qt::AlignRight;
    };
    struct Row {
        Row() = default;
        Row(QStringList c, bool b = false, QColor bg = Qt::transparent)
            : cells(std::move(c)), bold(b), background(bg) {}
        QStringList cells;
        bool bold = false;
        QColor background = Qt::transparent;
        QList<int> red;  // cells written in the colour of a broken limit
    };

    // A table: a heading row (repeated on every page it runs onto, unless `titles` is false)
    // and one block per row. Cells wrap at word boundaries.
    void table(const QList<Column>& columns, const QList<Row>& rows, double size = 8,
               bool titles = true, bool grid = true) {
        // Columns share the body width by weight: weights 0.9 and 4.1 give 18% and 82%.
        double total = 0;
        for (const Column& col : columns) {
            total += col.weight;
        }
        // Widths and columns sit behind shared pointers, so every row closure refers to one copy
        // instead of holding its own.
        auto widths = std::make_shared<std::vector<double>>();
        for (const Column& col : columns) {
            widths->push_back(width_ * col.weight / total);
        }
        constexpr double pad = 2.5;
        const QFont normal = c_.font(size);
        const QFont bold = c_.font(size, true);

        // A row is as tall as its tallest wrapped cell plus 2.5 pt padding above and below; cells
        // beyond the column count are not measured.
        auto rowHeight = [&](const QStringList& cells, const QFont& f) {
            double h = c_.lineHeight(f);
            for (int i = 0; i < cells.size() && i < int(widths->size()); ++i) {
                h = std::max(h, c_.wrappedHeight(f, (*widths)[i] - 2 * pad, cells[i]));
            }
            return h + 2 * pad;
        };
        auto cols = std::make_shared<QList<Column>>(columns);
        auto paintRow = [widths, cols, grid](Canvas& c, double x, double y, double h,
                                             const QStringList& cells, const QFont& f,
                                             const QColor& bg, const QColor& fg,
                                             const QList<int>& red, bool head) {
            // A transparent background skips the fill; the fill spans the summed column widths,
            // not the w passed to paint.
            if (bg.alpha() > 0) {
                c.fill(QRectF(x, y, std::accumulate(widths->begin(), widths->end(), 0.0), h), bg);
            }
            double cx = x;
            for (int i = 0; i < int(widths->size()); ++i) {
                const double w = (*widths)[i];
                const QString text = i < cells.size() ? cells[i] : QString();
                // Heading cells are centred, body cells take their column's horizontal alignment,
                // and every cell is centred vertically.
                Qt::Alignment a = head ? Qt::AlignCenter : (*cols)[i].align;
                a = (a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
                c.text(QRectF(cx + pad, y + pad, w - 2 * pad, h - 2 * pad),
                       int(a) | Qt::TextWordWrap, text, f, red.contains(i) ? kBroken : fg);
                cx += w;
            }
            // The grid is only a rule under each row; facts tables pass false and draw none.
            if (grid) {
                c.line(x, y + h, cx, y + h, 0.4, kRule);
            }
        };

        // Stays -1 without titles, so body rows then carry repeat -1 and nothing is repeated after
        // a page break.
        int head = -1;
        if (titles) {
            QStringList names;
            for (const Column& col : columns) {
                names << col.title;
            }
            const double h = rowHeight(names, bold);
            Block b;
            b.height = h;
            // The heading row is kept with the first body row, so a table never starts with a lone
            // heading at a page's foot.
            b.keepWithNext = true;
            b.gapAfter = false;
            b.paint = [paintRow, names, bold, h](Canvas& c, double x, double y, double) {
                paintRow(c, x, y, h, names, bold, kAccent, Qt::white, {}, true);
            };
            head = add(std::move(b));
        }
        for (int r = 0; r < rows.size(); ++r) {
            // The row is copied into its closure, which outlives the rows list it came from.
            const Row row = rows[r];
            const QFont f = row.bold ? bold : normal;
            const double h = rowHeight(row.cells, f);
            Block b;
            b.height = h;
            b.repeat = head;
            // Only the last row gets the gap below the table.
            b.gapAfter = r == rows.size() - 1;
            b.paint = [paintRow, row, f, h](Canvas& c, double x, double y, double) {
                paintRow(c, x, y, h, row.cells, f, row.background, Qt::black, row.red, false);
            };
            add(std::move(b));
        }
    }

    // Label and value pairs, `pairs` per line.
    void facts(const QList<std::pair<QString, QString>>& items, double labelWeight = 0.9,
               double valueWeight = 1.6, int pairs = 2) {
        // Builds 2 × pairs label and value columns: with two pairs and weights 0.9 and 1.6 the
        // total is 5, so each label gets 18% of the width. Items are taken pairs at a time, each
        // label gains a colon, and a short last row leaves its remaining cells empty.
        QList<Column> columns;
        for (int i = 0; i < pairs; ++i) {
            columns << Column{QString(), labelWeight, Qt::AlignLeft}
                    << Column{QString(), valueWeight, Qt::AlignLeft};
        }
        QList<Row> rows;
        for (int i = 0; i < items.size(); i += pairs) {
            Row row;
            for (int j = i; j < i + pairs; ++j) {
                if (j < items.size()) {
                    row.cells << items[j].first + QStringLiteral(":") << items[j].second;
                }
            }
            rows << row;
        }
        // No heading row and no grid: a facts list is a borderless table at 8.5 pt.
        table(columns, rows, 8.5, false, false);
    }

    void spacer(double h) {
        // A blank block of fixed height with no gap after it, used between the parameter and
        // result lists.
        Block b;
        b.height = h;
        b.gapAfter = false;
        b.paint = [](Canvas&, double, double, double) {};
        add(std::move(b));
    }

private:
    Canvas& c_;
    double width_;
    std::vector<Block> blocks_;
};

// --- Charts ----------------------------------------------------------------------------------

// Round steps 1, 2, 5 · 10^n giving about `count` intervals over lo … hi.
double niceStep(double lo, double hi, int count) {
    // For lo 0, hi 5.3 and count 5, raw is 1.06 and mag is 1; 1 is too small, so the step is 2.
    // The floor on the span keeps log10 defined when hi equals lo.
    const double span = std::max(hi - lo, 1e-9);
    const double raw = span / count;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= m * mag) {
            return m * mag;
        }
    }
    return 10 * mag;
}

const std::array<const char*, 12> kMesi{"Gen", "Feb", "Mar", "Apr", "Mag", "Giu",
                                        "Lug", "Ago", "Set", "Ott", "Nov", "Dic"};

// Monthly bars: horizontal and tilted daily irradiation side by side.
void paintIrradiationChart(Canvas& c, const OfferData& o, const QRectF& area) {
    // The axis top is the largest monthly value, at least 1, rounded up to whole steps: a peak of
    // 6.3 gives step 2 and top 8.
    const QFont f = c.font(7);
    double top = 0;
    for (int m = 0; m < 12; ++m) {
        top = std::max({top, o.irrOrizzontale[m], o.irrInclinata[m]});
    }
    const double step = niceStep(0, std::max(top, 1.0), 5);
    top = std::ceil(std::max(top, 1.0) / step) * step;

    const double legend = 12;
    // 30 pt at the left for tick labels, a 12 pt legend strip plus 4 pt above the plot, and 14 pt
    // below it for the month names.
    const double left = area.left() + 30, right = area.right() - 4;
    const double plotTop = area.top() + legend + 4, bottom = area.bottom() - 14;
    // Maps 0 to the bottom line and top to plotTop; top cannot be 0 after the max with 1.
    auto yOf = [&](double v) { return bottom - (bottom - plotTop) * v / top; };

    // Runs to top + step/2 so that drift in the repeated additions cannot drop the last gridline.
    for (double v = 0; v <= top + step / 2; v += step) {
        const double y = yOf(v);
        c.line(left, y, right, y, 0.3, QColor(0xdd, 0xdd, 0xdd));
        c.text(QRectF(area.left(), y - 5, 27, 10), Qt::AlignRight | Qt::AlignVCenter,
               formatShort(v, 2), f);
    }
    const QColor horizontal(0x9a, 0xa8, 0xb8), tilted(0xf2, 0x91, 0x00);
    // Each month gets a twelfth of the plot width; its two bars, each 36% of the slot, start 12%
    // in and leave 16% as a gap.
    const double slot = (right - left) / 12;
    for (int m = 0; m < 12; ++m) {
        const double x = left + slot * m;
        const double bw = slot * 0.36;
        const double x1 = x + slot * 0.12;
        c.fill(QRectF(x1, yOf(o.irrOrizzontale[m]), bw, bottom - yOf(o.irrOrizzontale[m])),
               horizontal);
        c.fill(QRectF(x1 + bw, yOf(o.irrInclinata[m]), bw, bottom - yOf(o.irrInclinata[m])),
               tilted);
        c.text(QRectF(x, bottom + 2, slot, 10), Qt::AlignCenter, QString::fromUtf8(kMesi[m]), f);
    }
    c.line(left, bottom, right, bottom, 0.6, Qt::black);
    c.line(left, plotTop, left, bottom, 0.6, Qt::black);

    // Legend and unit.
    c.text(QRectF(area.left(), area.top(), 120, legend), Qt::AlignLeft | Qt::AlignVCenter,
           QStringLiteral("kWh/m² al giorno"), f);
    // The legend entries start 150 pt in, after the unit label, and stand 120 pt apart.
    double lx = area.left() + 150;
    for (const auto& [name, color] : {std::pair{QStringLiteral("Piano orizzontale"), horizontal},
                                      std::pair{QStringLiteral("Piano dei moduli"), tilted}}) {
        c.fill(QRectF(lx, area.top() + 3, 8, 6), color);
        c.text(QRectF(lx + 11, area.top(), 110, legend), Qt::AlignLeft | Qt::AlignVCenter, name, f);
        lx += 120;
    }
}

// The estimated energy of each month: produced, self-consumed (directly or through the battery)
// and exported, kWh, three bars a month.
void paintSelfConsumptionChart(Canvas& c, const selfconsumption::Bilancio& b, const QRectF& area) {
    const QFont f = c.font(7);
    // Same scale scheme as the irradiation chart, over the largest of the three monthly flows;
    // tick labels have no decimals and 34 pt are left for them.
    double top = 0;
    for (const selfconsumption::Flussi& m : b.mesi) {
        top = std::max({top, m.produzione, m.autoconsumata, m.immessa});
    }
    const double step = niceStep(0, std::max(top, 1.0), 5);
    top = std::ceil(std::max(top, 1.0) / step) * step;

    const double legend = 12;
    const double left = area.left() + 34, right = area.right() - 4;
    const double plotTop = area.top() + legend + 4, bottom = area.bottom() - 14;
    auto yOf = [&](double v) { return bottom - (bottom - plotTop) * v / top; };
    for (double v = 0; v <= top + step / 2; v += step) {
        const double y = yOf(v);
        c.line(left, y, right, y, 0.3, QColor(0xdd, 0xdd, 0xdd));
        c.text(QRectF(area.left(), y - 5, 31, 10), Qt::AlignRight | Qt::AlignVCenter,
               formatShort(v, 0), f);
    }
    const std::array<std::pair<QString, QColor>, 3> series{{
        {QStringLiteral("Prodotta"), QColor(0xf0, 0xb4, 0x29)},
        {QStringLiteral("Autoconsumata"), QColor(0x2e, 0x86, 0x4b)},
        {QStringLiteral("Immessa in rete"), QColor(0x3b, 0x6e, 0xa8)},
    }};
    const double slot = (right - left) / 12;
    for (int m = 0; m < 12; ++m) {
        // Reads b.mesi at indices 0 to 11, one slot per month.
        const selfconsumption::Flussi& v = b.mesi[std::size_t(m)];
        const std::array<double, 3> values{v.produzione, v.autoconsumata, v.immessa};
        const double x = left + slot * m;
        // Three bars of 26% of the slot, starting 11% in.
        const double bw = slot * 0.26;
        for (std::size_t k = 0; k < 3; ++k) {
            const double x1 = x + slot * 0.11 + bw * double(k);
            c.fill(QRectF(x1, yOf(values[k]), bw, bottom - yOf(values[k])), series[k].second);
        }
        c.text(QRectF(x, bottom + 2, slot, 10), Qt::AlignCenter, QString::fromUtf8(kMesi[m]), f);
    }
    c.line(left, bottom, right, bottom, 0.6, Qt::black);
    c.line(left, plotTop, left, bottom, 0.6, Qt::black);
    c.text(QRectF(area.left(), area.top(), 120, legend), Qt::AlignLeft | Qt::AlignVCenter,
           QStringLiteral("kWh al mese"), f);
    double lx = area.left() + 120;
    for (const auto& [name, color] : series) {
        c.fill(QRectF(lx, area.top() + 3, 8, 6), color);
        c.text(QRectF(lx + 11, area.top(), 100, legend), Qt::AlignLeft | Qt::AlignVCenter, name, f);
        lx += 105;
    }
}

// The cumulative cash flow over the years, plain and discounted, crossing zero at the payback.
void paintCashFlowChart(Canvas& c, const finance::Result& r, const QRectF& area) {
    const QFont f = c.font(7);
    // Without yearly flows nothing is drawn and the chart's block stays blank.
    if (r.flussi.empty()) {
        return;
    }
    // Both bounds start at 0, so the zero line always lies inside the range.
    double lo = 0, hi = 0;
    for (const finance::YearFlow& y : r.flussi) {
        lo = std::min({lo, y.cumulato, y.cumulato_attualizzato});
        hi = std::max({hi, y.cumulato, y.cumulato_attualizzato});
    }
    // For flows from −12000 to 20000 the raw step is about 5333, which rounds up to 10000, so the
    // axis runs from −20000 to 20000.
    const double step = niceStep(lo, hi, 6);
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // Keeps a nonzero span when every value is 0, so yOf never divides by zero.
    if (hi - lo < step) {
        hi = lo + step;
    }
    // The horizon is the year of the last flow.
    const int years = r.flussi.back().anno;

    const double legend = 12;
    const double left = area.left() + 48, right = area.right() - 6;
    const double plotTop = area.top() + legend + 4, bottom = area.bottom() - 24;
    // The max with 1 avoids a division by zero when the only flow is year 0.
    auto xOf = [&](double year) { return left + (right - left) * year / std::max(years, 1); };
    auto yOf = [&](double v) { return bottom - (bottom - plotTop) * (v - lo) / (hi - lo); };

    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yOf(v);
        // The gridline nearest 0 is drawn heavier and labelled 0; the step/2 tolerance absorbs the
        // drift of repeated additions.
        const bool zero = std::abs(v) < step / 2;
        c.line(left, y, right, y, zero ? 0.8 : 0.3, zero ? Qt::black : QColor(0xdd, 0xdd, 0xdd));
        c.text(QRectF(area.left(), y - 5, 45, 10), Qt::AlignRight | Qt::AlignVCenter,
               formatNumber(std::abs(v) < step / 2 ? 0.0 : v, 0), f);
    }
    // Ticks fall every 1, 5 or 10 years by horizon, and the last year always gets one: 12 years
    // gives 0, 5, 10 and 12.
    const int tick = years <= 10 ? 1 : (years <= 30 ? 5 : 10);
    for (int y = 0; y <= years; ++y) {
        if (y % tick == 0 || y == years) {
            c.line(xOf(y), bottom, xOf(y), bottom + 3, 0.5, Qt::black);
            c.text(QRectF(xOf(y) - 12, bottom + 3, 24, 10), Qt::AlignCenter, QString::number(y), f);
        }
    }
    c.text(QRectF(left, bottom + 12, right - left, 10), Qt::AlignCenter, QStringLiteral("anni"), f);
    c.line(left, plotTop, left, bottom, 0.6, Qt::black);

    const QColor plain = kAccent, discounted(0xf2, 0x91, 0x00);
    // The pointer to member picks which cumulative field to plot. Points go straight into device
    // units, so the pen width is scaled by k by hand.
    auto series = [&](double finance::YearFlow::*field, const QColor& color, Qt::PenStyle style) {
        QPainterPath path;
        bool first = true;
        for (const finance::YearFlow& y : r.flussi) {
            const QPointF pt = c.dev(QPointF(xOf(y.anno), yOf(y.*field)));
            if (std::exchange(first, false)) {
                path.moveTo(pt);
            } else {
                path.lineTo(pt);
            }
        }
        QPen pen(color, 1.4 * c.k(), style);
        pen.setJoinStyle(Qt::RoundJoin);
        c.painter().setPen(pen);
        c.painter().setBrush(Qt::NoBrush);
        c.painter().drawPath(path);
    };
    series(&finance::YearFlow::cumulato, plain, Qt::SolidLine);
    series(&finance::YearFlow::cumulato_attualizzato, discounted, Qt::DashLine);

    // The payback line is drawn only when the analysis found one inside the horizon.
    if (r.rientro) {
        const double x = xOf(*r.rientro);
        c.line(x, plotTop, x, bottom, 0.6, QColor(0x2e, 0x7d, 0x32), Qt::DashLine);
        c.text(QRectF(x + 3, plotTop, 120, 10), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("rientro: %1 anni").arg(formatNumber(*r.rientro, 1)), f,
               QColor(0x2e, 0x7d, 0x32));
    }

    c.text(QRectF(area.left(), area.top(), 60, legend), Qt::AlignLeft | Qt::AlignVCenter,
           QStringLiteral("€"), f);
    double lx = area.left() + 150;
    for (const auto& [name, color] :
         {std::pair{QStringLiteral("Flusso cumulato"), plain},
          std::pair{QStringLiteral("Flusso cumulato attualizzato"), discounted}}) {
        c.line(lx, area.top() + legend / 2, lx + 14, area.top() + legend / 2, 1.4, color);
        c.text(QRectF(lx + 18, area.top(), 140, legend), Qt::AlignLeft | Qt::AlignVCenter, name, f);
        lx += 160;
    }
}

// --- Sections --------------------------------------------------------------------------------

QString coordinates(const OfferData& o) {
    // Each coordinate is printed as its absolute value to four decimals, with S for a negative
    // latitude and O for a negative longitude.
    return QStringLiteral("%1° %2, %3° %4")
        .arg(formatNumber(std::abs(o.latitudine), 4),
             o.latitudine >= 0 ? QStringLiteral("N") : QStringLiteral("S"),
             formatNumber(std::abs(o.longitudine), 4),
             o.longitudine >= 0 ? QStringLiteral("E") : QStringLiteral("O"));
}

QString orNotGiven(double value, const QString& text) {
    // Zero or negative counts as not given, so a consumption of 0 prints "non indicato".
    return value > 0 ? text : QStringLiteral("non indicato");
}

void customerAndSite(Builder& b, const OfferData& o) {
    b.heading(QStringLiteral("Cliente e sito"));
    b.facts({
        {QStringLiteral("Cliente"), o.cliente},
        {QStringLiteral("Località"), o.localita},
        {QStringLiteral("Coordinate"), coordinates(o)},
        {QStringLiteral("Altitudine"),
         QStringLiteral("%1 m s.l.m.").arg(formatShort(o.altitudine, 1))},
        {QStringLiteral("Inclinazione (tilt)"), QStringLiteral("%1°").arg(formatShort(o.tilt, 2))},
        {QStringLiteral("Azimut"),
         QStringLiteral("%1° (0° = sud, negativo verso est)").arg(formatShort(o.azimut, 2))},
        {QStringLiteral("Albedo"),
         o.superficie.isEmpty()
             ? formatNumber(o.albedo, 2)
             : QStringLiteral("%1 (%2)").arg(formatNumber(o.albedo, 2), o.superficie)},
        {QStringLiteral("Consumo annuo"),
         orNotGiven(o.consumo, QStringLiteral("%1 kWh").arg(formatShort(o.consumo, 1)))},
        {QStringLiteral("Potenza impegnata"),
         orNotGiven(o.potenzaImpegnata,
                    QStringLiteral("%1 kW").arg(formatShort(o.potenzaImpegnata, 2)))},
        {QStringLiteral("Superficie disponibile"),
         orNotGiven(o.superficieDisponibile,
                    QStringLiteral("%1 m²").arg(formatShort(o.superficieDisponibile, 2)))},
    });
    QList<std::pair<QString, QString>> wide;
    // The provenance gets a row of its own with a 0.9 to 4.1 split, instead of sharing a line with
    // another pair.
    wide << std::pair{QStringLiteral("Provenienza dell'irraggiamento"),
                      o.provenienza.isEmpty() ? dash() : o.provenienza};
    QList<Builder::Row> rows;
    for (const auto& [label, value] : wide) {
        rows << Builder::Row{{label + QStringLiteral(":"), value}};
    }
    b.table({{QString(), 0.9, Qt::AlignLeft}, {QString(), 4.1, Qt::AlignLeft}}, rows, 8.5, false,
            false);
    // Notes appear only when not blank, indented by 2.5 pt, the same as the table cells' padding.
    if (!o.note.trimmed().isEmpty()) {
        b.paragraph(QStringLiteral("Note: ") + o.note.trimmed(), 8.5, false, Qt::black, false, 2.5);
    }
}

void irradiation(Builder& b, const OfferData& o) {
    b.heading(QStringLiteral("Irraggiamento e producibilità"));
    b.paragraph(QStringLiteral("Irraggiamento medio giornaliero di ogni mese [kWh/m² al giorno]; "
                               "la colonna Anno è la somma dell'anno [kWh/m²]."),
                8);
    // A wide name column, twelve month columns, then the year's sum and the mean.
    QList<Builder::Column> cols{{QString(), 3.1, Qt::AlignLeft}};
    for (const char* m : kMesi) {
        cols << Builder::Column{QString::fromUtf8(m), 1.15};
    }
    cols << Builder::Column{QStringLiteral("Anno"), 1.9}
         << Builder::Column{QStringLiteral("Media"), 1.3};
    auto row = [](const QString& name, const std::array<double, 12>& v, double sum, double mean) {
        Builder::Row r;
        r.cells << name;
        for (double x : v) {
            r.cells << formatNumber(x, 2);
        }
        r.cells << formatNumber(sum, 2) << formatNumber(mean, 2);
        return r;
    };
    b.table(cols,
            {row(QStringLiteral("Piano orizzontale"), o.irrOrizzontale, o.sommaOrizzontale,
                 o.mediaOrizzontale),
             row(QStringLiteral("Piano dei moduli"), o.irrInclinata, o.sommaInclinata,
                 o.mediaInclinata)},
            7);

    Block chart;
    chart.height = 165;
    // Holds o by reference, which stays valid because every block is painted inside renderOffer
    // while o is still in scope.
    chart.paint = [&o](Canvas& c, double x, double y, double w) {
        paintIrradiationChart(c, o, QRectF(x, y, w, 165));
    };
    b.add(std::move(chart));

    // The hours are printed as text taken from the design; an empty text gives a dash.
    QString hours = o.oreEquivalenti.trimmed();
    b.facts({{QStringLiteral("Energia annua prodotta"),
              o.energiaAnnua > 0 ? QStringLiteral("%1 kWh").arg(formatNumber(o.energiaAnnua, 1))
                                 : QStringLiteral("nessuna (impianto senza potenza)")},
             {QStringLiteral("Ore equivalenti medie giornaliere"),
              hours.isEmpty() ? dash() : QStringLiteral("%1 h").arg(hours)}},
            1.7, 0.8);
}

void rowSpacing(Builder& b, const OfferData& o) {
    b.heading(QStringLiteral("Distanza tra le file"));
    const Spaziatura& s = o.spaziatura;
    auto metres = [](const std::optional<double>& v) {
        return v ? QStringLiteral("%1 m").arg(formatNumber(*v, 2)) : dash();
    };
    const QString module =
        QStringLiteral("Modulo [mm]: %1").arg(s.modulo.isEmpty() ? dash() : s.modulo);
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("L, lunghezza del modulo"), metres(s.L)},
        {QStringLiteral("A, altezza del bordo superiore"), metres(s.A)},
        {QStringLiteral("D, distanza tra le file"), metres(s.D)},
        {QStringLiteral("D/L"), s.DL ? formatNumber(*s.DL, 2) : dash()},
        {QStringLiteral("Altezza solare, 21 dicembre"),
         QStringLiteral("%1°").arg(formatNumber(s.altezzaSolare, 2))},
    };
    const QString note = QStringLiteral(
        "Distanza D tra le file perché la fila anteriore non ombreggi quella posteriore a "
        "mezzogiorno del solstizio d'inverno.");

    // Measured here instead of through Builder helpers, because text and sketch share one block:
    // the left half holds the text, and the sketch fills the rest after a 10 pt gutter at a
    // 260:120 aspect ratio.
    Canvas& c = b.canvas();
    const QFont label = c.font(8.5), value = c.font(8.5, true), small = c.font(7.5, false, true);
    const double line = c.lineHeight(label) + 3;
    const double textWidth = b.width() * 0.5;
    const double sketchW = b.width() - textWidth - 10, sketchH = sketchW * 120.0 / 260.0;
    const double noteH = c.wrappedHeight(small, textWidth, note);
    // The block is as tall as the taller of the sketch and the text column: the module line, five
    // item lines, 4 pt and the note.
    const double h = std::max(line * (items.size() + 1) + 4 + noteH, sketchH);

    Block block;
    block.height = h;
    // Everything is captured by value, fonts included, since the closure runs after rowSpacing
    // returns.
    block.paint = [=](Canvas& c, double x, double y, double w) {
        double ty = y;
        c.text(QRectF(x, ty, textWidth, line), Qt::AlignLeft | Qt::AlignVCenter, module, value);
        ty += line;
        for (const auto& [k, v] : items) {
            c.text(QRectF(x, ty, textWidth * 0.7, line), Qt::AlignLeft | Qt::AlignVCenter,
                   k + QStringLiteral(":"), label);
            c.text(QRectF(x + textWidth * 0.7, ty, textWidth * 0.3, line),
                   Qt::AlignRight | Qt::AlignVCenter, v, value);
            ty += line;
        }
        c.text(QRectF(x, ty + 4, textWidth, noteH), Qt::AlignLeft | Qt::TextWordWrap, note, small,
               QColor(0x44, 0x44, 0x44));
        // The SVG is loaded at each paint; if it does not load, the sketch is skipped and the text
        // still prints.
        QSvgRenderer sketch(QStringLiteral(":/report/images/row-spacing.svg"));
        if (sketch.isValid()) {
            sketch.render(&c.painter(), c.dev(QRectF(x + w - sketchW, y, sketchW, sketchH)));
        }
    };
    b.add(std::move(block));
}

QString phaseName(int i) {
    // Phase indices 0, 1 and 2 print as L1, L2 and L3.
    return QStringLiteral("L%1").arg(i + 1);
}

void plant(Builder& b, const OfferData& o) {
    b.heading(QStringLiteral("Impianto per fase"));
    const QList<Builder::Column> cols{
        {QStringLiteral("Fase"), 0.8, Qt::AlignCenter},
        {QStringLiteral("Kit"), 3.6, Qt::AlignLeft},
        {QStringLiteral("N. kit"), 0.9},
        {QStringLiteral("Moduli"), 1.0},
        {QStringLiteral("Stringhe"), 1.1},
        {QStringLiteral("Inverter"), 1.1},
        {QStringLiteral("Potenza [W]"), 1.4},
        {QStringLiteral("Superficie [m²]"), 1.5},
        {QStringLiteral("Energia [kWh/anno]"), 1.8},
    };
    QList<Builder::Row> rows;
    for (int i = 0; i < 3; ++i) {
        const Fase& f = o.fasi[i];
        // An empty kit name marks a phase without a kit.
        if (f.kit.isEmpty()) {
            rows << Builder::Row{{phaseName(i), QStringLiteral("nessun kit"), dash(), dash(),
                                  dash(), dash(), dash(), dash(), dash()}};
            continue;
        }
        rows << Builder::Row{
            {phaseName(i), f.kit, QString::number(f.quantita), QString::number(f.moduli),
             QString::number(f.stringhe), QString::number(f.inverter), formatNumber(f.potenza, 0),
             formatNumber(f.area, 2), f.energia > 0 ? formatNumber(f.energia, 1) : dash()}};
    }
    // potenzaTotale is multiplied by 1000 for the W column, while the sentence below prints it as
    // kWp, so it is held in kW.
    Builder::Row total{
        {QStringLiteral("Totale"), QString(), QString(), QString::number(o.moduliTotali),
         QString::number(o.stringheTotali), QString::number(o.inverterTotali),
         formatNumber(o.potenzaTotale * 1000, 0), formatNumber(o.areaTotale, 2),
         o.energiaAnnua > 0 ? formatNumber(o.energiaAnnua, 1) : dash()},
        true,
        kShade};
    rows << total;
    b.table(cols, rows, 7.5);
    b.paragraph(QStringLiteral("Potenza di picco dell'impianto: %1 kWp.")
                    .arg(formatNumber(o.potenzaTotale, 2)));
}

void composition(Builder& b, const OfferData& o) {
    const Composizione& k = o.composizione;
    b.heading(QStringLiteral("Composizione e prezzi"));
    const QList<Builder::Column> cols{
        {QStringLiteral("Voce"), 3.4, Qt::AlignLeft},
        {QStringLiteral("L1"), 1.4},
        {QStringLiteral("L2"), 1.4},
        {QStringLiteral("L3"), 1.4},
        {QStringLiteral("Totale"), 1.6},
    };
    // Builds one price row from a pointer to member: the three phase values, then the total.
    auto line = [&](const QString& name, double PrezziFase::*field) {
        Builder::Row r;
        r.cells << name;
        for (const PrezziFase& f : k.fasi) {
            r.cells << formatEuro(f.*field);
        }
        r.cells << formatEuro(k.totale.*field);
        return r;
    };
    // Any roof type other than Falda counts as terrazzo in the rows and the closing sentence.
    const bool falda = k.scelto == finance::Tetto::Falda;
    // Roof totals span the phase columns as blanks; an empty total prints "fuori intervallo", and
    // the chosen one is shaded green.
    auto grand = [&](const QString& name, const std::optional<double>& v, bool chosen) {
        Builder::Row r;
        r.cells << (chosen ? name + QStringLiteral(" — scelto per l'offerta") : name) << QString()
                << QString() << QString()
                << (v ? formatEuro(*v) : QStringLiteral("fuori intervallo"));
        r.bold = true;
        r.background = chosen ? kChosen : kShade;
        return r;
    };
    b.table(
        cols,
        {line(QStringLiteral("Moduli"), &PrezziFase::moduli),
         line(QStringLiteral("Inverter"), &PrezziFase::inverter),
         line(QStringLiteral("Strutture per tetto a falda"), &PrezziFase::struttureFalda),
         line(QStringLiteral("Strutture per terrazzo"), &PrezziFase::struttureTerrazzo),
         grand(QStringLiteral("Totale tetto a falda (moduli, inverter, strutture)"), k.totaleFalda,
               falda),
         grand(QStringLiteral("Totale terrazzo (moduli, inverter, strutture)"), k.totaleTerrazzo,
               !falda),
         line(QStringLiteral("Prezzo di listino dei kit, tetto a falda"), &PrezziFase::kitFalda),
         line(QStringLiteral("Prezzo di listino dei kit, terrazzo"), &PrezziFase::kitTerrazzo)},
        7.5);
    b.paragraph(QStringLiteral("Tipo di tetto dell'offerta: %1. Prezzi in euro, IVA esclusa.")
                    .arg(falda ? QStringLiteral("a falda") : QStringLiteral("terrazzo")));
}

void limits(Builder& b, const OfferData& o) {
    b.heading(QStringLiteral("Verifica dei limiti di progetto"));
    // An empty list prints the not-run sentence, whatever the reason it is empty.
    if (o.verifiche.empty()) {
        b.paragraph(QStringLiteral("Verifiche non eseguite: l'impianto non ha potenza."));
        return;
    }
    QList<Builder::Row> rows;
    for (const Verifica& v : o.verifiche) {
        Builder::Row r{{v.nome,
                        v.superato ? QStringLiteral("superato") : QStringLiteral("rispettato"),
                        v.superato ? v.messaggio : QString()}};
        if (v.superato) {
            // Cells 1 and 2, the result and the reason, take the broken-limit colour.
            r.red = {1, 2};
        }
        rows << r;
    }
    b.table({{QStringLiteral("Verifica"), 2.2, Qt::AlignLeft},
             {QStringLiteral("Esito"), 1.1, Qt::AlignCenter},
             {QStringLiteral("Motivo"), 5.0, Qt::AlignLeft}},
            rows, 8);
    const auto broken = std::count_if(o.verifiche.begin(), o.verifiche.end(),
                                      [](const Verifica& v) { return v.superato; });
    b.paragraph(
        broken == 0
            ? QStringLiteral("Tutti i limiti di progetto sono rispettati.")
            : QStringLiteral("Limiti superati: %1 su %2.").arg(broken).arg(o.verifiche.size()));
}

QString years(const std::optional<double>& v, double horizon) {
    return v ? QStringLiteral("%1 anni").arg(formatNumber(*v, 1))
             : QStringLiteral("oltre l'orizzonte di %1 anni").arg(formatShort(horizon, 0));
}

QString percentOf(double share) {
    return QStringLiteral("%1 %").arg(formatNumber(share * 100, 0));
}

// The estimated self-consumption: the yearly shares without and with the battery, the
// cautious figure beside them, the monthly chart of the balance the analysis uses.
void selfConsumption(Builder& b, const OfferData& o) {
    // The index of the heading lets keepWithNextFrom bind the heading and the introduction's lines
    // to the chart.
    const int first = int(b.blocks().size());
    b.heading(QStringLiteral("Autoconsumo stimato"));
    const selfconsumption::Stima& s = o.autoconsumo;
    if (!s.disponibile) {
        // This branch returns before keepWithNextFrom, so only the heading's own keepWithNext
        // holds it to the paragraph.
        b.paragraph(s.motivo.isEmpty() ? QStringLiteral("Autoconsumo non stimato.") : s.motivo);
        return;
    }
    b.paragraph(QStringLiteral(
        "Stima dal progetto: produzione mensile dell'impianto, irraggiamento della località e "
        "profilo orario medio di consumo delle famiglie italiane della stessa classe di "
        "potenza impegnata (ARERA), con un ciclo di carica e scarica della batteria al giorno. "
        "La stima prudente dell'autosufficienza viene da misure su singole abitazioni, i cui "
        "consumi variano più di quelli medi: di solito è qualche punto più bassa."));
    b.keepWithNextFrom(first);
    // The monthly balance the analysis uses (with the battery when there is one).
    const selfconsumption::Bilancio& shown = s.conBatteria ? *s.conBatteria : s.senza;
    Block chart;
    chart.height = 160;
    // Capturing the reference by copy copies the whole balance into the closure.
    chart.paint = [shown](Canvas& c, double x, double y, double w) {
        paintSelfConsumptionChart(c, shown, QRectF(x, y, w, 160));
    };
    b.add(std::move(chart));
    QList<Builder::Row> rows;
    rows << Builder::Row{
        {QStringLiteral("Senza batteria"), percentOf(s.senza.scr), percentOf(s.senza.ssr),
         percentOf(s.prudente.ssrSenza), formatNumber(s.senza.anno.autoconsumata, 0),
         formatNumber(s.senza.anno.immessa, 0), formatNumber(s.senza.anno.prelevata, 0)}};
    if (s.conBatteria) {
        const selfconsumption::Bilancio& w = *s.conBatteria;
        rows << Builder::Row{
            {QStringLiteral("Con %1").arg(o.batteria.isEmpty() ? QStringLiteral("la batteria")
                                                               : o.batteria),
             percentOf(w.scr), percentOf(w.ssr), percentOf(s.prudente.ssrConBatteria.value_or(0)),
             formatNumber(w.anno.autoconsumata, 0), formatNumber(w.anno.immessa, 0),
             formatNumber(w.anno.prelevata, 0)},
            true,
            kChosen};
    }
    b.table({{QStringLiteral("Caso"), 1.8, Qt::AlignLeft},
             {QStringLiteral("Autoconsumo (della produzione)"), 1.1},
             {QStringLiteral("Autosufficienza (del consumo)"), 1.1},
             {QStringLiteral("Autosufficienza prudente"), 1.1},
             {QStringLiteral("Autoconsumata [kWh/anno]"), 1.1},
             {QStringLiteral("Immessa [kWh/anno]"), 1.0},
             {QStringLiteral("Prelevata [kWh/anno]"), 1.0}},
            rows, 7.5);
}

void financial(Builder& b, const OfferData& o) {
    b.heading(QStringLiteral("Analisi finanziaria"));
    if (!o.finanza) {
        // Without an analysis only the message and the tax-rate note are printed.
        b.paragraph(o.finanzaMessaggio.isEmpty()
                        ? QStringLiteral("Il progetto non produce energia: l'analisi finanziaria "
                                         "non è disponibile.")
                        : o.finanzaMessaggio);
        b.paragraph(o.notaAliquote, 8, true);
        return;
    }
    const finance::Parameters& p = o.finanza->parametri;
    const finance::Result& r = o.finanza->risultato;

    QList<std::pair<QString, QString>> params;
    params << std::pair{QStringLiteral("Tipo di tetto"), p.tetto == finance::Tetto::Falda
                                                             ? QStringLiteral("a falda")
                                                             : QStringLiteral("terrazzo")};
    // Each parameter is read through its pointer to member. Percent parameters are multiplied by
    // 100 and shown with up to two decimals, so 0.22 prints as "22 %". Values in €/kWh keep up to
    // four decimals, and the self-consumption share is replaced by the estimate when the analysis
    // used one.
    for (const finance::ParameterInfo& i : finance::parameterTable()) {
        const double v = p.*(i.field);
        const QString unit = QString::fromUtf8(i.unit);
        QString text = i.percent ? formatShort(v * 100, 2)
                                 : formatShort(v, QString(unit) == QStringLiteral("€/kWh") ? 4 : 2);
        if (!unit.isEmpty()) {
            text += QLatin1Char(' ') + unit;
        }
        if (QLatin1String(i.key) == QLatin1String("autoconsumo") && r.autoconsumoStimato) {
            text = QStringLiteral("stimata dal progetto, %1").arg(percentOf(r.autoconsumo));
        }
        params << std::pair{QString::fromUtf8(i.label), text};
    }
    // Reads the second yearly flow; with fewer than two flows the maintenance shown is 0.
    const double maintenance = r.flussi.size() > 1 ? r.flussi[1].manutenzione : 0;
    params << std::pair{
        QStringLiteral("Manutenzione annua (primo anno)"),
        p.manutenzione ? formatEuro(*p.manutenzione)
                       : QStringLiteral("%1 (1 % dell'investimento)").arg(formatEuro(maintenance))};
    b.paragraph(QStringLiteral("Parametri"), 9, false, Qt::black, true);
    b.facts(params, 1.7, 0.8);

    b.spacer(4);
    b.paragraph(QStringLiteral("Risultati"), 9, false, Qt::black, true);
    b.facts(
        {{QStringLiteral("Investimento (IVA inclusa)"), formatEuro(r.investimento)},
         {QStringLiteral("VAN"), formatEuro(r.van)},
         {QStringLiteral("TIR"), r.tir
                                     ? QStringLiteral("%1 %").arg(formatNumber(*r.tir * 100, 2))
                                     : QStringLiteral("non esiste (i flussi non cambiano segno)")},
         {QStringLiteral("LCOE"), QStringLiteral("%1 €/kWh").arg(formatNumber(r.lcoe, 4))},
         {QStringLiteral("Tempo di rientro"), years(r.rientro, p.anni)},
         {QStringLiteral("Tempo di rientro attualizzato"), years(r.rientro_attualizzato, p.anni)},
         {QStringLiteral("Quota autoconsumata"),
          QStringLiteral("%1 (%2)").arg(
              percentOf(r.autoconsumo),
              r.autoconsumoStimato ? QStringLiteral("stimata") : QStringLiteral("indicata"))}},
        1.5, 1.0);
    if (r.batteria) {
        // The battery's own payback is shown only when its extra saving was estimated.
        const finance::BatteryEffect& e = *r.batteria;
        b.facts({{QStringLiteral("Batteria (IVA inclusa)"), formatEuro(e.investimento)},
                 {QStringLiteral("Risparmio in più il primo anno"),
                  e.risparmio ? formatEuro(*e.risparmio) : QStringLiteral("non stimato")},
                 {QStringLiteral("Rientro della sola batteria"),
                  e.risparmio ? years(e.rientro, p.anni) : QStringLiteral("non stimato")}},
                1.5, 1.0);
    }

    Block chart;
    chart.height = 190;
    // Holds r by reference into o.finanza, which lives as long as o.
    chart.paint = [&r](Canvas& c, double x, double y, double w) {
        paintCashFlowChart(c, r, QRectF(x, y, w, 190));
    };
    b.add(std::move(chart));
    b.paragraph(o.notaAliquote, 8, true);

    b.paragraph(QStringLiteral("Flussi annui (energia in kWh, importi in euro; i costi sono "
                               "importi positivi, il flusso ha il suo segno)"),
                9, false, Qt::black, true);
    const QList<Builder::Column> cols{
        {QStringLiteral("Anno"), 0.6},          {QStringLiteral("Energia"), 1.15},
        {QStringLiteral("Auto-consumo"), 1.15}, {QStringLiteral("Immessa"), 1.15},
        {QStringLiteral("Risparmio"), 1.1},     {QStringLiteral("Vendita"), 1.0},
        {QStringLiteral("Detrazione"), 1.1},    {QStringLiteral("Manuten-zione"), 1.0},
        {QStringLiteral("Sostitu-zioni"), 1.0}, {QStringLiteral("Flusso"), 1.25},
        {QStringLiteral("Cumulato"), 1.25},     {QStringLiteral("Cumulato attualiz-zato"), 1.25},
    };
    QList<Builder::Row> rows;
    for (const finance::YearFlow& y : r.flussi) {
        Builder::Row row{{QString::number(y.anno), formatNumber(y.energia, 1),
                          formatNumber(y.autoconsumo, 1), formatNumber(y.immessa, 1),
                          formatNumber(y.risparmio, 2), formatNumber(y.vendita, 2),
                          formatNumber(y.detrazione, 2), formatNumber(y.manutenzione, 2),
                          formatNumber(y.sostituzioni, 2), formatNumber(y.flusso, 2),
                          formatNumber(y.cumulato, 2), formatNumber(y.cumulato_attualizzato, 2)}};
        // Odd years are shaded to stripe the long table.
        if (y.anno % 2 == 1) {
            row.background = QColor(0xf6, 0xf6, 0xf6);
        }
        rows << row;
    }
    // A small font so that twelve columns fit the width.
    b.table(cols, rows, 6.3);
}

void signatures(Builder& b) {
    // The heading and its line are kept with the signature box, so the box never starts a page
    // alone.
    const int first = int(b.blocks().size());
    b.heading(QStringLiteral("Accettazione"));
    b.paragraph(QStringLiteral("Per accettazione dell'offerta."));
    b.keepWithNextFrom(first);
    Block block;
    block.height = 70;
    block.paint = [](Canvas& c, double x, double y, double w) {
        const QFont f = c.font(8.5);
        const double col = (w - 40) / 3;
        const std::array<QString, 3> names{QStringLiteral("Data"),
                                           QStringLiteral("Firma del cliente"),
                                           QStringLiteral("Firma dell'installatore")};
        for (int i = 0; i < 3; ++i) {
            const double cx = x + i * (col + 20);
            c.text(QRectF(cx, y + 6, col, 12), Qt::AlignLeft | Qt::AlignVCenter, names[i], f);
            c.line(cx, y + 58, cx + col, y + 58, 0.6, Qt::black);
        }
    };
    b.add(std::move(block));
}

// --- Pages -----------------------------------------------------------------------------------

struct Placed {
    int block;
    double y;
};

// Header: the installer's data at the left, the logo at the right. Returns its height.
double headerHeight(Canvas& c, const OfferData& o, const QImage& logo) {
    // Must match paintHeader's layout: the name line, one line per address line, the VAT line and
    // the contact line (both reserved even when empty), a 48 pt minimum with a logo and 6 pt for
    // the rule.
    const Azienda& a = o.azienda;
    double h = c.lineHeight(c.font(11, true));
    const QFont f = c.font(7.5);
    h += c.lineHeight(f) * (a.indirizzo.isEmpty() ? 0 : a.indirizzo.count(QLatin1Char('\n')) + 1);
    h += c.lineHeight(f) * 2;
    if (!logo.isNull()) {
        h = std::max(h, 48.0);
    }
    return h + 6;
}

void paintHeader(Canvas& c, const OfferData& o, const QImage& logo, double x, double y, double w,
                 double h) {
    const Azienda& a = o.azienda;
    double logoW = 0;
    if (!logo.isNull()) {
        const double lh = 44;
        // The logo is scaled to 44 pt of height with its width capped at 140 pt, then the height
        // follows the width: a 400×100 logo becomes 140×35. The max with 1 guards against zero
        // sizes.
        logoW = std::min(140.0, lh * logo.width() / std::max(1, logo.height()));
        const double drawH = logoW * logo.height() / std::max(1, logo.width());
        c.painter().drawImage(c.dev(QRectF(x + w - logoW, y, logoW, drawH)), logo);
        // 10 pt are left between the logo and the text column.
        logoW += 10;
    }
    const QFont name = c.font(11, true), f = c.font(7.5);
    double ty = y;
    const double tw = w - logoW;
    c.text(QRectF(x, ty, tw, c.lineHeight(name)), Qt::AlignLeft | Qt::AlignVCenter, a.nome, name,
           kAccent);
    ty += c.lineHeight(name);
    if (!a.indirizzo.isEmpty()) {
        for (const QString& l : a.indirizzo.split(QLatin1Char('\n'))) {
            c.text(QRectF(x, ty, tw, c.lineHeight(f)), Qt::AlignLeft | Qt::AlignVCenter, l, f);
            ty += c.lineHeight(f);
        }
    }
    if (!a.partitaIva.isEmpty()) {
        c.text(QRectF(x, ty, tw, c.lineHeight(f)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("P. IVA %1").arg(a.partitaIva), f);
    }
    // Advances even without a VAT number, matching the line headerHeight reserves.
    ty += c.lineHeight(f);
    QStringList contact;
    if (!a.telefono.isEmpty()) {
        contact << QStringLiteral("Tel. %1").arg(a.telefono);
    }
    if (!a.email.isEmpty()) {
        contact << QStringLiteral("E-mail %1").arg(a.email);
    }
    c.text(QRectF(x, ty, tw, c.lineHeight(f)), Qt::AlignLeft | Qt::AlignVCenter,
           contact.join(QStringLiteral(" · ")), f);
    c.line(x, y + h - 2, x + w, y + h - 2, 0.8, kAccent);
}

QString offerLine(const OfferData& o) {
    // An invalid date prints as a dash.
    return QStringLiteral("Offerta n. %1 del %2")
        .arg(o.numero, o.data.isValid() ? o.data.toString(QStringLiteral("dd/MM/yyyy")) : dash());
}

double footerHeight(Canvas& c, const OfferData& o, double w) {
    // Must match paintFooter: 4 pt and one line, plus 2 pt and the wrapped credits when there are
    // any.
    double h = 4 + c.lineHeight(c.font(7.5));
    if (!o.crediti.isEmpty()) {
        h += 2 + c.wrappedHeight(c.font(6.5), w, o.crediti);
    }
    return h;
}

void paintFooter(Canvas& c, const OfferData& o, int page, int pages, double x, double y, double w) {
    const QFont f = c.font(7.5), small = c.font(6.5);
    c.line(x, y, x + w, y, 0.5, kRule);
    const double lh = c.lineHeight(f);
    // The offer line takes the left 70% and the page counter the right 30%.
    c.text(QRectF(x, y + 4, w * 0.7, lh), Qt::AlignLeft | Qt::AlignVCenter, offerLine(o), f);
    c.text(QRectF(x + w * 0.7, y + 4, w * 0.3, lh), Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("pagina %1 di %2").arg(page).arg(pages), f);
    if (!o.crediti.isEmpty()) {
        c.text(QRectF(x, y + 6 + lh, w, 1e3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               o.crediti, small, QColor(0x55, 0x55, 0x55));
    }
}

}  // namespace

QString formatNumber(double value, int decimals) {
    // NaN and infinities print as a dash.
    if (!std::isfinite(value)) {
        return dash();
    }
    // Zero decimals give no comma: 96000 prints as "96.000".
    QString text = italian().toString(value, 'f', decimals);
    // A value that rounds to zero is written without its sign.
    if (text.startsWith(QLatin1Char('-')) &&
        std::all_of(text.begin() + 1, text.end(),
                    [](QChar ch) { return !ch.isDigit() || ch == QLatin1Char('0'); })) {
        text.remove(0, 1);
    }
    return text;
}

QString formatEuro(double value, int decimals) {
    // The euro sign follows the number after a space.
    return formatNumber(value, decimals) + QStringLiteral(" €");
}

int renderOffer(const OfferData& o, QPagedPaintDevice& device) {
    // Margins of 15 mm on every side, in points; the layout is set on every call, so the caller's
    // page settings do not matter.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMargin, kMargin, kMargin, kMargin),
                                     QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&device)) {
        // Zero pages signals that the device could not be painted on; writeOfferPdf relies on it.
        return 0;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas c(painter, device);
    // The painter's origin is the top left corner of the printable area, inside the margins.
    const QRectF paint = device.pageLayout().paintRect(QPageLayout::Point);
    const double width = paint.width(), height = paint.height();

    QImage logo;
    // An empty path or a file that fails to load leaves a null image, and the header is then drawn
    // without a logo.
    if (!o.azienda.logo.isEmpty()) {
        logo.load(o.azienda.logo);
    }
    // The body starts 8 pt below the header and ends 6 pt above the footer.
    const double top = headerHeight(c, o, logo) + 8;
    const double footer = footerHeight(c, o, width);
    const double bottom = height - footer - 6;

    Builder b(c, width);
    {
        const QFont title = c.font(15, true);
        const double h = c.lineHeight(title) + c.lineHeight(c.font(9)) + 4;
        Block t;
        t.height = h;
        // Uses the outer canvas by reference and ignores the parameter, which is the same object.
        t.paint = [&c, title, &o](Canvas&, double x, double y, double w) {
            c.text(QRectF(x, y, w, c.lineHeight(title)), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Offerta per un impianto fotovoltaico"), title);
            c.text(QRectF(x, y + c.lineHeight(title) + 2, w, c.lineHeight(c.font(9))),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   o.cliente.trimmed().isEmpty()
                       ? offerLine(o)
                       : QStringLiteral("%1 — %2").arg(offerLine(o), o.cliente),
                   c.font(9));
        };
        b.add(std::move(t));
    }
    // The calls' order is the order of the sections on paper.
    customerAndSite(b, o);
    irradiation(b, o);
    rowSpacing(b, o);
    plant(b, o);
    composition(b, o);
    limits(b, o);
    selfConsumption(b, o);
    financial(b, o);
    signatures(b);

    // Lay the blocks onto pages.
    const std::vector<Block>& blocks = b.blocks();
    // Every page starts empty at top; a Placed pairs a block index with its y on that page.
    std::vector<std::vector<Placed>> pages(1);
    double y = top;
    for (int i = 0; i < int(blocks.size()); ++i) {
        // A heading goes with the block after it (and that one with the next when it is a
        // heading too), so that no page ends on a title.
        double need = blocks[i].height;
        for (int j = i; blocks[j].keepWithNext && j + 1 < int(blocks.size()); ++j) {
            need += blocks[j + 1].height;
        }
        // A break happens only when the chain does not fit and the page already holds something. A
        // block taller than the body is placed anyway and runs past the bottom, instead of
        // looping.
        if (y + need > bottom && y > top) {
            pages.emplace_back();
            y = top;
            const int head = blocks[i].repeat;
            // A table row starting a new page gets its heading row placed again above it, unless
            // that heading was the block just before.
            if (head >= 0 && head != i - 1) {
                pages.back().push_back({head, y});
                y += blocks[head].height;
            }
        }
        pages.back().push_back({i, y});
        y += blocks[i].height + (blocks[i].gapAfter ? kGap : 0);
    }

    // Pagination ends before any painting, so each footer can print the page count.
    const int count = int(pages.size());
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            // The first page already exists on the device; newPage comes only between pages.
            device.newPage();
        }
        paintHeader(c, o, logo, 0, 0, width, top - 8);
        for (const Placed& p : pages[n]) {
            blocks[p.block].paint(c, 0, p.y, width);
        }
        paintFooter(c, o, n + 1, count, 0, height - footer, width);
    }
    painter.end();
    return count;
}

bool writeOfferPdf(const OfferData& offer, const QString& path, QString* error) {
    // The message names only the file, not its folder.
    auto fail = [&](const QString& why) {
        if (error) {
            *error = QStringLiteral("Impossibile scrivere il report \"%1\": %2")
                         .arg(QFileInfo(path).fileName(), why);
        }
        return false;
    };
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed render
    // leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString());
    }
    {
        QPdfWriter writer(&file);
        // Canvas reads this resolution through logicalDpiX, which sets its scale.
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Solvan"));
        writer.setTitle(QStringLiteral("Offerta n. %1 - %2").arg(offer.numero, offer.cliente));
        // Zero pages means painting never began; cancelWriting makes commit discard the temporary
        // file.
        if (renderOffer(offer, writer) == 0) {
            file.cancelWriting();
            return fail(QStringLiteral("il documento non può essere composto."));
        }
    }
    // The commit can still fail, for instance when the temporary file cannot replace the target.
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

}  // namespace solvan::report
