// A pair of arrow buttons that steps a whole number and writes it into a text field beside it.
//
// The sizing window binds one to the tilt field (0..90) and one to the azimuth field
// (-180..180). The field stays the source of truth: each step first reads what the user typed
// there (when it begins with a number; otherwise the last Value), moves it by one increment
// within Min..Max, and writes the result back as decimal text ("-45"). A typed fraction first
// goes to the whole number on the side of the step. A number beyond a limit, which only the
// program can put in the field, steps back onto that limit; a step further out does nothing
// and its arrow is greyed, as at the limit itself. Writing the text is what makes the window
// recompute, through the field's own textChanged; a step that ends where it started writes
// nothing and so recomputes nothing. The Up and Down keys and the mouse wheel inside the field
// step it the same way.
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace solvan::ui {

class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int min READ min WRITE setMin)
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY changed)

public:
    explicit UpDown(QWidget* parent = nullptr);
    ~UpDown() override;

    // The field this control steps. Its text is not touched here; the window sets both
    // the field's text and setValue() to the same starting number.
    void setBuddy(QLineEdit* buddy);
    QLineEdit* buddy() const;

    int min() const { return min_; }
    int max() const { return max_; }
    int increment() const { return increment_; }
    int value() const { return value_; }

    // Limits are inclusive; a limit that crosses the other one drags it along. Value is
    // clamped into the new range (without writing the field).
    void setMin(int min);
    void setMax(int max);
    void setRange(int min, int max);
    // Size of one step, at least 1.
    void setIncrement(int increment);
    // Sets Value, clamped to Min..Max, and writes it into the field when its text differs.
    void setValue(int value);

    // One click on the upper or lower arrow.
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Value moved (by a step or by setValue).
    void changed(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void step(int direction);
    void stepByWheel(QWheelEvent* event);
    // Where the next step starts from: the field's number when it holds one (in range or
    // not), otherwise the last Value.
    double startingPoint() const;
    void writeBuddy();
    void updateButtons();

    QToolButton* up_;
    QToolButton* down_;
    QPointer<QLineEdit> buddy_;
    int min_ = 0;
    int max_ = 100;
    int increment_ = 1;
    int value_ = 0;
    int wheelRemainder_ = 0;  // eighths of a degree not yet turned into a step
};

}  // namespace solvan::ui
