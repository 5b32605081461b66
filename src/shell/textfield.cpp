#include "shell/textfield.h"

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

void refuse(std::int16_t& k) {
    k = 0;
    beep();
}

// The filter itself, on a field that holds `length` characters (none: the field is missing).
void filterKey(std::int16_t& k, std::optional<qsizetype> length, std::int16_t maxLength,
               std::int16_t mode, const QString& allowed) {
    if (k == kBackspace) {
        return;
    }
    reportFailures([&] {
        if (!length) {
            throw RunError(kObjectNotSet,
                           QStringLiteral("Variabile oggetto o variabile del blocco With non "
                                          "impostata"));
        }
        if (*length == maxLength) {
            refuse(k);
        }
    });
    if (mode == keymode::UpperCase) {
        reportFailures([&] { k = upperCode(k); });
    }
    if (mode == keymode::Numeric) {
        reportFailures([&] {
            const QChar c = characterOf(k);
            if (c != QLatin1Char('.') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
                refuse(k);
            }
        });
    }
    if (!allowed.isEmpty()) {
        reportFailures([&] {
            if (!allowed.contains(characterOf(k))) {
                refuse(k);
            }
        });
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

void S_FiltroTasti(std::int16_t& keyAscii, QLineEdit* field, std::int16_t maxLength,
                   std::int16_t mode, const QString& allowed) {
    const std::optional<qsizetype> length =
        field ? std::optional<qsizetype>(field->text().size()) : std::nullopt;
    filterKey(keyAscii, length, maxLength, mode, allowed);
}

// --- TextField ----------------------------------------------------------------------------

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

TextField::TextField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

QString TextField::acceptedPart(const QString& text, qsizetype replaced) const {
    qsizetype length = this->text().size();
    QString accepted;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        std::int16_t k = codeOf(QStringView(text).mid(i, n));
        i += n;
        if (k < 0) {
            beep();  // not a character the program can store
            continue;
        }
        filterKey(k, length, filter_->maxLength, filter_->mode, filter_->allowed);
        if (k == 0) {
            continue;
        }
        accepted += characterOf(k);
        length += 1 - replaced;  // the first character typed replaces the selection
        replaced = 0;
    }
    return accepted;
}

void TextField::pasteFiltered(const QString& text) {
    const QString accepted = acceptedPart(text, selectedText().size());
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
        std::int16_t k = kEnter;
        S_FiltroTasti(k, this, filter_->maxLength, filter_->mode, filter_->allowed);
        if (k == 0) {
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
    const QString accepted = acceptedPart(event->text(), selectedText().size());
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
    if (!filtering() || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const QString accepted = acceptedPart(event->commitString(), selectedText().size());
    if (accepted == event->commitString()) {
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
    // The drop point becomes the cursor and the selection is dropped, so nothing is replaced.
    const QString accepted = acceptedPart(data->text(), 0);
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
    // When part of the text stayed out, the source must keep its own copy.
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
