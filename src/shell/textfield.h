// What the text fields and project lists of every window share: the key filter, the yellow
// highlight of the field that has the focus, and the record of the window activated last.
//
// What a window does to get each behaviour:
//
//  - Key filter: create the field as a TextField (a QLineEdit in every other respect) and give
//    it its settings once. A text field takes a maximum length, upper case and a list of the
//    characters it allows; a number field takes the kind of number, a maximum length and the
//    range of values the calculations accept, for example
//        txtFase->setKeyFilter({1, keymode::UpperCase, QStringLiteral("MT")});
//        txtTilt->setKeyFilter(
//            KeyFilter::number(keymode::WholeNumber, 2, NumberRange(0, 90, QStringLiteral("°"))));
//    From then on every user edit that adds text goes through the filter:
//      * A typed character (and Enter, as code 13) goes through S_FiltroTasti, which judges it
//        on the text the field WOULD hold: the selection replaced by the character, at the
//        cursor. A refused key is dropped; an upper-cased one, or a "," typed into a decimal
//        number, is inserted in its new form. A refused Enter is swallowed (no returnPressed).
//      * Text pasted (Ctrl+V, Shift+Insert, the context menu, the middle button), dropped or
//        committed by an input method into a TEXT field is filtered one character at a time as
//        if typed at the cursor, and what passes is inserted in one edit.
//      * The same into a NUMBER field is taken whole or not at all: blanks trimmed, "," made
//        ".", then accepted only when the field would hold a complete number of its kind,
//        within the length and the range. "2x5" is refused, never salvaged into "25". A commit
//        of a single character (a touch keyboard's key) counts as typed.
//    Every refusal beeps and tells why in a tooltip at the field ("Una sola virgola
//    decimale"); the reason is also kept in lastRefusal() and sent with refused(), for tests
//    and for a window's status bar. Keys that produce no character (arrows, Delete,
//    Backspace, Tab, Ctrl+C...) never reach the filter.
//    Text set by the program (setText, insert) is never filtered nor cut, so a resumed project
//    longer than the maximum stays whole; a key never makes such a text longer, but can
//    replace a selection in it. A TextField without settings behaves exactly as a QLineEdit.
//
//  - Focus colouring: installFocusColouring(field) once for each text field or list (QLineEdit,
//    QComboBox, QListWidget...). Gaining the focus makes the field glb::gControlloAttivo and
//    paints it yellow; losing it paints glb::gControlloAttivo back in the system colour of
//    text-field backgrounds (the application palette's Base colour).
//
//  - Activation: call recordActivation(this) from the window's activation handler
//    (QEvent::WindowActivate or showEvent). It puts the mouse pointer back to the arrow and
//    makes the window glb::gFormAttivo.
#pragma once

#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class QWidget;

namespace solvan::ui {

// Modes of the key filter: how a text field treats letters, or which kind of number a number
// field holds. The number kinds read "." as the decimal point, as every number of the program
// does (see core/numbers.h); Italians type ",", which a decimal field turns into ".".
namespace keymode {
inline constexpr std::int16_t None = 0;
inline constexpr std::int16_t UpperCase = 1;          // letters become upper case (Windows-1252)
inline constexpr std::int16_t DecimalNumber = 2;      // digits and one point: "3.5", "12.", ".5"
inline constexpr std::int16_t WholeNumber = 3;        // digits only: "120", "007"
inline constexpr std::int16_t SignedWholeNumber = 4;  // an optional leading "-", then digits
}  // namespace keymode

// Inclusive limits of the value of a number field, in the unit the calculations read it in.
// `unit` follows the limits in the refusal ("da 0 a 90°").
struct NumberRange {
    NumberRange(double min, double max, QString unit = {})
        : min(min), max(max), unit(std::move(unit)) {}
    double min;
    double max;
    QString unit;
};

// The filter settings of one field.
struct KeyFilter {
    KeyFilter() = default;
    // A text field: at most `maxLength` characters (0: no limit), `mode` None or UpperCase,
    // only the characters of `allowed` when it is not empty (compared after upper-casing).
    KeyFilter(std::int16_t maxLength, std::int16_t mode, QString allowed = {})
        : maxLength(maxLength), mode(mode), allowed(std::move(allowed)) {}
    // A number field of kind `mode` (one of the number modes), at most `maxLength`
    // characters, its value within `range` when there is one.
    static KeyFilter number(std::int16_t mode, std::int16_t maxLength,
                            std::optional<NumberRange> range = std::nullopt) {
        KeyFilter f(maxLength, mode);
        f.range = std::move(range);
        return f;
    }
    bool isNumber() const {
        return mode == keymode::DecimalNumber || mode == keymode::WholeNumber ||
               mode == keymode::SignedWholeNumber;
    }

    std::int16_t maxLength = 0;
    std::int16_t mode = keymode::None;
    QString allowed;                   // text fields only; empty: no list
    std::optional<NumberRange> range;  // number fields only
};

// The key filter. keyAscii is the typed character's Windows-1252 code (0..255); on return it
// is 0 when the key is refused, or the code of the character to insert (its upper-case form
// in keymode::UpperCase, "." for a "," in a decimal number). The key is judged on the text
// `field` would hold with its selection (or at its cursor) replaced by the character:
//   - Backspace (8) is always accepted.
//   - A text field refuses a character outside `allowed` (when there is a list), and a key
//     that would make the text longer than maxLength. Enter adds no text: only a list that
//     lacks it refuses it.
//   - A number field refuses any character but those of its kind (and Enter), a key that
//     makes the text longer than maxLength, a text that can no longer become a number of its
//     kind ("-" only in front, one point), and a value beyond the range. While a number is
//     typed it may be short of a positive minimum, since more digits make it larger; every
//     range the program uses holds 0, so whatever the field holds is then in range.
// A refused key beeps once and shows its reason at the field; `reason`, when given, receives
// it (empty when accepted). A failure inside (no field, a code outside 0..255) is shown with
// the common error report: without a field the key is judged as typed into an empty one, a
// code outside the page is let through unchanged.
void S_FiltroTasti(std::int16_t& keyAscii, QLineEdit* field, const KeyFilter& filter,
                   QString* reason = nullptr);
void S_FiltroTasti(std::int16_t& keyAscii, QLineEdit* field, std::int16_t maxLength,
                   std::int16_t mode, const QString& allowed);

// A QLineEdit whose user input goes through the key filter once it has a KeyFilter.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const QString& text, QWidget* parent = nullptr);

    void setKeyFilter(const KeyFilter& filter) { filter_ = filter; }
    void clearKeyFilter() { filter_.reset(); }
    const std::optional<KeyFilter>& keyFilter() const { return filter_; }

    // Why the filter refused the latest input (a key, a paste, a drop, a commit), wholly or in
    // part; empty when it was taken whole.
    const QString& lastRefusal() const { return lastRefusal_; }

Q_SIGNALS:
    // Once for each refusal, with its reason in Italian.
    void refused(const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool filtering() const { return filter_.has_value() && !isReadOnly(); }
    // Where typed or pasted text goes: the selection, or the cursor.
    qsizetype insertionStart() const;
    // The part of `text` the filter lets in when it is typed character by character at
    // `start`, the first accepted character replacing `replaced` characters there. Tells each
    // refusal.
    QString acceptedPart(const QString& text, qsizetype start, qsizetype replaced);
    // `text` as a number field takes it when inserted at `start` over `replaced` characters
    // (trimmed, "," made "."), or nothing, after telling the refusal.
    std::optional<QString> acceptedNumber(const QString& text, qsizetype start,
                                          qsizetype replaced);
    // What of `text` goes in at `start` over `replaced` characters, by the rule of the field.
    QString acceptedInsertion(const QString& text, qsizetype start, qsizetype replaced);
    void pasteFiltered(const QString& text);
    void tellRefusal(const QString& reason);

    std::optional<KeyFilter> filter_;
    QString lastRefusal_;
};

// Paints `field` yellow while it has the focus and records it as glb::gControlloAttivo.
void installFocusColouring(QWidget* field);

// The activation work shared by the windows: default mouse pointer, glb::gFormAttivo = window.
void recordActivation(QWidget* window);

}  // namespace solvan::ui
