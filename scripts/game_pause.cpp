// Pausing a game, the turn-timer rows, the two settings as the game applies
// them, and the results panel.
#include <cmath>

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
    return screen == Screen::PLAY && !cutscene_active && round_.state() != State::GAME_OVER;
}

bool Game::pause_game() {
    if (paused || !can_pause()) return false;
    paused = true;
    round_.release_controls();
    if (pause_overlay) {
        pause_overlay->show();
        refresh_timer_buttons();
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
    if (!settings_.set_turn_time(secs)) return false;
    round_.set_turn_time(settings_.turn_time());
    refresh_timer_buttons();
    if (save) save_settings();
    return true;
}

void Game::load_settings() {
    settings_.load();
    if (music) music->set_enabled(settings_.music_on());
    round_.reset_turn_time(settings_.turn_time());
}

void Game::save_settings() { settings_.save(); }

void Game::set_music_on(bool on, bool save) {
    settings_.set_music_on(on);
    if (music) music->set_enabled(on);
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
        timer_buttons.push_back({b, secs});
    }
}

void Game::refresh_timer_buttons() {
    int now = int(std::lround(settings_.turn_time()));
    for (auto &tb : timer_buttons) {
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
    if (!ui) return;
    ui::StyleBox look = look::glass_style({1.0f, 0.4f, 0.8f});
    look.box.bg.a = 0.88f;
    look.box.shadow = {1.0f, 0.3f, 0.8f, 0.45f};
    results_panel = ui->add_new<ui::PanelContainer>(look);
    results_panel->name = "results_panel";
    results_panel->set_position({330, 92});
    results_panel->custom_min_size = {620, 480};
    auto *col = results_panel->add_new<ui::Column>(12);
    col->align = ui::Align::CENTER;

    look::label(col, "Grabbleton", 48, GOLD, 12, MAGENTA);
    results_label = look::label(col, "", 26, Color::white());
    results_label->name = "results_label";
    results_label->autowrap = true;
    results_label->custom_min_size = {540, 0};
    build_timer_row(col);

    auto *row = col->add_new<ui::Row>(18);
    row->h_flag = ui::SizeFlag::CENTER;
    play_again_btn = row->add_new<ui::Button>("Play again", 38);
    play_again_btn->name = "play_again";
    play_again_btn->custom_min_size = {290, 86};
    look::style_button(play_again_btn, TEAL, 45, 1.0f);
    play_again_btn->pressed.connect([this] { play_again(); });
    results_menu_btn = row->add_new<ui::Button>("Machines", 36);
    results_menu_btn->name = "results_menu";
    results_menu_btn->custom_min_size = {250, 86};
    look::style_button(results_menu_btn, PURPLE, 43, 1.0f);
    results_menu_btn->pressed.connect([this] { show_menu(); });
    play_again_btn->set_focus_neighbor(ui::Side::RIGHT, results_menu_btn);
    results_menu_btn->set_focus_neighbor(ui::Side::LEFT, play_again_btn);

    results_panel->hide();
}

void Game::build_pause_ui() {
    if (!ui) return;
    touch_.build_pause_button(*ui, [this] { pause_game(); });

    pause_overlay = ui->add_new<ui::Widget>();
    pause_overlay->name = "pause_overlay";
    pause_overlay->set_rect({0, 0, VIEW.x, VIEW.y});
    pause_overlay->mouse_filter = ui::MouseFilter::STOP;
    auto *dim = pause_overlay->add_new<ui::ColorRect>(Color{0.06f, 0.0f, 0.12f, 0.55f});
    dim->set_rect({0, 0, VIEW.x, VIEW.y});

    pause_panel = pause_overlay->add_new<ui::PanelContainer>(look::glass_style({0.4f, 0.85f, 1.0f}));
    pause_panel->name = "pause_panel";
    auto *col = pause_panel->add_new<ui::Column>(16);
    look::label(col, "Paused", 64, GOLD, 14, MAGENTA);
    build_timer_row(col);
    look::label(col, "How many seconds each turn lasts", 20, {1, 1, 1, 0.75f});

    resume_btn = col->add_new<ui::Button>("Resume", 40);
    resume_btn->name = "resume";
    resume_btn->custom_min_size = {320, 90};
    resume_btn->h_flag = ui::SizeFlag::CENTER;
    look::style_button(resume_btn, TEAL, 45, 1.0f);
    resume_btn->pressed.connect([this] { resume_game(); });

    pause_menu_btn = col->add_new<ui::Button>("Machines", 32);
    pause_menu_btn->name = "pause_menu";
    pause_menu_btn->custom_min_size = {320, 70};
    pause_menu_btn->h_flag = ui::SizeFlag::CENTER;
    look::style_button(pause_menu_btn, PURPLE, 35, 1.0f);
    pause_menu_btn->pressed.connect([this] { show_menu(); });

    // Placed once, in the middle of the view, at the size its contents need.
    pause_panel->layout_tree();
    pause_panel->layout_tree();
    pause_panel->set_position((VIEW - pause_panel->size()) / 2);
    pause_overlay->hide();
}
