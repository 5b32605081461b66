// Start-up of the program.
//
// On the first start (no database path and no key in the settings, or the default database
// file gone) the database is built from the shipped reference tables with a random key and the
// settings written (data/installation.h), with a notice saying where.
//
// Main reads from the settings where the database file lies and the key of the scrambled
// reference values, opens the database exclusively for the whole run and shows the main
// window. Any failure before the window is shown ends in a message box and no window: an
// expected situation (archive in use or already open in another copy, missing, damaged or
// read-only file, wrong key, damaged reference data) with its own plain sentence, anything
// else as an unexpected error. A read-only archive opens for consultation, with a notice.
//
// Numbers are written and read with "." as decimal separator and "," for thousands by the
// program's own conversions (core/numbers.h), whatever the user's locale: the system-wide
// locale is left alone.
#pragma once

namespace solvan::ui {

class MDIfrmMain;

// Returns the main window, shown, or nullptr after a start-up failure was reported.
MDIfrmMain* Main();

}  // namespace solvan::ui
