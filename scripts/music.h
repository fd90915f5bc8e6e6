// The music: two looping tracks on two players, cross-faded whenever the
// track changes, lowered on request (ducking), stopped and restarted when
// switched off and on. On the web the music stays locked until the first
// press, which restarts the current track from its beginning.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/timer.h"

class Music {
public:
    static const std::map<std::string, std::string>& TRACKS();
    static const std::map<std::string, double>& VOLUME_DB();
    static constexpr double DUCK_DB = -3.0;
    static constexpr double SILENT_DB = -60.0;
    static constexpr double FADE_SEC = 1.2;
    static constexpr const char* BUS = "Music";

    // Fades run on `scheduler` (the main loop's, which never pauses); with
    // none the module is not attached to a running game and levels jump at
    // once. Players go on `mixer` (the program's mixer when none).
    explicit Music(Scheduler* scheduler = &main_scheduler(), Mixer* mixer = nullptr);
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    void play_track(const std::string& track, bool duck = false);
    void stop_music();
    void set_enabled(bool on);
    void unlock();
    bool is_playing_track(const std::string& track);
    AudioSourcePtr stream_for(const std::string& track);
    AudioPlayer* active_player();
    double target_db() const;
    void _fade(int i, double db, double sec, bool stop_after);

    // Sees every input event first and consumes none: the first press
    // unlocks the music.
    void on_input(const InputEvent& e);

    std::vector<std::unique_ptr<AudioPlayer>> players;
    std::string current;
    bool enabled = true;
    bool ducked = false;
    bool unlocked = true;
    int _active = 0;
    std::vector<Scheduler::Id> _tweens;              // 0: no fade running
    std::map<std::string, AudioSourcePtr> _streams;  // null: the load failed

private:
    Scheduler* scheduler_;
};
