// The Windows-1252 code page, in which the reference tables store one byte per character.
//
// Bytes 0x00-0x7F and 0xA0-0xFF are the same code points as Latin-1; 0x80-0x9F hold the
// euro sign, typographic quotes, dashes and a few accented letters. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// number, as the platform's own conversion does, so that every byte survives a round trip.
#pragma once

#include <QByteArray>
#include <QString>

namespace solvan::cp1252 {

QString toUnicode(const QByteArray& bytes);

// Characters outside the code page become '?'; `ok` (optional) tells whether all fitted.
QByteArray fromUnicode(const QString& text, bool* ok = nullptr);

}  // namespace solvan::cp1252
