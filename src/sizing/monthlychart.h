// The monthly irradiation chart of the sizing window: grouped bars, one group per month, one
// bar for the tilted, oriented plane and one for the horizontal plane, in kWh/m² per day.
//
// The chart is a view of a 12 x 2 grid of numbers, filled the way the irradiation run fills
// it: choose the column (1 tilted, 2 horizontal) and the row (month 1 .. 12), then give the
// value as text. A run writes all 24 points in a row; to keep it inside its time budget the
// points only land in the grid at once, and the bars and the value axis follow once per burst,
// when control returns to the event loop (or at flush()). value() always answers from the grid.
#pragma once

#include <QChartView>

#include <array>

QT_BEGIN_NAMESPACE
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QValueAxis;
QT_END_NAMESPACE

namespace solvan::ui {

class MonthlyChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int kColumns = 2;  // 1 tilted and oriented plane, 2 horizontal plane
    static constexpr int kRows = 12;    // months, 1 = January

    explicit MonthlyChart(QWidget* parent = nullptr);
    ~MonthlyChart() override;

    // Current point for setData(). Out of range: RunError 9, the current point unchanged.
    int column() const { return column_; }
    void setColumn(int column);
    int row() const { return row_; }
    void setRow(int row);

    // Stores the text's leading number ("3.44" -> 3.44, "" -> 0) at the current point.
    void setData(const QString& valueText);

    // The stored value at column 1..2, row 1..12; otherwise RunError 9.
    double value(int column, int row) const;

    // Pushes stored values to the bars and the axis now instead of at the next turn of the
    // event loop (before grabbing the chart's image, for instance).
    void flush();

    QBarSeries* series() const { return series_; }
    QBarSet* barSet(int column) const;
    QBarCategoryAxis* monthAxis() const { return monthAxis_; }
    QValueAxis* valueAxis() const { return valueAxis_; }

    QSize sizeHint() const override;

private:
    void scheduleFlush();
    void showBarTip(bool hovering, int index, QBarSet* set);

    QBarSeries* series_;
    std::array<QBarSet*, kColumns> sets_{};
    QBarCategoryAxis* monthAxis_;
    QValueAxis* valueAxis_;
    std::array<std::array<double, kRows>, kColumns> values_{};
    int column_ = 1;
    int row_ = 1;
    bool flushPending_ = false;
};

}  // namespace solvan::ui
