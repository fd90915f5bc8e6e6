// Pausing a game, the turn-timer rows, the two settings as the game applies
// them, the results panel, and the one game per user folder.
#include <cmath>

#include "engine/log.h"
#include "engine/instance_lock.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/look.h"
#include "scripts/music.h"
#include "ui/ui.h"

namespace {

constexpr Color GOLD{1, 0.92f, 0.55f};
constexpr Color MAGENTA{0.75f, 0.1f, 0.5f};
constexpr Color TEAL{0.2f, 0.8f, 0.75f};
constexpr Color PURPLE{0.75f, 0.45f, 1.0f};

}  // namespace

// ---- pause ------------------------------------------------------------------

bool Game::can_pause() const {
    return screen_ == Screen::PLAY && !cutscene_active_ && round_.state() != State::GAME_OVER;
}

// Returns true only when this call starts the pause. When already paused, or when can_pause()
// refuses, it changes nothing, so callers such as the pause button need no test of their own.
bool Game::pause_game() {
    if (paused_ || !can_pause()) return false;
    paused_ = true;
    round_.release_controls();
    if (w_.pause_overlay) {
        w_.pause_overlay->show();
        // load_settings() changes the turn time without redrawing the rows, so the highlight is
        // brought up to date each time the overlay opens.
        refresh_timer_buttons();
        if (w_.resume_btn) w_.resume_btn->grab_focus();
    }
    return true;
}

// set_screen() ends a pause with its own copy of these steps, so a step added here is likely
// needed there too.
void Game::resume_game() {
    if (!paused_) return;
    paused_ = false;
    if (w_.pause_overlay) w_.pause_overlay->hide();
    if (w_.resume_btn) w_.resume_btn->release_focus();
}

void Game::toggle_pause() {
    if (paused_)
        resume_game();
    else
        pause_game();
}

// ---- settings ---------------------------------------------------------------

bool Game::set_turn_time(int secs, bool save) {
    // Settings decides which times are allowed. A refused one returns false before the round, the
    // rows or the file are touched.
    if (!settings_.set_turn_time(secs)) return false;
    // The round gets the value Settings holds now, not the raw argument, so the two agree.
    round_.set_turn_time(settings_.turn_time());
    refresh_timer_buttons();
    if (save) save_settings();
    return true;
}

void Game::load_settings() {
    settings_.load();
    if (music_) music_->set_enabled(settings_.music_on());
    round_.reset_turn_time(settings_.turn_time());
}

// When saving is not allowed, a change still applies in this window, but it lasts only until
// load_settings() reads the file again.
void Game::save_settings() {
    if (!may_save()) return;  // another window has the user folder
    settings_.save();
}

void Game::set_music_on(bool on, bool save) {
    settings_.set_music_on(on);
    if (music_) music_->set_enabled(on);
    if (save) save_settings();
}

// ---- timer rows -------------------------------------------------------------

void Game::build_timer_row(ui::Widget *parent) {
    if (!parent) return;
    look::label(parent, "Turn timer", 28, {0.6f, 0.95f, 1.0f}, 8, {0.05f, 0.12f, 0.4f});
    auto *row = parent->add_new<ui::Row>(12);
    row->h_flag = ui::SizeFlag::CENTER;
    for (int secs : Settings::TIMER_OPTIONS) {
        auto *b = row->add_new<ui::Button>(std::to_string(secs) + "s", 28);
        b->name = "timer_" + std::to_string(secs);
        b->custom_min_size = {88, 60};
        b->focus_mode = ui::FocusMode::ALL;
        b->pressed.connect([this, secs] { set_turn_time(secs); });
        // The results panel and the pause panel both add their rows to this one list, so a choice
        // made in one is highlighted in the other as well.
        timer_buttons_.push_back({b, secs});
    }
}

void Game::refresh_timer_buttons() {
    // Rounded to compare as whole seconds: 29.7 becomes 30. A time that equals none of the options
    // leaves each button in the dim style.
    int now = int(std::lround(settings_.turn_time()));
    for (auto &tb : timer_buttons_) {
        if (!tb.btn) continue;
        bool selected = tb.secs == now;
        tb.btn->set_text(std::to_string(tb.secs) + "s");
        if (selected)
            look::style_button(tb.btn, {1.0f, 0.8f, 0.2f}, 26, 1.0f);
        else
            look::style_button(tb.btn, {0.2f, 0.75f, 1.0f}, 26, 0.55f);
    }
}

// ---- widgets ----------------------------------------------------------------

void Game::build_results_panel() {
    // Without a widget layer the pointers set below stay unset, which is why other methods test
    // them before use.
    if (!ui_) return;
    ui::StyleBox look = look::glass_style({1.0f, 0.4f, 0.8f});
    look.box.bg.a = 0.88f;
    look.box.shadow = {1.0f, 0.3f, 0.8f, 0.45f};
    w_.results_panel = ui_->add_new<ui::PanelContainer>(look);
    w_.results_panel->name = "results_panel";
    // Placed by hand, unlike the pause panel: 620 wide from x = 330 puts the middle at 330 + 310 =
    // 640. A change to the width needs a new x.
    w_.results_panel->set_position({330, 92});
    w_.results_panel->custom_min_size = {620, 480};
    auto *col = w_.results_panel->add_new<ui::Column>(12);
    col->align = ui::Align::CENTER;

    look::label(col, "Grabbleton", 48, GOLD, 12, MAGENTA);
    w_.results_label = look::label(col, "", 26, Color::white());
    w_.results_label->name = "results_label";
    w_.results_label->autowrap = true;
    w_.results_label->custom_min_size = {540, 0};
    build_timer_row(col);

    auto *row = col->add_new<ui::Row>(18);
    row->h_flag = ui::SizeFlag::CENTER;
    w_.play_again_btn = row->add_new<ui::Button>("Play again", 38);
    w_.play_again_btn->name = "play_again";
    w_.play_again_btn->custom_min_size = {290, 86};
    look::style_button(w_.play_again_btn, TEAL, 45, 1.0f);
    w_.play_again_btn->pressed.connect([this] { play_again(); });
    w_.results_menu_btn = row->add_new<ui::Button>("Machines", 36);
    w_.results_menu_btn->name = "results_menu";
    w_.results_menu_btn->custom_min_size = {250, 86};
    look::style_button(w_.results_menu_btn, PURPLE, 43, 1.0f);
    w_.results_menu_btn->pressed.connect([this] { show_menu(); });
    w_.play_again_btn->set_focus_neighbor(ui::Side::RIGHT, w_.results_menu_btn);
    w_.results_menu_btn->set_focus_neighbor(ui::Side::LEFT, w_.play_again_btn);

    w_.results_panel->hide();
}

void Game::build_pause_ui() {
    if (!ui_) return;
    // Built before the overlay, so the overlay lies above this button and takes pointers first.
    touch_.build_pause_button(*ui_, [this] { pause_game(); });

    w_.pause_overlay =
        look::full_view_overlay(*ui_, "pause_overlay", Color{0.06f, 0.0f, 0.12f, 0.55f});

    w_.pause_panel = w_.pause_overlay->add_new<ui::PanelContainer>(look::glass_style({0.4f, 0.85f, 1.0f}));
    w_.pause_panel->name = "pause_panel";
    auto *col = w_.pause_panel->add_new<ui::Column>(16);
    look::label(col, "Paused", 64, GOLD, 14, MAGENTA);
    build_timer_row(col);
    look::label(col, "How many seconds each turn lasts", 20, {1, 1, 1, 0.75f});

    w_.resume_btn = col->add_new<ui::Button>("Resume", 40);
    w_.resume_btn->name = "resume";
    w_.resume_btn->custom_min_size = {320, 90};
    w_.resume_btn->h_flag = ui::SizeFlag::CENTER;
    look::style_button(w_.resume_btn, TEAL, 45, 1.0f);
    w_.resume_btn->pressed.connect([this] { resume_game(); });

    w_.pause_menu_btn = col->add_new<ui::Button>("Machines", 32);
    w_.pause_menu_btn->name = "pause_menu";
    w_.pause_menu_btn->custom_min_size = {320, 70};
    w_.pause_menu_btn->h_flag = ui::SizeFlag::CENTER;
    look::style_button(w_.pause_menu_btn, PURPLE, 35, 1.0f);
    w_.pause_menu_btn->pressed.connect([this] { show_menu(); });

    // Placed once, in the middle of the view, at the size its contents need.
    w_.pause_panel->layout_tree();
    w_.pause_panel->layout_tree();
    // The size is known only after layout. A panel 400 wide in a view 1000 wide would go to x =
    // (1000 - 400) / 2 = 300.
    w_.pause_panel->set_position((VIEW - w_.pause_panel->size()) / 2);
    w_.pause_overlay->hide();
}

// ---- one game per user folder ---------------------------------------------------

bool Game::may_save() const {
    // No lock object means saving is allowed, as after launch() drops it for screenshot runs. With
    // a lock, only HELD permits writing; any other state refuses, even one that brings up no
    // overlay.
    return !instance_lock_ || instance_lock_->state() == InstanceLock::State::HELD;
}

void Game::build_instance_overlay() {
    if (!ui_) return;
    w_.instance_overlay =
        look::full_view_overlay(*ui_, "instance_overlay", Color{0.06f, 0.0f, 0.12f, 1.0f});
    auto *panel =
        w_.instance_overlay->add_new<ui::PanelContainer>(look::glass_style({0.4f, 0.85f, 1.0f}));
    auto *col = panel->add_new<ui::Column>(24);
    look::label(col, "Grabbleton is already open in another window", 44, GOLD, 12, MAGENTA);
    look::label(col, "Play there, or play here instead.", 28, {1, 1, 1, 0.85f});
    w_.play_here_btn = col->add_new<ui::Button>("Play here", 40);
    w_.play_here_btn->name = "play_here";
    w_.play_here_btn->custom_min_size = {320, 90};
    w_.play_here_btn->h_flag = ui::SizeFlag::CENTER;
    w_.play_here_btn->focus_mode = ui::FocusMode::ALL;
    look::style_button(w_.play_here_btn, TEAL, 45, 1.0f);
    w_.play_here_btn->pressed.connect([this] {
        // Does not close the overlay itself: poll_instance() does that once it sees HELD, and
        // reloads the files at the same time.
        if (instance_lock_) instance_lock_->take_over();
    });
    panel->layout_tree();
    panel->layout_tree();
    panel->set_position((VIEW - panel->size()) / 2);
    w_.instance_overlay->hide();
}

void Game::poll_instance(double delta) {
    if (!instance_lock_) return;
    lock_poll_ -= delta;
    if (lock_poll_ > 0) return;
    // Set afresh, not added to, so a long frame costs one poll and not a burst: 0.1 left minus a
    // delta of 1.0 gives -0.9, then 0.25 again.
    lock_poll_ = 0.25;
    // Read before poll(), which can change the state that may_save() looks at.
    const bool had = may_save();
    const InstanceLock::State s = instance_lock_->poll();
    const bool has = s == InstanceLock::State::HELD;
    // The collection has its own flag, so it is updated at each poll, and before load_file()
    // below.
    if (collection_) collection_->may_save = has;
    const bool blocked = s == InstanceLock::State::BUSY || s == InstanceLock::State::LOST;
    // The visibility test makes this run once per loss, not at each poll while the lock stays
    // away.
    if (blocked && w_.instance_overlay && !w_.instance_overlay->visible()) {
        log_line(s == InstanceLock::State::BUSY ? "INSTANCE busy: already open in another window"
                                                : "INSTANCE lost: taken over by another window");
        // Pausing comes first because it focuses Resume; Play here must take the focus after it.
        // Off the play screen pause_game() refuses, and the overlay is shown all the same.
        if (!paused_) pause_game();
        w_.instance_overlay->show();
        if (w_.play_here_btn) w_.play_here_btn->grab_focus();
    } else if (has && w_.instance_overlay && w_.instance_overlay->visible()) {
        // The other window may have saved since this one loaded.
        w_.instance_overlay->hide();
        load_settings();
        if (collection_) collection_->load_file();
        log_line("INSTANCE taken over: playing here");
        // A game or a room from before the reload is left for the menu; the
        // tap screen and the intro go on as they were.
        if (screen_ != Screen::INTRO) show_menu();
    } else if (has && !had) {
        // The lock was gained with no overlay up, such as on a first good poll. The test of had
        // keeps this from being logged again at each poll.
        log_line("INSTANCE held");
    }
}
