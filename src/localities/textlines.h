// Reading text files the way they arrive from other programs: any line end, a byte-order
// mark, numbers with "." whatever the desktop locale. Shared by the readers of this folder.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace solvan::localities::text {

struct Line {
    int number = 0;       // 1-based, as an editor counts them
    QByteArrayView text;  // without its line end
};

// Drops a UTF-8 byte-order mark.
QByteArrayView withoutBom(QByteArrayView data);

// Splits at CRLF, LF or a lone CR (each is one line end). A final line end makes no extra
// empty line.
std::vector<Line> splitLines(QByteArrayView data);

// Splits at every occurrence of `separator` (no quoting).
std::vector<QByteArrayView> splitFields(QByteArrayView line, char separator);

// Splits at runs of TABs and blanks, dropping empty pieces.
std::vector<QByteArrayView> splitBlankRuns(QByteArrayView line);

// A decimal number in the C convention ("1.5", "-0.00", "99870.0", "1e3", leading "+"
// allowed), blanks around it ignored. Never reads the locale. nullopt when the text is not
// such a number or is not finite.
std::optional<double> parseNumber(QByteArrayView field);

// A whole number, optionally signed; nullopt otherwise.
std::optional<long long> parseInteger(QByteArrayView field);

// Bytes as UTF-8, or as Latin-1 when they are not valid UTF-8.
QString decodeText(QByteArrayView bytes);

// Whether the bytes are valid UTF-8.
bool isValidUtf8(QByteArrayView bytes);

// The field as the user should see it in a message: at most 40 characters, quoted.
QString quoted(QByteArrayView field);

}  // namespace solvan::localities::text
