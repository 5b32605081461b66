#include "sizing/monthlychart.h"

#include "core/numbers.h"
#include "core/runerror.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCursor>
#include <QGraphicsLayout>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace solvan::ui {

namespace {

const char* const kMonths[MonthlyChart::kRows] = {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu",
                                                  "Lug", "Ago", "Set", "Ott", "Nov", "Dic"};

// Warm orange for the plane of the modules, steel blue for the horizontal reference: far
// apart in hue and in lightness, so they stay distinct in grey print-outs too.
const QColor kTiltedColour(0xE0, 0x7B, 0x28);
const QColor kHorizontalColour(0x46, 0x78, 0xA8);

struct AxisScale {
    double bottom;
    double top;
    double step;
    int decimals;
};

// Value-axis range that holds lowest..highest and includes 0, split into at most six
// intervals of 1, 2, 2.5 or 5 times a power of ten (so 7.1 kWh/m² -> 0..8 by 2, 3.6 -> 0..4
// by 1). An all-zero grid, as before the first locality is loaded, shows 0..1 rather than a
// degenerate axis. Few ticks keep the chart readable and its relayout cheap: every label
// is measured again whenever the scale changes.
AxisScale niceScale(double lowest, double highest) {
    constexpr int kMaxIntervals = 6;
    double lo = std::min(0.0, lowest);
    double hi = std::max(0.0, highest);
    if (hi - lo <= 0.0) {
        hi = 1.0;
    }
    const double rough = (hi - lo) / kMaxIntervals;
    double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = m * magnitude;
        // Tolerance: 0.3 / 0.1 must count as 3 intervals, not 3.0000000000000004.
        if (std::ceil(hi / step - 1e-9) - std::floor(lo / step + 1e-9) <= kMaxIntervals) {
            break;
        }
    }
    AxisScale s{};
    s.step = step;
    s.top = std::ceil(hi / step - 1e-9) * step;
    s.bottom = std::floor(lo / step + 1e-9) * step;
    // Decimals that the step needs: 1 -> 0, 0.5 -> 1, 2.5 -> 1, 0.25 -> 2.
    while (s.decimals < 6) {
        const double scaled = step * std::pow(10.0, s.decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled) {
            break;
        }
        ++s.decimals;
    }
    return s;
}

void checkIndex(int index, int count) {
    if (index < 1 || index > count) {
        throw RunError(err::SubscriptOutOfRange);
    }
}

}  // namespace

MonthlyChart::MonthlyChart(QWidget* parent)
    : QChartView(parent),
      series_(new QBarSeries),
      monthAxis_(new QBarCategoryAxis),
      valueAxis_(new QValueAxis) {
    auto* chart = new QChart;
    chart->setTheme(QChart::ChartThemeLight);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    // The white chart fills the view's frame edge to edge.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(6, 4, 10, 0));
    chart->setTitle(QStringLiteral("Irraggiamento su piano orizzontale - inclinato ed orientato"));
    QFont titleFont = font();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(QColor(0x30, 0x30, 0x30));

    const QString names[kColumns] = {QStringLiteral("Inclinato e orientato"),
                                     QStringLiteral("Orizzontale")};
    const QColor colours[kColumns] = {kTiltedColour, kHorizontalColour};
    for (int c = 0; c < kColumns; ++c) {
        auto* set = new QBarSet(names[c]);
        set->setColor(colours[c]);
        set->setBorderColor(colours[c].darker(125));
        set->append(QList<qreal>(kRows, 0.0));
        series_->append(set);
        sets_[c] = set;
    }
    series_->setBarWidth(0.78);
    chart->addSeries(series_);

    QStringList months;
    for (const char* m : kMonths) {
        months << QLatin1String(m);
    }
    monthAxis_->append(months);
    monthAxis_->setGridLineVisible(false);
    valueAxis_->setTitleText(QStringLiteral("kWh/m2/giorno"));
    valueAxis_->setTitleFont(font());
    valueAxis_->setTitleBrush(QColor(0x30, 0x30, 0x30));
    valueAxis_->setGridLineColor(QColor(0xDD, 0xDD, 0xDD));
    valueAxis_->setMinorGridLineVisible(false);
    const QColor axisLine(0x88, 0x88, 0x88);
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(monthAxis_), static_cast<QAbstractAxis*>(valueAxis_)}) {
        axis->setLinePenColor(axisLine);
        axis->setLabelsBrush(QColor(0x30, 0x30, 0x30));
        axis->setLabelsFont(font());
        // In a short or narrow window a month's name must stay whole, not become "M...".
        axis->setTruncateLabels(false);
    }
    chart->addAxis(monthAxis_, Qt::AlignBottom);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    series_->attachAxis(monthAxis_);
    series_->attachAxis(valueAxis_);

    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(font());
    chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);

    setChart(chart);
    // Bars and grid lines are upright rectangles and lines: they need no antialiasing, and
    // without it a repaint costs about a third (text is still smoothed).
    setRenderHint(QPainter::Antialiasing, false);
    setFrameShape(QFrame::StyledPanel);
    connect(series_, &QBarSeries::hovered, this, &MonthlyChart::showBarTip);
    flush();
}

MonthlyChart::~MonthlyChart() = default;

void MonthlyChart::setColumn(int column) {
    checkIndex(column, kColumns);
    column_ = column;
}

void MonthlyChart::setRow(int row) {
    checkIndex(row, kRows);
    row_ = row;
}

void MonthlyChart::setData(const QString& valueText) {
    const double v = num::leadingNumber(valueText);
    double& cell = values_[column_ - 1][row_ - 1];
    if (cell != v) {
        cell = v;
        scheduleFlush();
    }
}

double MonthlyChart::value(int column, int row) const {
    checkIndex(column, kColumns);
    checkIndex(row, kRows);
    return values_[column - 1][row - 1];
}

QBarSet* MonthlyChart::barSet(int column) const {
    checkIndex(column, kColumns);
    return sets_[column - 1];
}

void MonthlyChart::scheduleFlush() {
    if (!flushPending_) {
        flushPending_ = true;
        QMetaObject::invokeMethod(this, &MonthlyChart::flush, Qt::QueuedConnection);
    }
}

void MonthlyChart::flush() {
    flushPending_ = false;
    double lowest = 0.0;
    double highest = 0.0;
    for (int c = 0; c < kColumns; ++c) {
        QBarSet* set = sets_[c];
        for (int r = 0; r < kRows; ++r) {
            const double v = values_[c][r];
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            // Each replace() relays out the bars: touch only the points that moved.
            if (set->at(r) != v) {
                set->replace(r, v);
            }
        }
    }
    // Ticks and label format first: a new range relays the axis out at once and should
    // already see them.
    const AxisScale s = niceScale(lowest, highest);
    const int ticks = int(std::lround((s.top - s.bottom) / s.step)) + 1;
    if (valueAxis_->tickCount() != ticks) {
        valueAxis_->setTickCount(ticks);
    }
    const QString format = QStringLiteral("%.%1f").arg(s.decimals);
    if (valueAxis_->labelFormat() != format) {
        valueAxis_->setLabelFormat(format);
    }
    if (valueAxis_->min() != s.bottom || valueAxis_->max() != s.top) {
        valueAxis_->setRange(s.bottom, s.top);
    }
}

void MonthlyChart::showBarTip(bool hovering, int index, QBarSet* set) {
    if (!hovering || index < 0 || index >= kRows) {
        QToolTip::hideText();
        return;
    }
    const int c = set == sets_[0] ? 0 : 1;
    QToolTip::showText(QCursor::pos(),
                       QStringLiteral("%1 - %2: %3 kWh/m2/giorno")
                           .arg(QLatin1String(kMonths[index]), set->label(),
                                num::formatNumber(values_[c][index], u"##0.00")),
                       this);
}

QSize MonthlyChart::sizeHint() const {
    return {520, 300};
}

}  // namespace solvan::ui
