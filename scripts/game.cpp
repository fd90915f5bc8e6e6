// Start-up in its fixed order, the frame step, and play as the root sees it:
// the round's events turned into sounds, pictures and the results panel.
#include "scripts/game.h"

#include "engine/canvas_geom.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine/user_dir.h"
#include "engine/instance_lock.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/music.h"
#include "scripts/sfx.h"
#include "scripts/text_fit.h"
#include "ui/ui.h"

Game::Game(App& a) : app(a), round_(*this), view_(round_.rng(), font_) {
    // 1. The display font.
    font_ = Font::load(resource_path("assets/fonts/LilitaOne-Regular.ttf"));
    // 2. Every image: backgrounds, claw parts, stuffie sprites.
    view_.load_textures();
    // 3. Play's random generator, fresh for every run.
    round_.rng().randomize();
    // 4. Settings file.
    load_settings();
    // 5. The input actions (an action the platform already defines keeps its bindings).
    setup_input();
    // 6. Sound effects: synthesised once the first picture is shown (see frame).
    // 7. Music, switched on or off by the settings (step 4 found no player);
    // its tracks start after the first picture too.
    music_ = std::make_unique<Music>();
    music_->set_enabled(settings_.music_on());

    // 8. The collection on its progress file, with the web mirror merged in.
    collection_path_ = Collection::DEFAULT_PATH();
    collection_ = std::make_unique<Collection>(collection_path_);
    collection_->load_file();
    // Until it is known that no other window has the user folder, nothing saves.
    instance_lock_ = std::make_unique<InstanceLock>(user_dir());
    collection_->may_save = may_save();

    // 9. The first machine.
    round_.set_machine(machines::get_machine("classic"));
    // 10. User interface, built once.
    build_ui();
    // 11. A game is ready behind whatever screen comes first.
    new_game();
    // 12. Launch choice: demo run, menu, tap screen or intro.
    launch();
}

Game::~Game() = default;

void Game::input(const InputEvent& e) {
    // The music player watches first, then the widgets; what they leave goes to
    // play's routing and, while it shows, to the collection room.
    if (music_) music_->on_input(e);  // sees every event, consumes none
    if (e.handled) return;
    if (swallow(e)) {
        e.handled = true;
        return;
    }
    const int phase = intro_phase();
    if (ui_) ui_->handle_input(e);
    // Behind the "already open" message nothing else is played.
    const bool blocked = w_.instance_overlay && w_.instance_overlay->visible();
    if (!e.handled && !blocked) route_input(e);
    if (!e.handled && !blocked && coll_screen_ && screen_ == Screen::COLLECTION)
        coll_screen_->unhandled_input(e);
    if (phase != 0 && is_press(e) && intro_phase() != phase) begin_swallow(e);
}

void Game::frame(double delta) {
    frames_ += 1;
    if (frames_ == 1) first_picture_ready();
    // The second frame step comes after the first picture was presented:
    // what that picture does not need starts now.
    if (frames_ == 2) start_audio();
    if (!late_data_loaded_) load_late_data();
    if (frames_ == 60) log_line("Grabbleton running: 60 frames rendered");
    if (pending_) finish_pending();
    if (screen_ == Screen::PLAY && !paused_ && !cutscene_active_) tick(delta);
    if (touch_.pause_button()) touch_.pause_button()->set_visible(can_pause());
    if (intro_fallback_) tick_intro_fallback(delta);
    poll_instance(delta);
    if (ui_) ui_->update(delta);
}

void Game::draw(Canvas& canvas) {
    // Only the play screen draws a field of its own (still drawn while
    // paused); the widgets lie above it.
    if (fresh_screen_) canvas.keep_new_shapes();
    fresh_screen_ = false;
    if (screen_ == Screen::PLAY) view_.draw(canvas, round_);
    if (ui_) ui_->draw(canvas);
    if (pending_) {
        for (const TexturePtr &t : pending_->held) canvas.preload(t);
        // The first of a machine's pictures is its background.
        if (pending_->screen == Screen::PLAY && !pending_->held.empty())
            PlayView::preload_backdrop(canvas, machines::get_machine(pending_->id),
                                       pending_->held.front(), round_);
#ifndef __EMSCRIPTEN__  // (see GeometryCanvas::draw_ahead)
        // Once its pictures are handed over: not in the frames that take them.
        if (pending_->draw_ahead && pending_->preload_frames <= 0 && font_) {
            font_->gather_glyphs();
            if (pending_->screen == Screen::PLAY) {
                const Round first =
                    first_round(machines::get_machine(pending_->id), pending_->seed);
                pending_->ahead_kept =
                    canvas.draw_ahead([&](Canvas& c) { view_.draw(c, first); });
            } else if (coll_screen_) {
                pending_->ahead_kept =
                    canvas.draw_ahead([this](Canvas& c) { coll_screen_->draw_ahead(c); });
            }
            font_->rasterise_gathered();
        }
#endif
    }
}

void Game::first_picture_ready() {
    // The first picture shows the first screen with its small pictures (the
    // menu's cards, decoding on the loader threads since the screen was
    // built); a full-size backdrop comes in a few frames later. Meanwhile
    // the screen is drawn once into a canvas that is thrown away, so its
    // text is rasterised while the pictures finish, unless that was done
    // at this size while the window was set up.
    if (warmed_ahead_px_ != app.pixel_size()) warm_text();
    TextureCache::shared().wait_small();
}

#ifndef __EMSCRIPTEN__
void Game::prepare_first_frame() {
    // The first frame's text, while the window is set up.
    warm_text();
    warmed_ahead_px_ = app.pixel_size();
}
#endif

void Game::warm_text() {
    // The drawing only notes the glyphs it lacks; they are rasterised
    // together, on several threads.
    const Vec2 px = app.pixel_size();
    GeometryCanvas warm;
    warm.begin_frame(int(px.x), int(px.y));
    font_->gather_glyphs();
    draw(warm);
    warm.end_frame();
    font_->rasterise_gathered();
}

#ifndef __EMSCRIPTEN__  // (see GeometryCanvas::draw_ahead)
Round Game::first_round(const Machine& m, int64_t seed_value) const {
    // A copy: the screen's round goes on until the start; its clock, which
    // the start goes on from, comes along, and so does its random state,
    // which an unseeded start's pile comes from unless a game plays on.
    Round first = round_;
    if (seed_value >= 0) first.rng().set_seed(uint64_t(seed_value));
    first.set_machine(m);
    first.reset();
    return first;
}

void Game::warm_play(const Machine& m, int64_t seed_value) {
    if (!font_) return;
    // The view's message and banner are those the screen before drew.
    const Round first = first_round(m, seed_value);
    const Vec2 px = app.pixel_size();
    GeometryCanvas warm;
    warm.begin_frame(int(px.x), int(px.y));
    font_->gather_glyphs();
    view_.draw(warm, first);
    warm.end_frame();
    font_->rasterise_gathered();
}
#endif

void Game::warm_message(double first) {
    if (!app.shows_frames_live() || !font_) return;
    const Vec2 px = app.pixel_size();
    GeometryCanvas warm;
    font_->gather_glyphs();
    view_.draw_message_pop(warm, round_, int(px.x), int(px.y), first);
    font_->rasterise_gathered();
}

void Game::start_audio() {
    if (!sfx_) sfx_ = std::make_unique<Sfx>();
    audio_started_ = true;
    update_music();
}

void Game::size_changed() { layout_touch_controls(); }
void Game::app_paused() {
    pause_game();
    // The app may be ended while away: a room move still unsaved is saved now.
    if (coll_screen_ && screen_ == Screen::COLLECTION) coll_screen_->save_unsaved_move();
}

// ---- play -----------------------------------------------------------------------

void Game::new_game(int64_t seed_value) {
    if (seed_value >= 0) round_.rng().set_seed(uint64_t(seed_value));
    set_screen(Screen::PLAY);
    view_.clear_effects();
    if (paused_) resume_game();
    round_.reset();
    hide_results();
    say_start(round_.machine());
    warm_message(1.0 / 60);  // first drawn after a step; at once if warmed while waiting
}

void Game::say_start(const Machine& m) {
    view_.say(m.name + "!", "Steer the claw, then DROP!", Color(1, 1, 1));
}

void Game::play_again() { new_game(); }

bool Game::start_drop() { return round_.start_drop(); }

void Game::tick(double delta) {
    if (paused_) return;
    view_.advance_clocks(delta);
    round_.tick(delta);
    view_.update(delta, round_);
}

void Game::on_turn_finished(std::function<void(const TurnResult&)> fn) {
    if (fn) turn_finished_listeners_.push_back(std::move(fn));
}

void Game::on_game_over(std::function<void(int)> fn) {
    if (fn) game_over_listeners_.push_back(std::move(fn));
}

void Game::on_sound(std::function<void(const std::string&)> fn) {
    if (fn) sound_listeners_.push_back(std::move(fn));
}

void Game::play_sound(const std::string& name) {
    for (auto& fn : sound_listeners_) fn(name);
    if (sfx_) sfx_->play(name);
}

void Game::turn_finished(const TurnResult& r) {
    for (auto& fn : std::vector(turn_finished_listeners_)) fn(r);
}

void Game::game_over(int score) {
    for (auto& fn : std::vector(game_over_listeners_)) fn(score);
}

// The results panel is built with the rest of the user interface; play only
// fills it, shows it and hides it.
void Game::show_results() {
    results_text_ = round_.results_text();
    if (w_.results_label) w_.results_label->set_text(results_text_);
    if (w_.results_panel) w_.results_panel->show();
    fit_results();
    if (w_.play_again_btn) w_.play_again_btn->grab_focus();
}

std::string Game::results_text_for(int prize_lines, int compact) const {
    const RoundData::ResultsParts& p = round_.results_parts();
    std::string prize_line;
    if (!p.prizes.empty() && w_.results_label) {
        const ui::Label* label = w_.results_label;
        const Font* font = label->get_font().get();
        const float width = label->custom_min_size.x;
        auto fits = [&](const std::string& t) {
            return ui::text_width(font, t, label->font_size) <= width;
        };
        // The first k names, each kept whole on its line.
        auto names = [&](size_t k) {
            return text_fit::join_whole(std::vector(p.prizes.begin(), p.prizes.begin() + long(k)),
                                        ", ", fits);
        };
        auto lines = [&](const std::string& t) {
            return int(ui::wrap_text(font, t, label->font_size, width).size());
        };
        prize_line = names(p.prizes.size());
        // As many names as fit, the rest counted; at least the first name.
        for (size_t k = p.prizes.size(); prize_lines > 0 && lines(prize_line) > prize_lines && k > 1;) {
            --k;
            prize_line = names(k) + format(" and %lld more", (long long)(p.prizes.size() - k));
        }
    }
    return Round::results_text(p, compact, prize_line);
}

void Game::fit_results() {
    if (!w_.results_panel || !w_.results_label || !w_.results_panel->visible()) return;
    constexpr float EDGE = 8;  // kept clear of the view's edges
    constexpr Vec2 HOME{330, 92};
    // Fullest first: every prize, then fewer prize lines, then the news
    // without blank lines between them, then no blank lines at all.
    constexpr std::pair<int, int> LEVELS[] = {{0, 0}, {3, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}};
    Vec2 size;
    for (auto [prize_lines, compact] : LEVELS) {
        results_text_ = results_text_for(prize_lines, compact);
        w_.results_label->set_text(results_text_);
        // A widget's size only grows by itself: start from nothing so that the
        // panel fits this text, not the longest one it ever held.
        w_.results_panel->set_size({0, 0});
        w_.results_panel->layout_tree();
        w_.results_panel->layout_tree();  // the wrapped label's height follows its width
        size = w_.results_panel->size();
        if (size.y <= VIEW_H - 2 * EDGE) break;
    }
    Vec2 at = HOME;
    if (at.y + size.y > VIEW_H - EDGE) at.y = std::max(EDGE, (VIEW_H - size.y) / 2);
    at.x = std::max(EDGE, (VIEW_W - size.x) / 2);
    w_.results_panel->set_position(at);
}

void Game::hide_results() {
    if (w_.results_panel) w_.results_panel->hide();
}

void Game::use_collection(std::unique_ptr<Collection> c) { collection_ = std::move(c); }

bool Game::results_visible() const { return w_.results_panel && w_.results_panel->is_visible_in_tree(); }
