/*
 * Loads and saves the turn length and the music switch through a ConfigFile. Loading starts from
 * the defaults and replaces them with stored values the two helpers can interpret. is_option
 * guards both ways a turn length gets in, so turn_time_ holds one of the listed lengths. Saving
 * reads the file again first, so that entries other than these two survive the rewrite.
 */
#include "scripts/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/config_file.h"
#include "engine/file_read.h"
#include "engine/user_dir.h"

namespace {

// A stored turn length as whole seconds; 0 when it does not read as one.
int stored_seconds(const ConfigValue& v) {
    // Clamped before narrowing: 4294967316 could otherwise wrap to a valid 20, whereas 1000 is no
    // option.
    if (v.is_int()) return int(std::clamp<int64_t>(v.as_int(), -1, 1000));
    if (v.is_real()) {
        double d = v.as_real();
        return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1000 ? int(d) : 0;
    }
    if (v.is_string()) {
        std::string s = v.as_string();
        char* end = nullptr;
        long n = std::strtol(s.c_str(), &end, 10);
        // The whole string must be a number: "20" gives 20, "20s" stops at the s and gives 0.
        return !s.empty() && end && *end == 0 && n > 0 && n < 1000 ? int(n) : 0;
    }
    return 0;
}

// Any nonzero integer counts as true. Words match in lower case only, so "True" falls back to def,
// as do reals.
bool stored_bool(const ConfigValue& v, bool def) {
    if (v.is_bool()) return v.as_bool();
    if (v.is_int()) return v.as_int() != 0;
    if (v.is_string()) {
        std::string s = v.as_string();
        if (s == "true" || s == "on" || s == "1") return true;
        if (s == "false" || s == "off" || s == "0") return false;
    }
    return def;
}

}  // namespace

bool Settings::is_option(int secs) {
    return std::find(std::begin(TIMER_OPTIONS), std::end(TIMER_OPTIONS), secs) !=
           std::end(TIMER_OPTIONS);
}

bool Settings::set_turn_time(int secs) {
    if (!is_option(secs)) return false;
    turn_time_ = secs;
    return true;
}

void Settings::load() {
    if (path_.empty()) path_ = user_path(SETTINGS_FILE);
    turn_time_ = DEFAULT_TURN_TIME;
    music_on_ = true;
    ConfigFile cf;
    if (cf.load(path_)) {
        const ConfigValue& t = cf.get_value("game", "turn_time");
        int secs = t.is_nil() ? DEFAULT_TURN_TIME : stored_seconds(t);
        if (is_option(secs)) turn_time_ = secs;
        music_on_ = stored_bool(cf.get_value("audio", "music"), true);
    }
}

void Settings::save() {
    if (path_.empty()) path_ = user_path(SETTINGS_FILE);
    // A file that cannot be read (load said so) is kept aside rather than replaced.
    ConfigFile cf;
    if (cf.load_quiet(path_) == FileRead::UNREADABLE) {
        cf.clear();
        keep_aside(path_);
    }
    // turn_time_ is a double; rounding it stores a plain integer.
    cf.set_value("game", "turn_time", int(std::lround(turn_time_)));
    cf.set_value("audio", "music", music_on_);
    cf.save(path_);
}
