// HeadlessApp: the platform without a window, stepped by tests. A screenshot
// draws the scene once more into an offscreen software renderer.
#include "engine/app.h"
#include "capture.h"
#include "offscreen.h"
#include "engine/timer.h"

HeadlessApp::HeadlessApp(std::vector<std::string> args, Vec2 window)
    : args_(std::move(args)), window_(window), safe_{0, 0, window.x, window.y} {
    set_current_app(this);
}

HeadlessApp::~HeadlessApp() {
    // Timers and waiting coroutines belong to this run's scene; the next
    // app (the next test) starts with none.
    main_scheduler().clear();
    scene_.reset();
    main_scheduler().clear();
    if (current_app() == this) set_current_app(nullptr);
}

Scene& HeadlessApp::start(const SceneFactory& make_scene) {
    set_current_app(this);
    scene_ = make_scene(*this);
    return *scene_;
}

void HeadlessApp::send(const InputEvent& e) {
    input_map().process(e);
    if (scene_) scene_->input(e);
}

void HeadlessApp::step(double delta, Canvas* canvas) {
    ms_ += delta * 1000.0;
    run_frame_callbacks(delta);
    main_scheduler().update(delta);
    if (scene_) scene_->frame(delta);
    if (scene_ && canvas) scene_->draw(*canvas);
}

bool HeadlessApp::save_screenshot(const std::string& path) {
    if (!scene_) return false;
    Image img =
        render_offscreen(int(window_.x), int(window_.y), [this](Canvas& c) { scene_->draw(c); });
    return img.valid() && write_png(path, img);
}
