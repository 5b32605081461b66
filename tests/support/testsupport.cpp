/*
 * Implements the test helpers that stand in for a user and for an installed program: scoped swaps
 * of the program's message and beep handlers, a temporary folder that holds the settings and the
 * reference database, and a session that fills the shared global state the windows read. Each swap
 * keeps the handler it replaced and puts it back in its destructor, so recorders and counters nest
 * and must be destroyed in reverse order of construction. Session relies on Sandbox::install,
 * which writes the database and records its path and key in the settings, and only then opens that
 * database.
 */
#include "testsupport.h"

#include <QFile>

#include "data/database.h"
#include "data/integrity.h"
#include "data/referencebuild.h"
#include "detail/frmlistino.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace solvan::test {

MessageRecorder::MessageRecorder() {
    // The handler captures this, so the recorder must stay alive while it is installed. Only YesNo
    // questions take an answer from the queue; every other request gets Ok and leaves the queue
    // untouched.
    previous_ = ui::setMessageHandler([this](const ui::MessageRequest& m) {
        messages.append(m);
        if (m.buttons == ui::MsgButtons::YesNo) {
            // With answers {Yes}, a first question gets Yes and every later one gets No.
            return answers.isEmpty() ? ui::MsgResult::No : answers.takeFirst();
        }
        return ui::MsgResult::Ok;
    });
}

MessageRecorder::~MessageRecorder() {
    ui::setMessageHandler(std::move(previous_));
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const auto& m : messages) {
        out << m.text;
    }
    return out;
}

BeepCounter::BeepCounter() {
    previous_ = ui::setBeepHandler([this] { ++count; });
}

BeepCounter::~BeepCounter() {
    ui::setBeepHandler(std::move(previous_));
}

Sandbox::Sandbox() {
    // Redirects user-scope native QSettings into the temporary folder for this process only; child
    // processes get the same redirection through environment().
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    // The data folder too, so that a database made at the default location (the first start)
    // lands in the sandbox and never in the home of whoever runs the tests.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
}

CRegSettings Sandbox::settings() {
    CRegSettings s;
    s.setAppName(QStringLiteral("Solvan"));
    s.setCompany(QStringLiteral("Norvesta"));
    s.setAppVersion(QStringLiteral("1.2"));
    return s;
}

QString Sandbox::formerTable() {
    return QStringLiteral(SOLVAN_SHARED_DATA "/localities.csv");
}

void Sandbox::install(std::int32_t key, const QString& localities) {
    data::BuildOptions options;
    options.target = databasePath();
    options.key = key;
    // force lets a second install in the same sandbox rebuild over a database already at the path.
    options.force = true;
    data::buildReferenceDatabase(data::loadReferenceData(localities), options);
    CRegSettings s = settings();
    // Records the path and key where start-up reads them, so a later open in this process, or in a
    // child started with environment(), finds this database.
    s.SaveSetting(QStringLiteral("DataBase"), QStringLiteral("PathDbPrivate"), databasePath());
    s.SaveSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic"), QString::number(key));
}

QProcessEnvironment Sandbox::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SOLVAN_NONINTERACTIVE"), QStringLiteral("1"));
    return env;
}

void Sandbox::installFormerRelease(std::int32_t key) {
    install(key, formerTable());
    auto db = data::Database::openExclusive(databasePath(), 0);
    QSqlQuery q(db->sql());
    // Drops the two provenance columns so the table has the shape the former release built; the
    // first failing statement aborts with a RunError carrying the SQL error text.
    for (const char* statement : {"ALTER TABLE UNI10349K DROP COLUMN Tipo",
                                  "ALTER TABLE UNI10349K DROP COLUMN Provenienza"}) {
        if (!q.exec(QLatin1String(statement))) {
            throw RunError(err::DatabaseFailure, q.lastError().text());
        }
    }
    // The check values are written after the columns are dropped, so they describe the altered
    // table.
    db->sql().transaction();
    data::writeIntegrity(db->sql(), key);
    db->sql().commit();
}

Session::Session(std::int32_t key, const QString& localities) {
    // Clears the shared state before filling it, so nothing left by an earlier session carries
    // over; the database is opened only after install has written it.
    glb::resetAll();
    glb::gModoPro = glb::kModoAT;
    sandbox.install(key, localities);
    glb::gDb = data::Database::openExclusive(sandbox.databasePath());
    glb::gKeyPublic = key;
}

Session::~Session() {
    // The windows are unloaded while the database is still held in the shared state. The members
    // are destroyed only after this body runs, so the recorder still answers messages shown during
    // unloading, and the folder outlives the reset.
    ui::frmListino::unload();
    ui::frmUno::unload();
    glb::resetAll();
}

QMap<QString, QString> shownTexts(const QWidget* window) {
    QMap<QString, QString> out;
    // Fields and lists are keyed by object name even when that name is empty, so unnamed ones
    // share the "" key and the last one found wins; unnamed labels are skipped. Lists are read
    // last, so a list that has the same name as a field overrides it.
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
        out[e->objectName()] = e->text();
    }
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->objectName().isEmpty()) {
            out[l->objectName()] = l->text();
        }
    }
    for (const QComboBox* c : window->findChildren<QComboBox*>()) {
        out[c->objectName()] = c->currentText();
    }
    return out;
}

}  // namespace solvan::test
