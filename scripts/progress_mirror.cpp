// The browser mirror: two small scripts through the web bridge, and the
// bounds on what is taken back from the page.
#include "scripts/progress_mirror.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/web.h"

using json = nlohmann::ordered_json;

// Keeps the progress JSON in the page's local storage by passing generated scripts to web_eval.
// Both directions go through the callables in storage_, and read and write do nothing while the
// mirror is disabled or the callable is empty.
ProgressMirror::ProgressMirror() : enabled_(is_web()) {
    storage_.get = [] { return web_eval(get_script()); };
    storage_.set = [](const std::string& text) { web_eval(set_script(text)); };
}

void ProgressMirror::attach(LocalStorage storage) {
    storage_ = std::move(storage);
    enabled_ = true;
}

std::string ProgressMirror::set_script(const std::string& json_text) {
    return "try { localStorage.setItem(" + json_string_literal(LS_KEY) + ", " +
           json_string_literal(json_text) + "); } catch (e) {}";
}

std::string ProgressMirror::get_script() {
    // getItem gives null for an absent key; the typeof test turns that into the empty text read
    // takes as no mirror.
    return "(function () { try { var v = localStorage.getItem(" + json_string_literal(LS_KEY) +
           "); return typeof v === \"string\" ? v : \"\"; } catch (e) { return \"\"; } })()";
}

bool ProgressMirror::read(json& d) const {
    if (!enabled_ || !storage_.get) return false;
    const std::string text = storage_.get();
    if (text.empty()) return false;
    if (text.size() > MIRROR_MAX_BYTES) {
        log_warning("browser progress mirror is too large to be ours; ignored");
        return false;
    }
    // Parsing without exceptions yields a discarded value for bad text. d is overwritten even
    // then, so use it only after true.
    d = json::parse(text, nullptr, false);
    return !d.is_discarded() && d.is_object();
}

void ProgressMirror::write(const json& d) {
    if (!enabled_ || !storage_.set) return;
    // Invalid UTF-8 is replaced, since dump would otherwise throw on it.
    storage_.set(d.dump(-1, ' ', false, json::error_handler_t::replace));
}
