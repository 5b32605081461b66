// The JSON that solvan-calc writes and reads line by line: numbers that read back to the same
// double, texts with every escape, lines that are not JSON.
#include "tools/calc/jsonline.h"
#include "tools/calc/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <cstring>
#include <random>

using namespace solvan::tools;

class TestJsonWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every double written reads back as itself, as QJsonDocument reads it: money, energies,
    // zeros of either sign, random bit patterns of every magnitude.
    void numbersReadBack() {
        std::mt19937_64 random(20261213);
        std::uniform_real_distribution<double> money(-1e6, 1e7);
        std::uniform_int_distribution<std::uint64_t> anyBits;
        std::vector<double> values{0.0,      -0.0,
                                   1.0,      0.1,
                                   1e-3,     9e15,
                                   1e21,     5e-324,
                                   1e-7,     123456.78901234567,
                                   -21652.4, 35536.159999999996};
        for (int i = 0; i < 2000; ++i) {
            values.push_back(money(random));
            double d = 0;
            const std::uint64_t bits = anyBits(random);
            std::memcpy(&d, &bits, sizeof d);
            if (std::isfinite(d)) {
                values.push_back(d);
            }
        }
        std::string out;
        {
            JsonWriter w(out);
            w.beginArray();
            for (const double v : values) {
                w.value(v);
            }
            w.endArray();
        }
        const QJsonArray back = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
        QCOMPARE(back.size(), qsizetype(values.size()));
        for (qsizetype i = 0; i < back.size(); ++i) {
            QCOMPARE(back[i].toDouble(), values[std::size_t(i)]);
        }
    }

    // A text QJsonDocument reads back as the same QString: quotes, backslashes, control
    // characters, accents, a character beyond the basic plane.
    void textsReadBack() {
        const QString text = QStringLiteral("a\"b\\c\n\t\u0001 Agliè 😀 €");
        std::string out;
        {
            JsonWriter w(out);
            w.beginArray();
            w.value(text);
            w.value(true);
            w.null();
            w.value(42);
            w.endArray();
        }
        const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
        QCOMPARE(a.size(), 4);
        QCOMPARE(a[0].toString(), text);
        QCOMPARE(a[1].toBool(), true);
        QVERIFY(a[2].isNull());
        QCOMPARE(a[3].toInt(), 42);
    }

    void lines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << QByteArray(
                                       R"({"a": [1, -2.5e3, "x\u00e8\ud83d\ude00"], "b": {}})")
                                << true;
        QTest::newRow("blanks around") << QByteArray(" \t{}\r ") << true;
        QTest::newRow("not closed") << QByteArray(R"({"a": 1)") << false;
        QTest::newRow("trailing comma") << QByteArray(R"({"a": 1,})") << false;
        QTest::newRow("text after") << QByteArray(R"({} x)") << false;
        QTest::newRow("leading zero") << QByteArray(R"({"a": 01})") << false;
        QTest::newRow("bare word") << QByteArray("ciao") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    // The line reader accepts what QJsonDocument accepts, and reads the same values.
    void lines() {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        JsonValue v;
        QString error;
        QCOMPARE(
            parseJsonLine(std::string_view(line.constData(), std::size_t(line.size())), v, error),
            valid);
        QJsonParseError qt{};
        QJsonDocument::fromJson(line, &qt);
        QCOMPARE(qt.error == QJsonParseError::NoError, valid);
        if (valid && v.kind == JsonValue::Kind::Object && !v.members.empty()) {
            const JsonValue& a = v.members[0].second;
            QCOMPARE(a.items[1].number, -2500.0);
            QCOMPARE(QString::fromStdString(a.items[2].text), QStringLiteral("xè😀"));
        }
        QVERIFY(valid || !error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
