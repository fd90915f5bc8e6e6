// The backslash escapes that TOML basic strings and JSON strings share.
#pragma once

#include <string>

// Appends the two-character escape of `c` (quote, backslash, \n, \t, \r,
// \b, \f) and returns true; false, appending nothing, for any other byte.
inline bool append_short_escape(std::string& out, unsigned char c) {
    const char* e = nullptr;
    switch (c) {
        case '"': e = "\\\""; break;
        case '\\': e = "\\\\"; break;
        case '\n': e = "\\n"; break;
        case '\t': e = "\\t"; break;
        case '\r': e = "\\r"; break;
        case '\b': e = "\\b"; break;
        case '\f': e = "\\f"; break;
        default: return false;
    }
    out += e;
    return true;
}
