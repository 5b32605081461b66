// Finding a locality by part of its name, and the Italian order of the list.
#include "localities/derivation.h"
#include "localities/search.h"
#include "localities/sourcecsv.h"

#include <QTest>

#include <algorithm>
#include <random>

using namespace solvan::localities;

namespace {

// The names as the locality table stores them: "Comune (SIGLA)", Windows-1252.
const QStringList& tableNames() {
    // Tests foldForSearch, NameIndex and the Italian ordering helpers, both on short hand-made
    // lists and on every locality name read from the shared comuni.csv. NameIndex::find returns
    // positions in the list the index was built from, and found maps them back to names, so both
    // must get the same list. The ordering tests shuffle a known sorted list and require both
    // italianOrder and italianLess to restore it. The static lambda here reads the table once per
    // process, and later calls share the result.
    static const QStringList names = [] {
        QStringList out;
        for (const Comune& c : readComuni(QStringLiteral(SOLVAN_SHARED_DATA "/comuni.csv"))) {
            out.append(localityName(c.name, c.sigla));
        }
        return out;
    }();
    return names;
}

// Assumes index was built from names: each returned position is used directly as an index into it.
QStringList found(const NameIndex& index, const QStringList& names, const QString& fragment) {
    QStringList out;
    for (int i : index.find(fragment)) {
        out.append(names[i]);
    }
    return out;
}

}  // namespace

class TestSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("case and grave") << QStringLiteral("Agliè") << QStringLiteral("aglie");
        // č lies outside Windows-1252 yet must still fold to plain c, like Š and Ž, which
        // Windows-1252 does contain, in the next row.
        QTest::newRow("caron outside cp1252") << QStringLiteral("Soči") << QStringLiteral("soci");
        QTest::newRow("caron inside cp1252") << QStringLiteral("ŠŽž") << QStringLiteral("szz");
        QTest::newRow("apostrophe kept")
            << QStringLiteral("L'Aquila") << QStringLiteral("l'aquila");
        QTest::newRow("typographic apostrophe")
            << QStringLiteral("d’Ampezzo") << QStringLiteral("d'ampezzo");
        // ß becomes two letters, so folding can make a string longer.
        QTest::newRow("sharp s") << QStringLiteral("Proveis/Prués ß")
                                 << QStringLiteral("proveis/prues ss");
        QTest::newRow("umlaut, circumflex")
            << QStringLiteral("Völs Fênis") << QStringLiteral("vols fenis");
    }
    void fold() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldForSearch(text), folded);
    }

    // Against the 7,894 names of the table.
    void findsInTheTable_data() {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("name");
        QTest::newRow("aquila") << QStringLiteral("aquila") << QStringLiteral("L'Aquila (AQ)");
        QTest::newRow("cortina") << QStringLiteral("cortina")
                                 << QStringLiteral("Cortina d'Ampezzo (BL)");
        QTest::newRow("soci") << QStringLiteral("soci")
                              << QStringLiteral("Savogna d'Isonzo-Sovodnje ob Soci (GO)");
        QTest::newRow("soči") << QStringLiteral("soči")
                              << QStringLiteral("Savogna d'Isonzo-Sovodnje ob Soci (GO)");
        QTest::newRow("SOČI upper case")
            << QStringLiteral("SOČI") << QStringLiteral("Savogna d'Isonzo-Sovodnje ob Soci (GO)");
        QTest::newRow("aglie without accent")
            << QStringLiteral("aglie") << QStringLiteral("Agliè (TO)");
        QTest::newRow("AGLIÈ") << QStringLiteral("AGLIÈ") << QStringLiteral("Agliè (TO)");
        QTest::newRow("province") << QStringLiteral("(bz)") << QStringLiteral("Bolzano/Bozen (BZ)");
        QTest::newRow("second name")
            << QStringLiteral("bozen") << QStringLiteral("Bolzano/Bozen (BZ)");
    }
    void findsInTheTable() {
        QFETCH(QString, fragment);
        QFETCH(QString, name);
        // The index is rebuilt from the full table for every data row.
        const NameIndex index(tableNames());
        const QStringList hits = found(index, tableNames(), fragment);
        // On failure, the message lists the first 10 hits.
        QVERIFY2(hits.contains(name), qPrintable(hits.mid(0, 10).join(u", ")));
        // Every hit really holds the fragment, and nothing that holds it is missed.
        int expected = 0;
        for (const QString& n : tableNames()) {
            // A brute-force count: it folds both name and fragment and adds 1 for each name that
            // contains the fragment.
            expected += foldForSearch(n).contains(foldForSearch(fragment));
        }
        QCOMPARE(hits.size(), expected);
        for (const QString& h : hits) {
            QVERIFY(foldForSearch(h).contains(foldForSearch(fragment)));
        }
    }

    void findPositions() {
        const QStringList names{QStringLiteral("Agliè (TO)"), QStringLiteral("Aglientu (SS)"),
                                QStringLiteral("L'Aquila (AQ)"), QStringLiteral("Agna (PD)"),
                                QStringLiteral("Gagliano (LE)")};
        const NameIndex index(names);
        // "agli" begins names 0 and 1 and occurs inside Gagliano (4), so the beginnings come first
        // and the inner match follows.
        QCOMPARE(index.find(u"agli"), (std::vector<int>{0, 1, 4}));
        // A fragment that spans two names in the buffer never matches.
        QCOMPARE(index.find(u"(to)aglie"), std::vector<int>{});
        QCOMPARE(index.find(u"(to)"), std::vector<int>{0});
        // One position per name even with two occurrences in it; L'Aquila has a word that
        // begins with it.
        QCOMPARE(index.find(u"a"), (std::vector<int>{0, 1, 3, 2, 4}));
        // An empty fragment matches every name, in list order.
        QCOMPARE(index.find(u""), (std::vector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(index.find(u"zz"), std::vector<int>{});
        // A default-built index holds no names and finds nothing.
        QCOMPARE(NameIndex().find(u"a"), std::vector<int>{});
    }

    // The names that begin with what was typed first, then those with a word that begins with
    // it, each in list order.
    void beginningsComeFirst() {
        const QStringList names{QStringLiteral("Campagnano di Roma (RM)"),
                                QStringLiteral("Castel Romano (RM)"),
                                QStringLiteral("Roma (RM)"),
                                QStringLiteral("Romagnano Sesia (NO)"),
                                QStringLiteral("Sant'Oreste Romagna (XX)"),
                                QStringLiteral("Taromaso (XX)")};
        const NameIndex index(names);
        // Roma and Romagnano begin with "roma" (2, 3); Campagnano di Roma, Castel Romano and
        // Sant'Oreste Romagna have a word that does (0, 1, 4); Taromaso only contains it (5).
        QCOMPARE(index.find(u"roma"), (std::vector<int>{2, 3, 0, 1, 4, 5}));
        // The fragment is folded as well: Roma (RM) begins with it, and Campagnano di Roma (RM)
        // has a word that does.
        QCOMPARE(index.find(u"ROMA (rm"), (std::vector<int>{2, 0}));
        // No name or word begins with "oma", so all six fall in the last group, in list order.
        QCOMPARE(index.find(u"oma"), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        // A word begins after an apostrophe too; a later occurrence may begin one.
        QCOMPARE(index.find(u"oreste"), (std::vector<int>{4}));
        // Same groups as for "roma", built from the same names.
        QCOMPARE(index.find(u"ro"), (std::vector<int>{2, 3, 0, 1, 4, 5}));

        const NameIndex table(tableNames());
        // In the full table, Roma (RM) must come first for this fragment because it begins with
        // it.
        QCOMPARE(found(table, tableNames(), QStringLiteral("roma (rm")).value(0),
                 QStringLiteral("Roma (RM)"));
        const QStringList aquila = found(table, tableNames(), QStringLiteral("aquila"));
        // Aquila d'Arroscia begins with "aquila" and L'Aquila only has a word that does, so
        // L'Aquila comes second.
        QCOMPARE(aquila.mid(0, 2), (QStringList{QStringLiteral("Aquila d'Arroscia (IM)"),
                                                QStringLiteral("L'Aquila (AQ)")}));
    }

    void italianOrder_data() {
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("accents and case do not move a name") << QStringList{
            QStringLiteral("Agliano Terme (AT)"), QStringLiteral("Agliè (TO)"),
            QStringLiteral("Aglientu (SS)"),      QStringLiteral("Agna (PD)"),
            QStringLiteral("Bolzano/Bozen (BZ)"), QStringLiteral("éntracque"),
            QStringLiteral("Erba (CO)"),          QStringLiteral("L'Aquila (AQ)"),
            QStringLiteral("La Loggia (TO)"),     QStringLiteral("Lacchiarella (MI)"),
            QStringLiteral("Laces/Latsch (BZ)"),  QStringLiteral("Öz"),
            QStringLiteral("Ozzero (MI)"),        QStringLiteral("San Vito (CA)"),
            QStringLiteral("Sanremo (IM)"),       QStringLiteral("Sant'Agata (XX)"),
            QStringLiteral("Santa Croce (XX)")};
        // Equal letters: lower case first, the plain letter before the accented one.
        QTest::newRow("ties") << QStringList{QStringLiteral("aglie"), QStringLiteral("Aglie"),
                                             QStringLiteral("Agliè"), QStringLiteral("AGLIÈ")};
    }
    void italianOrder() {
        QFETCH(QStringList, sorted);
        QStringList shuffled = sorted;
        // A fixed seed gives the same five shuffles on every run, so a failure can be reproduced.
        std::mt19937 rng(11);
        for (int round = 0; round < 5; ++round) {
            std::shuffle(shuffled.begin(), shuffled.end(), rng);
            QStringList byOrder;
            // italianOrder returns positions in the list it was given, hence the lookup in
            // shuffled.
            for (int i : ::solvan::localities::italianOrder(shuffled)) {
                byOrder.append(shuffled[i]);
            }
            QCOMPARE(byOrder, sorted);
            QStringList byLess = shuffled;
            // italianLess must give the same order when used as a sort comparator.
            std::sort(byLess.begin(), byLess.end(),
                      [](const QString& a, const QString& b) { return italianLess(a, b); });
            QCOMPARE(byLess, sorted);
        }
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
