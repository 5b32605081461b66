// Helpers shared by the tests of the windows: an isolated settings store and database, and a
// recorder that answers the program's messages instead of a user.
#pragma once

#include "core/regsettings.h"
#include "shell/messages.h"

#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace solvan::test {

// Records every message the program shows and answers questions from a queue (No when the
// queue is empty). Restores the previous handler when it goes out of scope.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QList<ui::MessageRequest> messages;
    QList<ui::MsgResult> answers;

    QStringList texts() const;
    void clear() { messages.clear(); }

private:
    ui::MessageHandler previous_;
};

// Counts the key filter's refusal beeps while it lives.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    int count = 0;

private:
    ui::BeepHandler previous_;
};

// A temporary per-user world: settings below a temporary folder (for this process and for
// child processes started with environment()), and a database path inside it.
class Sandbox {
public:
    Sandbox();
    bool isValid() const { return dir_.isValid(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString databasePath() const { return dir_.filePath(QStringLiteral("solvan.db")); }

    // The settings store exactly as start-up configures it.
    static CRegSettings settings();
    // Builds the full reference database at databasePath() with `key` and records it in the
    // settings (PathDbPrivate, KeyPublic). `localities`: a locality table loaded in place of
    // the shipped comuni, as solvan-setup --localita loads one; empty for the comuni. The
    // tests of the windows pin figures of the former 66 stations (formerTable(), Ids 1..66,
    // the sample project at "Roma (Ciampino)").
    void install(std::int32_t key = 4242, const QString& localities = formerTable());
    // The former 66-station table, in the shared data folder.
    static QString formerTable();
    // An archive as the release before the comuni built it (the former table without the
    // provenance columns, check values written), recorded in the settings.
    void installFormerRelease(std::int32_t key);
    // Environment for a child process that must see the same settings.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
};

// A running program as the windows see it, for the tests of the windows: a sandbox with the
// full reference database held open in the shared state, the key, no resume pending, and
// messages answered by a recorder. Closing it unloads the windows and resets the shared state.
class Session {
public:
    // `localities` as Sandbox::install takes it (empty: the shipped comuni).
    explicit Session(std::int32_t key, const QString& localities = Sandbox::formerTable());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Sandbox sandbox;
    MessageRecorder messages;
};

// What a window shows, by control name: the text of every field, of every named label and the
// current entry of every list.
QMap<QString, QString> shownTexts(const QWidget* window);

}  // namespace solvan::test
