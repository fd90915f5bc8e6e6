// The game root: the one top-level object the platform creates. It owns the
// round, the collection, the sound and music players, the screens and every
// widget. The class is split by concern across game_*.cpp files; each block
// below names the file that implements it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/rng.h"
#include "platform/timer.h"
#include "platform/types.h"
#include "ui/ui.h"
#include "scripts/machines.h"

class Collection;
class InstanceLock;
class Sfx;
class Music;
class MenuScreen;
class CollectionScreen;
class VideoSource;
namespace ui {
class VideoPlayer;
}

class Game : public Scene {
public:
    explicit Game(App& app);
    ~Game() override;

    // Scene (game.cpp)
    void input(const InputEvent& e) override;
    void frame(double delta) override;
    void draw(Canvas& canvas) override;
    void size_changed() override;
    void app_paused() override;

    App& app;
    int frames = 0;  // frame steps since start-up

    // ---- play: turn cycle (game_turn.cpp) ---------------------------------
    // A game is START_TOKENS drops on one machine; a turn carries one drop from
    // aiming (READY) to the score (RESULT).
    enum class State { READY, DROPPING, CLOSING, LIFTING, RETURNING, RELEASING, RESULT, GAME_OVER };
    // A point on the machine floor: x 0 left .. 1 right, z 0 front .. 1 back.
    struct FloorPos {
        double x = 0, z = 0;
        constexpr bool operator==(const FloorPos&) const = default;
    };
    // One stuffie of the current game, on the pile or in the claw.
    struct PileStuffie {
        const StuffieType* type = &machines::empty_type();  // shared with the catalogue
        double x = 0, z = 0;                                 // floor position
        int uid = 0;                                         // serial from 1, never reused
        double wob = 0;  // idle wobble clock, runs only on the pile
    };
    // What one turn did; reset by start_drop, sent with turn_finished.
    struct TurnResult {
        int grabbed = 0, slipped = 0, won = 0, points = 0;
        bool two_in_one = false;
        double centered = 0;
    };

    static constexpr int START_TOKENS = 10;
    static constexpr int GOAL_POINTS = 10;
    static constexpr double TURN_TIME = 20.0;
    static constexpr double DROP_SPEED = 1.3;    // claw height per second, lowering
    static constexpr double LIFT_SPEED = 0.75;   // claw height per second, lifting
    static constexpr double RETURN_SPEED = 0.75; // floor units per second to the chute
    static constexpr double MOVE_SPEED = 0.5;    // steering, floor units per second
    static constexpr int PILE_SIZE = 15;
    static constexpr int MIN_PILE = 7;
    static constexpr FloorPos CHUTE{0.12, 0.12};
    static constexpr double CLAW_RATE = 3.0;     // claw_open per second, closing and opening
    static constexpr double RESULT_HOLD = 1.6;   // seconds in RESULT
    static const std::vector<std::string> WIN_WORDS, MISS_WORDS, SLIP_WORDS;

    const Machine* machine = &machines::empty_machine();  // never null; "classic" after start-up
    State state = State::READY;
    double state_t = 0;
    Rng rng;  // every random choice of play, the pile and the effects
    int tokens = START_TOKENS;
    int score = 0;
    int wins = 0;
    std::vector<std::string> prizes;      // names won this game, in order
    std::vector<PileStuffie> stuffies;    // the pile, in insertion order
    std::vector<PileStuffie> carried;     // in the claw, in pick-up order
    std::map<int, double> slip_at;        // uid -> lift progress at which it slips
    FloorPos claw{0.5, 0.5};
    double claw_h = 0;     // 0 up at rest .. 1 fully lowered
    double claw_open = 1;  // 1 open .. 0 closed
    double grab_centered = 0;
    double swing = 0;
    double time = 0;  // play clock, advanced only by tick
    double turn_time = TURN_TIME;
    double turn_timer = TURN_TIME;
    int _last_tick = -1;
    int _uid = 0;
    bool goal_announced = false;
    TurnResult last_result;
    std::vector<std::string> last_won;  // type ids scored by the last award
    std::vector<std::string> last_new;  // those new to the collection
    bool unlock_news = false;
    std::vector<std::string> adv_news_menu;
    std::string adv_banner_id;
    double adv_banner_t = 99;
    std::string msg, msg_sub;
    Color msg_color = Color::white();
    double msg_t = 99;
    bool force_win = false, force_lose = false;
    std::map<std::string, TexturePtr> tex;  // see _load_textures
    FontPtr font;
    std::string results_text;  // the results panel's text, set by _end_game
    // What that text is made of, so the panel can shorten it to fit the view.
    struct ResultsParts {
        std::string head;  // "Out of tokens!" and the two counts
        std::vector<std::string> prizes;
        std::string goal_line;
        std::vector<std::string> news;  // the unlock lines
    };
    ResultsParts results_parts;
    // prize_lines 0: every prize; else the names that fit that many lines of
    // the panel, then "and N more". compact 1: no blank lines between the
    // unlock lines; 2: no blank lines at all.
    std::string _results_text(int prize_lines, int compact) const;
    // Fills and sizes the shown panel: the fullest text whose panel fits the
    // view, at its usual place when there is room, else centred.
    void _fit_results();

    void new_game(int64_t seed_value = -1);
    void play_again();
    bool start_drop();
    void tick(double delta);
    void _say(const std::string& text, const std::string& sub, Color col);
    void _start_turn();
    void _award();
    void _end_game();
    void _load_textures();
    // Plays a sound through _sfx and tells the sound listeners (tests).
    void _sound(const std::string& name);

    // Events for listeners outside play. Subscribe with on_*; listeners run in
    // the order they subscribed.
    void on_turn_finished(std::function<void(const TurnResult&)> fn);
    void on_game_over(std::function<void(int score)> fn);
    void on_sound(std::function<void(const std::string& name)> fn);
    std::vector<std::function<void(const TurnResult&)>> _turn_finished_listeners;
    std::vector<std::function<void(int)>> _game_over_listeners;
    std::vector<std::function<void(const std::string&)>> _sound_listeners;

    // fields read by play whose behaviour lives elsewhere
    enum class Screen { INTRO, MENU, PLAY, COLLECTION };
    Screen screen = Screen::PLAY;
    bool paused = false;
    bool cutscene_active = false;
    bool intro_fallback = false;
    uint64_t intro_skip_after_ms = 0;
    // The results panel and tap screen as play sees them; they act on the
    // widgets once those exist and do nothing before (game_turn.cpp).
    void _show_results();
    void _hide_results();
    bool _results_visible() const;
    bool _tap_screen_visible() const;
    // Declared here for play, implemented by their owners: _sfx (game_audio.cpp),
    // _set_screen (game_screens.cpp), resume_game, can_pause, toggle_pause
    // (game_pause.cpp); start_from_tap, _end_cutscene and _tick_intro_fallback
    // (game_intro.cpp).
    void _sfx(const std::string& name);
    void _set_screen(Screen s);
    void resume_game();
    bool can_pause() const;
    void toggle_pause();
    void start_from_tap();
    void _end_cutscene();
    void _tick_intro_fallback(double delta);

    // ---- pile and grab resolution (game_pile.cpp) -------------------------
    static constexpr FloorPos CHUTE_HALF{0.11, 0.11};
    void _resolve_grab();
    // Moves the pile stuffie with s's uid into the claw; may give it a slip point.
    void _pick_up(PileStuffie s, double centered);
    double claw_extra_weight() const;
    // Puts the carried stuffie with s's uid back onto the pile.
    void _drop_back(PileStuffie s);
    double _roll();
    void _fill_pile(int n);
    static bool _in_chute_zone(FloorPos p, double margin);
    static FloorPos _away_from_chute(FloorPos p);

    // ---- floor geometry, controls, input routing (game_controls.cpp) -----
    static constexpr Vec2 VIEW{1280, 720};
    static constexpr float CENTER_X = 620;
    static constexpr float FLOOR_FRONT_Y = 655;
    static constexpr float FLOOR_BACK_Y = 395;
    static constexpr float FLOOR_FRONT_W = 900;
    static constexpr float FLOOR_BACK_W = 640;
    static constexpr Rect GLASS{80, 60, 980, 640};
    static constexpr float CLAW_REST_Y = 78;
    static constexpr float RAIL_Y = 56;
    static constexpr float CLAW_PX = 235;
    static constexpr float ACTION_DEADZONE = 0.3f;

    // Held arrows of the on-screen pad: "left", "right", "back", "front".
    std::map<std::string, bool> hold{{"left", false}, {"right", false}, {"back", false},
                                     {"front", false}};
    bool drag_active = false;
    FloorPos drag_target{-1, -1};  // x < 0: none

    static double _depth_scale(double z);
    static Vec2 _floor_to_screen(double x, double z);
    static FloorPos _screen_to_floor(Vec2 p);
    Vec2 _claw_screen() const;
    void _setup_input();
    static void _add_action(const std::string& action, const std::vector<Key>& keys,
                            const std::vector<PadButton>& buttons, PadAxis axis, int axis_value);
    void _steer(double delta);
    // The game root's reaction to an event no widget consumed; marks it
    // handled when it consumes it. True when consumed.
    bool _route_input(const InputEvent& e);
    static bool _is_press(const InputEvent& e);

    // ---- collection (wired in game.cpp, scripts/collection.*) -------------
    // The progress the player keeps; created and loaded at start-up (step 8).
    // Screens reach it through this field each time, so a swapped-in
    // collection shows at once.
    std::unique_ptr<Collection> collection;
    std::string collection_path;  // the progress file: user_path("collection.cfg")

    // ---- sound and music (game_audio.cpp, scripts/sfx.*, scripts/music.*) -
    // Made at start-up, the effects before the music (steps 6 and 7); both
    // live as long as the game root. `_sfx(name)` (declared with play above)
    // plays a sound by name through `sfx`; `music` sees every input first.
    std::unique_ptr<Sfx> sfx;
    std::unique_ptr<Music> music;

    // ---- screens, launch choice (game_screens.cpp) ------------------------
    // `Screen` and `screen` sit with play's fields above; `_set_screen` too.
    // The widget layer, drawn above the play field. Every widget is made once
    // by _build_ui and afterwards only shown and hidden.
    std::unique_ptr<ui::Layer> ui;
    bool force_intro_fallback = false;  // the intro plays its still frames

    void show_menu();
    bool start_machine(const std::string& id, int64_t seed_value = -1);
    void show_collection();
    static std::string music_track_for(Screen s);
    void _update_music();
    static std::string _arg_value(const std::vector<std::string>& args, const std::string& prefix);
    std::string _web_query() const;
    void _build_ui();

    // The first screen, from the command line and the page's query string.
    enum class Launch {
        SHOTS, PAUSE_SHOT, CUTSCENE_TEST, V3_SHOTS, V38_SHOTS, V37_SHOTS, V33_SHOTS, V32_SHOTS,
        MENU, TAP_SCREEN, INTRO
    };
    struct LaunchChoice {
        Launch row = Launch::INTRO;
        std::string value;  // the option's value for the demo rows
        bool force_intro_fallback = false;
    };
    static LaunchChoice _launch_choice(const std::vector<std::string>& args,
                                       const std::string& web_query, bool needs_tap);
    void _launch();

    // ---- pause, settings, results (game_pause.cpp) ------------------------
    // `paused`, `can_pause`, `resume_game` and `toggle_pause` are declared with
    // play's fields above; `turn_time` and TURN_TIME too.
    static constexpr int TIMER_OPTIONS[5] = {10, 15, 20, 25, 30};
    static constexpr const char* SETTINGS_FILE = "settings.cfg";
    bool music_on = true;
    std::string settings_path;  // user_path(SETTINGS_FILE), set by load_settings
    struct TimerButton {
        ui::Button* btn = nullptr;
        int secs = 0;
    };
    std::vector<TimerButton> timer_buttons;  // results row, pause row, menu row
    ui::Button* pause_btn = nullptr;
    // One game per user folder: over everything while another window has it.
    std::unique_ptr<InstanceLock> instance_lock;
    ui::Widget* instance_overlay = nullptr;
    ui::Button* play_here_btn = nullptr;
    double _lock_poll = 0;
    void _build_instance_overlay();
    void _poll_instance(double delta);
    bool _may_save() const;
    ui::Widget* pause_overlay = nullptr;
    ui::PanelContainer* pause_panel = nullptr;
    ui::Button* resume_btn = nullptr;
    ui::Button* pause_menu_btn = nullptr;
    ui::PanelContainer* results_panel = nullptr;
    ui::Label* results_label = nullptr;
    ui::Button* play_again_btn = nullptr;
    ui::Button* results_menu_btn = nullptr;

    bool pause_game();
    bool set_turn_time(int secs, bool save = true);
    void load_settings();
    void save_settings();
    void set_music_on(bool on, bool save = true);
    void _build_timer_row(ui::Widget* parent);
    void _refresh_timer_buttons();
    void _build_pause_ui();
    void _build_results_panel();

    // ---- on-screen controls, button styling (game_touch.cpp) --------------
    static constexpr Vec2 PAD_CENTER{1160, 330};
    static constexpr Vec2 DROP_POS{1100, 540};
    static constexpr Vec2 DROP_SIZE{150, 150};
    static constexpr float LANDSCAPE_CLEAR_PX = 80.0f;
    struct PadArrow {
        ui::Button* btn = nullptr;
        Vec2 base;        // top-left before any shift
        std::string dir;  // "back", "front", "left", "right"
    };
    ui::Button* drop_btn = nullptr;
    std::vector<PadArrow> pad_buttons;
    Vec2 touch_shift{0, 0};  // the last shift the layout rule applied

    void _arrow_button(const std::string& dir, Vec2 pos, float rot);
    static Image _arrow_image(float rot);
    static TexturePtr _arrow_texture(float rot);
    static Image _pause_icon_image();
    static TexturePtr _pause_icon();
    // The layout rule: how far the right-edge controls move left and up.
    static Vec2 _touch_shift(Vec2 win_size, Vec2 win_pos, Rect safe);
    void _layout_touch_controls();
    void _build_touch_controls();
    static void _style_button(ui::Button* b, Color col, float radius, float alpha);
    static ui::StyleBox _glass_style(Color border);

    // ---- play field drawing (game_draw.cpp), HUD (game_hud.cpp), effects (game_fx.cpp)
    // Themed effect particle and confetti piece (game_fx.cpp).
    struct FxParticle {
        Vec2 p;
        float s = 1, ph = 0, life = 0;
        int dir = 1;
        float hue = 0;
    };
    struct ConfettiPiece {
        Vec2 p, v;
        Color c;
        float r = 0, w = 0, life = 0, sz = 0;
    };
    std::vector<FxParticle> fx;
    std::vector<ConfettiPiece> confetti;
    void _update_fx(double delta);
    void _burst(Vec2 at, int count);
    void _update_confetti(double delta);
    void _draw_fx(Canvas& c);
    void _draw_confetti(Canvas& c);
    static int fx_want(const std::string& kind);

    // The play field, drawn beneath the widget layer while the play screen
    // shows (game_draw.cpp).
    static constexpr float PLUSH_PX = 175.0f;
    static constexpr Vec2 CLAW_PIVOT{125, 100};
    static constexpr float CLAW_CUT = 126.0f;
    void _draw_play_field(Canvas& c);
    void _soft_ellipse(Canvas& c, Vec2 center, float rx, float ry, Color col);
    void _draw_plush(Canvas& c, const PileStuffie& s, Vec2 p, float ds, bool shadow,
                     Vec2 squash = {1, 1});
    void _draw_claw(Canvas& c, Vec2 cs, float ds);
    void _draw_prong(Canvas& c, const TexturePtr& t, Vec2 origin, float scale, Vec2 pivot_px,
                     Vec2 tex_off_px, float ang);
    void _draw_glass(Canvas& c);
    // Where _draw_plush puts the picture of s standing on p at depth scale ds.
    Rect _plush_rect(const PileStuffie& s, Vec2 p, float ds) const;
    // The claw's sway angle this frame, and where load i of n hangs from it.
    float _claw_sway() const;
    Vec2 _load_point(size_t i, size_t n) const;
    // READY: the halo round the stuffie a drop would grab and the drop line
    // (scripts/landing_cue.*).
    void _draw_landing_cue(Canvas& c, Vec2 cs, float ds);
    // Stuffies on their way out of the claw (scripts/prize_fall.*): the last
    // award's prizes, into the chute during RESULT, and slipped ones onto the
    // pile. Drawing data only; play never reads it.
    struct SlipFall {
        int uid = 0;
        Vec2 from;        // where it hung under the claw when it let go
        float from_ds = 1;  // the depth scale it hung at
        double at = 0;    // the play clock then
    };
    std::vector<PileStuffie> fallen;
    std::vector<SlipFall> slip_falls;
    void _note_slip(const PileStuffie& s, size_t i, size_t n);
    void _draw_prize_fall(Canvas& c);
    // Draws pile stuffie s, which may still be falling from the claw.
    void _draw_pile_stuffie(Canvas& c, const PileStuffie& s);
    // A picture from tex, or null when the table has none under that key.
    TexturePtr _tex(const std::string& key) const;

    // HUD, pop-up message, win card and unlock banner (game_hud.cpp).
    static constexpr double ADV_BANNER_SEC = 4.5;
    void _text(Canvas& c, Vec2 pos, const std::string& text, float size, Color col,
               float span = -1, Color outline = Color::transparent(), float thickness = 8);
    void _neon_panel(Canvas& c, const Rect& r, Color border);
    void _claw_slashes(Canvas& c, Vec2 origin, float length, Color col, int count = 3,
                       float gap = 20, float angle = -1.05f);
    void _stat(Canvas& c, const Rect& r, const std::string& label, const std::string& value,
               Color col);
    void _draw_hud(Canvas& c);
    void _draw_message(Canvas& c);
    void _draw_win_card(Canvas& c, float alpha, float pop);
    void _draw_unlock_banner(Canvas& c);
    bool unlock_banner_visible() const;
    // The sizes the HUD title and the message are drawn at.
    int _title_size(const std::string& title) const;
    int _message_size(float pop) const;
    // The time panel's text and colour for the current state.
    std::string _time_text() const;
    Color _time_color() const;

    // ---- the machine menu (scripts/menu_screen.*) -------------------------
    MenuScreen* menu = nullptr;  // owned by the widget layer

    // ---- the collection room (scripts/collection_screen.*) ---------------
    CollectionScreen* coll_screen = nullptr;  // owned by the widget layer

    // ---- the secret code (game_secret.cpp) ----
    // A grown-up's code opens every machine and fills the collection. Only
    // the SHA-256 of its normalised form is kept, set when the game is built.
    static const char* const SECRET_CODE_SHA256;
    // Trimmed of blanks and control characters at both ends, ASCII letters
    // in lower case.
    static std::string _normalise_code(const std::string& text);
    static bool secret_code_matches(const std::string& text);
    // The same check against another digest (64 lowercase hex characters).
    static bool secret_code_matches(const std::string& text, const std::string& digest);
    // Checks the text; a match unlocks everything, saves and tells the menu.
    bool try_secret_code(const std::string& text);

    // ---- intro, cutscenes and the tap screen (game_intro.cpp) -------------
    // Before the menu the intro plays: its video, or 24 still frames that
    // slowly zoom in when the video is missing or does not start. On the web,
    // where the music waits for a first press, a tap screen comes first.
    static constexpr int INTRO_FRAME_COUNT = 24;
    static constexpr double INTRO_FRAME_FPS = 3.0;
    double intro_fallback_t = 0.0;  // seconds since the slideshow started
    ui::ColorRect* intro_bg = nullptr;
    ui::ImageWidget* intro_frames = nullptr;
    ui::VideoPlayer* cutscene_player = nullptr;
    ui::Button* skip_btn = nullptr;
    ui::Label* intro_hint = nullptr;
    ui::Widget* tap_screen = nullptr;
    ui::Button* tap_btn = nullptr;
    // Shows the intro screen and starts the video or the slideshow; false
    // when neither can play (the caller then shows the menu).
    bool play_intro();
    // Plays a cutscene slot's video over whatever screen is shown.
    bool play_cutscene(const std::string& slot);
    // Plays an opened video as a cutscene (play_cutscene after the file).
    bool _play_video(std::shared_ptr<VideoSource> video);
    void _show_skip(bool on);
    Task _watch_cutscene();
    bool _start_intro_fallback();
    static std::string _intro_frame_path(int i);
    void _stop_intro_media();
    bool needs_tap_to_start() const;
    void _build_intro_ui();
    void _build_tap_screen();
    void show_tap_to_start();
    bool is_intro_playing() const { return cutscene_active || intro_fallback; }
    // The press that ends the tap screen or the intro is the whole gesture:
    // the platform sends a touch both as TOUCH and as a mirrored left button
    // (`from_touch`), in either order, and neither half, nor its release, may
    // reach the screen that just appeared. A half seen a second time begins a
    // new gesture, so a mirror that never comes cannot eat a later tap.
    struct SwallowedGesture {
        bool active = false;
        bool by_touch = false;  // else a real mouse: only its own release
        int finger = 0;
        bool touch_down = false, touch_up = false;
        bool mouse_down = false, mouse_up = false;
    };
    SwallowedGesture _swallowed;
    // 0 neither, 1 the tap screen, 2 the intro playing.
    int _intro_phase() const;
    void _begin_swallow(const InputEvent& press);
    // True when `e` belongs to the gesture being swallowed.
    bool _swallow(const InputEvent& e);

    // The web fetches the still frames only when a slideshow needs them.
    bool _fetch_intro_frames();
    Task _wait_for_intro_frames(int job);

    // ---- the web's late data (game_late_data.cpp) -------------------------
    // The web build's first package holds only what the tap screen shows;
    // the pictures the menu and play need come after the first frame, and a
    // tap waits for them behind the page's loading cue.
    bool late_data_loaded = false;
    bool tap_waiting = false;
    void _load_late_data();

    // ---- screenshot runs (game_demos.cpp) ---------------------------------
    // Scripted runs that play by themselves, save screenshots and quit. Each is
    // a coroutine on the main loop; the game keeps running between its steps.
    Task _run_screenshot_demo(std::string dir);
    Task _run_pause_shot(std::string path);
    Task _run_cutscene_test(std::string dir);
    Task _run_v3_shots(std::string dir);
    Task _run_v37_shots(std::string dir);
    Task _run_v38_shots(std::string dir);
    Task _run_v32_shots(std::string dir);
    Task _run_v33_shots(std::string dir);
    // Captures the window into dir/name and logs "SCREENSHOT <path>" once it
    // is written; a picture that is not makes the program exit with 1.
    bool _shot(const std::string& dir, const std::string& name);
    // Resumes after sec seconds of the main loop.
    WaitAwaiter _wait(double sec);
    // Resumes once state is s, polling every 0.05 s, or after max_sec with a
    // warning.
    struct StateAwaiter {
        Game* game;
        State want;
        double max_sec;
        bool await_ready() const noexcept { return game->state == want; }
        void await_suspend(std::coroutine_handle<> h) const;
        void await_resume() const noexcept {}
    };
    StateAwaiter _wait_state(State s, double max_sec = 15.0);
    // The pile stuffie worth the most points, the front one among equals,
    // the earlier one on a full tie; -1 for an empty pile.
    int _best_target() const;
    // Aims the claw at pile stuffie target_idx (clamped to the pile) with
    // mouse-drag aiming for sec seconds, then lets go; with drop it then sets
    // force_win and drops. Does nothing until awaited.
    struct [[nodiscard]] AimAwaiter {
        Game* game;
        int target_idx;
        double sec;
        bool drop;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const;
        void await_resume() const noexcept {}
    };
    AimAwaiter _aim_at(int target_idx, double sec);
    // Aims at target_idx for 1.6 s, forces the grab to hold and drops.
    AimAwaiter _force_win_on(int target_idx);
    // target_idx clamped to the pile's first and last index; -1 when empty.
    int _clamp_target(int target_idx) const;
};
