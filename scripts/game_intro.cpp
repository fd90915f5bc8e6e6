// The intro before the menu (its video, or a slowly zooming slideshow of
// still frames when the video is missing or never starts), its watchdog, and
// the web's tap-to-play screen that unlocks the sound first.
#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine/web.h"
#include "scripts/cutscenes.h"
#include "scripts/game.h"
#include "scripts/look.h"
#include "scripts/music.h"
#include "ui/ui.h"

namespace {

constexpr Color SKIP_COLOR{1.0f, 0.25f, 0.55f};
constexpr Vec2 VIEW_CENTRE{640, 360};

// Takes every pointer over the view and turns any press that reaches it
// (keys included, as the game's routing sends them) into the tap.
class TapScreen : public ui::Widget {
public:
    std::function<void()> on_tap;
    // Releases of a mouse button or touch are consumed as well but do nothing; other events that
    // are not presses are passed on.
    bool gui_input(const InputEvent& e, Vec2) override {
        if (!is_press(e))
            return e.type == InputEvent::Type::MOUSE_BUTTON || e.type == InputEvent::Type::TOUCH;
        if (on_tap) on_tap();
        return true;
    }
};

}  // namespace

// ---- widgets ----------------------------------------------------------------

void Game::build_intro_ui() {
    if (!ui_) return;
    const Rect view{0, 0, VIEW.x, VIEW.y};
    w_.intro_bg = ui_->add_new<ui::ColorRect>(Color::black());
    w_.intro_bg->name = "intro_bg";
    w_.intro_bg->set_rect(view);
    w_.intro_bg->hide();

    w_.intro_frames = ui_->add_new<ui::ImageWidget>(TexturePtr{}, ui::Stretch::COVER);
    w_.intro_frames->name = "intro_frames";
    w_.intro_frames->set_rect(view);
    w_.intro_frames->pivot = VIEW_CENTRE;
    w_.intro_frames->hide();

    w_.cutscene_player = ui_->add_new<ui::VideoPlayer>();
    w_.cutscene_player->name = "cutscene_player";
    w_.cutscene_player->set_rect(view);
    w_.cutscene_player->hide();
    w_.cutscene_player->finished.connect([this] { end_cutscene(); });

    // The black backdrop shows exactly while the video or a still frame does.
    auto follow = [this](bool) {
        // Ignores the signal's own flag and looks at both widgets, since hiding one says nothing
        // about the other.
        w_.intro_bg->set_visible(w_.cutscene_player->visible() || w_.intro_frames->visible());
    };
    w_.intro_frames->visibility_changed.connect(follow);
    w_.cutscene_player->visibility_changed.connect(follow);

    w_.skip_btn = ui_->add_new<ui::Button>("Skip  >>", 36);
    w_.skip_btn->name = "skip";
    w_.skip_btn->set_rect({1040, 30, 210, 76});
    w_.skip_btn->focus_mode = ui::FocusMode::NONE;
    look::style_button(w_.skip_btn, SKIP_COLOR, 38, 0.9f);
    w_.skip_btn->pressed.connect([this] { end_cutscene(); });
    w_.skip_btn->hide();

    w_.intro_hint = ui_->add_new<ui::Label>("Tap, click or press any button to skip", 26);
    w_.intro_hint->name = "intro_hint";
    w_.intro_hint->set_rect({0, 660, VIEW_W, 40});
    w_.intro_hint->h_align = ui::HAlign::CENTER;
    w_.intro_hint->v_align = ui::VAlign::CENTER;
    w_.intro_hint->look.color = Color(1, 1, 1, 0.85f);
    w_.intro_hint->look.outline = Color(0.2f, 0.04f, 0.28f);
    w_.intro_hint->look.outline_size = 8;
    w_.intro_hint->mouse_filter = ui::MouseFilter::IGNORE;
    w_.intro_hint->hide();
}

void Game::build_tap_screen() {
    if (!ui_) return;
    auto* screen_w = ui_->add_new<TapScreen>();
    screen_w->name = "tap_screen";
    screen_w->set_rect({0, 0, VIEW_W, VIEW_H});
    screen_w->on_tap = [this] { start_from_tap(); };
    w_.tap_screen = screen_w;

    // Its pictures are asked for when it shows (show_tap_to_start).
    w_.tap_backdrop = w_.tap_screen->add_new<ui::ImageWidget>(nullptr, ui::Stretch::COVER);
    w_.tap_backdrop->set_rect({0, 0, VIEW_W, VIEW_H});
    auto* dim = w_.tap_screen->add_new<ui::ColorRect>(Color(0.12f, 0.02f, 0.2f, 0.45f));
    dim->set_rect({0, 0, VIEW_W, VIEW_H});
    w_.tap_icon = w_.tap_screen->add_new<ui::ImageWidget>(nullptr, ui::Stretch::FIT);
    w_.tap_icon->set_rect({(VIEW_W - 250) / 2, 100, 250, 250});

    w_.tap_btn = w_.tap_screen->add_new<ui::Button>("Tap to Play", 64);
    w_.tap_btn->name = "tap";
    w_.tap_btn->set_rect({(VIEW_W - 520) / 2, 400, 520, 150});
    w_.tap_btn->icon = TouchControls::arrow_texture(PI / 2);
    w_.tap_btn->focus_mode = ui::FocusMode::NONE;
    look::style_button(w_.tap_btn, SKIP_COLOR, 75, 0.95f);
    // The button and the screen around it lead to the same call, which does nothing once the
    // screen is hidden.
    w_.tap_btn->pressed.connect([this] { start_from_tap(); });
    w_.tap_screen->hide();
}

void Game::show_skip(bool on) {
    if (w_.skip_btn) w_.skip_btn->set_visible(on);
    if (w_.intro_hint) w_.intro_hint->set_visible(on);
}

// ---- the intro --------------------------------------------------------------

bool Game::play_intro() {
    // The screen is set first, because wait_for_intro_frames gives up on any other and
    // end_cutscene opens the menu only from this one.
    set_screen(Screen::INTRO);
    if (!force_intro_fallback_ && play_cutscene("intro")) {
        log_line("INTRO playing: video");
        return true;
    }
    // True can also mean that frames are still being fetched; intro_fallback_ is then false, and
    // wait_for_intro_frames logs the start later.
    const bool ok = start_intro_fallback();
    if (!ok) log_line("INTRO unavailable");
    else if (intro_fallback_) log_line("INTRO playing: frame slideshow");
    return ok;
}

// Returns false, with nothing shown, when the slot has no path, the player was not built or the
// file cannot be opened, so that play_intro can try the slideshow.
bool Game::play_cutscene(const std::string& slot) {
    const std::string path = cutscenes::path_for(slot);
    if (path.empty() || !w_.cutscene_player) return false;
    std::shared_ptr<VideoSource> video = open_theora(path);
    return video && play_video(std::move(video));
}

bool Game::play_video(std::shared_ptr<VideoSource> video) {
    if (!video || !w_.cutscene_player) return false;
    w_.cutscene_player->playback.set_source(std::move(video));
    w_.cutscene_player->show();
    // Set before watch_cutscene is called, whose loop runs only while this holds.
    cutscene_active_ = true;
    if (paused_) resume_game();
    show_skip(true);
    w_.cutscene_player->playback.play();
    watch_cutscene();
    return true;
}

// Runs beside the game as a coroutine, looking at the player after half a second and then every
// quarter second. It stops by itself once something else, such as the skip button, clears
// cutscene_active_.
Task Game::watch_cutscene() {
    const uint64_t start = app.ticks_ms();
    double last = -1;
    double stall = 0;
    bool moved = false;
    co_await wait(0.5);
    while (cutscene_active_) {
        const double pos = w_.cutscene_player ? w_.cutscene_player->playback.position() : 0.0;
        if (pos > 0.05) moved = true;
        stall = std::abs(pos - last) < 0.001 ? stall + 0.25 : 0.0;
        last = pos;
        const uint64_t gone = app.ticks_ms() - start;
        if (!moved && screen_ == Screen::INTRO && gone > 1800) {
            log_line("INTRO video did not start; using frame slideshow");
            cutscene_active_ = false;
            if (w_.cutscene_player) {
                w_.cutscene_player->playback.stop();
                w_.cutscene_player->hide();
            }
            if (!start_intro_fallback()) {
                show_skip(false);
                show_menu();
            }
            co_return;
        }
        const bool playing = w_.cutscene_player && w_.cutscene_player->playback.is_playing();
        if (!playing || stall >= 1.0 || gone > 30000) {
            end_cutscene();
            co_return;
        }
        co_await wait(0.25);
    }
}

// Indices count from 0 and file names from 1: 0 gives f01.jpg and 9 gives f10.jpg.
std::string Game::intro_frame_path(int i) {
    char name[48];
    std::snprintf(name, sizeof name, "assets/intro_frames/f%02d.jpg", i + 1);
    return name;
}

// Judges the set by its first and last frame. No first frame means no slideshow; a first without a
// last means the rest must be fetched, after which wait_for_intro_frames calls this again. Gaps in
// between are left to tick_intro_fallback.
bool Game::start_intro_fallback() {
    if (!w_.intro_frames || !path_exists(intro_frame_path(0))) return false;
    if (!path_exists(intro_frame_path(INTRO_FRAME_COUNT - 1))) return fetch_intro_frames();
    intro_fallback_ = true;
    intro_fallback_t_ = 0;
    intro_frames_refused_ = 0;
    w_.intro_frames->texture = load_texture(intro_frame_path(0), FULL_VIEW_IMAGE);
    w_.intro_frames->scale = {1, 1};
    w_.intro_frames->show();
    show_skip(true);
    return true;
}

bool Game::fetch_intro_frames() {
    std::vector<std::string> paths;
    for (int i = 1; i < INTRO_FRAME_COUNT; ++i) paths.push_back(intro_frame_path(i));
    const int job = web_fetch_files(paths);
    if (web_fetch_state(job) == WebFetch::FAILED) return false;
    // The first frame stands still meanwhile; the skip works as in the video.
    w_.intro_frames->texture = load_texture(intro_frame_path(0), FULL_VIEW_IMAGE);
    w_.intro_frames->scale = {1, 1};
    w_.intro_frames->show();
    // No video runs here, but this flag makes end_cutscene accept a skip and keeps
    // wait_for_intro_frames going.
    cutscene_active_ = true;
    show_skip(true);
    log_line("INTRO fetching still frames");
    wait_for_intro_frames(job);
    return true;
}

// Polls the job about ten times a second until it settles or the intro is left. After a skip it
// touches nothing, because end_cutscene has already hidden the media and opened the menu.
Task Game::wait_for_intro_frames(int job) {
    WebFetch state = web_fetch_state(job);
    while (state == WebFetch::PENDING && cutscene_active_ && screen_ == Screen::INTRO) {
        co_await wait(0.1);
        state = web_fetch_state(job);
    }
    if (!cutscene_active_ || screen_ != Screen::INTRO) co_return;  // skipped meanwhile
    cutscene_active_ = false;
    // The last frame is checked again because start_intro_fallback would otherwise begin another
    // fetch.
    if (state == WebFetch::DONE && path_exists(intro_frame_path(INTRO_FRAME_COUNT - 1)) &&
        start_intro_fallback()) {
        log_line("INTRO playing: frame slideshow");
        co_return;
    }
    log_line("INTRO unavailable: the still frames could not be fetched -> menu");
    stop_intro_media();
    show_menu();
}

static_assert(Game::INTRO_FRAME_COUNT <= 32, "a bit a frame in intro_frames_refused_");

// Turns elapsed time into a frame number, so a slow tick skips frames rather than stretching the
// show. At three frames a second, 2.5 seconds gives frame 7, the file f08.jpg.
void Game::tick_intro_fallback(double delta) {
    intro_fallback_t_ += delta;
    const int frame = int(intro_fallback_t_ * INTRO_FRAME_FPS);
    if (frame >= INTRO_FRAME_COUNT) {
        end_cutscene();
        return;
    }
    if (!w_.intro_frames) return;
    const std::string path = intro_frame_path(frame);
    const TexturePtr& shown = w_.intro_frames->texture;
    const uint32_t bit = uint32_t(1) << frame;
    // Loads only on a change of frame or when the picture is not usable; the bit stops a refused
    // frame from being tried again on each tick.
    if ((!shown || shown->source() != path || !shown->loaded()) && !(intro_frames_refused_ & bit)) {
        // A frame that will not load (missing, damaged, too large) leaves
        // black for its third of a second, asked for once: the slideshow's
        // set of frames does not change while it plays.
        TexturePtr t = path_exists(path) ? load_texture(path, FULL_VIEW_IMAGE) : nullptr;
        if (!t || !t->loaded()) {
            intro_frames_refused_ |= bit;
            if (!t) log_warning("intro frame " + path + " is missing; the slideshow shows black for it");
            t = nullptr;
        }
        w_.intro_frames->texture = t;
    }
    // Grows evenly from 1 to about 1.05 over the whole show, so the halfway point is near 1.025.
    const float zoom = float(1.0 + 0.05 * intro_fallback_t_ / (INTRO_FRAME_COUNT / INTRO_FRAME_FPS));
    w_.intro_frames->scale = {zoom, zoom};
}

void Game::stop_intro_media() {
    // The flags drop first, so if stopping the player raises finished, end_cutscene finds nothing
    // to end and does not come back here.
    cutscene_active_ = false;
    intro_fallback_ = false;
    if (w_.cutscene_player) {
        w_.cutscene_player->playback.stop();
        w_.cutscene_player->hide();
    }
    if (w_.intro_frames) w_.intro_frames->hide();
    show_skip(false);
}

void Game::end_cutscene() {
    // The player, the skip button, the watchdog and the slideshow can all report an end; the first
    // one through clears both flags and later calls return here.
    if (!cutscene_active_ && !intro_fallback_) return;
    stop_intro_media();
    // A cutscene played on another screen just closes and leaves that screen in place.
    if (screen_ == Screen::INTRO) {
        log_line("INTRO ended -> menu");
        show_menu();
    }
}

// ---- the tap-to-play screen -------------------------------------------------

bool Game::needs_tap_to_start() const { return is_web() && music_ && !music_->unlocked; }

bool Game::tap_screen_visible() const { return w_.tap_screen && w_.tap_screen->is_visible_in_tree(); }

void Game::show_tap_to_start() {
    set_screen(Screen::INTRO);
    // Both fill in from the loader threads.
    TextureCache& pictures = TextureCache::shared();
    if (w_.tap_backdrop && !w_.tap_backdrop->texture)
        w_.tap_backdrop->texture = pictures.get_later(intro_frame_path(0));
    if (w_.tap_icon && !w_.tap_icon->texture)
        w_.tap_icon->texture = pictures.get_later(APP_ICON_PATH, TAP_ICON_PX, TAP_ICON_PX);
    if (w_.tap_screen) w_.tap_screen->show();
    log_line("TAP screen shown");
}

void Game::start_from_tap() {
    if (!w_.tap_screen || !w_.tap_screen->visible()) return;
    if (!late_data_loaded_) load_late_data();
    // The load may finish at once or later. If later, the screen stays up and tap_waiting_
    // remembers the tap; further taps repeat the request but not the log line.
    if (!late_data_loaded_) {  // goes on from load_late_data
        if (!tap_waiting_) log_line("TAP waits for the game's data");
        tap_waiting_ = true;
        web_show_loading_cue(true);
        return;
    }
    w_.tap_screen->hide();
    // Browsers hold sound back until a user gesture, so it is unlocked on the tap's path, before
    // the intro begins.
    if (music_ && !music_->unlocked) music_->unlock();
    intro_skip_after_ms_ = app.ticks_ms() + 700;
    log_line("TAP to play -> intro");
    if (!play_intro()) show_menu();
}

// ---- the gesture that ended the intro ---------------------------------------

int Game::intro_phase() const {
    // Gives 1 for the tap screen, 2 for a playing intro and 0 for neither. The tap screen is
    // tested first because it also sits on Screen::INTRO.
    if (tap_screen_visible()) return 1;
    return is_intro_playing() ? 2 : 0;
}

void Game::begin_swallow(const InputEvent& press) {
    using T = InputEvent::Type;
    // Forgets any earlier gesture. A key press matches neither branch below, so nothing is
    // swallowed after it.
    swallowed_ = {};
    if (press.type == T::TOUCH) {
        swallowed_.active = true;
        swallowed_.by_touch = true;
        swallowed_.finger = press.finger;
        swallowed_.touch_down = true;
    } else if (press.type == T::MOUSE_BUTTON && press.button == MouseButton::LEFT) {
        // A real mouse has no touch half; a mirrored one waits for its touch.
        swallowed_.active = true;
        swallowed_.by_touch = press.from_touch;
        swallowed_.mouse_down = true;
        // For a real mouse the touch half counts as already done, so its release alone ends the
        // gesture.
        swallowed_.touch_down = swallowed_.touch_up = !press.from_touch;
    }
}

// Returns true for an event that belongs to the remembered gesture. For a touch, begin_swallow
// records the press, the mirrored mouse press sets mouse_down, the finger's release sets touch_up,
// and the mirrored release completes both halves and ends it. The two halves may also arrive the
// other way round.
bool Game::swallow(const InputEvent& e) {
    using T = InputEvent::Type;
    SwallowedGesture& g = swallowed_;
    if (!g.active) return false;
    // The release that ends the gesture is itself still swallowed.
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
            // Another finger's release passes through, as does one whose press was not part of the
            // gesture.
            if (!g.touch_down || g.touch_up || e.finger != g.finger) return false;
            g.touch_up = true;
            return finish();
        case T::TOUCH_DRAG:
            return g.touch_down && !g.touch_up && e.finger == g.finger;
        case T::MOUSE_BUTTON:
            // A real mouse used during a touch gesture, or a mirrored one during a mouse gesture,
            // is not part of it.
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
            // Only motion mirrored from a touch is taken, and only for a touch gesture; real mouse
            // motion passes.
            return g.by_touch && e.from_touch;
        default:
            return false;
    }
    // Reached only from the two breaks: a fresh press closes the old gesture and is passed on, so
    // the player's next tap is not lost.
    g.active = false;
    return false;
}
