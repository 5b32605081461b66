/*
 * Turns a script of design actions into DesignSteps and replays each one on the sizing window.
 * parseDesignSteps checks the shape of every line first: the action word, the phase for kit and
 * qta, whole-number arguments, and the target of su/giu. A malformed script therefore fails before
 * any step touches the window. applyDesignStep then dispatches on the action name: it picks list
 * entries by their data, steps the arrows, opens and confirms the detail, or types into a field
 * through typeText. Every refusal goes through refuse, which throws RunError carrying the script
 * line.
 */
#include "sizing/designsteps.h"

#include "core/runerror.h"
#include "detail/frmlistino.h"
#include "shell/controls/updown.h"
#include "sizing/frmuno.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace solvan::ui {

namespace {

// The line is counted from 1, so a message reads "riga 3: ..." for the third line of the script.
[[noreturn]] void refuse(int line, const QString& message) {
    throw RunError(err::InvalidCall, QStringLiteral("riga %1: %2").arg(line).arg(message));
}

// The fields a TEXT action types into, by the action's name.
QLineEdit* textField(const frmUno::Controls& c, const DesignStep& step) {
    // qta is the only text action that has a phase; parse has already held step.phase to 0…2, so
    // the index is in range.
    if (step.action == QLatin1String("qta")) {
        return c.txtLinea[std::size_t(step.phase)];
    }
    // Maps each action name to a pointer to the window's field. Any name not in this table, other
    // than qta, yields nullptr.
    static const QList<std::pair<QString, QLineEdit* frmUno::Controls::*>> fields{
        {QStringLiteral("tilt"), &frmUno::Controls::txtTilt},
        {QStringLiteral("azimut"), &frmUno::Controls::txtAzimut},
        {QStringLiteral("area"), &frmUno::Controls::txtArea},
        {QStringLiteral("potenza-impegnata"), &frmUno::Controls::txtPtzaImp},
        {QStringLiteral("consumo"), &frmUno::Controls::txtConsumo},
        {QStringLiteral("linea"), &frmUno::Controls::txtFase},
        {QStringLiteral("utente"), &frmUno::Controls::txtUtente},
        {QStringLiteral("note"), &frmUno::Controls::txtNote},
    };
    for (const auto& [name, member] : fields) {
        if (name == step.action) {
            return c.*member;
        }
    }
    return nullptr;
}

// This list must stay in step with textField's table and its qta case: parse accepts a text action
// only when its name is here.
bool isTextAction(const QString& action) {
    static const QStringList names{
        QStringLiteral("qta"),  QStringLiteral("tilt"),    QStringLiteral("azimut"),
        QStringLiteral("area"), QStringLiteral("potenza-impegnata"), QStringLiteral("consumo"),
        QStringLiteral("linea"), QStringLiteral("utente"), QStringLiteral("note")};
    return names.contains(action);
}

int phaseIndex(const QString& word) {
    const QString p = word.toUpper();
    // The phase is matched without regard to case, so "l2" gives 1; any other word gives -1, which
    // the parser refuses.
    return p == QLatin1String("L1") ? 0 : p == QLatin1String("L2") ? 1 : p == QLatin1String("L3") ? 2 : -1;
}

// Only validates the text: parse discards the number, and applyDesignStep reads the argument again
// with toInt.
int wholeNumber(int line, const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok) {
        refuse(line, QStringLiteral("\"%1\" non è un numero intero.").arg(text));
    }
    return n;
}

// Picks the entry of `list` whose data is `id`, as a click on it would.
void pick(QComboBox* list, int id, int line, const QString& none) {
    // findData matches the item's data, that is its Id, not its position. setCurrentIndex raises
    // currentIndexChanged, so the window's click handler runs, except when the entry is already
    // selected.
    const int position = list->findData(id);
    if (position < 0) {
        refuse(line, QStringLiteral("%1 con Id %2.").arg(none).arg(id));
    }
    list->setCurrentIndex(position);
}

}  // namespace

QList<DesignStep> parseDesignSteps(const QString& script) {
    QList<DesignStep> steps;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString text = lines[n];
        // Dropping a trailing '\r' lets scripts with CRLF line endings parse the same way as LF
        // scripts.
        if (text.endsWith(QLatin1Char('\r'))) {
            text.chop(1);
        }
        if (text.trimmed().isEmpty() || text.trimmed().startsWith(QLatin1Char('#'))) {
            continue;
        }
        DesignStep step;
        // Blank and comment lines are still counted, so the step's number is its line in the file.
        step.line = n + 1;
        // The action word, then (for the actions of a phase) the phase, then the rest of the
        // line as it stands: a text to type may hold blanks.
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        // For example, "QTA L2 3 moduli" gives action "qta", phase 1 and argument "3 moduli"; a
        // bare "tilt" gives an empty argument, which empties the field.
        step.action = (space < 0 ? text : text.left(space)).toLower();
        QString rest = space < 0 ? QString() : text.mid(space + 1);
        if (step.action == QLatin1String("kit") || step.action == QLatin1String("qta")) {
            const qsizetype next = rest.indexOf(QLatin1Char(' '));
            step.phase = phaseIndex(next < 0 ? rest : rest.left(next));
            if (step.phase < 0) {
                refuse(step.line, QStringLiteral("indicare la fase L1, L2 o L3."));
            }
            rest = next < 0 ? QString() : rest.mid(next + 1);
        }
        step.argument = rest;
        if (step.action == QLatin1String("localita") || step.action == QLatin1String("superficie") ||
            step.action == QLatin1String("kit")) {
            step.argument = rest.trimmed();
            // The kit's phase has already been stripped, so only its Id is checked here.
            wholeNumber(step.line, step.argument);
        } else if (step.action == QLatin1String("su") || step.action == QLatin1String("giu")) {
            step.argument = rest.trimmed().toLower();
            if (step.argument != QLatin1String("tilt") && step.argument != QLatin1String("azimut")) {
                refuse(step.line, QStringLiteral("\"%1\" vale per tilt o azimut.").arg(step.action));
            }
        } else if (step.action == QLatin1String("dettagli")) {
            if (!rest.trimmed().isEmpty()) {
                refuse(step.line, QStringLiteral("\"dettagli\" non prende argomenti."));
            }
        } else if (!isTextAction(step.action)) {
            refuse(step.line, QStringLiteral("azione sconosciuta \"%1\".").arg(step.action));
        }
        steps.append(step);
    }
    return steps;
}

void typeText(QLineEdit* field, const QString& text) {
    // Selecting everything first makes the first key press replace the whole text.
    field->selectAll();
    if (text.isEmpty()) {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &backspace);
        return;
    }
    for (const QChar ch : text) {
        // Printable Latin-1 keys carry their upper-case code as key; the text is what counts.
        const int key = ch.unicode() < 0x80 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        // sendEvent delivers each press and release synchronously, so the field's key filter sees
        // the characters in order and may refuse any of them.
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

void applyDesignStep(frmUno* window, const DesignStep& step) {
    const frmUno::Controls& c = window->controls();
    if (step.action == QLatin1String("localita")) {
        pick(c.cboCitta, step.argument.toInt(), step.line, QStringLiteral("nessuna località"));
    } else if (step.action == QLatin1String("superficie")) {
        const int position = step.argument.toInt();
        // Positions count from 1: "superficie 0" and any position past the list's count are
        // refused.
        if (position < 1 || position > c.cboAlbedo->count()) {
            refuse(step.line, QStringLiteral("nessuna superficie in posizione %1 (sono %2).")
                                  .arg(position)
                                  .arg(c.cboAlbedo->count()));
        }
        c.cboAlbedo->setCurrentIndex(position - 1);
    } else if (step.action == QLatin1String("kit")) {
        pick(c.cboKitFase[std::size_t(step.phase)], step.argument.toInt(), step.line,
             QStringLiteral("nessun kit"));
    } else if (step.action == QLatin1String("su") || step.action == QLatin1String("giu")) {
        // parse allows only tilt or azimut as the argument, so anything other than tilt here means
        // azimut.
        UpDown* arrows = step.argument == QLatin1String("tilt") ? c.UpDown2 : c.UpDown1;
        if (step.action == QLatin1String("su")) {
            arrows->stepUp();
        } else {
            arrows->stepDown();
        }
    } else if (step.action == QLatin1String("dettagli")) {
        window->CmdDettagli_Click();
        // Opens the composition detail, then comes back to the window through the detail's own OK
        // handler.
        frmListino::instance()->cmdOK_Click();
    } else {
        typeText(textField(c, step), step.argument);
    }
}

}  // namespace solvan::ui
