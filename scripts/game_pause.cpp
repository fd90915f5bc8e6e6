// Pausing a game, the player's two settings (turn length, music) with the
// small file that keeps them, the turn-timer rows and the results panel.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/config_file.h"
#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/user_dir.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/music.h"

namespace {

constexpr Color GOLD{1, 0.92f, 0.55f};
constexpr Color MAGENTA{0.75f, 0.1f, 0.5f};
constexpr Color TEAL{0.2f, 0.8f, 0.75f};
constexpr Color PURPLE{0.75f, 0.45f, 1.0f};

// Over the whole view, dimmed, catching every pointer.
template <typename Parent>
ui::Widget *full_view_overlay(Parent &parent, const char *name, Color dim_color) {
    auto *o = parent.template add_new<ui::Widget>();
    o->name = name;
    const Rect all{0, 0, Game::VIEW.x, Game::VIEW.y};
    o->set_rect(all);
    o->mouse_filter = ui::MouseFilter::STOP;
    auto *dim = o->template add_new<ui::ColorRect>(dim_color);
    dim->set_rect(all);
    return o;
}

bool is_option(int secs) {
    return std::find(std::begin(Game::TIMER_OPTIONS), std::end(Game::TIMER_OPTIONS), secs) !=
           std::end(Game::TIMER_OPTIONS);
}

// A stored turn length as whole seconds; 0 when it does not read as one.
int stored_seconds(const ConfigValue &v) {
    if (v.is_int()) return int(std::clamp<int64_t>(v.as_int(), -1, 1000));
    if (v.is_real()) {
        double d = v.as_real();
        return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1000 ? int(d) : 0;
    }
    if (v.is_string()) {
        std::string s = v.as_string();
        char *end = nullptr;
        long n = std::strtol(s.c_str(), &end, 10);
        return !s.empty() && end && *end == 0 && n > 0 && n < 1000 ? int(n) : 0;
    }
    return 0;
}

bool stored_bool(const ConfigValue &v, bool def) {
    if (v.is_bool()) return v.as_bool();
    if (v.is_int()) return v.as_int() != 0;
    if (v.is_string()) {
        std::string s = v.as_string();
        if (s == "true" || s == "on" || s == "1") return true;
        if (s == "false" || s == "off" || s == "0") return false;
    }
    return def;
}

ui::Label *make_label(ui::Widget *parent, const std::string &text, float size, Color col,
                      float outline_size = 0, Color outline = Color::transparent()) {
    auto *l = parent->add_new<ui::Label>(text, size);
    l->look.color = col;
    l->look.outline_size = outline_size;
    l->look.outline = outline;
    l->h_align = ui::HAlign::CENTER;
    l->v_align = ui::VAlign::CENTER;
    l->h_flag = ui::SizeFlag::CENTER;
    return l;
}

}  // namespace

// ---- pause ------------------------------------------------------------------

bool Game::can_pause() const {
    return screen == Screen::PLAY && !cutscene_active && state != State::GAME_OVER;
}

bool Game::pause_game() {
    if (paused || !can_pause()) return false;
    paused = true;
    drag_active = false;
    for (auto &[k, v] : hold) v = false;
    if (pause_overlay) {
        pause_overlay->show();
        _refresh_timer_buttons();
        if (resume_btn) resume_btn->grab_focus();
    }
    return true;
}

void Game::resume_game() {
    if (!paused) return;
    paused = false;
    if (pause_overlay) pause_overlay->hide();
    if (resume_btn) resume_btn->release_focus();
}

void Game::toggle_pause() {
    if (paused)
        resume_game();
    else
        pause_game();
}

// ---- settings ---------------------------------------------------------------

bool Game::set_turn_time(int secs, bool save) {
    if (!is_option(secs)) return false;
    double old = turn_time;
    turn_time = secs;
    if (state == State::READY) {
        // The running countdown moves by the difference, and the last seconds
        // tick again when it reaches them.
        turn_timer = std::clamp(turn_timer + (turn_time - old), 1.0, turn_time);
        _last_tick = -1;
    }
    _refresh_timer_buttons();
    if (save) save_settings();
    return true;
}

void Game::load_settings() {
    if (settings_path.empty()) settings_path = user_path(SETTINGS_FILE);
    turn_time = TURN_TIME;
    music_on = true;
    ConfigFile cf;
    if (cf.load(settings_path)) {
        const ConfigValue &t = cf.get_value("game", "turn_time");
        int secs = t.is_nil() ? int(TURN_TIME) : stored_seconds(t);
        if (is_option(secs)) turn_time = secs;
        music_on = stored_bool(cf.get_value("audio", "music"), true);
    }
    if (music) music->set_enabled(music_on);
    turn_timer = turn_time;
}

void Game::save_settings() {
    if (!_may_save()) return;  // another window has the user folder
    if (settings_path.empty()) settings_path = user_path(SETTINGS_FILE);
    // Keep whatever else the file holds; a file that cannot be read (load
    // said so) is kept aside rather than replaced.
    ConfigFile cf;
    if (cf.load_quiet(settings_path) == FileRead::UNREADABLE) {
        cf.clear();
        keep_aside(settings_path);
    }
    cf.set_value("game", "turn_time", int(std::lround(turn_time)));
    cf.set_value("audio", "music", music_on);
    cf.save(settings_path);  // a failed write keeps the choice in memory only
}

void Game::set_music_on(bool on, bool save) {
    music_on = on;
    if (music) music->set_enabled(on);
    if (save) save_settings();
}

// ---- timer rows -------------------------------------------------------------

void Game::_build_timer_row(ui::Widget *parent) {
    if (!parent) return;
    make_label(parent, "Turn timer", 28, {0.6f, 0.95f, 1.0f}, 8, {0.05f, 0.12f, 0.4f});
    auto *row = parent->add_new<ui::Row>(12);
    row->h_flag = ui::SizeFlag::CENTER;
    for (int secs : TIMER_OPTIONS) {
        auto *b = row->add_new<ui::Button>(std::to_string(secs) + "s", 28);
        b->name = "timer_" + std::to_string(secs);
        b->custom_min_size = {88, 60};
        b->focus_mode = ui::FocusMode::ALL;
        b->pressed.connect([this, secs] { set_turn_time(secs); });
        timer_buttons.push_back({b, secs});
    }
}

void Game::_refresh_timer_buttons() {
    int now = int(std::lround(turn_time));
    for (auto &tb : timer_buttons) {
        if (!tb.btn) continue;
        bool selected = tb.secs == now;
        tb.btn->set_text(std::to_string(tb.secs) + "s");
        if (selected)
            _style_button(tb.btn, {1.0f, 0.8f, 0.2f}, 26, 1.0f);
        else
            _style_button(tb.btn, {0.2f, 0.75f, 1.0f}, 26, 0.55f);
    }
}

// ---- widgets ----------------------------------------------------------------

void Game::_build_results_panel() {
    if (!ui) return;
    ui::StyleBox look = _glass_style({1.0f, 0.4f, 0.8f});
    look.box.bg.a = 0.88f;
    look.box.shadow = {1.0f, 0.3f, 0.8f, 0.45f};
    results_panel = ui->add_new<ui::PanelContainer>(look);
    results_panel->name = "results_panel";
    results_panel->set_position({330, 92});
    results_panel->custom_min_size = {620, 480};
    auto *col = results_panel->add_new<ui::Column>(12);
    col->align = ui::Align::CENTER;

    make_label(col, "Grabbleton", 48, GOLD, 12, MAGENTA);
    results_label = make_label(col, "", 26, Color::white());
    results_label->name = "results_label";
    results_label->autowrap = true;
    results_label->custom_min_size = {540, 0};
    _build_timer_row(col);

    auto *row = col->add_new<ui::Row>(18);
    row->h_flag = ui::SizeFlag::CENTER;
    play_again_btn = row->add_new<ui::Button>("Play again", 38);
    play_again_btn->name = "play_again";
    play_again_btn->custom_min_size = {290, 86};
    _style_button(play_again_btn, TEAL, 45, 1.0f);
    play_again_btn->pressed.connect([this] { play_again(); });
    results_menu_btn = row->add_new<ui::Button>("Machines", 36);
    results_menu_btn->name = "results_menu";
    results_menu_btn->custom_min_size = {250, 86};
    _style_button(results_menu_btn, PURPLE, 43, 1.0f);
    results_menu_btn->pressed.connect([this] { show_menu(); });
    play_again_btn->set_focus_neighbor(ui::Side::RIGHT, results_menu_btn);
    results_menu_btn->set_focus_neighbor(ui::Side::LEFT, play_again_btn);

    results_panel->hide();
}

void Game::_build_pause_ui() {
    if (!ui) return;
    pause_btn = ui->add_new<ui::Button>();
    pause_btn->name = "pause";
    pause_btn->set_rect({1190, 92, 68, 68});
    pause_btn->focus_mode = ui::FocusMode::NONE;
    pause_btn->icon = _pause_icon();
    pause_btn->expand_icon = true;
    pause_btn->tooltip = "Pause (P / Esc / Start)";
    _style_button(pause_btn, PURPLE, 34, 0.85f);
    pause_btn->pressed.connect([this] { pause_game(); });

    pause_overlay = full_view_overlay(*ui, "pause_overlay", Color{0.06f, 0.0f, 0.12f, 0.55f});

    pause_panel = pause_overlay->add_new<ui::PanelContainer>(_glass_style({0.4f, 0.85f, 1.0f}));
    pause_panel->name = "pause_panel";
    auto *col = pause_panel->add_new<ui::Column>(16);
    make_label(col, "Paused", 64, GOLD, 14, MAGENTA);
    _build_timer_row(col);
    make_label(col, "How many seconds each turn lasts", 20, {1, 1, 1, 0.75f});

    resume_btn = col->add_new<ui::Button>("Resume", 40);
    resume_btn->name = "resume";
    resume_btn->custom_min_size = {320, 90};
    resume_btn->h_flag = ui::SizeFlag::CENTER;
    _style_button(resume_btn, TEAL, 45, 1.0f);
    resume_btn->pressed.connect([this] { resume_game(); });

    pause_menu_btn = col->add_new<ui::Button>("Machines", 32);
    pause_menu_btn->name = "pause_menu";
    pause_menu_btn->custom_min_size = {320, 70};
    pause_menu_btn->h_flag = ui::SizeFlag::CENTER;
    _style_button(pause_menu_btn, PURPLE, 35, 1.0f);
    pause_menu_btn->pressed.connect([this] { show_menu(); });

    // Placed once, in the middle of the view, at the size its contents need.
    pause_panel->layout_tree();
    pause_panel->layout_tree();
    pause_panel->set_position((VIEW - pause_panel->size()) / 2);
    pause_overlay->hide();
}

// ---- one game per user folder ---------------------------------------------------

bool Game::_may_save() const {
    return !instance_lock || instance_lock->state() == InstanceLock::State::HELD;
}

void Game::_build_instance_overlay() {
    if (!ui) return;
    instance_overlay = full_view_overlay(*ui, "instance_overlay", Color{0.06f, 0.0f, 0.12f, 1.0f});
    auto *panel = instance_overlay->add_new<ui::PanelContainer>(_glass_style({0.4f, 0.85f, 1.0f}));
    auto *col = panel->add_new<ui::Column>(24);
    make_label(col, "Grabbleton is already open in another window", 44, GOLD, 12, MAGENTA);
    make_label(col, "Play there, or play here instead.", 28, {1, 1, 1, 0.85f});
    play_here_btn = col->add_new<ui::Button>("Play here", 40);
    play_here_btn->name = "play_here";
    play_here_btn->custom_min_size = {320, 90};
    play_here_btn->h_flag = ui::SizeFlag::CENTER;
    play_here_btn->focus_mode = ui::FocusMode::ALL;
    _style_button(play_here_btn, TEAL, 45, 1.0f);
    play_here_btn->pressed.connect([this] {
        if (instance_lock) instance_lock->take_over();
    });
    panel->layout_tree();
    panel->layout_tree();
    panel->set_position((VIEW - panel->size()) / 2);
    instance_overlay->hide();
}

void Game::_poll_instance(double delta) {
    if (!instance_lock) return;
    _lock_poll -= delta;
    if (_lock_poll > 0) return;
    _lock_poll = 0.25;
    const bool had = _may_save();
    const InstanceLock::State s = instance_lock->poll();
    const bool has = s == InstanceLock::State::HELD;
    if (collection) collection->may_save = has;
    const bool blocked = s == InstanceLock::State::BUSY || s == InstanceLock::State::LOST;
    if (blocked && instance_overlay && !instance_overlay->visible()) {
        log_line(s == InstanceLock::State::BUSY ? "INSTANCE busy: already open in another window"
                                                : "INSTANCE lost: taken over by another window");
        if (!paused) pause_game();
        instance_overlay->show();
        if (play_here_btn) play_here_btn->grab_focus();
    } else if (has && instance_overlay && instance_overlay->visible()) {
        // The other window may have saved since this one loaded.
        instance_overlay->hide();
        load_settings();
        if (collection) collection->load_file();
        log_line("INSTANCE taken over: playing here");
        // A game or a room from before the reload is left for the menu; the
        // tap screen and the intro go on as they were.
        if (screen != Screen::INTRO) show_menu();
    } else if (has && !had) {
        log_line("INSTANCE held");
    }
}
