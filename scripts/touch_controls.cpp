#include "scripts/touch_controls.h"

#include <cmath>

#include "scripts/look.h"
#include "scripts/pad_fit.h"
#include "scripts/round.h"
#include "ui/ui.h"

namespace {

constexpr Vec2 PAD_SIZE{76, 76};
// From the pad's centre to the outer edge of a side arrow.
constexpr float PAD_REACH = 80 + 76 / 2;
constexpr Color PAD_COLOR{0.2f, 0.75f, 1.0f};
constexpr Color DROP_COLOR{1.0f, 0.25f, 0.55f};
constexpr Color PAUSE_COLOR{0.75f, 0.45f, 1.0f};

// What the pad and DROP keep clear of: the glass (and its painted frame)
// at their left, the pause button above the pad, each other.
constexpr float CLEAR_OF_GLASS = Round::GLASS.x + Round::GLASS.w + 8;
constexpr float GAP = 8;
// DROP may come this close to the window's right edge (or the safe area's)
// before it is drawn smaller, and is never drawn below this many pixels.
constexpr float DROP_EDGE_MIN_PX = 24;
constexpr float DROP_MIN_PX = 66;

// How far the safe area's far corner lies inside the window's right and
// bottom edges, in window pixels; a safe area of zero width or height is no
// inset on that side.
Vec2 insets_of(Vec2 win, Vec2 win_pos, Rect safe) {
    const Vec2 corner = safe.position() + safe.size() - win_pos;
    return {safe.w == 0 ? 0 : std::max(0.0f, win.x - corner.x),
            safe.h == 0 ? 0 : std::max(0.0f, win.y - corner.y)};
}

float view_scale_of(Vec2 win) {
    const float scale = std::min(win.x / VIEW.x, win.y / VIEW.y);
    return scale > 0 ? scale : 1;
}

float cross(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

// ---- icons ------------------------------------------------------------------

Image TouchControls::arrow_image(float rot) {
    Image img(64, 64);
    const Vec2 c{32, 33};
    Vec2 t[3] = {c + Vec2{0, -22}.rotated(rot), c + Vec2{-20, 14}.rotated(rot),
                 c + Vec2{20, 14}.rotated(rot)};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            Vec2 p{float(x), float(y)};
            float d0 = cross(t[0], t[1], p), d1 = cross(t[1], t[2], p), d2 = cross(t[2], t[0], p);
            // Inside (edges included) when all three agree in sign; a small
            // tolerance keeps edge pixels of turned triangles stable.
            const float eps = 1e-3f;
            bool neg = d0 < -eps || d1 < -eps || d2 < -eps;
            bool pos = d0 > eps || d1 > eps || d2 > eps;
            if (!(neg && pos)) img.set_pixel(x, y, Color::white());
        }
    }
    return img;
}

TexturePtr TouchControls::arrow_texture(float rot) { return texture_from_image(arrow_image(rot)); }

Image TouchControls::pause_icon_image() {
    Image img(64, 64);
    img.fill_rect(16, 14, 11, 36, Color::white());
    img.fill_rect(37, 14, 11, 36, Color::white());
    return img;
}

TexturePtr TouchControls::pause_icon() { return texture_from_image(pause_icon_image()); }

// ---- the pad and the drop button --------------------------------------------

void TouchControls::arrow_button(ui::Layer& layer, const std::string& dir, Vec2 pos, float rot,
                                 const std::function<void(const std::string&, bool)>& on_hold) {
    auto* b = layer.add_new<ui::Button>();
    b->name = "pad_" + dir;
    b->set_rect({pos, PAD_SIZE});
    b->focus_mode = ui::FocusMode::NONE;
    b->icon = arrow_texture(rot);
    b->expand_icon = true;
    look::style_button(b, PAD_COLOR, 38, 0.8f);
    // Steering reads the flags every frame, so holding keeps the claw moving
    // and several arrows can be held at once.
    b->button_down.connect([on_hold, dir] { on_hold(dir, true); });
    b->button_up.connect([on_hold, dir] { on_hold(dir, false); });
    pad_.push_back({b, pos, dir});
}

void TouchControls::build(ui::Layer& layer,
                          std::function<void(const std::string& dir, bool held)> on_hold,
                          std::function<void()> on_drop) {
    arrow_button(layer, "back", PAD_CENTER + Vec2{-38, -118}, 0, on_hold);
    arrow_button(layer, "front", PAD_CENTER + Vec2{-38, 42}, PI, on_hold);
    arrow_button(layer, "left", PAD_CENTER + Vec2{-118, -38}, -PI / 2, on_hold);
    arrow_button(layer, "right", PAD_CENTER + Vec2{42, -38}, PI / 2, on_hold);

    drop_btn_ = layer.add_new<ui::Button>("DROP", 40);
    drop_btn_->name = "drop";
    drop_btn_->set_rect({DROP_POS, DROP_SIZE});
    drop_btn_->focus_mode = ui::FocusMode::NONE;
    look::style_button(drop_btn_, DROP_COLOR, 75, 0.92f);
    drop_btn_->pressed.connect(std::move(on_drop));
}

void TouchControls::build_pause_button(ui::Layer& layer, std::function<void()> on_pause) {
    pause_btn_ = layer.add_new<ui::Button>();
    pause_btn_->name = "pause";
    pause_btn_->set_rect(PAUSE_RECT);
    pause_btn_->focus_mode = ui::FocusMode::NONE;
    pause_btn_->icon = pause_icon();
    pause_btn_->expand_icon = true;
    pause_btn_->tooltip = "Pause (P / Esc / Start)";
    look::style_button(pause_btn_, PAUSE_COLOR, 34, 0.85f);
    pause_btn_->pressed.connect(std::move(on_pause));
}

void TouchControls::set_visible(bool on) {
    if (drop_btn_) drop_btn_->set_visible(on);
    for (auto& p : pad_) p.btn->set_visible(on);
}

// ---- the layout rule --------------------------------------------------------

Vec2 TouchControls::shift_for(Vec2 win, Vec2 win_pos, Rect safe) {
    Vec2 shift{0, 0};
    if (!(win.x > win.y && win.x > 0 && win.y > 0)) return shift;
    const float scale = view_scale_of(win);
    const Vec2 inset = insets_of(win, win_pos, safe);
    float room_right = (inset.x + LANDSCAPE_CLEAR_PX) / scale;
    float room_bottom = (inset.y + LANDSCAPE_CLEAR_PX) / scale;
    Vec2 far = DROP_POS + DROP_SIZE;
    shift.x = std::max(0.0f, far.x - (VIEW.x - room_right));
    shift.y = std::max(0.0f, far.y - (VIEW.y - room_bottom));
    return shift;
}

// The shift moves DROP away from the window's edges, but on a small
// landscape screen (a phone) that would push it, and the full-size pad in
// any window, over the glass. So DROP stops at the glass, and is drawn
// smaller only where it would otherwise crowd the window's edge; the pad is
// the fitted one, at the shifted height, between the pause button and DROP.
TouchControls::Placement TouchControls::place(Vec2 win, Rect safe) {
    Placement at;
    const Vec2 shift = shift_for(win, {0, 0}, safe);
    Vec2 drop = DROP_POS - shift;
    if (drop.x < CLEAR_OF_GLASS) {
        drop.x = CLEAR_OF_GLASS;
        const bool sized = win.x > 0 && win.y > 0;
        const float scale = view_scale_of(win);
        const float room =
            VIEW.x - (insets_of(win, {0, 0}, safe).x + DROP_EDGE_MIN_PX) / scale - drop.x;
        const float least = std::min(DROP_SIZE.x, DROP_MIN_PX / scale);
        if (sized && room < DROP_SIZE.x) at.drop_scale = std::max(room, least) / DROP_SIZE.x;
    }
    at.drop = {drop, DROP_SIZE * at.drop_scale};
    const float half = PAD_REACH * pad_fit::fitted_scale(PAD_REACH);
    const float highest = PAUSE_RECT.y + PAUSE_RECT.h + GAP + half;
    const float lowest = at.drop.y - GAP - half;
    at.pad_centre_y = std::max(highest, std::min(PAD_CENTER.y - shift.y, lowest));
    return at;
}

Vec2 TouchControls::layout(Vec2 win_size, Rect safe) {
    if (!drop_btn_) return shift_;
    // The platform gives the safe area in window pixels, so the window's own
    // position is already taken out of it.
    shift_ = shift_for(win_size, {0, 0}, safe);
    const Placement at = place(win_size, safe);
    // Drawn smaller about its centre, so its top-left moves back by half
    // of what it loses.
    drop_btn_->set_position(at.drop.position() - DROP_SIZE * (1 - at.drop_scale) / 2);
    drop_btn_->pivot = DROP_SIZE / 2;
    drop_btn_->scale = {at.drop_scale, at.drop_scale};
    for (auto& p : pad_) {
        const pad_fit::Place fit =
            pad_fit::fitted(p.base, PAD_SIZE, PAD_CENTER, PAD_REACH, at.pad_centre_y);
        p.btn->set_position(fit.pos);
        p.btn->pivot = PAD_SIZE / 2;
        p.btn->scale = {fit.scale, fit.scale};
    }
    return shift_;
}
