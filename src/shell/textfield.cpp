#include "shell/textfield.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "core/windows1252.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QToolTip>

#include <array>

namespace solvan::ui {

namespace {

constexpr std::int16_t kBackspace = 8;
constexpr std::int16_t kEnter = 13;

// "Object variable not set": the filter was handed no field.
constexpr int kObjectNotSet = 91;

// The character of a Windows-1252 code; codes outside the page are an invalid call.
QChar characterOf(std::int16_t code) {
    if (code < 0 || code > 255) {
        throw RunError(err::InvalidCall);
    }
    return cp1252::toUnicode(QByteArray(1, static_cast<char>(code))).front();
}

// The Windows-1252 code of one character, or -1 when the page has no such character.
std::int16_t codeOf(QStringView character) {
    if (character.size() != 1) {
        return -1;  // a surrogate pair: far outside the page
    }
    bool ok = false;
    const QByteArray bytes = cp1252::fromUnicode(character.toString(), &ok);
    return ok ? static_cast<std::int16_t>(static_cast<unsigned char>(bytes.front())) : -1;
}

// Upper case within the code page: a letter whose capital the page lacks (ß, µ) stays as it is.
std::int16_t upperCode(std::int16_t code) {
    const QChar c = characterOf(code);
    const std::int16_t upper = codeOf(QString(c).toUpper());
    return upper > 0 ? upper : code;
}

// --- Why a key is refused -------------------------------------------------------------------

QString kindReason(std::int16_t mode) {
    switch (mode) {
        case keymode::WholeNumber:
            return QStringLiteral("Solo cifre: numero intero");
        case keymode::SignedWholeNumber:
            return QStringLiteral("Solo cifre: numero intero, con - davanti se negativo");
        default:
            return QStringLiteral("Solo cifre e una virgola decimale");
    }
}

QString lengthReason(std::int16_t maxLength) {
    return maxLength == 1 ? QStringLiteral("Al massimo 1 carattere")
                          : QStringLiteral("Al massimo %1 caratteri").arg(maxLength);
}

QString rangeReason(const NumberRange& range) {
    return QStringLiteral("Valore fuori intervallo: da %1 a %2%3")
        .arg(num::generalText(range.min), num::generalText(range.max), range.unit);
}

QString listReason(const QString& allowed) {
    QStringList characters;
    for (const QChar c : allowed) {
        characters << QString(c);
    }
    return QStringLiteral("Caratteri ammessi: ") + characters.join(QStringLiteral(", "));
}

const QString kNotAllowed = QStringLiteral("Carattere non ammesso");

// --- Number fields ----------------------------------------------------------------------------

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');  // not the digits of other scripts
}

// Whether `c` may appear at all in a number of kind `mode`.
bool belongsToKind(QChar c, std::int16_t mode) {
    return isDigit(c) || (c == QLatin1Char('.') && mode == keymode::DecimalNumber) ||
           (c == QLatin1Char('-') && mode == keymode::SignedWholeNumber);
}

// Why `text` is not a number of kind `mode`: when `complete`, a whole one (at least one
// digit); otherwise the beginning of one ("" and "-" and "." begin numbers).
std::optional<QString> numberFault(QStringView text, std::int16_t mode, bool complete) {
    bool point = false;
    bool digits = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!belongsToKind(c, mode)) {
            return kindReason(mode);
        }
        if (c == QLatin1Char('.')) {
            if (point) {
                return QStringLiteral("Una sola virgola decimale");
            }
            point = true;
        } else if (c == QLatin1Char('-')) {
            if (i > 0) {
                return QStringLiteral("Il segno - va solo all'inizio");
            }
        } else {
            digits = true;
        }
    }
    if (complete && !digits) {
        return kindReason(mode);
    }
    return std::nullopt;
}

// Whether the number `text` (one numberFault lets pass) is out of `range`. A number still
// being typed is out only when no further digit can bring it back: more digits make a
// positive number larger and a negative one smaller.
bool outOfRange(QStringView text, const NumberRange& range, bool complete) {
    if (text.isEmpty()) {
        return false;
    }
    // The value the calculations will read from the field.
    const double value = num::leadingNumber(text);
    if (complete) {
        return value < range.min || value > range.max;
    }
    if (text.front() == QLatin1Char('-')) {
        return value < range.min || range.min > 0;
    }
    return value > range.max || range.max < 0;
}

// A key makes the text too long when it grows it past the maximum; replacing characters in a
// text the program made longer stays possible.
bool tooLong(const QString& would, const QString& before, std::int16_t maxLength) {
    return maxLength > 0 && would.size() > maxLength && would.size() > before.size();
}

// --- The filter ---------------------------------------------------------------------------------

// The verdict on key `k` typed into `text` over the `replaced` characters at `start`: the reason
// of a refusal, or nothing, `k` then holding the code of the character to insert.
std::optional<QString> judgeKey(std::int16_t& k, const QString& text, qsizetype start,
                                qsizetype replaced, const KeyFilter& filter) {
    if (k == kBackspace) {
        return std::nullopt;
    }
    QChar c;
    if (!reportFailures([&] { c = characterOf(k); })) {
        return std::nullopt;  // reported; the key goes on unchanged
    }
    if (filter.isNumber()) {
        if (filter.mode == keymode::DecimalNumber && c == QLatin1Char(',')) {
            c = QLatin1Char('.');  // the Italian decimal comma
        }
        if (k == kEnter || !belongsToKind(c, filter.mode)) {
            return kindReason(filter.mode);
        }
        QString would = text;
        would.replace(start, replaced, c);
        if (tooLong(would, text, filter.maxLength)) {
            return lengthReason(filter.maxLength);
        }
        if (auto fault = numberFault(would, filter.mode, false)) {
            return fault;
        }
        if (filter.range && outOfRange(would, *filter.range, false)) {
            return rangeReason(*filter.range);
        }
        k = static_cast<std::int16_t>(c.unicode());
        return std::nullopt;
    }
    if (filter.mode == keymode::UpperCase && k != kEnter) {
        k = upperCode(k);
        c = characterOf(k);
    }
    if (!filter.allowed.isEmpty() && !filter.allowed.contains(c)) {
        return listReason(filter.allowed);
    }
    if (k == kEnter) {
        return std::nullopt;  // adds no text
    }
    QString would = text;
    would.replace(start, replaced, c);
    if (tooLong(would, text, filter.maxLength)) {
        return lengthReason(filter.maxLength);
    }
    return std::nullopt;
}

// The refusal as the user meets it: a beep and, at the field, the reason.
void showRefusal(QWidget* field, const QString& reason) {
    beep();
    if (field != nullptr && field->isVisible()) {
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
    }
}

// Whether a key press would insert its text into a QLineEdit: printable text, not a Ctrl
// shortcut (Ctrl+Alt is AltGr on some keyboards and does type characters).
bool typesCharacters(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

bool isPasteAction(const QAction* action) {
    return action->objectName() == QLatin1String("edit-paste") ||
           action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

// --- Focus colouring ----------------------------------------------------------------------

const QColor kFocusYellow(255, 255, 0);

// The palette roles that make a widget's background: the text area of fields and lists, and
// the face of a closed drop-down list.
QList<QPalette::ColorRole> backgroundRoles(const QWidget* w) {
    if (qobject_cast<const QComboBox*>(w)) {
        return {QPalette::Base, QPalette::Button};
    }
    return {QPalette::Base};
}

// Paints the background of `w` in `colour`, or in the system colour when there is none.
void paintBackground(QWidget* w, const std::optional<QColor>& colour) {
    QPalette palette = w->palette();
    const QPalette system = QApplication::palette(w);
    for (const QPalette::ColorRole role : backgroundRoles(w)) {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, role, colour ? *colour : system.color(group, role));
        }
    }
    w->setPalette(palette);
}

class FocusColouring : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto* field = static_cast<QWidget*>(watched);
            glb::gControlloAttivo = field;
            paintBackground(field, kFocusYellow);
        } else if (event->type() == QEvent::FocusOut) {
            // Switching to another program or opening a popup menu leaves the field the one
            // the user works in: it keeps its colour.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                glb::gControlloAttivo) {
                paintBackground(glb::gControlloAttivo, std::nullopt);
            }
        }
        return false;
    }
};

FocusColouring* focusColouring() {
    static QPointer<FocusColouring> instance;
    if (!instance) {
        instance = new FocusColouring(QCoreApplication::instance());
    }
    return instance;
}

}  // namespace

void S_FiltroTasti(std::int16_t& keyAscii, QLineEdit* field, const KeyFilter& filter,
                   QString* reason) {
    QString text;
    qsizetype start = 0;
    qsizetype replaced = 0;
    if (field != nullptr) {
        text = field->text();
        start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
        replaced = field->selectionLength();
    } else {
        reportFailures([] {
            throw RunError(kObjectNotSet,
                           QStringLiteral("Variabile oggetto o variabile del blocco With non "
                                          "impostata"));
        });
    }
    const std::optional<QString> refusal = judgeKey(keyAscii, text, start, replaced, filter);
    if (refusal) {
        keyAscii = 0;
        showRefusal(field, *refusal);
    }
    if (reason != nullptr) {
        *reason = refusal.value_or(QString());
    }
}

void S_FiltroTasti(std::int16_t& keyAscii, QLineEdit* field, std::int16_t maxLength,
                   std::int16_t mode, const QString& allowed) {
    S_FiltroTasti(keyAscii, field, KeyFilter(maxLength, mode, allowed));
}

// --- TextField ----------------------------------------------------------------------------

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

TextField::TextField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

qsizetype TextField::insertionStart() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TextField::tellRefusal(const QString& reason) {
    lastRefusal_ = reason;
    showRefusal(this, reason);
    Q_EMIT refused(reason);
}

QString TextField::acceptedPart(const QString& text, qsizetype start, qsizetype replaced) {
    QString would = this->text();
    QString accepted;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        std::int16_t k = codeOf(QStringView(text).mid(i, n));
        i += n;
        if (k < 0) {
            // Not a character the program can store.
            tellRefusal(filter_->isNumber() ? kindReason(filter_->mode) : kNotAllowed);
            continue;
        }
        if (const auto refusal = judgeKey(k, would, start, replaced, *filter_)) {
            tellRefusal(*refusal);
            continue;
        }
        if (k == 0) {
            continue;
        }
        const QChar c = characterOf(k);
        accepted += c;
        // The first character typed replaces the selection; the next ones follow it.
        would.replace(start, replaced, c);
        start += 1;
        replaced = 0;
    }
    return accepted;
}

std::optional<QString> TextField::acceptedNumber(const QString& text, qsizetype start,
                                                 qsizetype replaced) {
    QString number = text.trimmed();
    if (filter_->mode == keymode::DecimalNumber) {
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    QString would = this->text();
    would.replace(start, replaced, number);
    std::optional<QString> refusal =
        number.isEmpty() ? kindReason(filter_->mode) : numberFault(would, filter_->mode, true);
    if (!refusal && tooLong(would, this->text(), filter_->maxLength)) {
        refusal = lengthReason(filter_->maxLength);
    }
    if (!refusal && filter_->range && outOfRange(would, *filter_->range, true)) {
        refusal = rangeReason(*filter_->range);
    }
    if (refusal) {
        tellRefusal(*refusal);
        return std::nullopt;
    }
    return number;
}

QString TextField::acceptedInsertion(const QString& text, qsizetype start, qsizetype replaced) {
    if (filter_->isNumber()) {
        return acceptedNumber(text, start, replaced).value_or(QString());
    }
    return acceptedPart(text, start, replaced);
}

void TextField::pasteFiltered(const QString& text) {
    lastRefusal_.clear();
    if (text.isEmpty()) {
        return;  // nothing to paste
    }
    const QString accepted = acceptedInsertion(text, insertionStart(), selectionLength());
    if (!accepted.isEmpty()) {
        insert(accepted);
    }
}

void TextField::keyPressEvent(QKeyEvent* event) {
    if (!filtering()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               QGuiApplication::clipboard()->supportsSelection();
        pasteFiltered(QGuiApplication::clipboard()->text(selection ? QClipboard::Selection
                                                                   : QClipboard::Clipboard));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        lastRefusal_.clear();
        std::int16_t k = kEnter;
        if (const auto refusal = judgeKey(k, text(), insertionStart(), 0, *filter_)) {
            tellRefusal(*refusal);
            event->accept();  // dropped: no returnPressed, no default button
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Backspace || !typesCharacters(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    lastRefusal_.clear();
    const QString accepted = acceptedPart(event->text(), insertionStart(), selectionLength());
    if (accepted.isEmpty()) {
        event->accept();
        return;
    }
    if (accepted == event->text()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), accepted,
                      event->isAutoRepeat(), static_cast<quint16>(event->count()), event->device());
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TextField::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!filtering() || commit.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    lastRefusal_.clear();
    // A touch keyboard commits each key on its own: one character is judged as typed.
    const QString accepted = filter_->isNumber() && commit.size() == 1
                                 ? acceptedPart(commit, insertionStart(), selectionLength())
                                 : acceptedInsertion(commit, insertionStart(), selectionLength());
    if (accepted == commit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    changed.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TextField::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the primary selection where the platform has one.
    if (filtering() && event->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteFiltered(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextField::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    // Moving text inside the field adds nothing to it.
    const bool moveWithin = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (!filtering() || data == nullptr || !data->hasText() || moveWithin) {
        QLineEdit::dropEvent(event);
        return;
    }
    lastRefusal_.clear();
    // The drop point becomes the cursor and the selection is dropped, so nothing is replaced.
    const QString accepted =
        acceptedInsertion(data->text(), cursorPositionAt(event->position().toPoint()), 0);
    if (accepted.isEmpty()) {
        event->ignore();
        return;
    }
    QMimeData filtered;
    filtered.setText(accepted);
    QDropEvent changed(event->position(), event->possibleActions(), &filtered, event->buttons(),
                       event->modifiers(), event->type());
    changed.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&changed);
    // When the text went in changed, the source must keep its own copy.
    const bool whole = accepted == data->text();
    event->setDropAction(whole || !(event->possibleActions() & Qt::CopyAction)
                             ? changed.dropAction()
                             : Qt::CopyAction);
    event->setAccepted(changed.isAccepted());
}

void TextField::contextMenuEvent(QContextMenuEvent* event) {
    if (!filtering()) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu* menu = createStandardContextMenu();
    if (menu == nullptr) {
        return;
    }
    for (QAction* action : menu->actions()) {
        if (isPasteAction(action)) {
            disconnect(action, &QAction::triggered, this, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { pasteFiltered(QGuiApplication::clipboard()->text()); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Focus colouring and activation -------------------------------------------------------

void installFocusColouring(QWidget* field) {
    if (field != nullptr) {
        field->installEventFilter(focusColouring());
    }
}

void recordActivation(QWidget* window) {
    while (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
    glb::gFormAttivo = window;
}

}  // namespace solvan::ui
