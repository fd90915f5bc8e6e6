// The browser mirror of the progress: the progress document as JSON text in
// the page's local storage, so that a reload between the mirror write and the
// file reaching the browser's file system loses nothing. Off the web it is
// neither read nor written.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

class ProgressMirror {
public:
    static constexpr const char* LS_KEY = "grabbleton_progress";
    // Our own mirror is a few KB; anything far larger is not ours and is
    // ignored rather than parsed.
    static constexpr size_t MIRROR_MAX_BYTES = 64 * 1024;

    // The browser's local storage as the mirror sees it. The defaults run the
    // scripts below through the web bridge; tests put a fake in their place.
    struct LocalStorage {
        std::function<std::string()> get;             // stored text, "" when none
        std::function<void(const std::string&)> set;  // stores the text
    };

    // Enabled when the build runs on the web.
    ProgressMirror();

    bool enabled() const { return enabled_; }
    void set_enabled(bool on) { enabled_ = on; }
    // Puts `storage` in place of the browser's and enables the mirror.
    void attach(LocalStorage storage);
    const LocalStorage& storage() const { return storage_; }

    // The stored document when there is one that is a JSON object.
    bool read(nlohmann::ordered_json& d) const;
    void write(const nlohmann::ordered_json& d);

    // The two browser scripts: store `json_text` under LS_KEY, and read it back
    // ("" when absent). Both swallow every storage error inside the browser.
    static std::string set_script(const std::string& json_text);
    static std::string get_script();

private:
    bool enabled_ = false;
    LocalStorage storage_;
};
