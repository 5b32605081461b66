// Descrambling of the reference tables' values.
//
// Every value of the locality, surface and kit tables is stored scrambled: its bytes (one per
// character, Windows-1252) are mixed by four passes in which each byte is XORed with its
// neighbours and with a neighbour times a multiplier derived from the numeric key. The key
// lives in the user's settings, not in the program, so the delivered tables cannot be read
// without the installation that belongs to them.
//
// Multipliers, with the remainder taking the key's sign:
//   k1 = key mod 233 + 11, k2 = key mod 486 + 7, k3 = key mod 52 + 5, k4 = key mod 998 + 3
// Passes on a(1..n), each in place, each reading neighbours the pass has not yet touched:
//   A forward  i = 1..n-2:  a(i) = (a(i+1)*k4 mod 256) xor a(i+2) xor a(i)
//   B backward i = n..3:    a(i) = (a(i-1)*k3 mod 256) xor a(i-2) xor a(i)
//   C forward  i = 1..n-1:  a(i) = (a(i+1)*k2 mod 256) xor a(i+1) xor a(i)
//   D backward i = n..2:    a(i) = (a(i-1)*k1 mod 256) xor a(i-1) xor a(i)
// A one-byte value is left as it is; a two-byte value is changed by passes C and D only.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace solvan {

// Descrambles the bytes of one stored value. For a key of 0 or more every byte stays within
// 0..255. A negative key lies outside the routine's domain: when it drives a byte out of
// that range the conversion back to a character fails with RunError(err::InvalidCall).
QByteArray F_Decodifica(const QByteArray& scrambled, std::int32_t key);

// Descrambles a stored value and reads it as Windows-1252 text ("Forlì" survives).
QString F_DecodificaTesto(const QByteArray& scrambled, std::int32_t key);

// The exact inverse of F_Decodifica for keys of 0 or more: F_Decodifica(F_Codifica(b, k), k) == b.
// Used by the reference build (installer step) to store the tables.
QByteArray F_Codifica(const QByteArray& plain, std::int32_t key);

// Scrambles a text as the tables store it (Windows-1252 bytes). Characters outside the code
// page cannot be stored: `ok` (optional) is false and they become '?'.
QByteArray F_CodificaTesto(const QString& text, std::int32_t key, bool* ok = nullptr);

}  // namespace solvan
