// The game root: the one top-level object the platform creates. It owns the
// systems (the round, its view, the settings, the touch controls, the
// collection, sound and music, the menu and the collection room), the
// screens and the flow between them, and keeps thin forwarders for the
// operations other modules and the screenshot runs call by name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/thumbnails.h"
#include "engine/timer.h"
#include "engine/types.h"
#include "scripts/machines.h"
#include "scripts/play_view.h"
#include "scripts/round.h"
#include "scripts/settings.h"
#include "scripts/touch_controls.h"

class Collection;
class InstanceLock;
class InstanceLock;
class Sfx;
class Music;
class MenuScreen;
class CollectionScreen;
class VideoSource;
namespace ui {
class Layer;
class Widget;
class Button;
class Label;
class PanelContainer;
class ColorRect;
class ImageWidget;
class VideoPlayer;
}  // namespace ui

class Game : public Scene, private Round::Host {
public:
    using State = Round::State;
    using TurnResult = Round::TurnResult;

    explicit Game(App& app);
    ~Game() override;

    // Scene (game.cpp)
    void input(const InputEvent& e) override;
    void frame(double delta) override;
    void draw(Canvas& canvas) override;
    void size_changed() override;
    void app_paused() override;
#ifndef __EMSCRIPTEN__  // the web makes the game where it draws its first frame
    void prepare_first_frame() override;
#endif


    App& app;
    int frames() const { return frames_; }  // frame steps since start-up
    const FontPtr& font() const { return font_; }

    // ---- the systems ---------------------------------------------------------
    Round& round() { return round_; }
    const Round& round() const { return round_; }
    PlayView& view() { return view_; }
    const PlayView& view() const { return view_; }
    const Settings& settings() const { return settings_; }
    const TouchControls& touch() const { return touch_; }

    // ---- play (game_play.cpp) --------------------------------------------------
    // A new game on the current machine, on the play screen (seed < 0: unseeded).
    void new_game(int64_t seed_value = -1);
    void play_again();
    // Drops the claw: READY, tokens left, on the play screen and not paused.
    bool start_drop();
    // One step of play: the round and the effects (skipped while paused).
    void tick(double delta);
    // Plays a sound through sfx and tells the sound listeners (tests).
    void play_sound(const std::string& name);

    // Events for listeners outside play. Subscribe with on_*; listeners run in
    // the order they subscribed.
    void on_turn_finished(std::function<void(const TurnResult&)> fn);
    void on_game_over(std::function<void(int score)> fn);
    void on_sound(std::function<void(const std::string& name)> fn);

    // ---- screens (game_screens.cpp) ----------------------------------------------
    enum class Screen { INTRO, MENU, PLAY, COLLECTION };
    Screen screen() const { return screen_; }
    bool paused() const { return paused_; }
    bool cutscene_active() const { return cutscene_active_; }
    bool intro_fallback() const { return intro_fallback_; }

    // Shows a screen with its widgets and music; leaving play ends a pause.
    void set_screen(Screen s);
    void show_menu();
    bool start_machine(const std::string& id, int64_t seed_value = -1);
    void show_collection();
    static std::string music_track_for(Screen s);

    // The first screen, from the command line and the page's query string.
    enum class Launch {
        // the screenshot runs (scripts/demos.h)
        SHOTS, PAUSE_SHOT, CUTSCENE_TEST, TOUR_SHOTS, SUPER_SHOTS, UNLOCK_SHOTS, CODE_SHOTS,
        LOCKED_SHOTS,
        // the ordinary starts
        MENU, TAP_SCREEN, INTRO
    };
    struct LaunchChoice {
        Launch row = Launch::INTRO;
        std::string value;  // the option's value for the demo rows
        bool force_intro_fallback = false;
    };
    static LaunchChoice launch_choice(const std::vector<std::string>& args,
                                      const std::string& web_query, bool needs_tap);
    static std::string arg_value(const std::vector<std::string>& args, const std::string& prefix);

    // ---- the collection (scripts/collection.*) -----------------------------------
    // The progress the player keeps; created and loaded at start-up. Screens
    // ask for it each time, so a swapped-in collection shows at once.
    Collection* collection() const { return collection_.get(); }
    // Plays on from now with another collection (the screenshot runs' own).
    void use_collection(std::unique_ptr<Collection> c);
    // The player's progress file: user_path("collection.cfg").
    const std::string& collection_path() const { return collection_path_; }

    // ---- sound and music ---------------------------------------------------------
    Sfx* sfx() const { return sfx_.get(); }
    Music* music() const { return music_.get(); }

    // ---- pause, settings, results (game_pause.cpp) -------------------------------
    bool can_pause() const;
    bool pause_game();
    void resume_game();
    void toggle_pause();
    bool set_turn_time(int secs, bool save = true);
    void load_settings();
    void save_settings();
    void set_music_on(bool on, bool save = true);
    bool music_on() const { return settings_.music_on(); }
    // Adds the "Turn timer" title and the row of its buttons to parent.
    void build_timer_row(ui::Widget* parent);
    bool results_visible() const;
    // The results panel's text as shown: the fullest that fits the view.
    const std::string& results_text() const { return results_text_; }

    // ---- the secret code (game_secret.cpp) ---------------------------------------
    // A grown-up's code opens every machine and fills the collection. Only
    // the SHA-256 of its normalised form is kept, set when the game is built.
    static const char* const SECRET_CODE_SHA256;
    // Trimmed of blanks and control characters at both ends, ASCII letters
    // in lower case.
    static std::string normalise_code(const std::string& text);
    static bool secret_code_matches(const std::string& text);
    // The same check against another digest (64 lowercase hex characters).
    static bool secret_code_matches(const std::string& text, const std::string& digest);
    // Checks the text; a match unlocks everything, saves and tells the menu.
    bool try_secret_code(const std::string& text);

    // ---- the screenshot runs (scripts/demos.*) -----------------------------------
    // Starts the run of a launch row; false for rows that are not a run.
    bool run_demo(const LaunchChoice& choice);
    // Captures the window into dir/name and logs "SCREENSHOT <path>" once it
    // is written; a picture that is not makes the program exit with 1.
    bool shot(const std::string& dir, const std::string& name);

    // ---- intro, cutscenes and the tap screen (game_intro.cpp) --------------------
    // The tap screen's icon is kept at twice the size it is shown.
    static constexpr int TAP_ICON_PX = 500;
    // Every small copy of a picture the game asks for (the menu's cards, the
    // tap screen's and the window's icons): what the asset tools make ahead.
    static std::vector<ThumbRequest> thumbnail_requests();
    // Every menu card's pictures.
    static std::vector<ThumbRequest> menu_pictures();
    // Before the menu the intro plays: its video, or 24 still frames that
    // slowly zoom in when the video is missing or does not start. On the web,
    // where the music waits for a first press, a tap screen comes first.
    static constexpr int INTRO_FRAME_COUNT = 24;
    static constexpr double INTRO_FRAME_FPS = 3.0;
    // Shows the intro screen and starts the video or the slideshow; false
    // when neither can play (the caller then shows the menu).
    bool play_intro();
    // Plays a cutscene slot's video over whatever screen is shown.
    bool play_cutscene(const std::string& slot);
    // Plays an opened video as a cutscene (play_cutscene after the file).
    bool play_video(std::shared_ptr<VideoSource> video);
    // Ends the intro or cutscene now; from the intro, goes on to the menu.
    void end_cutscene();
    bool needs_tap_to_start() const;
    void show_tap_to_start();
    void start_from_tap();
    bool is_intro_playing() const { return cutscene_active_ || intro_fallback_; }
    static std::string intro_frame_path(int i);


    // ---- the widgets (built once by build_ui, afterwards shown and hidden) -------
    ui::Layer* ui() const { return ui_.get(); }
    MenuScreen* menu() const { return menu_; }               // owned by the widget layer
    CollectionScreen* coll_screen() const { return coll_screen_; }  // owned by the widget layer
    struct TimerButton {
        ui::Button* btn = nullptr;
        int secs = 0;
    };
    // The turn-timer buttons: results row, pause row, menu row.
    const std::vector<TimerButton>& timer_buttons() const { return timer_buttons_; }
    // The widgets of pause, results, intro and tap screen.
    struct Widgets {
        ui::Widget* pause_overlay = nullptr;
        ui::PanelContainer* pause_panel = nullptr;
        ui::Button* resume_btn = nullptr;
        ui::Button* pause_menu_btn = nullptr;
        ui::PanelContainer* results_panel = nullptr;
        ui::Label* results_label = nullptr;
        ui::Button* play_again_btn = nullptr;
        ui::Button* results_menu_btn = nullptr;
        ui::ColorRect* intro_bg = nullptr;
        ui::ImageWidget* intro_frames = nullptr;
        ui::VideoPlayer* cutscene_player = nullptr;
        ui::Button* skip_btn = nullptr;
        ui::Label* intro_hint = nullptr;
        ui::Widget* tap_screen = nullptr;
        ui::ImageWidget* tap_backdrop = nullptr;
        ui::ImageWidget* tap_icon = nullptr;
        ui::Button* tap_btn = nullptr;
        ui::Widget* instance_overlay = nullptr;
        ui::Button* play_here_btn = nullptr;
    };
    const Widgets& widgets() const { return w_; }

    // The game root's reaction to an event no widget consumed; marks it
    // handled when it consumes it. True when consumed (game_controls.cpp).
    bool route_input(const InputEvent& e);

private:
    friend struct GameTestHook;

    // Round::Host
    void sound(const std::string& name) override { play_sound(name); }
    void say(const std::string& text, const std::string& sub, Color col) override {
        view_.say(text, sub, col);
        warm_message(0);  // said during the round's step: drawn from this frame
    }
    void burst(Vec2 at, int count) override { view_.burst(at, count); }
    void unlock_banner(const std::string& machine_id) override { view_.show_banner(machine_id); }
    void turn_finished(const TurnResult& r) override;
    void show_results() override;
    void game_over(int score) override;
    Collection* progress() override { return collection_.get(); }
    bool may_drop() const override { return !paused_ && screen_ == Screen::PLAY; }

    void update_music();
    std::string web_query() const;
    void launch();
    void build_ui();
    void setup_input();
    void build_pause_ui();
    void build_results_panel();
    void refresh_timer_buttons();
    void layout_touch_controls();
    void hide_results();
    bool tap_screen_visible() const;
    void build_intro_ui();
    void build_tap_screen();
    void show_skip(bool on);
    Task watch_cutscene();
    bool start_intro_fallback();
    void tick_intro_fallback(double delta);
    void stop_intro_media();
    // The web fetches the still frames only when a slideshow needs them.
    bool fetch_intro_frames();
    Task wait_for_intro_frames(int job);
    // The web build's first package holds only what the tap screen shows;
    // the pictures the menu and play need come after the first frame, and a
    // tap waits for them behind the page's loading cue (game_late_data.cpp).
    void load_late_data();
    // Before the first picture is drawn: its small pictures are in.
    void first_picture_ready();
    Vec2 warmed_ahead_px_{};  // the pixel size prepare_first_frame rasterised text for
    // The screen drawn once into a canvas that is thrown away, so that the
    // glyphs it lacks are rasterised together on several threads.
    void warm_text();
    // In a real window, a new message's pop: the glyphs of the sizes its
    // frames will ask for, from `first` seconds on, rasterised together on
    // several threads now instead of a size or two in each of those frames.
    void warm_message(double first);
    // The glyphs of the play view's first frame on `m`, rasterised together.
    void warm_play(const Machine& m, int64_t seed_value);
    // The round a new game on `m` starts with, beside the screen's own.
    Round first_round(const Machine& m, int64_t seed_value) const;
    // What a new game on `m` says first.
    void say_start(const Machine& m);
    // A machine's start or the room, its first frame after its wait: its
    // panels are kept at once.
    bool fresh_screen_ = false;
    // A machine's start or the room, shown once its pictures are decoded:
    // in a real window the screen before goes on for the frames that takes,
    // instead of one frame stalling on them.
    struct PendingScreen {
        Screen screen = Screen::PLAY;
        std::string id;  // the machine
        int64_t seed = -1;
        int frames = 0;
        // Once decoded: the pictures, handed to the renderer a share a
        // frame for this many more frames.
        std::vector<TexturePtr> held;
        int preload_frames = 0;
        bool play_warmed = false, message_warmed = false;
        bool decoded = false;
        // The room or the start's first frame, once what it shows is
        // decoded, is drawn ahead off the frame until its kept shapes all
        // have their pictures (a frame's share at a time) and its glyphs
        // are rasterised.
        bool draw_ahead = false, ahead_kept = false;
        int ahead_frames = 0;
    };
    std::optional<PendingScreen> pending_;
    // pictures_held: its pictures are decoded and held meanwhile, so the
    // view takes them at once; drawn_ahead: its first frame's pictures of
    // shapes are made.
    void begin_machine(const Machine& m, int64_t seed_value, bool pictures_held = false,
                       bool drawn_ahead = false);
    void finish_pending();
    std::vector<std::string> pending_pictures() const;
    // The effects and the screen's music, after the first picture.
    void start_audio();
    // The press that ends the tap screen or the intro is the whole gesture:
    // the platform sends a touch both as TOUCH and as a mirrored left button
    // (`from_touch`), in either order, and neither half, nor its release, may
    // reach the screen that just appeared. A half seen a second time begins a
    // new gesture, so a mirror that never comes cannot eat a later tap
    // (game_intro.cpp).
    struct SwallowedGesture {
        bool active = false;
        bool by_touch = false;  // else a real mouse: only its own release
        int finger = 0;
        bool touch_down = false, touch_up = false;
        bool mouse_down = false, mouse_up = false;
    };
    // 0 neither, 1 the tap screen, 2 the intro playing.
    int intro_phase() const;
    void begin_swallow(const InputEvent& press);
    // True when `e` belongs to the gesture being swallowed.
    bool swallow(const InputEvent& e);
    // The results text for a fit: prize_lines 0: every prize; else the names
    // that fit that many lines of the panel, then "and N more". compact 1:
    // no blank lines between the unlock lines; 2: no blank lines at all.
    std::string results_text_for(int prize_lines, int compact) const;
    // Fills and sizes the shown panel: the fullest text whose panel fits the
    // view, at its usual place when there is room, else centred.
    void fit_results();
    // One game per user folder: the overlay over everything while another
    // window has the folder (game_pause.cpp).
    void build_instance_overlay();
    void poll_instance(double delta);
    bool may_save() const;

    int frames_ = 0;
    FontPtr font_;
    Screen screen_ = Screen::PLAY;
    bool paused_ = false;
    bool cutscene_active_ = false;
    bool intro_fallback_ = false;
    double intro_fallback_t_ = 0.0;  // seconds since the slideshow started
    uint32_t intro_frames_refused_ = 0;  // bit i: frame i is missing or will not load
    uint64_t intro_skip_after_ms_ = 0;
    bool force_intro_fallback_ = false;  // the intro plays its still frames
    std::unique_ptr<Collection> collection_;
    std::string collection_path_;
    std::unique_ptr<Sfx> sfx_;
    std::unique_ptr<Music> music_;
    std::unique_ptr<ui::Layer> ui_;
    MenuScreen* menu_ = nullptr;
    CollectionScreen* coll_screen_ = nullptr;
    std::vector<TimerButton> timer_buttons_;
    Widgets w_;
    std::string results_text_;
    SwallowedGesture swallowed_;
    std::unique_ptr<InstanceLock> instance_lock_;
    double lock_poll_ = 0;
    bool late_data_loaded_ = false;
    bool audio_started_ = false;  // start_audio ran
    bool tap_waiting_ = false;

    Round round_;
    PlayView view_;
    Settings settings_;
    TouchControls touch_;
    std::vector<std::function<void(const TurnResult&)>> turn_finished_listeners_;
    std::vector<std::function<void(int)>> game_over_listeners_;
    std::vector<std::function<void(const std::string&)>> sound_listeners_;
};
