#include "shell/controls/updown.h"

#include "core/numbers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace solvan::ui {

namespace {

// True when the text begins (after blanks and a sign) with a digit or a point and a digit,
// i.e. when its leading-number reading found a number rather than defaulting to 0. An empty
// field therefore does not restart the count from 0.
bool beginsWithNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
    }
    return i < text.size() && text.at(i).isDigit();
}

// Holding an arrow repeats the step, slowly at first, like a spin box.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;

}  // namespace

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const struct {
        QToolButton* button;
        Qt::ArrowType arrow;
        const char* name;
        void (UpDown::*slot)();
    } buttons[] = {{up_, Qt::UpArrow, "btnUp", &UpDown::stepUp},
                   {down_, Qt::DownArrow, "btnDown", &UpDown::stepDown}};
    for (const auto& b : buttons) {
        b.button->setObjectName(QLatin1String(b.name));
        b.button->setArrowType(b.arrow);
        b.button->setAutoRepeat(true);
        b.button->setAutoRepeatDelay(kRepeatDelayMs);
        b.button->setAutoRepeatInterval(kRepeatIntervalMs);
        // The focus stays in the field: its highlighting and key filter keep working.
        b.button->setFocusPolicy(Qt::NoFocus);
        connect(b.button, &QToolButton::clicked, this, b.slot);
    }
    updateButtons();
}

UpDown::~UpDown() = default;

void UpDown::setBuddy(QLineEdit* buddy) {
    if (buddy_) {
        buddy_->removeEventFilter(this);
        disconnect(buddy_, nullptr, this, nullptr);
    }
    buddy_ = buddy;
    if (buddy_) {
        buddy_->installEventFilter(this);
        connect(buddy_, &QLineEdit::textChanged, this, &UpDown::updateButtons);
    }
    updateButtons();
    updateGeometry();
}

QLineEdit* UpDown::buddy() const {
    return buddy_;
}

void UpDown::setMin(int min) {
    setRange(min, std::max(min, max_));
}

void UpDown::setMax(int max) {
    setRange(std::min(min_, max), max);
}

void UpDown::setRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    const int clamped = std::clamp(value_, min_, max_);
    if (clamped != value_) {
        value_ = clamped;
        Q_EMIT changed(value_);
    }
    updateButtons();
}

void UpDown::setIncrement(int increment) {
    increment_ = std::max(1, increment);
}

void UpDown::setValue(int value) {
    const int clamped = std::clamp(value, min_, max_);
    const bool moved = clamped != value_;
    value_ = clamped;
    writeBuddy();
    if (moved) {
        Q_EMIT changed(value_);
    }
    updateButtons();
}

double UpDown::startingPoint() const {
    if (!buddy_ || !beginsWithNumber(buddy_->text())) {
        return value_;
    }
    return num::leadingNumber(buddy_->text());
}

void UpDown::step(int direction) {
    const double from = startingPoint();
    // Beyond a limit only the step back towards the range acts; it lands on the limit.
    if ((direction > 0 && from > max_) || (direction < 0 && from < min_)) {
        return;
    }
    double target;
    if (from == std::floor(from)) {
        target = from + double(direction) * increment_;
    } else {
        // A typed fraction ("30.5") first goes to the whole number on that side.
        target = direction > 0 ? std::ceil(from) : std::floor(from);
    }
    setValue(int(std::clamp(target, double(min_), double(max_))));
}

void UpDown::writeBuddy() {
    if (!buddy_) {
        return;
    }
    const QString text = QString::number(value_);
    // Only a real change of text reaches the window's change handler.
    if (buddy_->text() != text) {
        buddy_->setText(text);
    }
}

void UpDown::updateButtons() {
    const double from = startingPoint();
    up_->setEnabled(from < max_);
    down_->setEnabled(from > min_);
}

void UpDown::stepByWheel(QWheelEvent* event) {
    // One notch is 120 eighths of a degree; touchpads send smaller deltas that add up.
    wheelRemainder_ += event->angleDelta().y();
    while (wheelRemainder_ >= 120) {
        wheelRemainder_ -= 120;
        stepUp();
    }
    while (wheelRemainder_ <= -120) {
        wheelRemainder_ += 120;
        stepDown();
    }
    event->accept();
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // Look at the event's type before the field: a field being destroyed still delivers
    // events here, and is no QLineEdit any more by then.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel && type != QEvent::Resize) {
        return QWidget::eventFilter(watched, event);
    }
    if (watched != buddy_ || !buddy_ || !isEnabled() || buddy_->isReadOnly()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                key == Qt::Key_Up ? stepUp() : stepDown();
                return true;
            }
            break;
        }
        case QEvent::Wheel:
            stepByWheel(static_cast<QWheelEvent*>(event));
            return true;
        case QEvent::Resize:
            updateGeometry();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::wheelEvent(QWheelEvent* event) {
    if (buddy_ && buddy_->isReadOnly()) {
        event->ignore();
        return;
    }
    stepByWheel(event);
}

QSize UpDown::sizeHint() const {
    // As tall as the field beside it, as wide as a spin box's arrows.
    int height = 2 * 11;
    if (buddy_) {
        height = buddy_->isVisible() ? buddy_->height() : buddy_->sizeHint().height();
    }
    return {std::max(16, fontMetrics().height()), height};
}

QSize UpDown::minimumSizeHint() const {
    return sizeHint();
}

void UpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The upper arrow takes the odd pixel.
    const int upper = (height() + 1) / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace solvan::ui
