// The browser bridge. Off the web every call is a no-op that returns an
// empty or false value.
#pragma once

#include <string>

bool is_web();
// Evaluates `script` in the page's global scope and returns its value as a
// string ("" for undefined/null or on error).
std::string web_eval(const std::string& script);
bool web_has_touchscreen();
bool web_has_virtual_keyboard();
// The page's query string without the leading '?', "" when none.
std::string web_query_string();
// window.prompt(message); "" when cancelled or off the web.
std::string web_prompt(const std::string& message);
// Encodes `s` as a JSON string literal (quoted and escaped), so it can stand
// inside a script whatever characters it holds.
std::string json_string_literal(const std::string& s);
