// The per-user settings store: defaults, trimming, the unnamed value, deletions.
#include "core/regsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using solvan::CRegSettings;

// Each case runs against settings files under the temporary directory, which lives as long as the
// test object; the path is valid only if isValid() holds, as checked in initTestCase.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Each call builds a new object with company Norvesta, application Solvan and version 1.2;
    // location() and basePath() are derived from these three, so every case that uses store()
    // reads and writes the same file.
    static CRegSettings store() {
        CRegSettings s;
        s.setAppName(QStringLiteral("Solvan"));
        s.setCompany(QStringLiteral("Norvesta"));
        s.setAppVersion(QStringLiteral("1.2"));
        return s;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Sends native-format, user-scope QSettings files into the temporary directory;
        // initTestCase runs once before any case, so no case touches the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }
    // The file removed is the one store().location() names: here dir/Norvesta/Solvan/1.2.conf.
    void init() {
        // Each case starts from an empty store.
        QFile::remove(store().location());
    }

    void location_isPerCompanyApplicationAndVersion() {
        QCOMPARE(store().location(), dir_.path() + QStringLiteral("/Norvesta/Solvan/1.2.conf"));
        // basePath uses backslashes and a Software prefix. Unlike location(), it does not depend
        // on the redirected directory.
        QCOMPARE(store().basePath(), QStringLiteral("Software\\Norvesta\\Solvan\\1.2"));
    }

    void properties_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("appVersion");
        // Each row's string goes into all three setters. "  Acme Srl  " comes back trimmed for
        // each property. Empty or blank input keeps Norvesta and Solvan, and the version then
        // reads Solvan as well.
        QTest::newRow("blanks trimmed")
            << QStringLiteral("  Acme Srl  ") << QStringLiteral("Acme Srl")
            << QStringLiteral("Acme Srl") << QStringLiteral("Acme Srl");
        QTest::newRow("empty falls back") << QString() << QStringLiteral("Norvesta")
                                          << QStringLiteral("Solvan") << QStringLiteral("Solvan");
        QTest::newRow("only blanks falls back")
            << QStringLiteral("   ") << QStringLiteral("Norvesta") << QStringLiteral("Solvan")
            << QStringLiteral("Solvan");
    }
    void properties() {
        QFETCH(QString, set);
        CRegSettings s;
        // A new object starts with no version, so in the blank rows the Solvan version comes from
        // the fallback, not from an earlier value.
        QVERIFY(s.AppVersion().isEmpty());
        s.setCompany(set);
        s.setAppName(set);
        s.setAppVersion(set);
        QTEST(s.Company(), "company");
        QTEST(s.AppName(), "appName");
        QTEST(s.AppVersion(), "appVersion");
        // basePath is built from the trimmed values, so padding in the input never reaches the key
        // path.
        QVERIFY(!s.basePath().endsWith(QLatin1Char(' ')));
    }

    void getSetting_data() {
        QTest::addColumn<QString>("stored");  // null: nothing stored
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing gives default")
            << QString() << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("missing, no default") << QString() << QString() << QString();
        // QStringLiteral("") is not null, so this row does save an empty value. Reading it still
        // gives the default "0", so an empty stored value counts as absent.
        QTest::newRow("empty value gives default")
            << QStringLiteral("") << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("path round trip")
            << QStringLiteral("/home/a b/Solvan/solvan.db") << QStringLiteral("0")
            << QStringLiteral("/home/a b/Solvan/solvan.db");
        // Stored values keep their blanks and accented letters; only the names set through the
        // setters are trimmed.
        QTest::newRow("accents and blanks kept")
            << QStringLiteral(" Forlì ") << QString() << QStringLiteral(" Forlì ");
    }
    void getSetting() {
        QFETCH(QString, stored);
        QFETCH(QString, defaultValue);
        CRegSettings s = store();
        // Only a null string means "store nothing". An empty string is saved.
        if (!stored.isNull()) {
            QVERIFY(s.SaveSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic"), stored));
        }
        QTEST(s.GetSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic"), defaultValue),
              "expected");
    }

    // init removed the file, so the DataBase section does not exist at all here.
    void missingSectionGivesDefault() {
        QCOMPARE(store().GetSetting(QStringLiteral("DataBase"), QStringLiteral("PathDbPrivate"),
                                    QStringLiteral("0")),
                 QStringLiteral("0"));
    }

    // The key "*" names the section's unnamed value. It lives beside named keys: deleting it
    // returns the default "d" for it and leaves KeyPublic at "7".
    void unnamedValue() {
        CRegSettings s = store();
        QVERIFY(
            s.SaveSetting(QStringLiteral("DataBase"), QStringLiteral("*"), QStringLiteral("x")));
        QVERIFY(s.SaveSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic"),
                              QStringLiteral("7")));
        QCOMPARE(s.GetSetting(QStringLiteral("DataBase"), QStringLiteral("*")),
                 QStringLiteral("x"));
        QVERIFY(s.DeleteSetting(QStringLiteral("DataBase"), QStringLiteral("*")));
        QCOMPARE(s.GetSetting(QStringLiteral("DataBase"), QStringLiteral("*"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(s.GetSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic")),
                 QStringLiteral("7"));
    }

    // DeleteSetting returns false when there is nothing to remove, for a single key and for the
    // one-argument, whole-section form alike. A second delete of the same key is false again.
    // Deleting the whole Altro section removes Nome too, so it reads the default "d".
    void deleteSetting() {
        CRegSettings s = store();
        QVERIFY(!s.DeleteSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic")));
        QVERIFY(!s.DeleteSetting(QStringLiteral("DataBase")));
        QVERIFY(s.SaveSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic"),
                              QStringLiteral("7")));
        QVERIFY(
            s.SaveSetting(QStringLiteral("Altro"), QStringLiteral("Nome"), QStringLiteral("v")));
        QVERIFY(s.DeleteSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic")));
        QVERIFY(!s.DeleteSetting(QStringLiteral("DataBase"), QStringLiteral("KeyPublic")));
        QVERIFY(s.DeleteSetting(QStringLiteral("Altro")));
        QCOMPARE(s.GetSetting(QStringLiteral("Altro"), QStringLiteral("Nome"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }
};

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
