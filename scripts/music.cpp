// The music player's state machine. Every fade first cancels the one before
// it on the same player, so quick back-and-forth requests settle cleanly.
#include "scripts/music.h"

#include "engine/image.h"
#include "engine/log.h"
#include "engine/web.h"

// Plays music by swapping between two players: a track change makes the idle player active and
// fades it up while the other fades down and stops. The wanted track, the ducking flag and the
// on/off switch are remembered even while nothing sounds, so switching on or unlocking can start
// from them. Streams are loaded on first use and kept by track name. Level changes after
// construction go through one fade routine, which holds at most one running fade per player.
const std::map<std::string, std::string>& Music::TRACKS() {
    static const std::map<std::string, std::string> tracks = {
        {"menu", "assets/music/menu_cute_tune.ogg"},
        {"game", "assets/music/gameplay_cozy_puzzle.ogg"},
    };
    return tracks;
}

const std::map<std::string, double>& Music::VOLUME_DB() {
    static const std::map<std::string, double> volume = {{"menu", -13.0}, {"game", -18.0}};
    return volume;
}

Music::Music(Scheduler* scheduler, Mixer* mixer) : scheduler_(scheduler) {
    Mixer& m = mixer ? *mixer : audio_mixer();
    const std::string bus = m.has_bus(BUS) ? BUS : "Master";
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<AudioPlayer>(bus, &m);
        p->set_volume_db(SILENT_DB);
        players.push_back(std::move(p));
    }
    _tweens.assign(players.size(), 0);
    unlocked = !is_web();
}

// The fades' callbacks hold this object and raw player pointers, so they must not outlive it.
Music::~Music() {
    if (scheduler_)
        for (Scheduler::Id id : _tweens)
            if (id) scheduler_->cancel(id);
}

AudioPlayer* Music::active_player() {
    if (players.empty()) return nullptr;
    return players[size_t(_active)].get();
}

// A ducked "game" track aims at -18 - 3 = -21 dB. A name without an entry, such as the empty one,
// starts from -14.
double Music::target_db() const {
    auto it = VOLUME_DB().find(current);
    double db = it != VOLUME_DB().end() ? it->second : -14.0;
    return ducked ? db + DUCK_DB : db;
}

AudioSourcePtr Music::stream_for(const std::string& track) {
    auto path = TRACKS().find(track);
    if (path == TRACKS().end()) return nullptr;
    if (auto it = _streams.find(track); it != _streams.end()) return it->second;
    // On the web the music comes after the first picture: a track that is
    // not there yet has not failed, and is asked for again when it plays.
    if (!web_late_data_ready() && !path_exists(path->second)) return nullptr;
    AudioSourcePtr s = AudioSource::load_vorbis(path->second);  // warns on failure
    if (s && s->is_stream()) s->loop = true;
    // A null from a failed load is stored too, so the load is not tried again.
    _streams[track] = s;
    return s;
}

void Music::play_track(const std::string& track, bool duck) {
    if (!TRACKS().count(track)) return;
    const bool same = track == current;
    current = track;
    ducked = duck;
    if (!enabled) return;  // remembered for set_enabled(true)
    AudioPlayer* active = active_player();
    if (!active) return;
    // The track is already sounding: only its level moves, for instance after a change of ducking,
    // and it does not restart.
    if (same && active->is_playing()) {
        _fade(_active, target_db(), 0.6, false);
        return;
    }
    const int old = _active;
    _active = 1 - _active;
    if (players[size_t(old)]->is_playing()) _fade(old, SILENT_DB, FADE_SEC, true);
    AudioPlayer& p = *players[size_t(_active)];
    p.set_source(stream_for(track));
    p.set_volume_db(SILENT_DB);
    p.play();
    // Also cancels a fade-out still pending on this player from an earlier switch, whose end would
    // otherwise stop the new track.
    _fade(_active, target_db(), FADE_SEC, false);
}

void Music::stop_music() {
    for (size_t i = 0; i < players.size(); ++i)
        if (players[i]->is_playing()) _fade(int(i), SILENT_DB, 0.5, true);
}

void Music::set_enabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    if (!on) {
        stop_music();
    } else if (!current.empty()) {
        // Copied first, because play_track takes a reference and `current` is emptied before the
        // call.
        std::string track = current;
        current.clear();  // forces the switch: the track starts from its beginning
        play_track(track, ducked);
    }
}

void Music::unlock() {
    unlocked = true;
    audio_resume_after_gesture();
    if (!enabled || current.empty()) return;
    AudioPlayer* p = active_player();
    if (!p) return;
    // Asked for again here, since the stream may not have been there when the track was requested.
    p->set_source(stream_for(current));
    p->stop();
    p->play();
    _fade(_active, target_db(), 0.8, false);
}

bool Music::is_playing_track(const std::string& track) {
    if (!enabled || current != track) return false;
    AudioPlayer* p = active_player();
    if (!p || !p->is_playing()) return false;
    AudioSourcePtr s = stream_for(track);
    return s && p->source() == s;
}

void Music::_fade(int i, double db, double sec, bool stop_after) {
    if (i < 0 || i >= int(players.size())) return;
    AudioPlayer* p = players[size_t(i)].get();
    if (_tweens[size_t(i)] && scheduler_) scheduler_->cancel(_tweens[size_t(i)]);
    _tweens[size_t(i)] = 0;
    if (!scheduler_) {
        p->set_volume_db(db);
        if (stop_after) p->stop();
        return;
    }
    // Starts from the player's present level, so a fade that replaces another one makes no jump.
    _tweens[size_t(i)] = scheduler_->tween(
        p->volume_db(), db, sec, [p](double v) { p->set_volume_db(v); },
        [this, i, p, stop_after] {
            _tweens[size_t(i)] = 0;
            if (stop_after) p->stop();
        });
}

void Music::on_input(const InputEvent& e) {
    if (unlocked || !is_press(e)) return;
    unlock();
}
