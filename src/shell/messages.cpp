/*
 * Sends every message to the user through one route. MsgBox and showSituation pass a
 * MessageRequest to the installed handler when there is one; otherwise they write it to standard
 * error when SOLVAN_NONINTERACTIVE is set or there is no widget application; otherwise they show a
 * QMessageBox. The handlers are function-local statics, empty until replaced, and
 * setMessageHandler and setBeepHandler swap them and return the old one. S_MostraErrore,
 * errorReportText and reportFailures build the common error report on top of MsgBox.
 */
#include "messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

#include <cstdio>

namespace solvan::ui {

namespace {

MessageHandler& messageHandler() {
    static MessageHandler handler;
    return handler;
}

BeepHandler& beepHandler() {
    static BeepHandler handler;
    return handler;
}

MsgResult toStandardError(const MessageRequest& m) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(m.text));
    if (!m.details.isEmpty()) {
        std::fprintf(stderr, "  (%s)\n", qUtf8Printable(m.details));
    }
    // The default answer: No to a question, Ok otherwise. So an unattended run never agrees to
    // anything.
    return m.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
}

MsgResult showBox(const MessageRequest& m) {
    // The box is parented to whichever window is active, which may be none.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m.title);
    box.setText(m.text);
    if (!m.details.isEmpty()) {
        box.setDetailedText(m.details);
    }
    switch (m.icon) {
        case MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::None:
            // Every box shows what kind of message it is: a question, or a notice.
            box.setIcon(m.buttons == MsgButtons::YesNo ? QMessageBox::Question
                                                       : QMessageBox::Information);
            break;
    }
    if (m.buttons == MsgButtons::YesNo) {
        // Italian buttons are added by hand. Yes is the default for Enter, and No is the escape
        // button, so Esc or the close box also count as No.
        QPushButton* yes = box.addButton(QStringLiteral("&Sì"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::Ok;
}

}  // namespace

MessageHandler setMessageHandler(MessageHandler handler) {
    // Returning the old handler lets a test put it back when it is done.
    return std::exchange(messageHandler(), std::move(handler));
}

QString appTitle() {
    return QStringLiteral("Solvan");
}

MsgResult MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    const MessageRequest request{text, title, icon, buttons, QString()};
    if (messageHandler()) {
        return messageHandler()(request);
    }
    // A plain QCoreApplication fails the qobject_cast, so a console tool gets text on standard
    // error and never a widget.
    if (qEnvironmentVariableIsSet("SOLVAN_NONINTERACTIVE") || qApp == nullptr ||
        !qobject_cast<QApplication*>(qApp)) {
        return toStandardError(request);
    }
    return showBox(request);
}

QString errorReportText(int number, const QString& description) {
    const QString quoted = QLatin1Char('"') + description + QLatin1Char('"');
    // For example, errorReportText(13, "abc") gives "Errore in fase di digitazione. 13", then
    // "abc" in quotes on the next line, then the advice to check the input.
    if (number == err::TypeMismatch) {
        return QStringLiteral("Errore in fase di digitazione. ") + QString::number(number) +
               QLatin1Char('\n') + quoted + QStringLiteral("\n\nControllare l'input.");
    }
    return QStringLiteral("Verificato un errore non definito sull'applicativo n. ") +
           QString::number(number) + QLatin1Char('\n') + quoted +
           QStringLiteral("\n\nCONTATTARE ASSISTENZA.");
}

void S_MostraErrore(const RunError& error) {
    // Number 0 means no failure, so nothing is shown.
    if (error.number() == 0) {
        return;
    }
    if (err::isExpectedSituation(error.number())) {
        showSituation(error);
        return;
    }
    // MsgBox is called with no icon and Ok only, so showBox gives the report the Information icon.
    MsgBox(errorReportText(error.number(), error.description()));
}

void showSituation(const RunError& error, MsgIcon icon) {
    // Unlike MsgBox, this request carries the failure's details, and its title is always
    // appTitle().
    MessageRequest request{error.description(), appTitle(), icon, MsgButtons::Ok, error.details()};
    if (messageHandler()) {
        messageHandler()(request);
        return;
    }
    if (qEnvironmentVariableIsSet("SOLVAN_NONINTERACTIVE") || qApp == nullptr ||
        !qobject_cast<QApplication*>(qApp)) {
        toStandardError(request);
        return;
    }
    showBox(request);
}

bool reportFailures(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const RunError& e) {
        S_MostraErrore(e);
    } catch (const std::exception& e) {
        // Any other standard exception becomes an InvalidCall report carrying its what() text.
        // Exceptions not derived from std::exception are not caught here.
        S_MostraErrore(RunError(err::InvalidCall, QString::fromLocal8Bit(e.what())));
    }
    return false;
}

BeepHandler setBeepHandler(BeepHandler handler) {
    return std::exchange(beepHandler(), std::move(handler));
}

void beep() {
    if (beepHandler()) {
        beepHandler()();
    } else {
        QApplication::beep();
    }
}

}  // namespace solvan::ui
