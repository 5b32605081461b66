/*
 * Byte-level helpers for the readers. The splitters return views into the caller's buffer without
 * copying, so that buffer must outlive the result. The number parsers use std::from_chars, which
 * does not read the locale.
 */
#include "textlines.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace solvan::localities::text {

QByteArrayView withoutBom(QByteArrayView data) {
    // These three bytes are U+FEFF in UTF-8; only a mark at the very start is dropped.
    return data.startsWith("\xEF\xBB\xBF") ? data.sliced(3) : data;
}

std::vector<Line> splitLines(QByteArrayView data) {
    std::vector<Line> lines;
    // Reserves room for one line per 64 bytes.
    lines.reserve(data.size() / 64 + 1);
    const char* p = data.data();
    const char* const end = p + data.size();
    int number = 1;
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\n' && *q != '\r') {
            ++q;
        }
        lines.push_back({number++, QByteArrayView(p, q - p)});
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') {
            ++q;
        }
        p = q + 1;
    }
    return lines;
}

std::vector<QByteArrayView> splitFields(QByteArrayView line, char separator) {
    std::vector<QByteArrayView> fields;
    qsizetype start = 0;
    for (;;) {
        // n separators give n+1 fields, and adjacent separators give empty ones: "a,,b" gives "a",
        // "" and "b". An empty line gives one empty field.
        const qsizetype at = line.indexOf(separator, start);
        if (at < 0) {
            fields.push_back(line.sliced(start));
            return fields;
        }
        fields.push_back(line.sliced(start, at - start));
        start = at + 1;
    }
}

// Only TAB and blank separate the pieces. Leading, trailing and repeated separators produce no
// empty pieces.
std::vector<QByteArrayView> splitBlankRuns(QByteArrayView line) {
    std::vector<QByteArrayView> fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == '\t' || line[i] == ' ')) {
            ++i;
        }
        const qsizetype start = i;
        while (i < n && line[i] != '\t' && line[i] != ' ') {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.sliced(start, i - start));
        }
    }
    return fields;
}

std::optional<double> parseNumber(QByteArrayView field) {
    field = field.trimmed();
    // from_chars does not accept a leading '+', so it is removed here.
    if (field.startsWith('+')) {
        field = field.sliced(1);
    }
    if (field.isEmpty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    // ptr != end refuses trailing text: for "1,5" from_chars stops at the comma. isfinite refuses
    // the "inf" and "nan" that from_chars accepts.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> parseInteger(QByteArrayView field) {
    field = field.trimmed();
    if (field.startsWith('+')) {
        field = field.sliced(1);
    }
    if (field.isEmpty()) {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    // Too large a value fails with an error code, and "1.0" stops at the dot; both give nullopt.
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

bool isValidUtf8(QByteArrayView bytes) {
    // Only the decoder's error flag is used; the decoded text is discarded.
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeText(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString s = decoder.decode(bytes);
    // Latin-1 maps every byte to a character, so any field can be shown in a message.
    return decoder.hasError() ? QString::fromLatin1(bytes) : s;
}

QString quoted(QByteArrayView field) {
    QString s = decodeText(field.trimmed());
    // The limit counts UTF-16 units. A cut text ends with U+2026, so at most 41 characters appear
    // inside the quotes.
    if (s.size() > 40) {
        s = s.left(40) + QChar(0x2026);
    }
    return u'"' + s + u'"';
}

}  // namespace solvan::localities::text
