// The browser bridge (web.h). Under emscripten it evaluates scripts in the
// page's global scope; everywhere else each call is a no-op returning an empty
// or false value, so the game can ask without caring where it runs.
// json_string_literal is plain C++ and works on every build.
#include "web.h"

#include <cstdio>
#include <cstdlib>

#include "engine/escape.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

std::string json_string_literal(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    auto hex = [&out](unsigned code) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", code & 0xffffu);
        out += buf;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (append_short_escape(out, c)) continue;
        if (c == '<' || c < 0x20 || c == 0x7f) {
            hex(c);
        } else if (c == 0xe2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(s[i + 2]) == 0xa9)) {
            // U+2028 / U+2029 end a line inside older JavaScript string literals.
            hex(static_cast<unsigned char>(s[i + 2]) == 0xa8 ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

#ifdef __EMSCRIPTEN__

// clang-format off
// Runs the script with indirect eval (global scope) and hands back a malloc'd
// UTF-8 copy of its value; null and undefined become "", a throw becomes "".
EM_JS(char*, grabbleton_web_eval, (const char* script), {
  var result = "";
  try {
    var value = (0, eval)(UTF8ToString(script));
    if (value !== undefined && value !== null) result = String(value);
  } catch (e) {
    console.warn("web_eval failed: " + e);
    result = "";
  }
  var len = lengthBytesUTF8(result) + 1;
  var ptr = _malloc(len);
  stringToUTF8(result, ptr, len);
  return ptr;
});
// clang-format on

bool is_web() { return true; }

std::string web_eval(const std::string& script) {
    char* raw = grabbleton_web_eval(script.c_str());
    if (!raw) return {};
    std::string out(raw);
    free(raw);
    return out;
}

bool web_has_touchscreen() {
    return web_eval(
               "(('ontouchstart' in window) || (navigator.maxTouchPoints || 0) > 0) ? '1' : ''") ==
           "1";
}

bool web_has_virtual_keyboard() {
    // Browsers give no direct answer; a touch-first device without a fine
    // pointer (phones, tablets) brings up an on-screen keyboard for text.
    return web_eval(
               "(('ontouchstart' in window) || (navigator.maxTouchPoints || 0) > 0) && "
               "!(window.matchMedia && window.matchMedia('(pointer: fine)').matches) ? '1' : ''") ==
           "1";
}

std::string web_query_string() {
    return web_eval(
        "(function(){var q = String(window.location.search || '');"
        "return q.charAt(0) === '?' ? q.substring(1) : q;})()");
}

std::string web_prompt(const std::string& message) {
    return web_eval("(function(){var r = window.prompt(" + json_string_literal(message) +
                    ", ''); return r === null ? '' : r;})()");
}

bool web_late_data_ready() {
    static bool ready = false;  // stays in once it is in
    if (!ready) ready = web_eval("Module.grabbletonLateReady ? '1' : ''") == "1";
    return ready;
}

void web_show_loading_cue(bool on) {
    web_eval(std::string("Module.grabbletonLoadingCue && Module.grabbletonLoadingCue(") +
             (on ? "true" : "false") + ")");
}

int web_fetch_files(const std::vector<std::string>& paths) {
    std::string list = "[";
    for (const std::string& p : paths) list += (list.size() > 1 ? "," : "") + json_string_literal(p);
    list += "]";
    const std::string job = web_eval("Module.grabbletonFetchFiles ? Module.grabbletonFetchFiles(" +
                                     list + ") : ''");
    return job.empty() ? -1 : std::atoi(job.c_str());
}

WebFetch web_fetch_state(int job) {
    if (job < 0) return WebFetch::FAILED;
    const std::string s =
        web_eval("Module.grabbletonFetchState(" + std::to_string(job) + ")");
    return s == "done" ? WebFetch::DONE : s == "pending" ? WebFetch::PENDING : WebFetch::FAILED;
}

#else

bool is_web() { return false; }
bool web_late_data_ready() { return true; }
void web_show_loading_cue(bool) {}
int web_fetch_files(const std::vector<std::string>&) { return 0; }
WebFetch web_fetch_state(int) { return WebFetch::DONE; }
std::string web_eval(const std::string&) { return {}; }
bool web_has_touchscreen() { return false; }
bool web_has_virtual_keyboard() { return false; }
std::string web_query_string() { return {}; }
std::string web_prompt(const std::string&) { return {}; }

#endif
