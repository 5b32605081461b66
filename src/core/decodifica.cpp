#include "decodifica.h"

#include "runerror.h"
#include "windows1252.h"

#include <vector>

namespace solvan {

namespace {

struct Multipliers {
    std::int64_t k1, k2, k3, k4;
};

// C++ '%' keeps the dividend's sign, as the original arithmetic did.
Multipliers multipliers(std::int32_t key) {
    return {key % 233 + 11, key % 486 + 7, key % 52 + 5, key % 998 + 3};
}

// (x * k) mod 256 with the remainder taking the dividend's sign.
inline std::int64_t mul(std::int64_t x, std::int64_t k) {
    return (x * k) % 256;
}

std::vector<std::int64_t> codes(const QByteArray& bytes) {
    std::vector<std::int64_t> a(static_cast<std::size_t>(bytes.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        a[static_cast<std::size_t>(i)] = static_cast<unsigned char>(bytes[i]);
    }
    return a;
}

QByteArray bytesOf(const std::vector<std::int64_t>& a) {
    QByteArray out(static_cast<qsizetype>(a.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] < 0 || a[i] > 255) {
            throw RunError(err::InvalidCall);
        }
        out[static_cast<qsizetype>(i)] = static_cast<char>(a[i]);
    }
    return out;
}

}  // namespace

// Indices below are 0-based: a[i] is a(i+1) of the header's description.
QByteArray F_Decodifica(const QByteArray& scrambled, std::int32_t key) {
    const Multipliers k = multipliers(key);
    std::vector<std::int64_t> a = codes(scrambled);
    const auto n = static_cast<std::ptrdiff_t>(a.size());
    auto at = [&a](std::ptrdiff_t i) -> std::int64_t& { return a[static_cast<std::size_t>(i)]; };

    for (std::ptrdiff_t i = 0; i <= n - 3; ++i) {  // A
        at(i) = mul(at(i + 1), k.k4) ^ at(i + 2) ^ at(i);
    }
    for (std::ptrdiff_t i = n - 1; i >= 2; --i) {  // B
        at(i) = mul(at(i - 1), k.k3) ^ at(i - 2) ^ at(i);
    }
    for (std::ptrdiff_t i = 0; i <= n - 2; ++i) {  // C
        at(i) = mul(at(i + 1), k.k2) ^ at(i + 1) ^ at(i);
    }
    for (std::ptrdiff_t i = n - 1; i >= 1; --i) {  // D
        at(i) = mul(at(i - 1), k.k1) ^ at(i - 1) ^ at(i);
    }
    return bytesOf(a);
}

QString F_DecodificaTesto(const QByteArray& scrambled, std::int32_t key) {
    return cp1252::toUnicode(F_Decodifica(scrambled, key));
}

// Undoes D, C, B, A in that order. Each pass XORs a byte with terms of neighbours that the
// pass had not changed yet, so walking the other way recovers the neighbour first and then
// the byte itself.
QByteArray F_Codifica(const QByteArray& plain, std::int32_t key) {
    const Multipliers k = multipliers(key);
    std::vector<std::int64_t> a = codes(plain);
    const auto n = static_cast<std::ptrdiff_t>(a.size());
    auto at = [&a](std::ptrdiff_t i) -> std::int64_t& { return a[static_cast<std::size_t>(i)]; };

    for (std::ptrdiff_t i = 1; i <= n - 1; ++i) {  // D^-1
        at(i) = mul(at(i - 1), k.k1) ^ at(i - 1) ^ at(i);
    }
    for (std::ptrdiff_t i = n - 2; i >= 0; --i) {  // C^-1
        at(i) = mul(at(i + 1), k.k2) ^ at(i + 1) ^ at(i);
    }
    for (std::ptrdiff_t i = 2; i <= n - 1; ++i) {  // B^-1
        at(i) = mul(at(i - 1), k.k3) ^ at(i - 2) ^ at(i);
    }
    for (std::ptrdiff_t i = n - 3; i >= 0; --i) {  // A^-1
        at(i) = mul(at(i + 1), k.k4) ^ at(i + 2) ^ at(i);
    }
    return bytesOf(a);
}

QByteArray F_CodificaTesto(const QString& text, std::int32_t key, bool* ok) {
    return F_Codifica(cp1252::fromUnicode(text, ok), key);
}

}  // namespace solvan
