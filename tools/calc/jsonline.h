// A JSON text of one line read into plain values: the designs of --batch. Small and strict
// (RFC 8259): no comments, no trailing commas, nothing after the value but blanks.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace solvan::tools {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0;
    std::string_view token;  // a number as written (points into the parsed line)
    std::string text;        // a string, UTF-8, escapes resolved
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written
};

// Reads `line` into `value`. On a fault returns false with an Italian description in `error`
// ("carattere inatteso alla posizione 12").
bool parseJsonLine(std::string_view line, JsonValue& value, QString& error);

}  // namespace solvan::tools
