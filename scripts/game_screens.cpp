// The four screens and the moves between them, the music of each, the first
// screen at launch (from the command line and the page's address), and the
// assembly of every widget into the one widget layer.
#include <algorithm>

#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/web.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/game.h"
#include "scripts/menu_screen.h"
#include "scripts/music.h"

// ---- moving between screens -------------------------------------------------

void Game::_set_screen(Screen sc) {
    screen = sc;
    // Leaving the play screen ends a pause; the round stays where it was and
    // is never resumed, since the way back is always a new game.
    if (paused && sc != Screen::PLAY) {
        paused = false;
        if (pause_overlay) pause_overlay->hide();
        if (resume_btn) resume_btn->release_focus();
    }
    bool play = sc == Screen::PLAY;
    if (drop_btn) drop_btn->set_visible(play);
    for (auto &p : pad_buttons) p.btn->set_visible(play);
    if (!play && results_panel) results_panel->hide();
    if (menu) menu->set_visible(sc == Screen::MENU);
    if (coll_screen) coll_screen->set_visible(sc == Screen::COLLECTION);
    _update_music();
    drag_active = false;
    for (auto &[k, v] : hold) v = false;
    // The play field is drawn every frame and shows nothing off the play screen.
}

void Game::show_menu() {
    if (cutscene_active || intro_fallback) _stop_intro_media();
    _set_screen(Screen::MENU);
    if (menu) {
        menu->refresh();
        menu->focus_machine(machine->id.empty() ? "classic" : machine->id);
    }
}

bool Game::start_machine(const std::string &id, int64_t seed_value) {
    const Machine &m = machines::get_machine(id);
    if (m.id.empty()) return false;
    if (collection && !collection->is_machine_unlocked(id)) {
        log_line("MACHINE locked: " + id);
        _sound("miss");
        return false;
    }
    machine = &m;
    unlock_news = false;
    adv_news_menu.clear();
    adv_banner_t = 99;  // any unlock banner disappears
    log_line("MACHINE start: " + id);
    new_game(seed_value);
    return true;
}

void Game::show_collection() {
    _set_screen(Screen::COLLECTION);
    if (coll_screen) coll_screen->open();
}

std::string Game::music_track_for(Screen s) { return s == Screen::PLAY ? "game" : "menu"; }

void Game::_update_music() {
    if (music) music->play_track(music_track_for(screen), screen == Screen::INTRO);
}

// ---- launch -----------------------------------------------------------------

std::string Game::_arg_value(const std::vector<std::string> &args, const std::string &prefix) {
    for (const std::string &a : args)
        if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
    return {};
}

std::string Game::_web_query() const {
    if (!is_web()) return {};
    // Only reads the page's own address; nothing is sent to the page.
    return web_eval("window.location.search");
}

Game::LaunchChoice Game::_launch_choice(const std::vector<std::string> &args,
                                        const std::string &web_query, bool needs_tap) {
    LaunchChoice c;
    auto has = [&](const char *exact) {
        return std::find(args.begin(), args.end(), exact) != args.end();
    };
    c.force_intro_fallback =
        has("--intro-fallback") || web_query.find("fallback") != std::string::npos;

    // These three take the last occurrence; the others the first.
    std::string shots, pause_shot, cutscene_test;
    for (const std::string &a : args) {
        for (auto [prefix, out] : {std::pair<const char *, std::string *>{"--shots=", &shots},
                                   {"--pause-shot=", &pause_shot},
                                   {"--cutscene-test=", &cutscene_test}}) {
            std::string p = prefix;
            if (a.compare(0, p.size(), p) == 0) *out = a.substr(p.size());
        }
    }
    const std::pair<Launch, std::string> rows[] = {
        {Launch::SHOTS, shots},
        {Launch::PAUSE_SHOT, pause_shot},
        {Launch::CUTSCENE_TEST, cutscene_test},
        {Launch::V3_SHOTS, _arg_value(args, "--v3-shots=")},
        {Launch::V38_SHOTS, _arg_value(args, "--v38-shots=")},
        {Launch::V37_SHOTS, _arg_value(args, "--v37-shots=")},
        {Launch::V33_SHOTS, _arg_value(args, "--v33-shots=")},
        {Launch::V32_SHOTS, _arg_value(args, "--v32-shots=")},
    };
    for (const auto &[row, value] : rows) {
        if (!value.empty()) {
            c.row = row;
            c.value = value;
            return c;
        }
    }
    if (has("--no-intro"))
        c.row = Launch::MENU;
    else if (needs_tap || has("--tap-screen"))
        c.row = Launch::TAP_SCREEN;
    else
        c.row = Launch::INTRO;
    return c;
}

void Game::_launch() {
    LaunchChoice c = _launch_choice(app.user_args(), _web_query(), needs_tap_to_start());
    force_intro_fallback = c.force_intro_fallback;
    // Screenshot runs keep files of their own and may run beside a game.
    if (c.row != Launch::MENU && c.row != Launch::TAP_SCREEN && c.row != Launch::INTRO) {
        instance_lock.reset();
        if (collection) collection->may_save = true;
    }
    switch (c.row) {
        // The screenshot runs start on the play screen and run on by themselves.
        case Launch::SHOTS:
            _run_screenshot_demo(c.value);
            break;
        case Launch::PAUSE_SHOT:
            _run_pause_shot(c.value);
            break;
        case Launch::CUTSCENE_TEST:
            _run_cutscene_test(c.value);
            break;
        case Launch::V3_SHOTS:
            _run_v3_shots(c.value);
            break;
        case Launch::V38_SHOTS:
            _run_v38_shots(c.value);
            break;
        case Launch::V37_SHOTS:
            _run_v37_shots(c.value);
            break;
        case Launch::V33_SHOTS:
            _run_v33_shots(c.value);
            break;
        case Launch::V32_SHOTS:
            _run_v32_shots(c.value);
            break;
        case Launch::MENU:
            show_menu();
            break;
        case Launch::TAP_SCREEN:
            show_tap_to_start();
            break;
        case Launch::INTRO:
            if (!play_intro()) show_menu();
            break;
    }
}

// ---- the widget layer -------------------------------------------------------

void Game::_build_ui() {
    if (ui) return;  // once and for good
    ui = std::make_unique<ui::Layer>();
    ui::set_default_font(font);
    // Bottom to top; a later widget lies above and takes pointers first.
    _build_touch_controls();  // 1-2. the pad, then DROP
    _build_results_panel();   // 3.
    _build_pause_ui();        // 4-5. the pause button, then the overlay
    _refresh_timer_buttons();
    menu = ui->add(std::make_unique<MenuScreen>());  // 6.
    menu->setup(*this);
    menu->hide();
    _refresh_timer_buttons();
    coll_screen = ui->add(std::make_unique<CollectionScreen>());  // 7.
    coll_screen->setup(*this);
    coll_screen->hide();
    _build_intro_ui();   // 8-12. black backdrop, still frame, video, skip, hint
    _build_tap_screen();  // 13.
    _build_instance_overlay();  // above everything
    _layout_touch_controls();  // size changes reach it through size_changed()
}
