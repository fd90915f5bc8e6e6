// The four screens and the moves between them, the music of each, the first
// screen at launch (from the command line and the page's address), and the
// assembly of every widget into the one widget layer.
#include <algorithm>

#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine/instance_lock.h"
#include "engine/web.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/game.h"
#include "scripts/menu_screen.h"
#include "scripts/music.h"
#include "ui/ui.h"

// ---- moving between screens -------------------------------------------------

void Game::set_screen(Screen sc) {
    screen_ = sc;
    pending_.reset();  // the player went elsewhere first
    // Leaving the play screen ends a pause; the round stays where it was and
    // is never resumed, since the way back is always a new game.
    if (paused_ && sc != Screen::PLAY) {
        paused_ = false;
        if (w_.pause_overlay) w_.pause_overlay->hide();
        if (w_.resume_btn) w_.resume_btn->release_focus();
    }
    bool play = sc == Screen::PLAY;
    touch_.set_visible(play);
    if (!play && w_.results_panel) w_.results_panel->hide();
    if (menu_) menu_->set_visible(sc == Screen::MENU);
    if (coll_screen_) coll_screen_->set_visible(sc == Screen::COLLECTION);
    update_music();
    round_.release_controls();
    // The play field is drawn every frame and shows nothing off the play screen.
}

void Game::show_menu() {
    if (cutscene_active_ || intro_fallback_) stop_intro_media();
    set_screen(Screen::MENU);
    if (menu_) {
        menu_->refresh();
        const std::string &id = round_.machine().id;
        menu_->focus_machine(id.empty() ? "classic" : id);
    }
    if (app.shows_frames_live()) warm_text();
}

bool Game::start_machine(const std::string &id, int64_t seed_value) {
    const Machine &m = machines::get_machine(id);
    if (m.id.empty()) return false;
    if (collection_ && !collection_->is_machine_unlocked(id)) {
        log_line("MACHINE locked: " + id);
        play_sound("miss");
        return false;
    }
    if (app.shows_frames_live()) {
        pending_ = PendingScreen{Screen::PLAY, id, seed_value, 0, {}, 0};
        return true;
    }
    begin_machine(m, seed_value);
    return true;
}

std::vector<std::string> Game::pending_pictures() const {
    if (pending_->screen == Screen::COLLECTION)
        return coll_screen_ ? coll_screen_->pictures() : std::vector<std::string>{};
    return PlayView::pictures_of(machines::get_machine(pending_->id));
}

void Game::finish_pending() {
    // Decodes slowed by a busy computer hold the screen back half a second at most.
    constexpr int MAX_WAIT_FRAMES = 30;
    // A screen's pictures of shapes take a few frames' shares; a busy
    // computer gets a few more, then the first frame makes what is left.
    constexpr int MAX_AHEAD_FRAMES = 20;
    PendingScreen &p = *pending_;
    if (!p.decoded) {
        const std::vector<std::string> paths = pending_pictures();
        const bool ready = TextureCache::shared().ready(paths);
        if (!ready && ++p.frames < MAX_WAIT_FRAMES) return;
        p.decoded = true;
#ifndef __EMSCRIPTEN__  // (see GeometryCanvas::draw_ahead)
        p.draw_ahead = ready;
#endif
        if (ready && !paths.empty()) {
            size_t bytes = 0;
            for (const std::string &path : paths) {
                p.held.push_back(TextureCache::shared().get(path));
                bytes += size_t(p.held.back()->width()) * size_t(p.held.back()->height()) * 4;
            }
            p.preload_frames = int((bytes + Canvas::PRELOAD_BYTES_PER_FRAME - 1) /
                                   Canvas::PRELOAD_BYTES_PER_FRAME);
            return;
        }
    }
    if (p.preload_frames-- > 0) return;
    if (p.draw_ahead && !p.ahead_kept && ++p.ahead_frames < MAX_AHEAD_FRAMES) return;
#ifndef __EMSCRIPTEN__  // (see GeometryCanvas::draw_ahead)
    if (p.screen == Screen::PLAY && !p.ahead_kept && !p.play_warmed) {
        // A frame more on the screen before: the text of the start's first
        // frame is rasterised now, not in that frame.
        p.play_warmed = true;
        // Pictures not decoded in time are taken now, which that drawing
        // would wait for anyway.
        if (p.held.empty())
            for (const std::string &path : pending_pictures())
                p.held.push_back(TextureCache::shared().get(path));
        warm_play(machines::get_machine(p.id), p.seed);
        return;
    }
#endif
    if (p.screen == Screen::PLAY && !p.message_warmed && screen_ != Screen::PLAY) {
        // A frame more off the play screen, where the view is not drawn: the
        // start's message pops in from sizes rasterised now, not in its
        // first frame.
        p.message_warmed = true;
        say_start(machines::get_machine(p.id));
        warm_message(1.0 / 60);
        return;
    }
    const std::vector<TexturePtr> held = std::move(p.held);
    if (p.screen == Screen::PLAY) {
        begin_machine(machines::get_machine(p.id), p.seed, !held.empty(), p.ahead_kept);
        return;
    }
    // The room takes its pictures before `held` lets go of them.
    if (coll_screen_ && collection_)
        for (const std::string &id : collection_->draw_order()) coll_screen_->tex_for(id);
    const bool drawn_ahead = p.ahead_kept;
    set_screen(Screen::COLLECTION);
    if (!drawn_ahead) warm_text();
    fresh_screen_ = true;
}

void Game::begin_machine(const Machine &m, int64_t seed_value, bool pictures_held,
                         bool drawn_ahead) {
    pending_.reset();
    const std::string &id = m.id;
    round_.set_machine(m);
    round_.set_unlock_news(false);
    round_.clear_adv_news();
    view_.hide_banner();
    log_line("MACHINE start: " + id);
    view_.load_machine_textures(m);
    if (pictures_held) view_.hold_machine_textures(m);
    new_game(seed_value);
    // Its kept shapes are made at once, not drawn as shapes first; drawn
    // ahead, they are made already, and what is left moves from frame to
    // frame (kept, it would be pictures never drawn again).
    fresh_screen_ = app.shows_frames_live() && !drawn_ahead;
#ifdef __EMSCRIPTEN__
    if (app.shows_frames_live()) warm_text();
#endif
}

void Game::show_collection() {
    if (app.shows_frames_live() && coll_screen_) {
        // Opened at once, so what is asked of the room from here on holds;
        // shown once its pictures are decoded.
        coll_screen_->open();
        pending_ = PendingScreen{Screen::COLLECTION, {}, -1, 0, {}, 0};
        return;
    }
    set_screen(Screen::COLLECTION);
    if (coll_screen_) coll_screen_->open();
}

std::string Game::music_track_for(Screen s) { return s == Screen::PLAY ? "game" : "menu"; }

void Game::update_music() {
    if (music_ && audio_started_) music_->play_track(music_track_for(screen_), screen_ == Screen::INTRO);
}

// ---- launch -----------------------------------------------------------------

std::string Game::arg_value(const std::vector<std::string> &args, const std::string &prefix) {
    for (const std::string &a : args)
        if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
    return {};
}

std::string Game::web_query() const {
    if (!is_web()) return {};
    // Only reads the page's own address; nothing is sent to the page.
    return web_eval("window.location.search");
}

Game::LaunchChoice Game::launch_choice(const std::vector<std::string> &args,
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
        {Launch::TOUR_SHOTS, arg_value(args, "--v3-shots=")},
        {Launch::SUPER_SHOTS, arg_value(args, "--v38-shots=")},
        {Launch::UNLOCK_SHOTS, arg_value(args, "--v37-shots=")},
        {Launch::CODE_SHOTS, arg_value(args, "--v33-shots=")},
        {Launch::LOCKED_SHOTS, arg_value(args, "--v32-shots=")},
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

void Game::launch() {
    LaunchChoice c = launch_choice(app.user_args(), web_query(), needs_tap_to_start());
    force_intro_fallback_ = c.force_intro_fallback;
    // Screenshot runs keep files of their own and may run beside a game.
    if (c.row != Launch::MENU && c.row != Launch::TAP_SCREEN && c.row != Launch::INTRO) {
        instance_lock_.reset();
        if (collection_) collection_->may_save = true;
    }
    // The screenshot runs start on the play screen and run on by themselves.
    if (run_demo(c)) return;
    switch (c.row) {
        case Launch::MENU:
            show_menu();
            break;
        case Launch::TAP_SCREEN:
            show_tap_to_start();
            break;
        default:
            if (!play_intro()) show_menu();
            break;
    }
}

std::vector<ThumbRequest> Game::menu_pictures() {
    std::vector<ThumbRequest> out;
    for (const Machine &m : machines::all())
        for (ThumbRequest &r : MenuScreen::card_pictures(m)) out.push_back(std::move(r));
    return out;
}

std::vector<ThumbRequest> Game::thumbnail_requests() {
    std::vector<ThumbRequest> out = menu_pictures();
    out.push_back({APP_ICON_PATH, TAP_ICON_PX, TAP_ICON_PX});
    out.push_back({APP_ICON_PATH, WINDOW_ICON_PX, WINDOW_ICON_PX});
    return out;
}

// ---- the widget layer -------------------------------------------------------

void Game::build_ui() {
    if (ui_) return;  // once and for good
    ui_ = std::make_unique<ui::Layer>();
    ui::set_default_font(font_);
    // Bottom to top; a later widget lies above and takes pointers first.
    touch_.build(  // 1-2. the pad, then DROP
        *ui_, [this](const std::string &dir, bool held) { round_.set_held(dir, held); },
        [this] { start_drop(); });
    build_results_panel();  // 3.
    build_pause_ui();       // 4-5. the pause button, then the overlay
    refresh_timer_buttons();
    menu_ = ui_->add(std::make_unique<MenuScreen>());  // 6.
    menu_->setup(*this);
    menu_->hide();
    refresh_timer_buttons();
    coll_screen_ = ui_->add(std::make_unique<CollectionScreen>());  // 7.
    coll_screen_->setup(*this);
    coll_screen_->hide();
    build_intro_ui();         // 8-12. black backdrop, still frame, video, skip, hint
    build_tap_screen();       // 13.
    build_instance_overlay();  // above everything
    layout_touch_controls();  // size changes reach it through size_changed()
}

void Game::layout_touch_controls() {
    if (!touch_.drop_button()) return;
    // Every button's hit area, however small the window draws it.
    const float scale = app.view_scale();
    ui::Button::min_hit_size =
        web_has_touchscreen() && scale > 0 ? TouchControls::TOUCH_MIN_PX / scale : 0;
    const Vec2 shift = touch_.layout(app.window_size(), app.safe_area());
    // Two buttons of other screens share the right edge; they move sideways only.
    if (w_.skip_btn) w_.skip_btn->set_position({1040 - shift.x, 30});
    if (coll_screen_ && coll_screen_->tidy_btn)
        coll_screen_->tidy_btn->set_position({1060 - shift.x, 18});
}
