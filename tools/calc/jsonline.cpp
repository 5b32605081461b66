/*
 * Parses one line of JSON by recursive descent over a string_view and fills a JsonValue tree.
 * Number tokens point into that line, so the line must outlive the value. Parser moves a single
 * cursor pos_ forward, and each grammar method returns false at the first fault. fail keeps only
 * the first message, so the reported position is where parsing stopped. parseJsonLine resets the
 * value, runs the parser and turns a failure into a one-line Italian error.
 */
#include "tools/calc/jsonline.h"

#include "tools/calc/jsonwriter.h"

#include <charconv>
#include <cmath>

namespace solvan::tools {

namespace {

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    // The whole line must be exactly one value with only blanks after it, so "1 2" fails with
    // "testo dopo il valore".
    bool parse(JsonValue& v) {
        if (!value(v, 0)) {
            return false;
        }
        blanks();
        return pos_ == s_.size() || fail("testo dopo il valore");
    }

    QString error() const {
        // The cursor is 0-based and the message 1-based: a stop at index 11 reads "alla posizione
        // 12".
        return QStringLiteral("%1 alla posizione %2").arg(error_).arg(pos_ + 1);
    }

private:
    // The top value is depth 0 and each object member or array item is one deeper. Any value
    // deeper than 16 is refused, which bounds the recursion.
    static constexpr int kDeepest = 16;

    // Returns false so callers can write return fail(...). A later message never replaces the
    // first, which is the one nearest the cause.
    bool fail(const char* what) {
        if (error_.isEmpty()) {
            error_ = QString::fromUtf8(what);
        }
        return false;
    }

    // Only the four blanks JSON allows: space, tab, CR and LF.
    void blanks() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) {
            ++pos_;
        }
    }

    // Matches the whole word at the cursor, so "nul" or "tru" fails here. "truex" passes this
    // check and is refused by whatever comes next.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) {
            return fail("valore non valido");
        }
        pos_ += word.size();
        return true;
    }

    bool value(JsonValue& v, int depth) {
        if (depth > kDeepest) {
            return fail("annidamento troppo profondo");
        }
        blanks();
        if (pos_ >= s_.size()) {
            return fail("valore mancante");
        }
        // The first character picks the kind. Anything not listed, including digits and '-', goes
        // to number, which reports "valore non valido" when no digit starts there.
        switch (s_[pos_]) {
            case '{':
                return object(v, depth);
            case '[':
                return array(v, depth);
            case '"':
                v.kind = JsonValue::Kind::String;
                return string(v.text);
            case 't':
                v.kind = JsonValue::Kind::Bool;
                v.flag = true;
                return literal("true");
            case 'f':
                v.kind = JsonValue::Kind::Bool;
                v.flag = false;
                return literal("false");
            case 'n':
                v.kind = JsonValue::Kind::Null;
                return literal("null");
            default:
                return number(v);
        }
    }

    bool object(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Object;
        ++pos_;
        blanks();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            blanks();
            // After a comma a key must follow, so a trailing comma as in {"a":1,} fails here with
            // "chiave mancante".
            if (pos_ >= s_.size() || s_[pos_] != '"') {
                return fail("chiave mancante");
            }
            // The member is added before its key is read, and duplicate keys are all kept in the
            // order written.
            auto& member = v.members.emplace_back();
            if (!string(member.first)) {
                return false;
            }
            blanks();
            if (pos_ >= s_.size() || s_[pos_] != ':') {
                return fail("manca \":\"");
            }
            ++pos_;
            if (!value(member.second, depth + 1)) {
                return false;
            }
            blanks();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("manca \",\" o \"}\"");
        }
    }

    bool array(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Array;
        ++pos_;
        blanks();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            // A trailing comma as in [1,] reaches value at ']', which falls through to number and
            // fails.
            if (!value(v.items.emplace_back(), depth + 1)) {
                return false;
            }
            blanks();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("manca \",\" o \"]\"");
        }
    }

    // Checks the JSON grammar before converting: an optional minus, an integer without leading
    // zeros, an optional fraction and an optional exponent. "1.", ".5" and "+1" all fail.
    bool number(JsonValue& v) {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
                ++pos_;
            }
            return pos_ > from;
        };
        if (pos_ < s_.size() && s_[pos_] == '-') {
            ++pos_;
        }
        const std::size_t integer = pos_;
        if (!digits()) {
            return fail("valore non valido");
        }
        // A leading zero must stand alone: "0" and "0.5" pass, "012" fails.
        if (s_[integer] == '0' && pos_ - integer > 1) {
            return fail("numero non valido");
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) {
                return fail("numero non valido");
            }
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
                ++pos_;
            }
            if (!digits()) {
                return fail("numero non valido");
            }
        }
        v.kind = JsonValue::Kind::Number;
        // The token keeps the text as written, such as "1.50", which the double alone loses.
        v.token = s_.substr(start, pos_ - start);
        const auto [end, ec] =
            std::from_chars(v.token.data(), v.token.data() + v.token.size(), v.number);
        if (ec == std::errc::result_out_of_range) {
            // Beyond the double range: the options refuse it as too large.
            v.number = v.token.front() == '-' ? -HUGE_VAL : HUGE_VAL;
        } else if (ec != std::errc() || end != v.token.data() + v.token.size()) {
            // from_chars must consume the whole token that was already validated; any leftover or
            // other error is reported.
            return fail("numero non valido");
        }
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // Reads exactly four hex digits and leaves the cursor after them: "00e9" gives 0xE9.
    bool unit(char32_t& u) {
        if (pos_ + 4 > s_.size()) {
            return fail("sequenza \\u incompleta");
        }
        u = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(s_[pos_ + std::size_t(i)]);
            if (h < 0) {
                return fail("sequenza \\u non valida");
            }
            u = u * 16 + char32_t(h);
        }
        pos_ += 4;
        return true;
    }

    // Called with the cursor on the opening quote. It copies runs of ordinary bytes in one step,
    // copies bytes from 0x80 up unchanged, and resolves each escape in turn.
    bool string(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            const std::size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\\' &&
                   static_cast<unsigned char>(s_[pos_]) >= 0x20) {
                ++pos_;
            }
            out.append(s_.data() + from, pos_ - from);
            if (pos_ >= s_.size()) {
                return fail("testo senza virgolette di chiusura");
            }
            const char c = s_[pos_++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                // Steps back so the reported position is the control character itself.
                --pos_;
                return fail("carattere di controllo in un testo");
            }
            if (pos_ >= s_.size()) {
                return fail("testo senza virgolette di chiusura");
            }
            switch (s_[pos_++]) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t u = 0;
                    if (!unit(u)) {
                        return false;
                    }
                    if (u >= 0xD800 && u < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
                        const std::size_t back = pos_;
                        pos_ += 2;
                        char32_t low = 0;
                        if (!unit(low)) {
                            return false;
                        }
                        if (low >= 0xDC00 && low < 0xE000) {
                            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            // Not a low surrogate: the cursor goes back before the second escape
                            // so it is read on its own, and the high one becomes U+FFFD.
                            pos_ = back;
                            u = 0xFFFD;
                        }
                    } else if (u >= 0xD800 && u < 0xE000) {
                        u = 0xFFFD;  // a lone surrogate
                    }
                    appendUtf8(out, u);
                    break;
                }
                default:
                    // Steps back so the reported position is the unknown escape letter.
                    --pos_;
                    return fail("sequenza di escape non valida");
            }
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    QString error_;
};

}  // namespace

bool parseJsonLine(std::string_view line, JsonValue& value, QString& error) {
    Parser p(line);
    // Cleared first so nothing left from an earlier line stays in value.
    value = JsonValue();
    if (!p.parse(value)) {
        error = p.error();
        return false;
    }
    return true;
}

}  // namespace solvan::tools
