// The locality list of the sizing window on the comuni: order, search by typing, provenance,
// and the projects saved on the former table.
#include "data/database.h"
#include "data/localityupdate.h"
#include "localities/search.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "sizing/localitysearch.h"
#include "testsupport.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace solvan;

// Each test builds its own session instead of using init, because the former-table test needs a
// different database setup.
class TestLocalityList : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Session> session_;

private Q_SLOTS:
    void cleanup() { session_.reset(); }

    void comuniInItalianOrder() {
        session_ = std::make_unique<test::Session>(1234, QString());
        const auto& c = ui::frmUno::instance()->controls();
        // The comuni list has 7894 entries.
        QCOMPARE(c.cboCitta->count(), 7894);
        QStringList names;
        for (int i = 0; i < c.cboCitta->count(); ++i) {
            names << c.cboCitta->itemText(i);
        }
        // Every neighbouring pair must be in order under italianCompare, and the message names the
        // first pair out of order.
        for (int i = 1; i < names.size(); ++i) {
            QVERIFY2(localities::italianCompare(names[i - 1], names[i]) <= 0,
                     qPrintable(names[i - 1] + u" > "_qs + names[i]));
        }
        QVERIFY(c.lblProvenienza->text().startsWith(QStringLiteral("Irraggiamento TMYx 2011-2025")));
    }

    // Each row gives a fragment the designer types and a comune that must be among the offers,
    // whatever part of the name, case or accent is used.
    void findsAComuneByAnyPartOfItsName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("comune");
        QTest::newRow("inside, no apostrophe") << u"aquila"_qs << u"L'Aquila (AQ)"_qs;
        QTest::newRow("beginning, lower case") << u"cortina"_qs << u"Cortina d'Ampezzo (BL)"_qs;
        QTest::newRow("without the accent") << u"aglie"_qs << u"Agliè (TO)"_qs;
        QTest::newRow("with the caron") << u"soči"_qs << u"Savogna d'Isonzo-Sovodnje ob Soci (GO)"_qs;
    }
    void findsAComuneByAnyPartOfItsName() {
        QFETCH(QString, typed);
        QFETCH(QString, comune);
        // The session is created only if none is open.
        if (!session_) {
            session_ = std::make_unique<test::Session>(1234, QString());
        }
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        const auto& c = w->controls();
        c.cboCitta->lineEdit()->selectAll();
        // Latin-1 and UTF-8 encodings agree only for ASCII text. Other letters, such as the caron,
        // go straight to search, since key clicks cannot type them.
        if (typed.toLatin1() == typed.toUtf8()) {
            QTest::keyClicks(c.cboCitta->lineEdit(), typed);
        } else {
            c.locSearch->search(typed);  // a letter the test keyboard cannot type
        }
        // The failure message lists everything that was offered.
        QVERIFY2(c.locSearch->offered().contains(comune), qPrintable(c.locSearch->offered().join(u", "_qs)));
        // Picking it selects it: the window computes for that comune.
        Q_EMIT c.cboCitta->completer()->activated(comune);
        QCOMPARE(c.cboCitta->itemText(c.cboCitta->currentIndex()), comune);
        QCOMPARE(c.cboCitta->lineEdit()->text(), comune);
        QCOMPARE(glb::gLocalita, comune);
    }

    // A project saved on the former table keeps its place and figures; the window says so and
    // offers the comune of the same name.
    void formerRowOffersTheComune() {
        // This test builds its own sandbox holding the former release, so the shared session is
        // released first.
        session_.reset();
        test::Sandbox sandbox;
        sandbox.installFormerRelease(77);
        {
            // The database is opened inside a block so that this exclusive handle is destroyed
            // before the database is opened again below.
            auto db = data::Database::openExclusive(sandbox.databasePath(), 0);
            data::upgradeLocalities(*db, 77);
        }
        glb::resetAll();
        glb::gDb = data::Database::openExclusive(sandbox.databasePath());
        glb::gKeyPublic = 77;
        test::MessageRecorder messages;
        glb::gIDLuogo = 51;  // Roma (Ciampino), as the sample project was saved
        glb::gIDalbedo = 1;
        glb::gTilt = 30;
        glb::gQtaL1 = glb::gQtaL2 = glb::gQtaL3 = 1;
        glb::gIDKitL1 = glb::gIDKitL2 = glb::gIDKitL3 = 1;
        glb::gModoPro = glb::kModoApri;
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        const auto& c = w->controls();
        // The saved id keeps its former row: the old name and latitude appear, and the provenance
        // label mentions the previous data.
        QCOMPARE(c.cboCitta->itemText(c.cboCitta->currentIndex()), u"Roma (Ciampino)"_qs);
        QCOMPARE(c.lblLatitudine->text(), u"41.8000"_qs);
        QVERIFY(c.lblProvenienza->text().contains(u"precedente"_qs));
        QVERIFY(!c.cmdNuoviDati->isHidden());
        QCOMPARE(c.cmdNuoviDati->text(), u"Usa i dati di Roma (RM)"_qs);
        // Clicking switches the selection to the comune of the same name, and the offer hides once
        // it has been taken.
        c.cmdNuoviDati->click();
        QCOMPARE(c.cboCitta->itemText(c.cboCitta->currentIndex()), u"Roma (RM)"_qs);
        QVERIFY(c.cmdNuoviDati->isHidden());
        QVERIFY(messages.messages.isEmpty());
        // No session owns this state, so the window and the globals are cleared here rather than
        // in cleanup.
        ui::frmUno::unload();
        glb::resetAll();
    }
};

QTEST_MAIN(TestLocalityList)
#include "tst_localitylist.moc"
