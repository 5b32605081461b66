// Messages to the user and the common error report.
//
// Every message of the program goes through MsgBox: a message box with a fixed Italian text
// and the application title as caption. Tests and the headless tools install their own
// handler, which records the message and answers it; with SOLVAN_NONINTERACTIVE set in the
// environment, messages are written to standard error and take their default answer (OK, or
// No for a question), so that a program run without a user never waits on a dialog.
#pragma once

#include "core/runerror.h"

#include <QString>

#include <functional>

class QWidget;

namespace solvan::ui {

// Critical: a fault (the disk, the database); Warning: what the designer typed or chose is
// refused and can be put right; Question and Information as their names say.
enum class MsgIcon { None, Critical, Warning, Question, Information };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct MessageRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString details;  // shown on request (the engine's own text of a failure); may be empty
};

using MessageHandler = std::function<MsgResult(const MessageRequest&)>;

// Installs a handler for every message; returns the one it replaces (empty = message boxes).
MessageHandler setMessageHandler(MessageHandler handler);

// The application title, caption of every message ("Solvan").
QString appTitle();

MsgResult MsgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None, const QString& title = appTitle());

// The text of the common error report for a failure: number 13 (a text that is not a number)
// asks the user to check the input, any other number to call the support.
QString errorReportText(int number, const QString& description);

// The common error report: shows the failure in a plain message box. An expected situation
// (err::isExpectedSituation: archive in use, disk full, read-only, damaged or missing file,
// wrong key, damaged reference row) is shown as its own plain sentence, with the engine's text
// in the details, never as a program fault.
void S_MostraErrore(const RunError& error);

// Shows an expected situation: its sentence, its details, a warning icon.
void showSituation(const RunError& error, MsgIcon icon = MsgIcon::Critical);

// Runs `step`, reporting a RunError (or any other exception) through S_MostraErrore, so that
// the caller goes on with its next statement. Returns false when the step failed.
bool reportFailures(const std::function<void()>& step);

// The refusal sound of the key filter. Tests count beeps through their own handler.
using BeepHandler = std::function<void()>;
BeepHandler setBeepHandler(BeepHandler handler);
void beep();

}  // namespace solvan::ui
