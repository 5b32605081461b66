#include "tools/calc/jsonwriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace solvan::tools {

namespace {

void appendEscaped(std::string& out, char32_t c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
    }
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendJsonString(std::string& out, const QString& text) {
    out += '"';
    // QString holds UTF-16. A high surrogate followed by a low one is joined into one code point,
    // and an unpaired one is replaced by U+FFFD.
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
            out += char(u);
        } else if (u < 0x20 || u == '"' || u == '\\') {
            appendEscaped(out, u);
        } else if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 &&
                   s[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            appendUtf8(out, 0xFFFD);  // a lone surrogate
        } else {
            appendUtf8(out, u);
        }
    }
    out += '"';
}

void JsonWriter::grow(std::size_t n) {
    // At least doubles, plus 16384 bytes of slack: from empty, a request of 34 gives 16418 bytes.
    const std::size_t capacity = std::max(2 * capacity_, length_ + n + 16384);
    // The new buffer is left uninitialised; only the length_ bytes in use are copied.
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (length_ > 0) {
        std::memcpy(bigger.get(), buffer_.get(), length_);
    }
    buffer_ = std::move(bigger);
    capacity_ = capacity;
}

void JsonWriter::string(const QString& text) {
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // Plain ASCII without quotes or escapes, the usual caption, is copied as it is.
    char* p = room(std::size_t(n) + 2);
    *p++ = '"';
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t u = s[i];
        if (u < 0x20 || u >= 0x80 || u == '"' || u == '\\') {
            break;
        }
        *p++ = char(u);
    }
    // All ASCII: the closing quote goes into the room already taken.
    if (i == n) {
        *p = '"';
        length_ += std::size_t(n) + 2;
        return;
    }
    // Otherwise it keeps the opening quote and the i plain characters, then writes the rest
    // through appendJsonString, dropping the quote that function adds.
    length_ += std::size_t(i) + 1;
    std::string rest;
    appendJsonString(rest, text.sliced(i));
    put(std::string_view(rest).substr(1));  // without its opening quote
}

void JsonWriter::value(const QString& text) {
    separate();
    string(text);
}

// The bytes are taken as UTF-8 and copied unchanged, except control bytes, the quote and the
// backslash.
void JsonWriter::value(std::string_view utf8) {
    separate();
    std::string quoted;
    quoted += '"';
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
            appendEscaped(quoted, char32_t(static_cast<unsigned char>(c)));
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    put(quoted);
}

void JsonWriter::value(double number) {
    separate();
    // JSON has no NaN or infinity, so these are written as null.
    if (!std::isfinite(number)) {
        put("null");
        return;
    }
    char* p = room(32);
    // Zero is written as "0", or as "-0" when its sign bit is set.
    if (number == 0) {
        // No year of a flow is without its zeros.
        if (std::signbit(number)) {
            *p++ = '-';
            ++length_;
        }
        *p = '0';
        ++length_;
        return;
    }
    // to_chars without a format gives the shortest text that reads back to the same double: 0.1
    // gives "0.1".
    length_ += std::size_t(std::to_chars(p, p + 32, number).ptr - p);
}

void JsonWriter::value(int number) {
    separate();
    char* p = room(16);
    length_ += std::size_t(std::to_chars(p, p + 16, number).ptr - p);
}

void JsonWriter::value(bool flag) {
    separate();
    put(flag ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::null() {
    separate();
    put("null");
}

// Writes json as given after the separator, so the caller must pass a complete JSON value.
void JsonWriter::raw(std::string_view json) {
    separate();
    put(json);
}

}  // namespace solvan::tools
