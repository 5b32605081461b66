// The archives as the program uses them: a module price and a performance ratio saved in the
// archive reach the sizing window (energy, "PR" label), the composition detail (prices and its
// status line) and solvan-calc; the sizing window's lists are read again after a save keeping
// their selections.
#include "archives/archivemodel.h"
#include "archives/frmarchivi.h"
#include "archives/frmcartelle.h"
#include "data/archivecopy.h"
#include "data/archives.h"
#include "data/batteries.h"
#include "data/integrity.h"
#include "data/referencebuild.h"
#include "detail/frmlistino.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "testsupport.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace solvan;
using solvan::test::Sandbox;

namespace {

// Key the sandboxes are installed with, used by every archive read and save. An archive built with
// kKey + 1 is refused by frmCartelle::openArchive.
constexpr std::int32_t kKey = 4242;
// The same number serves as a row of the kit table in the archive window and as an index into the
// stored kits, so these tests take list position, model row and page index to agree.
constexpr int kKit30Poli = 5;  // list position of the sample project's kit: 12 modules

// saveArchive is given the pages as read and as wanted; here the two differ only in the
// parameters.
void saveParameters(data::Database& db, const data::ArchiveParameters& p) {
    const data::ArchivePages before = data::readArchive(db.sql(), kKey);
    data::ArchivePages after = before;
    after.parameters = p;
    data::saveArchive(db, kKey, before, after);
}

// Builds a complete reference database at path from the sandbox's former table, with default
// options apart from target and key. The path is returned so it can go straight to openArchive.
QString buildArchive(const QString& path, std::int32_t key) {
    data::BuildOptions o;
    o.target = path;
    o.key = key;
    data::buildReferenceDatabase(data::loadReferenceData(Sandbox::formerTable()), o);
    return path;
}

double number(const QString& text) {
    return text.toDouble();
}

}  // namespace

// QtTest runs the slots in the order declared here. Each slot builds its own test::Session or
// Sandbox before anything else.
class TestArchives : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void priceAndRatioReachTheWindows();
    void priceReachesSolvanCalc();
    void windowChecksCellsAndRefusesDeletes();
    void windowSavesAndRefreshesTheSizingWindow();
    void openArchiveKeepsTheCurrentOneOnADamagedFile();
    void copyAndRestore();
    void copyWhileAnotherProcessSaves();
    void setupExportsAndReplacesTables();
    void batteryPageInTheWindow();
};

void TestArchives::priceAndRatioReachTheWindows() {
    test::Session session(kKey);
    ui::frmUno* sizing = ui::frmUno::instance();
    sizing->show();
    const auto& c = sizing->controls();
    // The same kit on the first two phases, so the module total checked later counts both.
    c.cboKitFase[0]->setCurrentIndex(kKit30Poli);
    c.cboKitFase[1]->setCurrentIndex(kKit30Poli);
    const QString kit = c.cboKitFase[0]->currentText();
    const int locality = c.cboCitta->currentData().toInt();
    // 75 % is the ratio of the freshly installed archive; setupExportsAndReplacesTables sees the
    // same value in prezzi.csv.
    QCOMPARE(c.lblPR->text(), QStringLiteral("PR 75 %"));
    const double energy75 = number(c.txtEnergiaI->text());
    QVERIFY(energy75 > 0);

    c.CmdDettagli->click();
    ui::frmListino* detail = ui::frmListino::loaded();
    QVERIFY(detail != nullptr);
    // 12 modules at 632 € each.
    QCOMPARE(detail->controls().txtPrzMod[0]->text(), QStringLiteral("7584 €"));
    QCOMPARE(detail->controls().sbStatusBar->panelText(1),
             QStringLiteral("Prezzi in euro; moduli fotovoltaici a 632 € cadauno."));
    // The detail window is not looked up again later: the pointer taken above is reused after
    // cmdOK.
    detail->controls().cmdOK->click();

    // An unused kit before the chosen one goes: the chosen kit moves up one place, and the
    // window keeps it.
    const data::ArchivePages before = data::readArchive(glb::gDb->sql(), kKey);
    data::ArchivePages after = before;
    // Position 1 is the first kit after "Nessun kit". Only the kit list and the parameters change,
    // to price 700 and PR 80.
    after.kits.erase(after.kits.begin() + 1);
    after.parameters = {700, 80};
    data::saveArchive(*glb::gDb, kKey, before, after);
    // The checks below expect the lists to follow the chosen kit's text from position 5 to 4 on
    // both phases, and to keep the locality by its id.
    sizing->reloadReferenceLists();

    QCOMPARE(c.cboKitFase[0]->currentText(), kit);
    QCOMPARE(c.cboKitFase[0]->currentIndex(), kKit30Poli - 1);
    QCOMPARE(c.cboKitFase[1]->currentIndex(), kKit30Poli - 1);
    QCOMPARE(c.cboCitta->currentData().toInt(), locality);
    QCOMPARE(c.lblPR->text(), QStringLiteral("PR 80 %"));
    // The energy scales with the ratio, within the one-decimal rounding of each figure.
    QVERIFY2(std::abs(number(c.txtEnergiaI->text()) - energy75 * 80 / 75) < 0.2,
             qPrintable(c.txtEnergiaI->text()));

    c.CmdDettagli->click();
    QCOMPARE(detail->controls().txtPrzMod[0]->text(), QStringLiteral("8400 €"));  // 12 · 700
    // Two phases of 8400 € each.
    QCOMPARE(detail->controls().txtPrzModTOT->text(), QStringLiteral("16800 €"));
    QCOMPARE(detail->controls().sbStatusBar->panelText(1),
             QStringLiteral("Prezzi in euro; moduli fotovoltaici a 700 € cadauno."));
    // No message box was raised along the whole path.
    QVERIFY(session.messages.messages.isEmpty());
}

// solvan-calc --progetto 1 on the sample project (one 3.0 kWp kit of 12 modules on L1).
void TestArchives::priceReachesSolvanCalc() {
    Sandbox sandbox;
    sandbox.install(kKey);
    // Returns an empty object when the run fails or takes over 30 s, after logging its stderr, so
    // the comparisons below fail with the reason printed.
    auto calc = [&sandbox] {
        QProcess p;
        p.setProcessEnvironment(sandbox.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-calc"),
                {QStringLiteral("--db"), sandbox.databasePath(), QStringLiteral("--key"),
                 QString::number(kKey), QStringLiteral("--json"), QStringLiteral("--progetto"),
                 QStringLiteral("1")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            qWarning() << p.readAllStandardError();
            return QJsonObject();
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    };
    const QJsonObject at632 = calc();
    QCOMPARE(at632[QStringLiteral("frmListino")][QStringLiteral("txtPrzModTOT")].toString(),
             QStringLiteral("7584 €"));
    {
        // The block ends the database handle before solvan-calc runs a second time on the same
        // file.
        auto db = data::Database::openExclusive(sandbox.databasePath());
        saveParameters(*db, {650, 85});
    }
    const QJsonObject at650 = calc();
    QCOMPARE(at650[QStringLiteral("frmListino")][QStringLiteral("txtPrzModTOT")].toString(),
             QStringLiteral("7800 €"));  // 12 · 650
    const double e75 = number(at632[QStringLiteral("txtEnergiaI")].toString());
    const double e85 = number(at650[QStringLiteral("txtEnergiaI")].toString());
    // The energy scales by 85/75, within the rounding of each one-decimal figure.
    QVERIFY2(std::abs(e85 - e75 * 85 / 75) < 0.2, qPrintable(QString::number(e85)));
}

void TestArchives::windowChecksCellsAndRefusesDeletes() {
    test::Session session(kKey);
    // Kept to prove below that a refused save writes nothing.
    const auto stored = data::readArchive(glb::gDb->sql(), kKey).kits;
    ui::frmArchivi w;
    ui::ArchiveTableModel* kits = w.model(data::ArchivePage::Kits);
    const QModelIndex power = kits->index(2, 1);  // PotenzaKit of the second kit
    // setData accepts the text and then flags the cell; the background colour and the tooltip
    // carry the problem.
    QVERIFY(kits->setData(power, QStringLiteral("tre")));
    QVERIFY(kits->problem(2, 1).contains(QStringLiteral("non numerico")));
    QVERIFY(kits->data(power, Qt::BackgroundRole).isValid());
    QVERIFY(kits->data(power, Qt::ToolTipRole).toString().contains(QStringLiteral("non numerico")));
    // Two kits of the same name: both marked.
    QVERIFY(kits->setData(kits->index(3, 0), kits->data(kits->index(4, 0)).toString()));
    QVERIFY(!kits->problem(3, 0).isEmpty());
    QVERIFY(!kits->problem(4, 0).isEmpty());
    // Any flagged cell refuses the save, and the message names the column.
    QVERIFY(!w.save());
    QVERIFY(session.messages.texts().join(' ').contains(QStringLiteral("PotenzaKit")));
    QCOMPARE(data::readArchive(glb::gDb->sql(), kKey).kits, stored);  // nothing written

    // "Nessun kit" is neither edited nor deleted; the sample project's kit is not deleted.
    QVERIFY(!(kits->flags(kits->index(0, 1)) & Qt::ItemIsEditable));
    const int rows = kits->rowCount();
    // Row 0 is refused. The row of the sample project's kit is refused with a message naming the
    // project that uses it.
    QVERIFY(!w.deleteRow(data::ArchivePage::Kits, 0));
    QVERIFY(!w.deleteRow(data::ArchivePage::Kits, kKit30Poli));
    QVERIFY(session.messages.texts().last().contains(QStringLiteral("1 - PROGETTO ESEMPIO")));
    QCOMPARE(kits->rowCount(), rows);

    // Localities: a month typed in MJ gives its kWh twin.
    ui::ArchiveTableModel* places = w.model(data::ArchivePage::Localities);
    // Duplicates the first locality as a new last row, which is then edited so the original stays
    // as stored.
    w.duplicateRow(data::ArchivePage::Localities, 0);
    const int own = places->rowCount() - 1;
    const QStringList columns = data::pageColumns(data::ArchivePage::Localities);
    QVERIFY(places->setData(places->index(own, int(columns.indexOf(QStringLiteral("Hh1")))),
                            QStringLiteral("18")));
    QCOMPARE(places->data(places->index(own, int(columns.indexOf(QStringLiteral("WHh1"))))).toString(),
             QStringLiteral("5.000"));

    // Leaving with changes asks first; No keeps the window.
    session.messages.clear();
    // Answers are used in order, one per question: No to the first prompt keeps the window open.
    session.messages.answers = {ui::MsgResult::No};
    w.show();
    w.reject();
    QCOMPARE(session.messages.texts(), QStringList{QStringLiteral("Abbandonare le modifiche?")});
    QVERIFY(w.isVisible());
    session.messages.answers = {ui::MsgResult::Yes};
    // Yes discards the changes and closes the window.
    w.reject();
    QVERIFY(!w.isVisible());
}

void TestArchives::windowSavesAndRefreshesTheSizingWindow() {
    test::Session session(kKey);
    ui::frmUno* sizing = ui::frmUno::instance();
    sizing->show();
    // Chosen before the save, to check the selection survives the refresh.
    sizing->controls().cboKitFase[0]->setCurrentIndex(kKit30Poli);
    ui::frmArchivi w;
    w.modulePrice()->setValue(700);
    w.performanceRatio()->setValue(81);
    w.addRow(data::ArchivePage::Kits);
    ui::ArchiveTableModel* kits = w.model(data::ArchivePage::Kits);
    const int added = kits->rowCount() - 1;
    // Row 5 of the stored kits gives a valid set of column values. Only the name differs, so the
    // new row does not trip the duplicate-name check.
    const QStringList values = data::readArchive(glb::gDb->sql(), kKey).kits[5].values;
    for (int c = 0; c < values.size(); ++c) {
        kits->setData(kits->index(added, c), c == 0 ? QStringLiteral("KIT NUOVO") : values[c]);
    }
    QVERIFY(w.hasChanges());
    // Saving clears the change flag and pushes price and ratio to glb::gParametri and to the
    // sizing window.
    QVERIFY(w.save());
    QVERIFY(!w.hasChanges());
    QCOMPARE(glb::gParametri.modulePrice, 700);
    QCOMPARE(sizing->controls().lblPR->text(), QStringLiteral("PR 81 %"));
    QCOMPARE(sizing->controls().cboKitFase[0]->currentIndex(), kKit30Poli);
    // The added row is last, so its model row equals its position in the phase lists, and earlier
    // positions stay where they were.
    QCOMPARE(sizing->controls().cboKitFase[1]->itemText(added), QStringLiteral("KIT NUOVO"));
    // The archive still verifies after the save.
    QCOMPARE(data::verifyArchive(glb::gDb->sql(), kKey, false, glb::gDb->path()),
             data::IntegrityState::Verified);
    QVERIFY(session.messages.messages.isEmpty());
}

void TestArchives::openArchiveKeepsTheCurrentOneOnADamagedFile() {
    test::Session session(kKey);
    const QString current = glb::gDb->path();
    const QString damaged = session.sandbox.path(QStringLiteral("rotto.db"));
    {
        // 8192 bytes of 'x' make a file that is not a database.
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    ui::frmCartelle w;
    QCOMPARE(w.databaseLabel()->text(), QDir::toNativeSeparators(current));
    // Refused with exactly one message; the current archive stays open and readable.
    QVERIFY(!w.openArchive(damaged));
    QCOMPARE(session.messages.messages.size(), 1);
    QVERIFY(glb::gDb != nullptr);
    QCOMPARE(glb::gDb->path(), current);
    QVERIFY(!data::readArchive(glb::gDb->sql(), kKey).kits.empty());  // still held and readable

    // A good archive with another key is refused too; one with this key is taken.
    const QString other = buildArchive(session.sandbox.path(QStringLiteral("altra.db")), kKey + 1);
    // A valid file with the wrong key also leaves the current archive in place.
    QVERIFY(!w.openArchive(other));
    QCOMPARE(glb::gDb->path(), current);
    const QString good = buildArchive(session.sandbox.path(QStringLiteral("buona.db")), kKey);
    // Taken: glb::gDb and the window's label both switch to the new path.
    QVERIFY(w.openArchive(good));
    QCOMPARE(glb::gDb->path(), good);
    QCOMPARE(w.databaseLabel()->text(), QDir::toNativeSeparators(good));
    // The former archive is free again.
    QVERIFY(data::Database::openExclusive(current) != nullptr);
}

void TestArchives::copyAndRestore() {
    test::Session session(kKey);
    ui::frmCartelle w;
    const QString copy = session.sandbox.path(QStringLiteral("copia.db"));
    // The copy opens by itself as a database.
    QVERIFY(w.saveCopy(copy));
    QCOMPARE(data::Database::openReadOnly(copy)->path(), copy);

    // A change after the copy is undone by the restore, and kept in the dated copy.
    const data::ArchivePages before = data::readArchive(glb::gDb->sql(), kKey);
    data::ArchivePages after = before;
    // Changes the price after the copy, to tell the two states apart.
    after.parameters.modulePrice = 999;
    data::saveArchive(*glb::gDb, kKey, before, after);
    // Yes answers the confirmation the restore asks for.
    session.messages.answers = {ui::MsgResult::Yes};
    QVERIFY(w.restoreCopy(copy));
    // Both the database and the program's parameters are back to the copy's 632.
    QCOMPARE(data::readParameters(glb::gDb->sql(), kKey).modulePrice, 632);
    QCOMPARE(glb::gParametri.modulePrice, 632);
    // The restore leaves exactly one dated backup in the sandbox folder, holding the state it
    // replaced (price 999).
    const QStringList dated = QDir(session.sandbox.path(QString())).entryList({QStringLiteral("solvan.db.*.bak")});
    QCOMPARE(dated.size(), 1);
    auto old = data::Database::openReadOnly(session.sandbox.path(dated.first()));
    QCOMPARE(data::readParameters(old->sql(), kKey).modulePrice, 999);
}

// Copies taken while another program commits saves of 50 projects each: every copy is a
// whole database with a whole number of saves.
void TestArchives::copyWhileAnotherProcessSaves() {
    Sandbox sandbox;
    sandbox.install(kKey);
    QProcess saver;
    // The saver loops until it is killed, committing 50 projects per transaction.
    saver.start(QStringLiteral(SOLVAN_BINARY_DIR "/tests/sharedsaver"), {sandbox.databasePath()});
    QVERIFY(saver.waitForStarted());
    // Waits up to 10 s for its first "saved" line, so at least one save is committed before
    // copying starts.
    QVERIFY(saver.waitForReadyRead(10000));
    for (int i = 0; i < 10; ++i) {
        const QString copy = sandbox.path(QStringLiteral("copia%1.db").arg(i));
        data::copyArchiveFile(sandbox.databasePath(), copy);
        auto db = data::Database::openReadOnly(copy);
        QSqlQuery q(db->sql());
        // Each copy must pass SQLite's own integrity check.
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Progetti WHERE NomeProgetto LIKE "
                                      "'CONDIVISO %'")) &&
                q.next());
        // A multiple of 50 shows that no copy caught a save half done.
        QCOMPARE(q.value(0).toInt() % 50, 0);
        QCOMPARE(data::verifyArchive(db->sql(), kKey, false, db->path()),
                 data::IntegrityState::Verified);
    }
    // The saver never ends by itself.
    saver.kill();
    saver.waitForFinished();
}

// solvan-setup --esporta, then --kit/--superfici/--prezzi with the files back, then --esporta
// again: the same files. A kit file without the sample project's kit is refused whole.
void TestArchives::setupExportsAndReplacesTables() {
    Sandbox sandbox;
    sandbox.install(kKey);
    // Runs solvan-setup on the sandbox database and returns its exit code, waiting up to 60 s.
    // stderr is handed back only when asked for.
    auto setup = [&sandbox](const QStringList& args, QString* err = nullptr) {
        QProcess p;
        p.setProcessEnvironment(sandbox.environment());
        p.start(QStringLiteral(SOLVAN_BINARY_DIR "/solvan-setup"),
                QStringList{QStringLiteral("--db"), sandbox.databasePath(), QStringLiteral("--key"),
                            QString::number(kKey)} +
                    args);
        p.waitForFinished(60000);
        if (err != nullptr) {
            *err = QString::fromUtf8(p.readAllStandardError());
        }
        return p.exitCode();
    };
    auto bytes = [](const QString& path) {
        QFile f(path);
        // An unreadable file reads as empty bytes, which then fail the comparisons.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString first = sandbox.path(QStringLiteral("uno"));
    const QString second = sandbox.path(QStringLiteral("due"));
    QCOMPARE(setup({QStringLiteral("--esporta"), first}), 0);
    QCOMPARE(bytes(first + QStringLiteral("/prezzi.csv")),
             QByteArray("voce,valore\nprezzo_modulo,632\nrendimento_pr,75\n"));
    QCOMPARE(bytes(first + QStringLiteral("/batterie.csv")),
             QByteArray("id,nome,capacita_kwh,potenza_kw,rendimento,prezzo\n"
                        "1,Batteria litio 5 kWh,5,2.5,90,3000\n"
                        "2,Batteria litio 10 kWh,10,5,90,5400\n"
                        "3,Batteria litio 15 kWh,15,6,90,7500\n"));
    // Batteries replaced from their file and exported again: the same bytes.
    {
        QFile f(first + QStringLiteral("/batterie.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Battery 2 is dropped, battery 1 gets a new price, and a new row is added with an empty
        // id.
        f.write(
            "id,nome,capacita_kwh,potenza_kw,rendimento,prezzo\n"
            "1,Batteria litio 5 kWh,5,2.5,90,2900\n"
            "3,Batteria litio 15 kWh,15,6,90,7500\n"
            ",Accumulo 8 kWh,8,4,92,4600\n");
    }
    QCOMPARE(setup({QStringLiteral("--batterie"), first + QStringLiteral("/batterie.csv")}), 0);
    QCOMPARE(setup({QStringLiteral("--esporta"), second}), 0);
    const QByteArray batteries = bytes(second + QStringLiteral("/batterie.csv"));
    // The empty id becomes 4, after the highest id 3, rather than the freed 2.
    QVERIFY2(batteries.endsWith("1,Batteria litio 5 kWh,5,2.5,90,2900\n"
                                "3,Batteria litio 15 kWh,15,6,90,7500\n"
                                "4,Accumulo 8 kWh,8,4,92,4600\n"),
             batteries.constData());
    // Reimporting the export and exporting again must give the same bytes.
    QCOMPARE(setup({QStringLiteral("--batterie"), second + QStringLiteral("/batterie.csv")}), 0);
    QCOMPARE(setup({QStringLiteral("--esporta"), first}), 0);
    QCOMPARE(bytes(first + QStringLiteral("/batterie.csv")), batteries);
    // A price changed in the spreadsheet.
    QByteArray kits = bytes(first + QStringLiteral("/kit.csv"));
    // Changes the two prices at the end of one kit line.
    kits.replace(",4080,3910\n", ",4100,3900\n");
    {
        QFile f(first + QStringLiteral("/kit.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kits);
    }
    // Three tables are replaced in a single run.
    QCOMPARE(setup({QStringLiteral("--kit"), first + QStringLiteral("/kit.csv"),
                    QStringLiteral("--superfici"), first + QStringLiteral("/superfici.csv"),
                    QStringLiteral("--prezzi"), first + QStringLiteral("/prezzi.csv")}),
             0);
    QCOMPARE(setup({QStringLiteral("--esporta"), second}), 0);
    // Every exported file matches what sits in first, including localita.csv and batterie.csv left
    // there by the earlier export.
    for (const char* name :
         {"kit.csv", "superfici.csv", "prezzi.csv", "localita.csv", "batterie.csv"}) {
        QCOMPARE(bytes(second + QLatin1Char('/') + QLatin1String(name)),
                 bytes(first + QLatin1Char('/') + QLatin1String(name)));
    }
    QVERIFY(bytes(second + QStringLiteral("/kit.csv")).contains(",4100,3900\n"));

    // Only the first five kits: the sample project's (the sixth) would go.
    const QList<QByteArray> lines = kits.split('\n');
    {
        QFile f(first + QStringLiteral("/pochi.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // mid(0, 6) takes the header and five kits, leaving out the sample project's sixth.
        f.write(lines.mid(0, 6).join('\n') + '\n');
    }
    QString err;
    // Exit code 2, with the project named on stderr. The export after it gives kit.csv as before,
    // so nothing of the file was taken.
    QCOMPARE(setup({QStringLiteral("--kit"), first + QStringLiteral("/pochi.csv")}, &err), 2);
    QVERIFY2(err.contains(QStringLiteral("1 - PROGETTO ESEMPIO")), qPrintable(err));
    QCOMPARE(setup({QStringLiteral("--esporta"), second}), 0);
    QCOMPARE(bytes(second + QStringLiteral("/kit.csv")), kits);
}

// The page Batterie: cells checked as they are typed, a battery a saved project uses is not
// deleted, a new one gets its Id at the save and reaches the sizing window's list.
void TestArchives::batteryPageInTheWindow() {
    test::Session session(kKey);
    {
        QSqlQuery q(glb::gDb->sql());
        // Project 1 now uses battery 2, which makes that battery undeletable.
        QVERIFY(q.exec(QStringLiteral("UPDATE Progetti SET IDBatteria = 2 WHERE id = 1")));
    }
    ui::frmUno* sizing = ui::frmUno::instance();
    sizing->show();
    ui::frmArchivi w;
    // Batterie is the last tab.
    QCOMPARE(w.tabs()->tabText(w.tabs()->count() - 1), QStringLiteral("Batterie"));
    ui::ArchiveTableModel* batteries = w.model(data::ArchivePage::Batteries);
    QCOMPARE(batteries->rowCount(), 3);
    QCOMPARE(batteries->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Capacità utile [kWh]"));
    // 0.9 is accepted as text but flagged, since the efficiency column expects a percentage like
    // 92; the save is then refused.
    QVERIFY(batteries->setData(batteries->index(0, 3), QStringLiteral("0.9")));  // a fraction
    QVERIFY(batteries->problem(0, 3).contains(QStringLiteral("rendimento")));
    QVERIFY(!w.save());
    QVERIFY(batteries->setData(batteries->index(0, 3), QStringLiteral("92")));

    session.messages.clear();
    // Row 1 is battery id 2, used by project 1; the message lists the saved projects that use it.
    QVERIFY(!w.deleteRow(data::ArchivePage::Batteries, 1));
    QVERIFY(session.messages.texts().join(' ').contains(
        QStringLiteral("La batteria \"Batteria litio 10 kWh\" non si può eliminare: è usata dai "
                       "progetti salvati 1 - PROGETTO ESEMPIO")));
    QCOMPARE(batteries->rowCount(), 3);
    // Row 2, the 15 kWh battery, is not used by any project and goes.
    QVERIFY(w.deleteRow(data::ArchivePage::Batteries, 2));

    // The copy is appended as row 2, where the deleted battery was, with " (copia)" added to the
    // name.
    w.duplicateRow(data::ArchivePage::Batteries, 0);
    QCOMPARE(batteries->data(batteries->index(2, 0)).toString(),
             QStringLiteral("Batteria litio 5 kWh (copia)"));
    QVERIFY(w.save());
    const std::vector<data::Battery> stored = data::readBatteries(glb::gDb->sql());
    QCOMPARE(int(stored.size()), 3);
    QCOMPARE(stored[0].rendimento, 92.0);
    QCOMPARE(stored[2].id, 4);  // 3 is never given out again
    // The window's pages take the new id as well.
    QCOMPARE(w.pages().batteries[2].id, 4);
    QComboBox* list = sizing->controls().cboBatteria;
    // Four entries for three batteries; the copy comes last, with id 4 as its data.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(3), QStringLiteral("Batteria litio 5 kWh (copia)"));
    QCOMPARE(list->itemData(3).toInt(), 4);
}

QTEST_MAIN(TestArchives)
#include "tst_archives.moc"
