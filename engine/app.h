// The running program as the game sees it: the window scaled to the
// 1280 x 720 view (uniform scale, centred, letterboxed), the frame loop, the
// command line, clocks and quitting. Two implementations exist: the SDL one
// (desktop, web, and headless with SDL_VIDEODRIVER=offscreen/dummy) and
// HeadlessApp (tests: no SDL at all, stepped by hand).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "input.h"
#include "types.h"

class App;

// The program's main scene. The platform creates it once, then every frame:
// processes events (each through input_map(), then scene.input), advances
// the main scheduler, calls frame(delta), then draw(canvas), and presents.
class Scene {
public:
    virtual ~Scene() = default;
    virtual void input(const InputEvent& e) = 0;
    virtual void frame(double delta) = 0;
    virtual void draw(Canvas& canvas) = 0;
    // The window changed size (pixels); the view mapping is already updated.
    virtual void size_changed() {}
    // The program was sent to the background (window hidden / page hidden).
    virtual void app_paused() {}
    // Once, right after it is made and before the first frame, perhaps on
    // the thread that made it while the window is still being set up: work
    // the first frame would do that needs no renderer.
    virtual void prepare_first_frame() {}
};

class App {
public:
    virtual ~App() = default;
    // Window size and position in screen pixels.
    virtual Vec2 window_size() const = 0;
    virtual Vec2 window_position() const = 0;
    // The drawing's size in pixels (larger than the window on a high-DPI screen).
    virtual Vec2 pixel_size() const { return window_size(); }
    // The display's safe area in window pixels (the whole window when none).
    virtual Rect safe_area() const = 0;
    // Pixels per view unit, and where the view sits in the window.
    float view_scale() const;
    Vec2 view_offset() const;
    // A point in window pixels (as window_size counts them) in view units.
    Vec2 window_to_view(Vec2 p) const;
    // Milliseconds since start, and Unix time in seconds.
    virtual uint64_t ticks_ms() const = 0;
    virtual int64_t unix_time() const = 0;
    // Arguments after the program name (a "--" separator is dropped).
    virtual const std::vector<std::string>& user_args() const = 0;
    virtual void quit() = 0;
    virtual bool quitting() const = 0;
    // What the program exits with once its loop ends: 0 unless something
    // that must not pass silently (a picture not written) set it.
    void set_exit_code(int code) { exit_code_ = code; }
    int exit_code() const { return exit_code_; }
    // The last presented frame as PNG (parents created). False on failure.
    virtual bool save_screenshot(const std::string& path) = 0;
    // On-screen keyboard / IME text input on or off.
    virtual void set_text_input(bool) {}
    // Frames go to a player as they come, on the clock (a real window): a
    // new screen may then wait a frame or two for its pictures rather than
    // stall one. Headless and fixed-step runs wait inside the frame, so
    // every run draws the same frames.
    virtual bool shows_frames_live() const { return false; }

private:
    int exit_code_ = 0;
};

// The running app (set by run_app / HeadlessApp).
App* current_app();
void set_current_app(App* app);

// Calls made every frame with the elapsed seconds, after the events and
// before the scheduler and the scene's frame step (audio and video pumps).
void add_frame_callback(std::function<void(double)> fn);
void run_frame_callbacks(double delta);
void clear_frame_callbacks();

using SceneFactory = std::function<std::unique_ptr<Scene>(App&)>;

// Runs the program: window, loop, until quit. Returns the exit code.
// `early` runs before SDL starts, in the game's own process only: work that
// needs no window (starting decodes) overlaps opening one.
int run_app(int argc, char** argv, const SceneFactory& make_scene,
            const std::function<void()>& early = {});

// A test platform with no window and no SDL: the test drives frames.
class HeadlessApp : public App {
public:
    explicit HeadlessApp(std::vector<std::string> args = {}, Vec2 window = {VIEW_W, VIEW_H});
    ~HeadlessApp() override;
    Vec2 window_size() const override { return window_; }
    Vec2 window_position() const override { return {0, 0}; }
    Rect safe_area() const override { return safe_; }
    uint64_t ticks_ms() const override { return uint64_t(ms_); }
    int64_t unix_time() const override { return unix_; }
    const std::vector<std::string>& user_args() const override { return args_; }
    void quit() override { quit_ = true; }
    bool quitting() const override { return quit_; }
    bool save_screenshot(const std::string& path) override;
    bool shows_frames_live() const override { return live_; }

    // Test controls
    // As a real window: screens may wait a frame or two for their pictures.
    void set_frames_live(bool on) { live_ = on; }
    void set_window_size(Vec2 s) { window_ = s; if (safe_auto_) safe_ = {0, 0, s.x, s.y}; }
    void set_safe_area(Rect r) { safe_ = r; safe_auto_ = false; }
    void set_unix_time(int64_t t) { unix_ = t; }
    void set_args(std::vector<std::string> a) { args_ = std::move(a); }
    // Creates the scene; it becomes the main scene.
    Scene& start(const SceneFactory& make_scene);
    Scene* scene() { return scene_.get(); }
    // One frame: input_map().process + scene.input for each event, the
    // scheduler, frame(delta), then draw onto `canvas` if given (a
    // recording canvas, or none).
    void step(double delta, Canvas* canvas = nullptr);
    // Sends one event as the platform would.
    void send(const InputEvent& e);

private:
    std::vector<std::string> args_;
    Vec2 window_;
    Rect safe_;
    bool safe_auto_ = true;
    double ms_ = 0;
    int64_t unix_ = 1767000000;
    bool quit_ = false;
    bool live_ = false;
    std::unique_ptr<Scene> scene_;
};
