// A one-line label narrower than its text: it shows as much as fits and ends with "…", so
// that a cut line looks cut. text() keeps the whole text (the tooltip usually shows it).
#pragma once

#include <QLabel>

namespace solvan::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace solvan::ui
