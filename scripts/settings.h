// The player's two settings, the turn length and the music switch, and the
// small file that keeps them (settings.cfg in the per-user folder). A file
// that is missing, unreadable or holds odd values gives the defaults.
#pragma once

#include <string>

class Settings {
public:
    static constexpr int TIMER_OPTIONS[5] = {10, 15, 20, 25, 30};
    static constexpr const char* SETTINGS_FILE = "settings.cfg";
    static constexpr int DEFAULT_TURN_TIME = 20;

    static bool is_option(int secs);

    // Reads the file (user_path(SETTINGS_FILE) unless a path was set).
    void load();
    // Writes both settings, keeping whatever else the file holds; a failed
    // write keeps the choice in memory only.
    void save();
    // False, changing nothing, for a length that is not one of the options.
    bool set_turn_time(int secs);
    void set_music_on(bool on) { music_on_ = on; }
    void set_path(const std::string& path) { path_ = path; }

    double turn_time() const { return turn_time_; }
    bool music_on() const { return music_on_; }
    const std::string& path() const { return path_; }

private:
    double turn_time_ = DEFAULT_TURN_TIME;
    bool music_on_ = true;
    std::string path_;
};
