// A JSON text written straight into a byte buffer, compact, UTF-8: what solvan-calc prints for
// every design. Numbers are written in their shortest form that reads back to the same double
// (as QJsonDocument writes them); a number that is not finite is written as null.
#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace solvan::tools {

class JsonWriter {
public:
    // Appends to `out`; the text is complete once the writer is gone.
    explicit JsonWriter(std::string& out) : out_(out), length_(out.size()) {}
    ~JsonWriter() { out_.resize(length_); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The key of the next value; keys are plain ASCII names.
    void key(std::string_view name);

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
        if (length_ + n > out_.size()) {
            // In steps: what is added is cleared first, and the string keeps growing its
            // storage by doubling.
            out_.resize(length_ + n + 16384);
        }
        return out_.data() + length_;
    }
    void put(char c) {
        *room(1) = c;
        ++length_;
    }
    void put(std::string_view s) {
        char* p = room(s.size());
        for (const char c : s) {
            *p++ = c;
        }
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
    std::size_t length_;  // bytes of out_ written; beyond them is room
    bool comma_ = false;  // a value was written at this level: the next one needs a comma
};

// `text` as a JSON string (quotes and escapes) appended to `out`.
void appendJsonString(std::string& out, const QString& text);

}  // namespace solvan::tools
