// The intro before the menu (its video, or a slowly zooming slideshow of
// still frames when the video is missing or never starts), its watchdog, and
// the web's tap-to-play screen that unlocks the sound first.
#include <cmath>
#include <cstdio>

#include "platform/log.h"
#include "platform/web.h"
#include "scripts/cutscenes.h"
#include "scripts/game.h"
#include "scripts/music.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr Color SKIP_COLOR{1.0f, 0.25f, 0.55f};
constexpr Vec2 VIEW_CENTRE{640, 360};

// Takes every pointer over the view and turns any press that reaches it
// (keys included, as the game's routing sends them) into the tap.
class TapScreen : public ui::Widget {
public:
    std::function<void()> on_tap;
    bool gui_input(const InputEvent& e, Vec2) override {
        if (!is_press(e))
            return e.type == InputEvent::Type::MOUSE_BUTTON || e.type == InputEvent::Type::TOUCH;
        if (on_tap) on_tap();
        return true;
    }
};

}  // namespace

// ---- widgets ----------------------------------------------------------------

void Game::_build_intro_ui() {
    if (!ui) return;
    const Rect view{0, 0, VIEW_W, VIEW_H};
    intro_bg = ui->add_new<ui::ColorRect>(Color::black());
    intro_bg->name = "intro_bg";
    intro_bg->set_rect(view);
    intro_bg->hide();

    intro_frames = ui->add_new<ui::ImageWidget>(TexturePtr{}, ui::Stretch::COVER);
    intro_frames->name = "intro_frames";
    intro_frames->set_rect(view);
    intro_frames->pivot = VIEW_CENTRE;
    intro_frames->hide();

    cutscene_player = ui->add_new<ui::VideoPlayer>();
    cutscene_player->name = "cutscene_player";
    cutscene_player->set_rect(view);
    cutscene_player->hide();
    cutscene_player->finished.connect([this] { _end_cutscene(); });

    // The black backdrop shows exactly while the video or a still frame does.
    auto follow = [this](bool) {
        intro_bg->set_visible(cutscene_player->visible() || intro_frames->visible());
    };
    intro_frames->visibility_changed.connect(follow);
    cutscene_player->visibility_changed.connect(follow);

    skip_btn = ui->add_new<ui::Button>("Skip  >>", 36);
    skip_btn->name = "skip";
    skip_btn->set_rect({1040, 30, 210, 76});
    skip_btn->focus_mode = ui::FocusMode::NONE;
    _style_button(skip_btn, SKIP_COLOR, 38, 0.9f);
    skip_btn->pressed.connect([this] { _end_cutscene(); });
    skip_btn->hide();

    intro_hint = ui->add_new<ui::Label>("Tap, click or press any button to skip", 26);
    intro_hint->name = "intro_hint";
    intro_hint->set_rect({0, 660, VIEW_W, 40});
    intro_hint->h_align = ui::HAlign::CENTER;
    intro_hint->v_align = ui::VAlign::CENTER;
    intro_hint->look.color = Color(1, 1, 1, 0.85f);
    intro_hint->look.outline = Color(0.2f, 0.04f, 0.28f);
    intro_hint->look.outline_size = 8;
    intro_hint->mouse_filter = ui::MouseFilter::IGNORE;
    intro_hint->hide();
}

void Game::_build_tap_screen() {
    if (!ui) return;
    auto* screen_w = ui->add_new<TapScreen>();
    screen_w->name = "tap_screen";
    screen_w->set_rect({0, 0, VIEW_W, VIEW_H});
    screen_w->on_tap = [this] { start_from_tap(); };
    tap_screen = screen_w;

    auto* backdrop = tap_screen->add_new<ui::ImageWidget>(load_texture(_intro_frame_path(0)),
                                                          ui::Stretch::COVER);
    backdrop->set_rect({0, 0, VIEW_W, VIEW_H});
    auto* dim = tap_screen->add_new<ui::ColorRect>(Color(0.12f, 0.02f, 0.2f, 0.45f));
    dim->set_rect({0, 0, VIEW_W, VIEW_H});
    auto* icon = tap_screen->add_new<ui::ImageWidget>(load_texture("assets/icon_1024.png"),
                                                      ui::Stretch::FIT);
    icon->set_rect({(VIEW_W - 250) / 2, 100, 250, 250});

    tap_btn = tap_screen->add_new<ui::Button>("Tap to Play", 64);
    tap_btn->name = "tap";
    tap_btn->set_rect({(VIEW_W - 520) / 2, 400, 520, 150});
    tap_btn->icon = _arrow_texture(PI / 2);
    tap_btn->focus_mode = ui::FocusMode::NONE;
    _style_button(tap_btn, SKIP_COLOR, 75, 0.95f);
    tap_btn->pressed.connect([this] { start_from_tap(); });
    tap_screen->hide();
}

void Game::_show_skip(bool on) {
    if (skip_btn) skip_btn->set_visible(on);
    if (intro_hint) intro_hint->set_visible(on);
}

// ---- the intro --------------------------------------------------------------

bool Game::play_intro() {
    _set_screen(Screen::INTRO);
    if (!force_intro_fallback && play_cutscene("intro")) {
        log_line("INTRO playing: video");
        return true;
    }
    const bool ok = _start_intro_fallback();
    if (!ok) log_line("INTRO unavailable");
    else if (intro_fallback) log_line("INTRO playing: frame slideshow");
    return ok;
}

bool Game::play_cutscene(const std::string& slot) {
    const std::string path = cutscenes::path_for(slot);
    if (path.empty() || !cutscene_player) return false;
    std::shared_ptr<VideoSource> video = open_theora(path);
    return video && _play_video(std::move(video));
}

bool Game::_play_video(std::shared_ptr<VideoSource> video) {
    if (!video || !cutscene_player) return false;
    cutscene_player->playback.set_source(std::move(video));
    cutscene_player->show();
    cutscene_active = true;
    if (paused) resume_game();
    _show_skip(true);
    cutscene_player->playback.play();
    _watch_cutscene();
    return true;
}

Task Game::_watch_cutscene() {
    const uint64_t start = app.ticks_ms();
    double last = -1;
    double stall = 0;
    bool moved = false;
    co_await wait(0.5);
    while (cutscene_active) {
        const double pos = cutscene_player ? cutscene_player->playback.position() : 0.0;
        if (pos > 0.05) moved = true;
        stall = std::abs(pos - last) < 0.001 ? stall + 0.25 : 0.0;
        last = pos;
        const uint64_t gone = app.ticks_ms() - start;
        if (!moved && screen == Screen::INTRO && gone > 1800) {
            log_line("INTRO video did not start; using frame slideshow");
            cutscene_active = false;
            if (cutscene_player) {
                cutscene_player->playback.stop();
                cutscene_player->hide();
            }
            if (!_start_intro_fallback()) {
                _show_skip(false);
                show_menu();
            }
            co_return;
        }
        const bool playing = cutscene_player && cutscene_player->playback.is_playing();
        if (!playing || stall >= 1.0 || gone > 30000) {
            _end_cutscene();
            co_return;
        }
        co_await wait(0.25);
    }
}

std::string Game::_intro_frame_path(int i) {
    char name[48];
    std::snprintf(name, sizeof name, "assets/intro_frames/f%02d.jpg", i + 1);
    return name;
}

bool Game::_start_intro_fallback() {
    if (!intro_frames || !path_exists(_intro_frame_path(0))) return false;
    if (!path_exists(_intro_frame_path(INTRO_FRAME_COUNT - 1))) return _fetch_intro_frames();
    intro_fallback = true;
    intro_fallback_t = 0;
    intro_frames->texture = load_texture(_intro_frame_path(0));
    intro_frames->scale = {1, 1};
    intro_frames->show();
    _show_skip(true);
    return true;
}

bool Game::_fetch_intro_frames() {
    std::vector<std::string> paths;
    for (int i = 1; i < INTRO_FRAME_COUNT; ++i) paths.push_back(_intro_frame_path(i));
    const int job = web_fetch_files(paths);
    if (web_fetch_state(job) == WebFetch::FAILED) return false;
    // The first frame stands still meanwhile; the skip works as in the video.
    intro_frames->texture = load_texture(_intro_frame_path(0));
    intro_frames->scale = {1, 1};
    intro_frames->show();
    cutscene_active = true;
    _show_skip(true);
    log_line("INTRO fetching still frames");
    _wait_for_intro_frames(job);
    return true;
}

Task Game::_wait_for_intro_frames(int job) {
    WebFetch state = web_fetch_state(job);
    while (state == WebFetch::PENDING && cutscene_active && screen == Screen::INTRO) {
        co_await wait(0.1);
        state = web_fetch_state(job);
    }
    if (!cutscene_active || screen != Screen::INTRO) co_return;  // skipped meanwhile
    cutscene_active = false;
    if (state == WebFetch::DONE && path_exists(_intro_frame_path(INTRO_FRAME_COUNT - 1)) &&
        _start_intro_fallback()) {
        log_line("INTRO playing: frame slideshow");
        co_return;
    }
    log_line("INTRO unavailable: the still frames could not be fetched -> menu");
    _stop_intro_media();
    show_menu();
}

void Game::_tick_intro_fallback(double delta) {
    intro_fallback_t += delta;
    const int frame = int(intro_fallback_t * INTRO_FRAME_FPS);
    if (frame >= INTRO_FRAME_COUNT) {
        _end_cutscene();
        return;
    }
    if (!intro_frames) return;
    const std::string path = _intro_frame_path(frame);
    const TexturePtr& shown = intro_frames->texture;
    if (!shown || shown->source() != path || !shown->loaded()) {
        // A frame that will not load leaves black for its third of a second;
        // the next frame step tries it again.
        TexturePtr t = path_exists(path) ? load_texture(path) : nullptr;
        intro_frames->texture = t && t->loaded() ? t : nullptr;
    }
    const float zoom = float(1.0 + 0.05 * intro_fallback_t / (INTRO_FRAME_COUNT / INTRO_FRAME_FPS));
    intro_frames->scale = {zoom, zoom};
}

void Game::_stop_intro_media() {
    cutscene_active = false;
    intro_fallback = false;
    if (cutscene_player) {
        cutscene_player->playback.stop();
        cutscene_player->hide();
    }
    if (intro_frames) intro_frames->hide();
    _show_skip(false);
}

void Game::_end_cutscene() {
    if (!cutscene_active && !intro_fallback) return;
    _stop_intro_media();
    if (screen == Screen::INTRO) {
        log_line("INTRO ended -> menu");
        show_menu();
    }
}

// ---- the tap-to-play screen -------------------------------------------------

bool Game::needs_tap_to_start() const { return is_web() && music && !music->unlocked; }

bool Game::_tap_screen_visible() const { return tap_screen && tap_screen->is_visible_in_tree(); }

void Game::show_tap_to_start() {
    _set_screen(Screen::INTRO);
    if (tap_screen) tap_screen->show();
    log_line("TAP screen shown");
}

void Game::start_from_tap() {
    if (!tap_screen || !tap_screen->visible()) return;
    if (!late_data_loaded) _load_late_data();
    if (!late_data_loaded) {  // goes on from _load_late_data
        if (!tap_waiting) log_line("TAP waits for the game's data");
        tap_waiting = true;
        web_show_loading_cue(true);
        return;
    }
    tap_screen->hide();
    if (music && !music->unlocked) music->unlock();
    intro_skip_after_ms = app.ticks_ms() + 700;
    log_line("TAP to play -> intro");
    if (!play_intro()) show_menu();
}

// ---- the gesture that ended the intro ---------------------------------------

int Game::_intro_phase() const {
    if (_tap_screen_visible()) return 1;
    return is_intro_playing() ? 2 : 0;
}

void Game::_begin_swallow(const InputEvent& press) {
    using T = InputEvent::Type;
    _swallowed = {};
    if (press.type == T::TOUCH) {
        _swallowed.active = true;
        _swallowed.by_touch = true;
        _swallowed.finger = press.finger;
        _swallowed.touch_down = true;
    } else if (press.type == T::MOUSE_BUTTON && press.button == MouseButton::LEFT) {
        // A real mouse has no touch half; a mirrored one waits for its touch.
        _swallowed.active = true;
        _swallowed.by_touch = press.from_touch;
        _swallowed.mouse_down = true;
        _swallowed.touch_down = _swallowed.touch_up = !press.from_touch;
    }
}

bool Game::_swallow(const InputEvent& e) {
    using T = InputEvent::Type;
    SwallowedGesture& g = _swallowed;
    if (!g.active) return false;
    auto finish = [&g] {
        if (g.touch_up && g.mouse_up) g.active = false;
        return true;
    };
    switch (e.type) {
        case T::TOUCH:
            if (e.pressed) {
                if (g.touch_down) break;  // a new touch: the gesture is over
                g.touch_down = true;
                g.finger = e.finger;
                return true;
            }
            if (!g.touch_down || g.touch_up || e.finger != g.finger) return false;
            g.touch_up = true;
            return finish();
        case T::TOUCH_DRAG:
            return g.touch_down && !g.touch_up && e.finger == g.finger;
        case T::MOUSE_BUTTON:
            if (e.button != MouseButton::LEFT || e.from_touch != g.by_touch) return false;
            if (e.pressed) {
                if (g.mouse_down) break;  // a new click or tap
                g.mouse_down = true;
                return true;
            }
            if (!g.mouse_down || g.mouse_up) return false;
            g.mouse_up = true;
            return finish();
        case T::MOUSE_MOTION:
            return g.by_touch && e.from_touch;
        default:
            return false;
    }
    g.active = false;
    return false;
}
