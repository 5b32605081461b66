/*
 * Paints the label normally while its whole text fits the contents width; otherwise it draws the
 * right-elided text itself, keeping the label's alignment, palette and enabled state.
 */
#include "shell/controls/elidedlabel.h"

#include <QPainter>
#include <QStyle>

namespace solvan::ui {

void ElidedLabel::paintEvent(QPaintEvent* event) {
    const QRect area = contentsRect();
    if (fontMetrics().horizontalAdvance(text()) <= area.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

}  // namespace solvan::ui
