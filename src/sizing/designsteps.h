// A designer's actions on the sizing window, written one per line, replayed through the very
// handlers a person triggers: typing goes key by key through the fields' key filters, a list
// is picked as a click picks it, an arrow steps as a click on it does.
//
// The headless tool takes such a script (solvan-calc --passi FILE) so that any sequence of
// edits can be checked from outside, and the tests replay random sequences with it. Actions:
//
//   localita ID              pick the locality with this Id
//   superficie N             pick the surface at list position N (from 1)
//   kit L1 ID                pick the kit with this Id on a phase (L1, L2, L3)
//   qta L1 TEXT              type the number of kits of a phase
//   tilt TEXT, azimut TEXT, area TEXT, potenza-impegnata TEXT, consumo TEXT, linea TEXT,
//   utente TEXT, note TEXT   type into that field
//   su tilt, giu tilt        one step of the arrows (also su azimut, giu azimut)
//   dettagli                 open the composition detail and come back with its OK
//
// A TEXT action replaces the whole text of the field as typing over a selection would; the
// action without TEXT empties the field. Blank lines and lines starting with "#" are skipped.
#pragma once

#include <QList>
#include <QString>

class QLineEdit;

namespace solvan::ui {

class frmUno;

struct DesignStep {
    int line = 0;      // line number in the script, from 1
    QString action;    // "localita", "kit", "tilt", "su", ...
    int phase = -1;    // 0, 1, 2 for the actions of a phase
    QString argument;  // id, position, field name of su/giu, or the text to type
};

// Reads a script. A line that is not an action raises RunError(err::InvalidCall) whose
// description names the line: "riga 3: ...".
QList<DesignStep> parseDesignSteps(const QString& script);

// Applies one action to the window. An Id or position the window's lists do not hold raises
// RunError(err::InvalidCall) naming the line. Faults of the calculations are reported by the
// window as usual and do not stop the script.
void applyDesignStep(frmUno* window, const DesignStep& step);

// Replaces a field's text the way a person typing it would: the whole text selected, then
// each character as a key press (the key filter may refuse some); an empty text is a
// Backspace over the selection.
void typeText(QLineEdit* field, const QString& text);

}  // namespace solvan::ui
