/*
 * Converts between Windows-1252 bytes and QString. Bytes outside 0x80-0x9F map to the code point
 * of the same value, and those inside go through the kHigh table. The reverse direction takes the
 * same ranges directly and searches the table for anything else.
 */
#include "windows1252.h"

#include <array>

namespace solvan::cp1252 {

namespace {

// Code points of bytes 0x80 ... 0x9F.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Returns the byte for one UTF-16 unit, or -1 when the code page has none; units outside the two
// direct ranges are found only by scanning the 32 table entries.
int byteFor(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return u;
    }
    for (int i = 0; i < static_cast<int>(kHigh.size()); ++i) {
        if (kHigh[static_cast<std::size_t>(i)] == u) {
            return 0x80 + i;
        }
    }
    return -1;
}

}  // namespace

// One QChar per byte, so the result always has as many characters as the input has bytes, and no
// byte is ever rejected.
QString toUnicode(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80u]) : QChar(b);
    }
    return out;
}

// Each unit is looked up on its own, so a character outside the BMP gives two '?' bytes.
QByteArray fromUnicode(const QString& text, bool* ok) {
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    for (const QChar c : text) {
        const int b = byteFor(c.unicode());
        if (b < 0) {
            all = false;
            out.append('?');
        } else {
            out.append(static_cast<char>(b));
        }
    }
    if (ok != nullptr) {
        *ok = all;
    }
    return out;
}

}  // namespace solvan::cp1252
