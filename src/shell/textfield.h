// What the text fields and project lists of every window share: the key filter, the yellow
// highlight of the field that has the focus, and the record of the window activated last.
//
// What a window does to get each behaviour:
//
//  - Key filter: create the field as a TextField (a QLineEdit in every other respect) and give
//    it its settings once, for example
//        txtFase->setKeyFilter({1, keymode::UpperCase, QStringLiteral("MT")});
//        txtArea->setKeyFilter({4, keymode::Numeric});
//    From then on every character the user types, pastes (Ctrl+V, Shift+Insert, the context
//    menu), drops or commits through an input method goes through S_FiltroTasti, one character
//    at a time as if typed at the cursor: a refused character is dropped with a beep, an
//    upper-cased one is inserted in its upper-case form. Keys that produce no character
//    (arrows, Delete, Tab, Ctrl+C...) never reach the filter; Enter does, as code 13, and a
//    refused Enter is swallowed. Text set by the program (setText, insert) is never filtered
//    nor cut, so a resumed project longer than the maximum stays whole and can still be edited.
//    A TextField without settings behaves exactly as a QLineEdit.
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

class QWidget;

namespace solvan::ui {

// Modes of the key filter.
namespace keymode {
inline constexpr std::int16_t None = 0;
inline constexpr std::int16_t UpperCase = 1;  // letters become upper case (Windows-1252)
inline constexpr std::int16_t Numeric = 2;    // only decimal digits and "."
}  // namespace keymode

// The key filter of the text fields. keyAscii is the typed character's Windows-1252 code
// (0..255); on return it is 0 when the key is refused, or the code of the character to insert
// instead (its upper-case form in keymode::UpperCase). In order:
//   1. Backspace (8) is accepted unchanged.
//   2. A field that holds exactly maxLength characters refuses the key (beep).
//   3. keymode::UpperCase turns the character to upper case.
//   4. keymode::Numeric refuses anything but a decimal digit or "." (beep).
//   5. A non-empty `allowed` refuses a character not in it, compared exactly (beep).
// Each step works on the code the earlier ones left, so a key refused early is refused again,
// with another beep, by every later step that applies: a full numeric field beeps twice.
// A failure inside (no field, a code outside 0..255) is shown with the common error report and
// the filter goes on with its next step.
void S_FiltroTasti(std::int16_t& keyAscii, QLineEdit* field, std::int16_t maxLength,
                   std::int16_t mode, const QString& allowed);

// The filter settings of one field.
struct KeyFilter {
    std::int16_t maxLength = 0;
    std::int16_t mode = keymode::None;
    QString allowed;  // empty: no list
};

// A QLineEdit whose user input goes through S_FiltroTasti once it has a KeyFilter.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const QString& text, QWidget* parent = nullptr);

    void setKeyFilter(const KeyFilter& filter) { filter_ = filter; }
    void clearKeyFilter() { filter_.reset(); }
    const std::optional<KeyFilter>& keyFilter() const { return filter_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool filtering() const { return filter_.has_value() && !isReadOnly(); }
    // The part of `text` the filter lets in when it is typed character by character at the
    // cursor, the first accepted character replacing `replaced` selected ones. Beeps for each
    // refusal.
    QString acceptedPart(const QString& text, qsizetype replaced) const;
    void pasteFiltered(const QString& text);

    std::optional<KeyFilter> filter_;
};

// Paints `field` yellow while it has the focus and records it as glb::gControlloAttivo.
void installFocusColouring(QWidget* field);

// The activation work shared by the windows: default mouse pointer, glb::gFormAttivo = window.
void recordActivation(QWidget* window);

}  // namespace solvan::ui
