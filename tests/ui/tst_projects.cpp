// Projects end to end, offscreen, on a temporary database: confirm, save, open and resume,
// apply, delete; and the faults the dialogs must not have.
#include "data/database.h"
#include "data/dialogs/dlgapri.h"
#include "data/dialogs/dlgdelete.h"
#include "data/dialogs/dlgsalva.h"
#include "data/projects.h"
#include "shell/controls/panelstatusbar.h"
#include "shell/mdifrmmain.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>

using namespace solvan;
using solvan::test::MessageRecorder;
using solvan::test::Sandbox;

namespace {

// One key shared by every test Session that init() opens.
constexpr std::int32_t kKey = 2024;

// Every text the sizing window shows, by control name.
QMap<QString, QString> snapshot(ui::frmUno* w) {
    // The status bar's panel 1 text is added under the key sbStatusBar, so what the status bar
    // shows is compared along with the controls.
    QMap<QString, QString> out = test::shownTexts(w);
    out[QStringLiteral("sbStatusBar")] = w->controls().sbStatusBar->panelText(1);
    return out;
}

// Counts the rows of Progetti in the session's database. The sample project alone gives 1, the
// starting count in every case.
int projectCount() {
    QSqlQuery q(glb::gDb->sql());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM Progetti"));
    q.next();
    return q.value(0).toInt();
}

}  // namespace

// init() opens a fresh Session per case and keeps raw pointers to its sandbox and recorder. Both
// pointers are valid only until cleanup() destroys the session.
class TestProjects : public QObject {
    Q_OBJECT

    std::unique_ptr<solvan::test::Session> session_;
    Sandbox* sandbox_ = nullptr;
    MessageRecorder* messages_ = nullptr;

    // A complete design entered by hand in the sizing window.
    ui::frmUno* design() {
        // The sizing window is a single instance, so each call fills in whichever instance is
        // current. The combo indices are positions in lists loaded from the session database, so
        // the values checked later depend on that data's order.
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        const auto& c = w->controls();
        c.cboCitta->setCurrentIndex(20);  // Firenze (Peretola)
        c.cboAlbedo->setCurrentIndex(7);
        c.cboKitFase[0]->setCurrentIndex(7);  // 5.0 kWp
        c.txtLinea[2]->setText(QStringLiteral("2"));
        c.cboKitFase[2]->setCurrentIndex(1);
        c.txtUtente->setText(QStringLiteral("Verdi Anna"));
        c.txtFase->setText(QStringLiteral("T"));
        c.txtPtzaImp->setText(QStringLiteral("6"));
        c.txtConsumo->setText(QStringLiteral("7000"));
        c.txtArea->setText(QStringLiteral("50"));
        c.txtNote->setText(QStringLiteral("Tetto piano, accesso dal cortile"));
        c.txtAzimut->setText(QStringLiteral("10"));
        c.txtTilt->setText(QStringLiteral("28"));
        return w;
    }

    // Saves the current project under `name`, answering Yes to the question.
    void save(const QString& name) {
        // One Yes is queued for the insert question. OKButton_Click is called directly, so the
        // dialog need not be shown.
        ui::DlgSalva dialog;
        dialog.findChild<QLineEdit*>(QStringLiteral("txtnomePro"))->setText(name);
        messages_->answers << ui::MsgResult::Yes;
        dialog.OKButton_Click();
    }

    // Opens the project named `name` in the open dialog and confirms.
    void pick(const QString& name) {
        ui::DlgApri dialog;
        QComboBox* list = dialog.listNomePro();
        // The name must be in the list or QVERIFY ends the case. QComboBox::findText matches
        // exactly and case-sensitively by default.
        const int i = list->findText(name);
        QVERIFY(i >= 0);
        list->setCurrentIndex(i);
        dialog.OKButton_Click();
    }

private Q_SLOTS:
    void init() {
        session_ = std::make_unique<solvan::test::Session>(kKey);
        sandbox_ = &session_->sandbox;
        messages_ = &session_->messages;
    }
    void cleanup() { session_.reset(); }

    void confirmSaveOpenResumeApply() {
        ui::frmUno* w = design();
        const QMap<QString, QString> before = snapshot(w);
        // OK hides the window and copies the design into the shared globals, so gLuogo names the
        // chosen locality. The save that follows adds a second row beside the sample.
        w->cmdOK_Click();
        QVERIFY(!w->isVisible());
        QCOMPARE(glb::gLuogo, QStringLiteral("Firenze (Peretola)"));
        save(QStringLiteral("CASA VERDI"));
        QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Inserire un nuovo progetto?")});
        QCOMPARE(projectCount(), 2);
        // Unloading the window and emptying the current project before opening means the resumed
        // values can only come from the database row.
        ui::frmUno::unload();
        glb::emptyCurrentProject();

        pick(QStringLiteral("CASA VERDI"));
        // Opening only sets the mode to APRI. Showing the sizing window loads the project and
        // turns the mode back to AT.
        QCOMPARE(glb::gModoPro, QStringLiteral("APRI"));
        w = ui::frmUno::instance();
        w->show();
        QCOMPARE(glb::gModoPro, QStringLiteral("AT"));
        const QMap<QString, QString> resumed = snapshot(w);
        // Each entry is compared as "key=value", so a failure message names the control that
        // differs.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QCOMPARE(it.key() + QLatin1Char('=') + resumed.value(it.key()),
                     it.key() + QLatin1Char('=') + it.value());
        }

        // A change rewritten in place with Apply shows when the project is opened again.
        w->controls().txtTilt->setText(QStringLiteral("33"));
        w->controls().txtNote->setText(QStringLiteral("Nota d'aggiornamento"));
        // Apply rewrites the open row in place, so the count stays at 2.
        w->cmdApplica_Click();
        QCOMPARE(projectCount(), 2);
        ui::frmUno::unload();
        pick(QStringLiteral("CASA VERDI"));
        w = ui::frmUno::instance();
        w->show();
        QCOMPARE(w->controls().txtTilt->text(), QStringLiteral("33"));
        QCOMPARE(w->controls().txtNote->text(), QStringLiteral("Nota d'aggiornamento"));
        QCOMPARE(glb::gNomeProgetto, QStringLiteral("CASA VERDI"));
    }

    void namesAreStoredAsTyped_data() {
        QTest::addColumn<QString>("name");
        // Names with apostrophes, quotes, an SQL-like fragment and accented capitals: each must be
        // stored, found and listed exactly as typed.
        QTest::newRow("apostrophe") << QStringLiteral("L'AQUILA - D'ANNUNZIO");
        QTest::newRow("quotes") << QStringLiteral("\"VILLA\" 'ROSA'");
        QTest::newRow("sql text") << QStringLiteral("X'; DROP TABLE Progetti; --");
        QTest::newRow("accents") << QStringLiteral("CITTÀ DI FORLÌ");
    }
    void namesAreStoredAsTyped() {
        QFETCH(QString, name);
        design()->cmdOK_Click();
        save(name);
        QCOMPARE(projectCount(), 2);
        QVERIFY(data::Projects(glb::gDb->sql()).nameExists(name));
        ui::DlgApri dialog;
        QVERIFY(dialog.listNomePro()->findText(name, Qt::MatchExactly) >= 0);
        // A second save under the same name is found in the table.
        messages_->clear();
        // A second save under the same name is refused with the duplicate message and adds no row.
        save(name);
        QVERIFY(messages_->texts().contains(QStringLiteral("Nome già presente.")));
        QCOMPARE(projectCount(), 2);
    }

    void duplicateChecks() {
        design()->cmdOK_Click();
        {
            // The list check is exact and keeps the dialog open.
            ui::DlgSalva dialog;
            dialog.show();
            // The sample project's name is already in the dialog's list, so the list check refuses
            // it.
            dialog.findChild<QLineEdit*>(QStringLiteral("txtnomePro"))->setText(QStringLiteral("PROGETTO ESEMPIO"));
            dialog.OKButton_Click();
            QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Nome già presente.")});
            QCOMPARE(messages_->messages[0].icon, ui::MsgIcon::Warning);
            // A refusal leaves the dialog visible so the name can be changed.
            QVERIFY(dialog.isVisible());
        }
        messages_->clear();
        // A name that differs only by case passes the list; the table compares without case.
        save(QStringLiteral("Progetto Esempio"));
        // The case-sensitive list check lets a name differing only in case through to the
        // question. The table check, which ignores case, then refuses it, and the count stays at
        // 1.
        QCOMPARE(messages_->texts(), (QStringList{QStringLiteral("Inserire un nuovo progetto?"),
                                                  QStringLiteral("Nome già presente in archivio.")}));
        QCOMPARE(projectCount(), 1);
    }

    // Blanks around a name are dropped; a name of blanks only is refused, the dialog stays open.
    void namesAreTrimmed() {
        design()->cmdOK_Click();
        // Leading blanks and a trailing tab are stripped before saving, so the stored name is
        // "CASA BIANCHI" and a later "CASA BIANCHI " counts as a duplicate.
        save(QStringLiteral("  CASA BIANCHI \t"));
        QVERIFY(data::Projects(glb::gDb->sql()).nameExists(QStringLiteral("CASA BIANCHI")));
        QCOMPARE(projectCount(), 2);
        messages_->clear();
        save(QStringLiteral("CASA BIANCHI "));
        QVERIFY(messages_->texts().contains(QStringLiteral("Nome già presente.")));
        messages_->clear();
        ui::DlgSalva dialog;
        dialog.show();
        // A name of blanks only trims to empty: the empty-name message appears, the dialog stays
        // visible and no row is added.
        dialog.findChild<QLineEdit*>(QStringLiteral("txtnomePro"))->setText(QStringLiteral("   "));
        dialog.OKButton_Click();
        QCOMPARE(messages_->texts(),
                 QStringList{QStringLiteral(
                     "Il nome del progetto non può essere vuoto: scrivere un nome.")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(projectCount(), 2);
    }

    void nothingSavedWithoutDesignOrName() {
        save(QStringLiteral("SENZA PROGETTO"));  // no design confirmed: gLuogo is empty
        // With no confirmed design, the save shows nothing at all, not even the question.
        QVERIFY(messages_->messages.isEmpty());
        QCOMPARE(projectCount(), 1);
        design()->cmdOK_Click();
        // An empty name gives only the empty-name message. The Yes queued by save is never used,
        // hence answers.clear() below, so that No is the next answer.
        save(QString());
        QCOMPARE(messages_->texts(),
                 QStringList{QStringLiteral("Il nome del progetto non può essere vuoto: scrivere un nome.")});
        messages_->answers.clear();
        // Answering No writes nothing either.
        ui::DlgSalva dialog;
        dialog.findChild<QLineEdit*>(QStringLiteral("txtnomePro"))->setText(QStringLiteral("NO"));
        messages_->answers << ui::MsgResult::No;
        dialog.OKButton_Click();
        QCOMPARE(projectCount(), 1);
    }

    // Each row breaks one field of an otherwise valid design, and the message must name that
    // field's caption. 99999 does not fit in 16 bits, so it is refused like text that is not a
    // number.
    void okRefusesAFieldThatIsNotANumber_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty surface") << QStringLiteral("txtArea") << QString()
                                       << QStringLiteral("Superficie disponibile [mq]");
        QTest::newRow("empty consumption") << QStringLiteral("txtConsumo") << QString()
                                           << QStringLiteral("Consumo annuo [kWh]");
        QTest::newRow("point alone") << QStringLiteral("txtPtzaImp") << QStringLiteral(".")
                                     << QStringLiteral("Potenza impegnata");
        QTest::newRow("surface beyond 16 bits") << QStringLiteral("txtArea") << QStringLiteral("99999")
                                                << QStringLiteral("Superficie disponibile [mq]");
    }
    void okRefusesAFieldThatIsNotANumber() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        ui::frmUno* w = design();
        w->findChild<QLineEdit*>(field)->setText(text);
        messages_->clear();
        w->cmdOK_Click();
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY2(messages_->messages[0].text.contains(caption), qPrintable(messages_->messages[0].text));
        // The sizing window stays open on the refused value.
        QVERIFY(w->isVisible());
        QVERIFY(glb::gLuogo.isEmpty());  // nothing taken over
        QCOMPARE(glb::gIDKitL1, 0);
    }

    void applyRefusesAFieldAndLeavesTheRow() {
        design()->cmdOK_Click();
        save(QStringLiteral("ORIGINALE"));
        ui::frmUno::unload();
        pick(QStringLiteral("ORIGINALE"));
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        // The row is read before Apply so that, after the refusal, both the changed user name and
        // the emptied consumption can be shown unchanged in the table.
        const std::optional<data::ProjectRecord> before = data::Projects(glb::gDb->sql()).read(glb::gIDProgetto);
        QVERIFY(before);
        w->controls().txtUtente->setText(QStringLiteral("Altro nome"));
        w->controls().txtConsumo->setText(QString());
        messages_->clear();
        w->cmdApplica_Click();
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY(messages_->messages[0].text.contains(QStringLiteral("Consumo annuo [kWh]")));
        const auto after = data::Projects(glb::gDb->sql()).read(glb::gIDProgetto);
        QCOMPARE(after->Utente, before->Utente);
        QCOMPARE(after->Consumo, before->Consumo);
    }

    // Applica needs a stored project to rewrite: a new design, or one whose row was deleted,
    // is offered to be saved instead, and nothing is written without the designer's word.
    void applyWithoutAStoredProjectOffersToSave() {
        ui::frmUno* w = design();
        // Row 1 is read first so the case can show that Apply on a new design left the sample's
        // row untouched.
        const auto sample = data::Projects(glb::gDb->sql()).read(1);
        // No project is open, so Apply only offers a Yes/No save. The recorder answers No, and
        // nothing is written.
        w->cmdApplica_Click();
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY(messages_->messages[0].text.contains(QStringLiteral("Salvarlo come nuovo progetto?")));
        QCOMPARE(messages_->messages[0].buttons, ui::MsgButtons::YesNo);
        QCOMPARE(projectCount(), 1);
        QCOMPARE(data::Projects(glb::gDb->sql()).read(1)->Utente, sample->Utente);

        // The project that was open is deleted: Applica says so again instead of writing.
        save(QStringLiteral("DA CANCELLARE"));
        // Saving makes the new row the open project: its id is above the sample's 1, and nothing
        // is left to save.
        QVERIFY(glb::gIDProgetto > 1);
        QVERIFY(!glb::gDaSalvare);
        {
            ui::DlgDelete dialog;
            dialog.listNomePro()->setCurrentIndex(dialog.listNomePro()->findText(QStringLiteral("DA CANCELLARE")));
            messages_->answers << ui::MsgResult::Yes;
            dialog.cmdCancella_Click();
        }
        // Deleting the open project resets the open id to 0 and marks the design as needing a save
        // again.
        QCOMPARE(glb::gIDProgetto, 0);
        QVERIFY(glb::gDaSalvare);
        messages_->clear();
        w->cmdApplica_Click();
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY(messages_->messages[0].text.startsWith(QStringLiteral("Nessun progetto aperto")));
        QCOMPARE(projectCount(), 1);
    }

    void deleteAsksAndKeepsTheSample() {
        design()->cmdOK_Click();
        save(QStringLiteral("PRIMO"));
        save(QStringLiteral("SECONDO"));
        const std::int32_t open = glb::gIDProgetto;
        messages_->clear();
        ui::DlgDelete dialog;
        QComboBox* list = dialog.listNomePro();
        // The sample plus the two saved projects; the second save leaves SECONDO open.
        QCOMPARE(list->count(), 3);
        // The sample project (id 1) is explained, not deleted.
        dialog.cmdCancella_Click();
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY(messages_->messages[0].text.contains(QStringLiteral("non può essere eliminato")));
        QCOMPARE(list->count(), 3);
        // No keeps the project; Yes deletes it.
        list->setCurrentIndex(1);
        messages_->clear();
        // No Yes is queued, so the recorder answers No and PRIMO stays.
        dialog.cmdCancella_Click();
        QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Eliminare il progetto «PRIMO»?")});
        QCOMPARE(projectCount(), 3);
        // The id is taken from the table's name list at position 1, the same position as the
        // highlighted entry.
        const std::int32_t id = data::Projects(glb::gDb->sql()).names()[1].id;
        messages_->clear();
        messages_->answers << ui::MsgResult::Yes;
        dialog.cmdCancella_Click();
        QCOMPARE(messages_->texts(), (QStringList{QStringLiteral("Eliminare il progetto «PRIMO»?"),
                                                  QStringLiteral("Progetto #%1-PRIMO eliminato!").arg(id)}));
        // After the deletion the list drops to 2 and selects its first entry, whose id label shows
        // the sample's 1.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblID"))->text(), QStringLiteral("1"));
        QVERIFY(!data::Projects(glb::gDb->sql()).read(id));
        // Highlighting and deleting another project leaves the open one open.
        QCOMPARE(glb::gIDProgetto, open);
        QCOMPARE(glb::gNomeProgetto, QStringLiteral("SECONDO"));
    }

    // Annulla (or Esc) in the open and delete dialogs leaves the confirmed design as it was,
    // so that Salva still has something to save.
    void cancelledDialogsKeepTheConfirmedDesign() {
        design()->cmdOK_Click();
        // A snapshot of the confirmed project after OK; once both dialogs are cancelled, the
        // current project must still equal it.
        const data::ProjectRecord confirmed = glb::currentProject();
        {
            ui::DlgApri dialog;
            dialog.listNomePro()->setCurrentIndex(0);
            // Highlighting a project in the open dialog does not load it: the mode is still AT.
            QCOMPARE(glb::gModoPro, QStringLiteral("AT"));
            dialog.CancelButton_Click();
        }
        {
            ui::DlgDelete dialog;
            dialog.CancelButton_Click();
        }
        QCOMPARE(glb::gModoPro, QStringLiteral("AT"));
        QVERIFY(glb::currentProject() == confirmed);
        QVERIFY(glb::gConfermato);
        save(QStringLiteral("DOPO ANNULLA"));
        QCOMPARE(projectCount(), 2);
    }

    // Annulla, Esc and the close box give up changes only after Sì, and the window then shows
    // the last confirmed design again (or a fresh one when none was confirmed).
    void cancelAsksBeforeDiscarding() {
        ui::frmUno* w = design();
        w->CmdCancel_Click();  // the recorder answers No
        QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Abbandonare le modifiche?")});
        QVERIFY(w->isVisible());
        QCOMPARE(w->controls().txtTilt->text(), QStringLiteral("28"));

        // After OK the confirmed design is the baseline, so Cancel with nothing changed since asks
        // no question and just hides the window.
        w->cmdOK_Click();
        QVERIFY(!w->isVisible());
        w->show();
        messages_->clear();
        w->CmdCancel_Click();  // nothing changed since OK: no question
        QVERIFY(messages_->messages.isEmpty());
        QVERIFY(!w->isVisible());

        w->show();
        w->controls().txtTilt->setText(QStringLiteral("40"));
        w->controls().cboKitFase[1]->setCurrentIndex(3);
        messages_->answers << ui::MsgResult::Yes;
        // Esc with a Yes queued discards the changes and hides the window. A fresh instance then
        // shows the confirmed design again: tilt 28 and the second kit back at index 0.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        w = ui::frmUno::instance();
        w->show();
        QCOMPARE(w->controls().txtTilt->text(), QStringLiteral("28"));
        QCOMPARE(w->controls().cboKitFase[1]->currentIndex(), 0);
        QCOMPARE(w->controls().txtUtente->text(), QStringLiteral("Verdi Anna"));
    }

    void saveNeedsAConfirmedDesignAndNamesTheProject() {
        ui::MDIfrmMain main;
        // With no confirmed design, Salva only tells the user to confirm with OK: no dialog opens
        // and no row is added.
        main.mnuSalva_Click();
        QCOMPARE(messages_->texts(),
                 QStringList{QStringLiteral("Nessun progetto da salvare: confermare il "
                                            "dimensionamento con OK.")});
        QCOMPARE(projectCount(), 1);
        ui::frmUno* w = design();
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - nuovo progetto")));
        w->cmdOK_Click();
        save(QStringLiteral("TETTO NORD"));
        // After the save, both windows' titles carry the project name and the main status bar
        // reports the save.
        QCOMPARE(main.windowTitle(), QStringLiteral("Solvan - Norvesta - TETTO NORD"));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - TETTO NORD")));
        QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("Progetto «TETTO NORD» salvato."));
    }

    // Leaving, or opening another project, with a confirmed design the archive does not hold
    // asks first.
    void unsavedDesignIsNotDroppedSilently() {
        // The main window is on the heap and deleted explicitly only after close() has finally
        // returned true.
        auto* main = new ui::MDIfrmMain;
        design()->cmdOK_Click();
        messages_->clear();
        // A confirmed design not yet saved makes close() ask. The recorder's No keeps the window
        // open.
        QVERIFY(!main->close());  // answered No
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY(messages_->messages[0].text.contains(QStringLiteral("non è stato salvato")));
        messages_->clear();
        main->mnuApri_Click();  // answered No: the open dialog does not even appear
        QCOMPARE(messages_->messages.size(), 1);
        save(QStringLiteral("SALVATO"));
        messages_->clear();
        // Once the design is saved, closing asks nothing.
        QVERIFY(main->close());
        QVERIFY(messages_->messages.isEmpty());
        delete main;
    }

    // The financial parameters travel with the project: saved, opened, rewritten by Applica,
    // deleted with it.
    void financialParametersAreStoredWithTheProject() {
        ui::frmUno* w = design();
        w->cmdOK_Click();
        // setParameter takes a field name and its text. "22" for iva ends up as 0.22 after the
        // project is reopened.
        finance::setParameter(glb::gFinanza, QStringLiteral("iva"), QStringLiteral("22"));
        finance::setParameter(glb::gFinanza, QStringLiteral("manutenzione"), QStringLiteral("150"));
        save(QStringLiteral("CON FINANZA"));
        const std::int32_t id = glb::gIDProgetto;
        // The parameters are reset to defaults before opening, so the values checked after pick
        // can only come from the stored project.
        glb::gFinanza = finance::Parameters{};
        pick(QStringLiteral("CON FINANZA"));
        QCOMPARE(glb::gFinanza.iva, 0.22);
        QCOMPARE(glb::gFinanza.manutenzione, std::optional<double>(150));

        w = ui::frmUno::instance();
        w->show();
        finance::setParameter(glb::gFinanza, QStringLiteral("tetto"), QStringLiteral("terrazzo"));
        w->cmdApplica_Click();
        // The stored texts are parsed back to show that Apply wrote both the new roof value and
        // the unchanged VAT.
        const finance::Parameters stored =
            finance::parametersFromTexts(data::Projects(glb::gDb->sql()).finance(id));
        QCOMPARE(stored.tetto, finance::Tetto::Terrazzo);
        QCOMPARE(stored.iva, 0.22);

        // An older project has none: the defaults apply.
        pick(QStringLiteral("PROGETTO ESEMPIO"));
        // Default parameters compare equal to a value-initialised Parameters.
        QVERIFY(glb::gFinanza == finance::Parameters{});

        // Removing the project also removes its finance texts.
        QVERIFY(data::Projects(glb::gDb->sql()).remove(id));
        QVERIFY(data::Projects(glb::gDb->sql()).finance(id).isEmpty());
    }

    // The battery travels with the project like every other field: saved, opened, rewritten
    // by Applica, part of what Annulla asks about. The sample project (older) has none.
    void batteryIsStoredWithTheProject() {
        ui::frmUno* w = design();
        QComboBox* battery = w->controls().cboBatteria;
        QCOMPARE(battery->currentText(), QStringLiteral("Nessuna batteria"));
        // Index 2 of the battery list carries battery id 2; index 0 is the no-battery entry.
        battery->setCurrentIndex(2);
        QCOMPARE(w->currentBattery()->id, 2);
        w->cmdOK_Click();
        // OK copies the battery id into gIDBatteria, which the save then stores with the project.
        QCOMPARE(glb::gIDBatteria, 2);
        save(QStringLiteral("CON BATTERIA"));
        ui::frmUno::unload();
        glb::emptyCurrentProject();

        pick(QStringLiteral("CON BATTERIA"));
        w = ui::frmUno::instance();
        w->show();
        QCOMPARE(w->controls().cboBatteria->currentText(), QStringLiteral("Batteria litio 10 kWh"));
        // Once a battery is loaded, the self-consumption label mentions it.
        QVERIFY(w->controls().lblAutoconsumo->text().contains(QStringLiteral("con batteria")));

        // A battery chosen and dropped: Annulla asks, as for any field.
        messages_->clear();
        // A changed battery counts as a change, so Cancel asks; answered No, the window stays.
        w->controls().cboBatteria->setCurrentIndex(1);
        w->CmdCancel_Click();  // answered No
        QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Abbandonare le modifiche?")});

        // Applica rewrites it.
        w->controls().cboBatteria->setCurrentIndex(0);
        // Back to index 0 (no battery) and Apply: on reopening, currentBattery() returns null.
        w->cmdApplica_Click();
        ui::frmUno::unload();
        pick(QStringLiteral("CON BATTERIA"));
        w = ui::frmUno::instance();
        w->show();
        QCOMPARE(w->controls().cboBatteria->currentIndex(), 0);
        QVERIFY(!w->currentBattery());

        pick(QStringLiteral("PROGETTO ESEMPIO"));
        // Opening the older sample project sets the battery id to 0.
        QCOMPARE(glb::gIDBatteria, 0);
    }

    // Ids beyond the 16-bit range still open and delete.
    void largeIds() {
        QSqlQuery q(glb::gDb->sql());
        // The row is inserted by hand with id 40000, beyond the signed 16-bit maximum of 32767.
        // The open dialog's label, the open id and the deletion message must all carry it intact.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO Progetti (id, NomeProgetto, Utente, PtzaImp, LineaMT, Consumo, AreaDisp, Note, "
            "IDLuogo, Luogo, Azimut, Tilt, coeffAlbedo, IDalbedo, DescAlbedo, QtaL1, IDKitL1, nomeKitL1, "
            "QtaL2, IDKitL2, nomeKitL2, QtaL3, IDKitL3, nomeKitL3) VALUES (40000, 'GRANDE', '', 3, 'M', "
            "3000, 30, '', 2, 'Ancona', 0, 30, 0.2, 1, '0.20 x', 1, 2, 'KIT 1.0 kWp poli', 1, 1, 'Nessun kit', "
            "1, 1, 'Nessun kit')")));
        {
            ui::DlgApri dialog;
            dialog.listNomePro()->setCurrentIndex(dialog.listNomePro()->findText(QStringLiteral("GRANDE")));
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblID"))->text(), QStringLiteral("40000"));
            dialog.OKButton_Click();
            QCOMPARE(glb::gIDProgetto, 40000);
        }
        ui::DlgDelete dialog;
        dialog.listNomePro()->setCurrentIndex(dialog.listNomePro()->findText(QStringLiteral("GRANDE")));
        messages_->answers << ui::MsgResult::Yes;
        dialog.cmdCancella_Click();
        // The deletion message has the form "Progetto #id-name eliminato!".
        QCOMPARE(messages_->texts().last(), QStringLiteral("Progetto #40000-GRANDE eliminato!"));
        QVERIFY(!data::Projects(glb::gDb->sql()).read(40000));
    }

    // A database failure while saving is reported; the table is left as it was.
    void databaseFailureLeavesTheTable() {
        // The trigger aborts every insert into Progetti with the text 'disco pieno', so the save
        // fails inside the database, and the database's own text must reach the message.
        QVERIFY(QSqlQuery(glb::gDb->sql()).exec(QStringLiteral(
            "CREATE TRIGGER guasto BEFORE INSERT ON Progetti BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")));
        design()->cmdOK_Click();
        ui::DlgSalva dialog;
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("txtnomePro"))->setText(QStringLiteral("NON SALVATO"));
        messages_->answers << ui::MsgResult::Yes;
        // This time OK is pressed through the button's click, the same path a user takes.
        dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        // Two messages: the Yes/No question, then the failure carrying the trigger's text.
        QCOMPARE(messages_->messages.size(), 2);
        QVERIFY2(messages_->messages[1].text.contains(QStringLiteral("disco pieno")),
                 qPrintable(messages_->messages[1].text));
        QCOMPARE(projectCount(), 1);
        // Passes if a new transaction can begin, or else if the transaction still open can be
        // rolled back.
        QVERIFY(!glb::gDb->sql().transaction() || glb::gDb->sql().rollback());
    }
};

QTEST_MAIN(TestProjects)
#include "tst_projects.moc"
