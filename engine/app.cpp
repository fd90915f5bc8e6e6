// What every App shares: the view mapping and the current-app pointer.
#include "app.h"

namespace {
App* g_app = nullptr;
// Built on first use, so registering works even during static initialisation elsewhere.
std::vector<std::function<void(double)>>& frame_callbacks() {
    static std::vector<std::function<void(double)>> v;
    return v;
}
}  // namespace

// The smaller ratio fits both axes; the fallback of 1 keeps window_to_view from dividing by zero.
float App::view_scale() const {
    Vec2 w = window_size();
    float s = std::min(w.x / VIEW_W, w.y / VIEW_H);
    return s > 0 ? s : 1.0f;
}

// A 1280 x 800 window has scale 1 and offset (0, 40).
Vec2 App::view_offset() const {
    Vec2 w = window_size();
    float s = view_scale();
    return {(w.x - VIEW_W * s) * 0.5f, (w.y - VIEW_H * s) * 0.5f};
}

Vec2 App::window_to_view(Vec2 p) const { return (p - view_offset()) / view_scale(); }

App* current_app() { return g_app; }
void set_current_app(App* app) { g_app = app; }

void add_frame_callback(std::function<void(double)> fn) {
    frame_callbacks().push_back(std::move(fn));
}

void run_frame_callbacks(double delta) {
    // By index: a callback may add another.
    for (size_t i = 0; i < frame_callbacks().size(); ++i) {
        // Copied, because an added callback may reallocate the vector while this one runs.
        auto fn = frame_callbacks()[i];
        if (fn) fn(delta);
    }
}

void clear_frame_callbacks() { frame_callbacks().clear(); }
