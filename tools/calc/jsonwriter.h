// A JSON text written straight into a byte buffer, compact, UTF-8: what solvan-calc prints for
// every design. Numbers are written in their shortest form that reads back to the same double
// (as QJsonDocument writes them); a number that is not finite is written as null.
#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace solvan::tools {

class JsonWriter {
public:
    // Appends to `out` when the writer is gone; meanwhile the text grows in a buffer of its
    // own, never cleared before it is written.
    explicit JsonWriter(std::string& out) : out_(out) {}
    ~JsonWriter() { out_.append(buffer_.get(), length_); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The key of the next value; keys are plain ASCII names (inline: a literal's length is
    // known where it is written, and so is the copy).
    void key(std::string_view name) {
        separate();
        char* p = room(name.size() + 3);
        *p++ = '"';
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        *p++ = '"';
        *p = ':';
        length_ += name.size() + 3;
        comma_ = false;
    }

    void value(const QString& text);
    void value(std::string_view utf8);  // a UTF-8 text
    void value(double number);
    void value(int number);
    void value(bool flag);
    void null();
    // A complete JSON value written elsewhere (a cached fragment).
    void raw(std::string_view json);

    template <std::size_t N>
    void value(const std::array<QString, N>& texts) {
        beginArray();
        for (const QString& t : texts) {
            value(t);
        }
        endArray();
    }

    template <typename T>
    void field(std::string_view name, const T& v) {
        key(name);
        value(v);
    }

private:
    // Room for `n` more bytes; the pointer to the first of them.
    char* room(std::size_t n) {
        if (length_ + n > capacity_) {
            grow(n);
        }
        return buffer_.get() + length_;
    }
    void grow(std::size_t n);
    void put(char c) {
        *room(1) = c;
        ++length_;
    }
    void put(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        length_ += s.size();
    }
    void separate() {
        if (comma_) {
            put(',');
        }
        comma_ = true;
    }
    void open(char c) {
        separate();
        put(c);
        comma_ = false;
    }
    void close(char c) {
        put(c);
        comma_ = true;
    }
    void string(const QString& text);

    std::string& out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
    bool comma_ = false;  // a value was written at this level: the next one needs a comma
};

// `text` as a JSON string (quotes and escapes) appended to `out`.
void appendJsonString(std::string& out, const QString& text);

// One code point as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace solvan::tools
