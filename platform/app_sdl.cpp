// The SDL2 platform: window (resizable, high-DPI), renderer, event
// translation and the frame loop. The same code runs on the desktop, in the
// browser (the loop is handed to emscripten_set_main_loop) and headless with
// SDL_VIDEODRIVER=offscreen or dummy, where the software renderer draws.
//
// Touches arrive twice: as TOUCH/TOUCH_DRAG events and, through SDL's own
// emulation, as left-button mouse events marked `from_touch`, so widgets that
// listen to the mouse work on touchscreens.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <map>
#include <thread>
#ifdef __linux__
#include <sys/resource.h>
#endif

#include "audio_sdl.h"
#include "canvas_sdl.h"
#include "memory.h"
#include "window_renderer.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/file_writer.h"
#include "engine/frame_pacer.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/picture_cache.h"
#include "engine/texture_cache.h"
#include "engine/thumbnails.h"
#include "engine/timer.h"
#include "engine/user_dir.h"
#include "engine/window_fit.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class SdlApp : public App {
public:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SdlCanvas canvas;
    std::unique_ptr<Scene> scene;
    std::vector<std::string> args;
    bool quit_ = false;
    bool headless = false;
    // Headless, nobody sees the frames: they are built every frame but only
    // rasterised for screenshots (the software renderer is slow), unless
    // GRABBLETON_HEADLESS_RASTER=1 asks for every frame.
    bool rasterize = true;
    uint64_t start_ms = 0;
    uint64_t last_counter = 0;
    uint64_t frames = 0;
    uint64_t quit_after = 0;  // GRABBLETON_QUIT_AFTER_FRAMES
    std::string quit_shot;    // GRABBLETON_QUIT_SCREENSHOT: saved just before that quit
    // GRABBLETON_STATS=1: "STATS ..." lines on standard error for the
    // benchmarks: the monotonic clock at the first present, and at the end
    // the frames drawn and what they uploaded.
    bool stats = false;
    // ... and, with the first, when each step before it ended.
    // With each, the page faults this thread has taken so far: first
    // touches of new memory are much of a first frame's cost.
    struct Mark {
        const char* what;
        int64_t ns;
        long faults;
    };
    std::vector<Mark> marks;
    void mark([[maybe_unused]] const char* what) {
#ifndef __EMSCRIPTEN__
        if (!stats) return;
        long faults = 0;
#ifdef __linux__
        rusage ru{};
        if (getrusage(RUSAGE_THREAD, &ru) == 0) faults = ru.ru_minflt + ru.ru_majflt;
#endif
        marks.push_back({what, monotonic_ns(), faults});
#endif
    }
    // GRABBLETON_FIXED_DELTA=seconds: every frame advances by exactly that,
    // so a screenshot run draws the same pictures however busy the machine.
    double fixed_delta = 0;
    bool first_presented = false;
    uint64_t presented = 0;
    int64_t last_present_ns = 0;
    int64_t shot_ns = 0;  // spent saving screenshots, which a player never waits for
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    std::map<SDL_FingerID, int> fingers;
    Vec2 last_mouse{};

    // While the game is built on a helper thread (see build_scene), the
    // window is the main thread's: what the game asks of it is answered
    // from what it was when the building began.
    std::atomic<bool> building{false};
    struct WindowCopy {
        Vec2 size, position, pixels;
    } built_for{};
    bool text_input_asked = false;  // set_text_input while building
#ifdef __EMSCRIPTEN__
    static constexpr bool is_building() { return false; }
#else
    bool is_building() const { return building; }
#endif

    Vec2 window_size() const override {
        if (is_building()) return built_for.size;
        int w = int(VIEW_W), h = int(VIEW_H);
        if (window) SDL_GetWindowSize(window, &w, &h);
        return {float(w), float(h)};
    }
    Vec2 window_position() const override {
        if (is_building()) return built_for.position;
        int x = 0, y = 0;
        if (window) SDL_GetWindowPosition(window, &x, &y);
        return {float(x), float(y)};
    }
    Vec2 pixel_size() const override {
        if (is_building()) return built_for.pixels;
        int w = 0, h = 0;
        if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return window_size();
        return {float(w), float(h)};
    }
    Rect safe_area() const override {
        // Desktop displays have no unsafe margins.
        Vec2 s = window_size();
        return {0, 0, s.x, s.y};
    }
    uint64_t ticks_ms() const override { return SDL_GetTicks64() - start_ms; }
    int64_t unix_time() const override { return int64_t(std::time(nullptr)); }
    const std::vector<std::string>& user_args() const override { return args; }
    void quit() override { quit_ = true; }
    bool quitting() const override { return quit_; }
    bool shows_frames_live() const override { return !headless && fixed_delta <= 0; }
    void set_text_input(bool on) override {
        if (is_building()) {
            text_input_asked = on;
            return;
        }
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

    bool save_screenshot(const std::string& path) override {
        if (is_building() || !renderer || !scene) return false;
        const int64_t t0 = monotonic_ns();
        struct Count {
            int64_t& total;
            int64_t t0;
            ~Count() { total += monotonic_ns() - t0; }
        } count{shot_ns, t0};
        // Draw the current state again into the back buffer and read it
        // before any present, which every renderer allows.
        canvas.set_pictures_enabled(true);
        GeometryCanvas& g = canvas.begin_frame();
        scene->draw(g);
        canvas.submit();
        canvas.set_pictures_enabled(rasterize);
        Image img = canvas.read_pixels();
        if (!img.valid()) {
            log_warning("could not save screenshot " + path);
            return false;
        }
        return write_png(path, img);
    }

    // On the desktop the game is made, and its first frame's text
    // rasterised, on a helper thread while the main thread makes the
    // renderer.
    std::thread builder;
    std::unique_ptr<Scene> built;

    void build_scene(const SceneFactory& make_scene) {
        int w = int(VIEW_W), h = int(VIEW_H), x = 0, y = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowPosition(window, &x, &y);
        built_for.size = {float(w), float(h)};
        built_for.position = {float(x), float(y)};
        // What the renderer will draw into, as long as there is none.
        SDL_GetWindowSizeInPixels(window, &w, &h);
        built_for.pixels = {float(w), float(h)};
        building = true;
        builder = std::thread([this, make_scene] {
            built = make_scene(*this);
            if (built) built->prepare_first_frame();
        });
    }

    // Waits for the game; from here the window answers for itself.
    void finish_build() {
        if (builder.joinable()) builder.join();
        if (!building) return;
        building = false;
        scene = std::move(built);
        if (text_input_asked) set_text_input(true);
    }

    // The window icon, decoded and scaled on a loader thread; set once ready.
    std::shared_future<Image> icon;

    void start_icon() {
#ifdef __EMSCRIPTEN__
        return;  // the page shows its own icon
#endif
        if (headless || !path_exists(APP_ICON_PATH)) return;
        icon = TextureCache::shared().decode_async(APP_ICON_PATH, WINDOW_ICON_PX, WINDOW_ICON_PX);
    }

    void set_icon_when_ready() {
        if (!icon.valid() || icon.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        Image img = icon.get();
        icon = {};
        set_icon(img);
    }

    void set_icon(const Image& icon) {
        if (!icon.valid() || !window) return;
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.w,
                                               icon.h, 32, icon.w * 4, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            SDL_SetWindowIcon(window, s);
            SDL_FreeSurface(s);
        }
    }

    void deliver(const InputEvent& e) {
        input_map().process(e);
        if (scene) scene->input(e);
    }

    void paused() {
        input_map().release_all();
        if (scene) scene->app_paused();
        // Saves still waiting are written now: a program in the background
        // (a phone's app, a hidden page) may be ended without another frame.
        FileWriter::shared().flush();
    }

    Vec2 mouse_to_view(int x, int y) const { return window_to_view({float(x), float(y)}); }

    void open_pad(int index) {
        if (!SDL_IsGameController(index)) return;
        SDL_GameController* gc = SDL_GameControllerOpen(index);
        if (!gc) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
        if (pads.count(id)) {
            SDL_GameControllerClose(gc);
            return;
        }
        pads[id] = gc;
        log_line(std::string("PAD connected: ") +
                 (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?"));
    }

    void close_pad(SDL_JoystickID id) {
        auto it = pads.find(id);
        if (it == pads.end()) return;
        // Let go of everything the pad held.
        for (int b = 0; b <= int(PadButton::DPAD_RIGHT); ++b)
            if (SDL_GameControllerGetButton(it->second, SDL_GameControllerButton(b)))
                deliver(InputEvent::pad_button_event(PadButton(b), false, int(id)));
        for (int a = 0; a <= int(PadAxis::TRIGGER_RIGHT); ++a)
            deliver(InputEvent::pad_axis_event(PadAxis(a), 0, int(id)));
        SDL_GameControllerClose(it->second);
        pads.erase(it);
    }

    int finger_index(SDL_FingerID f, bool create) {
        auto it = fingers.find(f);
        if (it != fingers.end()) return it->second;
        if (!create) return 0;
        int idx = 0;
        for (bool used = true; used; ++idx) {
            used = false;
            for (const auto& kv : fingers)
                if (kv.second == idx) used = true;
            if (!used) break;
        }
        fingers[f] = idx;
        return idx;
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                paused();
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (scene) scene->size_changed();
                        break;
                    // Hidden or minimised is "sent to the background"; a mere
                    // focus change only lets go of held keys. A headless run has
                    // no real window to hide, whatever its driver reports.
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!headless) paused();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        input_map().release_all();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                deliver(InputEvent::key_event(Key(ev.key.keysym.scancode), ev.type == SDL_KEYDOWN,
                                              ev.key.repeat != 0));
                break;
            case SDL_TEXTINPUT:
                deliver(InputEvent::text_event(ev.text.text));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.button > 3) break;  // side buttons
                InputEvent e = InputEvent::mouse_button(MouseButton(ev.button.button),
                                                        ev.type == SDL_MOUSEBUTTONDOWN,
                                                        mouse_to_view(ev.button.x, ev.button.y));
                e.from_touch = ev.button.which == SDL_TOUCH_MOUSEID;
                last_mouse = e.pos;
                deliver(e);
                break;
            }
            case SDL_MOUSEMOTION: {
                float s = view_scale();
                InputEvent e = InputEvent::mouse_motion(
                    mouse_to_view(ev.motion.x, ev.motion.y),
                    {float(ev.motion.xrel) / s, float(ev.motion.yrel) / s});
                e.from_touch = ev.motion.which == SDL_TOUCH_MOUSEID;
                last_mouse = e.pos;
                deliver(e);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (ev.wheel.y == 0) break;
                MouseButton b = ev.wheel.y > 0 ? MouseButton::WHEEL_UP : MouseButton::WHEEL_DOWN;
                deliver(InputEvent::mouse_button(b, true, last_mouse));
                deliver(InputEvent::mouse_button(b, false, last_mouse));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                Vec2 ws = window_size();
                Vec2 p = window_to_view({ev.tfinger.x * ws.x, ev.tfinger.y * ws.y});
                bool down = ev.type == SDL_FINGERDOWN;
                int idx = finger_index(ev.tfinger.fingerId, down);
                if (ev.type == SDL_FINGERMOTION) {
                    InputEvent e;
                    e.type = InputEvent::Type::TOUCH_DRAG;
                    e.finger = idx;
                    e.pos = p;
                    float s = view_scale();
                    e.relative = {ev.tfinger.dx * ws.x / s, ev.tfinger.dy * ws.y / s};
                    deliver(e);
                } else {
                    if (!down) fingers.erase(ev.tfinger.fingerId);
                    deliver(InputEvent::touch(idx, down, p));
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                open_pad(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                close_pad(SDL_JoystickID(ev.cdevice.which));
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (ev.cbutton.button > int(PadButton::DPAD_RIGHT)) break;
                deliver(InputEvent::pad_button_event(PadButton(ev.cbutton.button),
                                                     ev.type == SDL_CONTROLLERBUTTONDOWN,
                                                     int(ev.cbutton.which)));
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (ev.caxis.axis > int(PadAxis::TRIGGER_RIGHT)) break;
                deliver(InputEvent::pad_axis_event(
                    PadAxis(ev.caxis.axis), std::max(-1.0f, float(ev.caxis.value) / 32767.0f),
                    int(ev.caxis.which)));
                break;
            default:
                break;
        }
    }

    // What the first picture does not need waits until it is shown: the
    // full-size pictures' decoding, the audio device (tens of milliseconds
    // with a sound server) and the game controllers (a device scan). Pads already plugged in arrive as
    // CONTROLLERDEVICEADDED events on the next frame.
    void start_after_first_frame() {
        TextureCache::shared().hold_large(false);
        install_sdl_audio();
        audio_open_device();
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            log_warning(std::string("game controllers unavailable: ") + SDL_GetError());
    }

    // The game and what it left with the platform go, saves written.
    void end_game() {
        scene.reset();
        audio_shutdown();
        FileWriter::shared().flush();
        clear_frame_callbacks();
        main_scheduler().clear();
        set_current_app(nullptr);
    }

    // One turn of the loop: events, the frame step, drawing, present.
    void iterate() {
        uint64_t now = SDL_GetPerformanceCounter();
        double delta = double(now - last_counter) / double(SDL_GetPerformanceFrequency());
        last_counter = now;
        // A long stall (dragging the window, a breakpoint) is not game time.
        delta = std::clamp(delta, 0.0, 0.25);
        if (fixed_delta > 0) delta = fixed_delta;

        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle(ev);
        set_icon_when_ready();
        // Large pictures decoded by now join from the second frame: the first
        // is drawn with the small ones as soon as they are there, however
        // early the game was built and asked for the rest.
        if (frames > 0) TextureCache::shared().pump();
        run_frame_callbacks(delta);
        main_scheduler().update(delta);
        if (scene) scene->frame(delta);
        if (!first_presented) mark("frame_step");
        GeometryCanvas& g = canvas.begin_frame();
        if (scene) scene->draw(g);
        if (!first_presented) mark("draw");
        if (rasterize) {
            canvas.submit();
            if (!first_presented) mark("submit");
            SDL_RenderPresent(renderer);
            ++presented;
            if (stats) {
                last_present_ns = monotonic_ns();
                if (!first_presented) {
                    std::fprintf(stderr, "STATS first_frame_ns %lld\n", (long long)last_present_ns);
#ifndef __EMSCRIPTEN__
                    for (const Mark& m : marks)
                        std::fprintf(stderr, "STATS mark %s %lld faults %ld\n", m.what,
                                     (long long)m.ns, m.faults);
#endif
                }
                first_presented = true;
            }
        } else {
            g.end_frame();
        }
        // Saves asked for during the frame are written now, or go on in the
        // background; either way after the picture.
        FileWriter::shared().end_of_frame();
        if (frames == 0) start_after_first_frame();
        ++frames;
        if (quit_after && frames >= quit_after && !quit_) {
            if (!quit_shot.empty()) {
                if (save_screenshot(quit_shot))
                    log_line("SCREENSHOT " + quit_shot);
                else
                    set_exit_code(1);
            }
            quit_ = true;
        }
    }
};

SdlApp* g_sdl = nullptr;

void iterate_cb(void*) {
    if (!g_sdl) return;
    g_sdl->iterate();
#ifdef __EMSCRIPTEN__
    if (g_sdl->quitting()) emscripten_cancel_main_loop();
#endif
}

// Address space for the large blocks (see memory.h); pages come as used.
constexpr size_t BIG_BLOCK_REGION_BYTES = size_t(256) << 20;

bool driver_is_headless() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

#ifndef __EMSCRIPTEN__
// Before SDL starts: the environment asks for a driver without windows.
bool names_headless_driver(const char* d) {
    return d && (SDL_strcasecmp(d, "offscreen") == 0 || SDL_strcasecmp(d, "dummy") == 0);
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The page covered the game with a picture of its own (web/shell.html asks
// for a turned device), or was hidden or is being left (web/pre.js): the same
// as being sent to the background. SDL's own word for a hidden page, a
// window event, waits in the queue for a frame a hidden page may never draw.
extern "C" EMSCRIPTEN_KEEPALIVE void grabbleton_page_covered() {
    if (g_sdl) g_sdl->paused();
}
#endif

int run_app(int argc, char** argv, const SceneFactory& make_scene,
            const std::function<void()>& early) {
    const int64_t main_ns = monotonic_ns();  // for the time from exec to here
    if (int rc = 0; run_gl_probe_if_asked(rc)) return rc;
    big_blocks::start(BIG_BLOCK_REGION_BYTES);
    // The child asking what OpenGL runs on takes longer than SDL's start and
    // the window together: it starts first, unless the environment already
    // names a driver without windows.
    GlProbe gl_probe;
#ifndef __EMSCRIPTEN__
    if (!names_headless_driver(SDL_GetHint(SDL_HINT_VIDEODRIVER))) gl_probe.start();
    // Until the first picture is shown, the loader threads decode only what
    // it shows (the small copies).
    TextureCache::shared().hold_large(true);
#endif
    if (early) early();
#ifdef __EMSCRIPTEN__
    static SdlApp app;  // static: on the web the loop outlives this call
#else
    // The mixer the game's music will play on (its ring, its feeder thread)
    // is made meanwhile, ready before the game being built asks for it.
    std::jthread mixer([] { audio_mixer(); });
    SdlApp app;  // a fresh one for each call (a test program runs several)
    struct Forget {
        ~Forget() {
            g_sdl = nullptr;
            set_current_app(nullptr);
        }
    } forget;
#endif
    g_sdl = &app;
    bool dropped_separator = false;
    for (int i = 1; i < argc; ++i) {
        if (!dropped_separator && std::strcmp(argv[i], "--") == 0) {
            dropped_separator = true;
            continue;
        }
        app.args.emplace_back(argv[i]);
    }
    if (const char* q = std::getenv("GRABBLETON_QUIT_AFTER_FRAMES"); q && *q)
        app.quit_after = std::strtoull(q, nullptr, 10);
    if (const char* q = std::getenv("GRABBLETON_QUIT_SCREENSHOT"); q && *q) app.quit_shot = q;
    if (const char* q = std::getenv("GRABBLETON_STATS"); q && std::strcmp(q, "1") == 0) {
        app.stats = true;
        std::fprintf(stderr, "STATS main_ns %lld\n", (long long)main_ns);
    }
    if (const char* q = std::getenv("GRABBLETON_FIXED_DELTA"); q && *q)
        app.fixed_delta = std::clamp(std::strtod(q, nullptr), 0.0, 0.25);

    // The name the desktop sees (screensaver inhibit, audio mixers), not "My SDL application".
    SDL_SetHint(SDL_HINT_APP_NAME, "Grabbleton");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifdef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
    app.mark("args");
    // No SDL timer subsystem: nothing adds SDL timers, and starting it
    // starts a thread that SDL_Init waits to see running (on a busy
    // computer with two cores, milliseconds).
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log_warning(std::string("could not start SDL video: ") + SDL_GetError());
        return 1;
    }
    app.headless = driver_is_headless();
    if (app.headless) gl_probe.stop();
    // Headless, the software renderer draws straight into the window's
    // memory surface; without this SDL would back that surface with an
    // OpenGL texture and load a GL driver for nothing.
    if (app.headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (app.headless) {
        const char* r = std::getenv("GRABBLETON_HEADLESS_RASTER");
        app.rasterize = r && std::strcmp(r, "1") == 0;
    }

    // On a small or portrait screen the view's size would hang off its edges.
    // Headless windows keep the view's size, which the screenshots rely on;
    // in the browser the page sizes the canvas.
    int win_x = SDL_WINDOWPOS_CENTERED, win_y = SDL_WINDOWPOS_CENTERED;
    int win_w = int(VIEW_W), win_h = int(VIEW_H);
#ifndef __EMSCRIPTEN__
    SDL_Rect usable{};
    if (!app.headless && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const Rect u{float(usable.x), float(usable.y), float(usable.w), float(usable.h)};
        if (std::optional<Rect> r = initial_window_rect(u, {VIEW_W, VIEW_H})) {
            win_x = int(r->x);
            win_y = int(r->y);
            win_w = int(r->w);
            win_h = int(r->h);
        }
    }
#endif
    app.mark("sdl_init");
    app.window = SDL_CreateWindow("Grabbleton", win_x, win_y, win_w, win_h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!app.window) {
        log_warning(std::string("could not open a window: ") + SDL_GetError());
        SDL_Quit();
        return 1;
    }
    app.mark("window");
    set_current_app(&app);
    FileWriter::shared().set_mode(FileWriter::Mode::BACKGROUND);
    app.start_ms = SDL_GetTicks64();
#ifndef __EMSCRIPTEN__
    app.build_scene(make_scene);
#endif
    if (!app.headless) app.renderer = create_window_renderer(app.window, gl_probe);
    if (!app.renderer) app.renderer = SDL_CreateRenderer(app.window, -1, SDL_RENDERER_SOFTWARE);
    if (!app.renderer) {
        log_warning(std::string("could not create a renderer: ") + SDL_GetError());
#ifndef __EMSCRIPTEN__
        app.finish_build();  // the game made meanwhile goes, its saves written
        app.end_game();
#endif
        SDL_DestroyWindow(app.window);
        SDL_Quit();
        return 1;
    }
    app.mark("renderer");
    SDL_SetRenderDrawBlendMode(app.renderer, SDL_BLENDMODE_BLEND);
    app.canvas.set_renderer(app.renderer);
    // One renderer for the whole run: pictures it holds need no CPU copy.
    app.canvas.set_release_uploaded_pixels(true);
    app.canvas.set_pictures_enabled(app.rasterize);
    // Frames that are all drawn keep their pictures from the first; a headless
    // run drawing only its screenshots keeps its first one as shapes.
    app.canvas.set_keep_first_frame(app.rasterize);
#ifndef __EMSCRIPTEN__
    app.canvas.use_picture_cache(cache_dir());
#endif
    if (app.shows_frames_live()) {
        app.canvas.set_picture_budget_ms(4);
        app.canvas.set_layers_ahead(true);
    }
    app.mark("setup");
#ifdef __EMSCRIPTEN__
    app.scene = make_scene(app);  // no threads here: made once the renderer is
#else
    app.finish_build();
#endif
    app.mark("game_built");
    app.start_icon();
    app.last_counter = SDL_GetPerformanceCounter();

#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop_arg(iterate_cb, nullptr, 0, 1);
    return 0;
#else
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(app.renderer, &info);
    // SDL's software renderer claims vsync and at most sleeps whole
    // milliseconds after the display's rate, none when the display has none
    // (Xvfb): the loop keeps to 60 frames a second itself.
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                       (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    FramePacer pacer(1.0 / 60.0);
    const double freq = double(SDL_GetPerformanceFrequency());
    while (!app.quitting()) {
        const int64_t shot_before = app.shot_ns;
        iterate_cb(nullptr);
        // Time spent saving screenshots is no game time either: the next
        // frame's step leaves it out, as a player's game would not have it.
        const double shot_s = double(app.shot_ns - shot_before) / 1e9;
        app.last_counter += uint64_t(shot_s * freq);
        if (!vsync || app.headless) {
            pacer.skip(shot_s);
            const double wait = pacer.wait_after(double(SDL_GetPerformanceCounter()) / freq);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    if (app.stats) {
        const SdlCanvas::UploadStats& st = app.canvas.upload_stats();
        std::fprintf(stderr,
                     "STATS frames %llu atlas_upload_frames %llu atlas_upload_bytes %llu "
                     "texture_upload_bytes %llu presented %llu last_frame_ns %lld screenshot_ns %lld\n",
                     (unsigned long long)st.frames,
                     (unsigned long long)st.frames_with_atlas_uploads,
                     (unsigned long long)st.atlas_bytes, (unsigned long long)st.texture_bytes,
                     (unsigned long long)app.presented, (long long)app.last_present_ns,
                     (long long)app.shot_ns);
        std::fprintf(stderr, "STATS pictures_from_cache %llu\n",
                     (unsigned long long)app.canvas.pictures_from_cache());
    }
    app.end_game();
    for (auto& [id, gc] : app.pads) SDL_GameControllerClose(gc);
    app.pads.clear();
    app.canvas.set_renderer(nullptr);
    SDL_DestroyRenderer(app.renderer);
    SDL_DestroyWindow(app.window);
    app.renderer = nullptr;
    app.window = nullptr;
    SDL_Quit();
    return app.exit_code();
#endif
}
