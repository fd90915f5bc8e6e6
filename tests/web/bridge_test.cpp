// The browser bridge inside a real page: built by the web build only, loaded
// by run.mjs, which reads the BRIDGE lines from the console.
#include <cstdio>
#include <string>

#include "engine/web.h"

static void say(const char* name, const std::string& value) {
    std::printf("BRIDGE %s=%s\n", name, json_string_literal(value).c_str());
    std::fflush(stdout);
}

int main() {
    say("is_web", is_web() ? "1" : "");
    say("eval", web_eval("6 * 7"));
    say("undefined", web_eval("undefined"));
    say("null", web_eval("null"));
    say("throws", web_eval("throw new Error('on purpose')"));
    // Quotes, backslashes, control characters, the two line separators,
    // "</script" and a character outside the BMP survive the trip.
    const std::string tricky =
        "quote \" back \\ nl \n tab \t nul-free \x01 sep \xe2\x80\xa8 \xe2\x80\xa9 </script> "
        "\xf0\x9f\xa7\xb8 Tavvin";
    say("roundtrip", web_eval(json_string_literal(tricky)) == tricky ? "same" : "different");
    say("query", web_query_string());
    say("touch", web_has_touchscreen() ? "1" : "");
    say("keyboard", web_has_virtual_keyboard() ? "1" : "");
    say("prompt", web_prompt("Type the secret code:"));
    say("done", "1");
    return 0;
}
