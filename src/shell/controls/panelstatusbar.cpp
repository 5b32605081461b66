#include "shell/controls/panelstatusbar.h"

#include "core/runerror.h"

#include <QFrame>
#include <QLabel>

namespace solvan::ui {

PanelStatusBar::PanelStatusBar(QWidget* parent) : QStatusBar(parent) {
    // The panels are the content; a size grip would only eat the last one's corner.
    setSizeGripEnabled(false);
}

int PanelStatusBar::addPanel(const QString& text, int stretch) {
    auto* label = new QLabel(text, this);
    const int n = int(panels_.size()) + 1;
    label->setObjectName(QStringLiteral("Panel%1").arg(n));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setToolTip(text);
    label->setContentsMargins(4, 0, 4, 0);
    if (stretch > 0) {
        // Let the window be narrower than the longest sentence: the text is then cut at the
        // right edge (never shortened with an ellipsis), and the tooltip still holds it all.
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    if (n > 1) {
        // A thin groove between panels, where the old control drew each panel sunken.
        auto* groove = new QFrame(this);
        groove->setFrameShape(QFrame::VLine);
        groove->setFrameShadow(QFrame::Sunken);
        addWidget(groove);
    }
    addWidget(label, stretch);
    panels_.append(label);
    return n;
}

QLabel* PanelStatusBar::panel(int n) const {
    if (n < 1 || n > panels_.size()) {
        throw RunError(err::SubscriptOutOfRange);
    }
    return panels_.at(n - 1);
}

QString PanelStatusBar::panelText(int n) const {
    return panel(n)->text();
}

void PanelStatusBar::setPanelText(int n, const QString& text) {
    QLabel* label = panel(n);
    label->setText(text);
    label->setToolTip(text);
}

}  // namespace solvan::ui
