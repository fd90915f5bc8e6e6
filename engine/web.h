// The browser bridge. Off the web every call is a no-op that returns an
// empty or false value.
#pragma once

#include <string>
#include <vector>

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

// The web build downloads its larger data (sprites, backgrounds, music, the
// intro video) after the first picture: true once that is in the file
// system. Always true elsewhere.
bool web_late_data_ready();
// The page's loading cue over the canvas, shown while a tap waits for that data.
void web_show_loading_cue(bool on);

// Files the web build leaves out until they are needed (resource paths):
// fetched into the file system in the background. Elsewhere there is
// nothing to fetch and a job is done at once.
enum class WebFetch { PENDING, DONE, FAILED };
int web_fetch_files(const std::vector<std::string>& paths);
WebFetch web_fetch_state(int job);
