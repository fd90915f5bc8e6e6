// The play screen's own touch and mouse controls (the arrow pad and the
// round DROP button), the rule that keeps them clear of the window's right
// and bottom edges, the two icons the game paints itself, and the one look
// every push button of the game gets.
#include <cmath>

#include "scripts/collection_screen.h"
#include "platform/web.h"
#include "scripts/game.h"
#include "scripts/pad_fit.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr Vec2 PAD_SIZE{76, 76};
// From the pad's centre to the outer edge of a side arrow.
constexpr float PAD_REACH = 80 + 76 / 2;
constexpr float TOUCH_MIN_PX = 44;
constexpr Color PAD_COLOR{0.2f, 0.75f, 1.0f};
constexpr Color DROP_COLOR{1.0f, 0.25f, 0.55f};
constexpr float HOVER_LIGHTEN = 0.3f;

float cross(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

// ---- icons ------------------------------------------------------------------

Image Game::_arrow_image(float rot) {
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

TexturePtr Game::_arrow_texture(float rot) { return texture_from_image(_arrow_image(rot)); }

Image Game::_pause_icon_image() {
    Image img(64, 64);
    img.fill_rect(16, 14, 11, 36, Color::white());
    img.fill_rect(37, 14, 11, 36, Color::white());
    return img;
}

TexturePtr Game::_pause_icon() { return texture_from_image(_pause_icon_image()); }

// ---- looks ------------------------------------------------------------------

void Game::_style_button(ui::Button *b, Color col, float radius, float alpha) {
    if (!b) return;
    auto look = [&](Color fill) {
        ui::StyleBox s;
        s.box.bg = fill.with_alpha(alpha);
        s.box.radius = radius;
        s.box.border_width = 4;
        s.box.border = {1, 1, 1, 0.85f};
        s.box.shadow_size = 14;
        s.box.shadow = col.with_alpha(0.6f);
        s.set_margin_all(10);
        return s;
    };
    b->style_normal = look(col);
    // Hover is brighter all over, with a fully white border and a wider glow,
    // so it shows under a mouse at a glance.
    b->style_hover = look(col.lightened(HOVER_LIGHTEN));
    b->style_hover.box.border = Color::white();
    b->style_hover.box.shadow = col.lightened(HOVER_LIGHTEN).with_alpha(0.85f);
    b->style_hover.box.shadow_size = 20;
    b->style_pressed = look(col.darkened(0.25f));
    // Keyboard and gamepad focus: a thick white ring with a soft glow, outside
    // the button, over whatever look it has, like the machine cards' focus.
    b->style_focus = ui::StyleBox::ring(Color::white(), 6, 4, radius, 14);
    ui::TextLook t;
    t.color = Color::white();
    t.outline_size = 8;
    t.outline = col.darkened(0.5f);
    b->set_text_look(t);
}

ui::StyleBox Game::_glass_style(Color border) {
    ui::StyleBox s;
    s.box.bg = {0.16f, 0.06f, 0.26f, 0.9f};
    s.box.border_width = 5;
    s.box.border = border;
    s.box.radius = 28;
    s.box.shadow = border.with_alpha(0.45f);
    s.box.shadow_size = 24;
    s.set_margin_all(28);
    return s;
}

// ---- the pad and the drop button --------------------------------------------

void Game::_arrow_button(const std::string &dir, Vec2 pos, float rot) {
    if (!ui) return;
    auto *b = ui->add_new<ui::Button>();
    b->name = "pad_" + dir;
    b->set_rect({pos, PAD_SIZE});
    b->focus_mode = ui::FocusMode::NONE;
    b->icon = _arrow_texture(rot);
    b->expand_icon = true;
    _style_button(b, PAD_COLOR, 38, 0.8f);
    // Steering reads the flags every frame, so holding keeps the claw moving
    // and several arrows can be held at once.
    b->button_down.connect([this, dir] { hold[dir] = true; });
    b->button_up.connect([this, dir] { hold[dir] = false; });
    pad_buttons.push_back({b, pos, dir});
}

void Game::_build_touch_controls() {
    if (!ui) return;
    _arrow_button("back", PAD_CENTER + Vec2{-38, -118}, 0);
    _arrow_button("front", PAD_CENTER + Vec2{-38, 42}, PI);
    _arrow_button("left", PAD_CENTER + Vec2{-118, -38}, -PI / 2);
    _arrow_button("right", PAD_CENTER + Vec2{42, -38}, PI / 2);

    drop_btn = ui->add_new<ui::Button>("DROP", 40);
    drop_btn->name = "drop";
    drop_btn->set_rect({DROP_POS, DROP_SIZE});
    drop_btn->focus_mode = ui::FocusMode::NONE;
    _style_button(drop_btn, DROP_COLOR, 75, 0.92f);
    drop_btn->pressed.connect([this] { start_drop(); });
}

// ---- the layout rule --------------------------------------------------------

Vec2 Game::_touch_shift(Vec2 win, Vec2 win_pos, Rect safe) {
    Vec2 shift{0, 0};
    if (!(win.x > win.y && win.x > 0 && win.y > 0)) return shift;
    float scale = std::min(win.x / VIEW.x, win.y / VIEW.y);
    if (!(scale > 0)) scale = 1;
    // The safe area's far corner, relative to the window.
    Vec2 corner = safe.position() + safe.size() - win_pos;
    float right_inset = safe.w == 0 ? 0 : std::max(0.0f, win.x - corner.x);
    float bottom_inset = safe.h == 0 ? 0 : std::max(0.0f, win.y - corner.y);
    float room_right = (right_inset + LANDSCAPE_CLEAR_PX) / scale;
    float room_bottom = (bottom_inset + LANDSCAPE_CLEAR_PX) / scale;
    Vec2 far = DROP_POS + DROP_SIZE;
    shift.x = std::max(0.0f, far.x - (VIEW.x - room_right));
    shift.y = std::max(0.0f, far.y - (VIEW.y - room_bottom));
    return shift;
}

void Game::_layout_touch_controls() {
    if (!drop_btn) return;
    // The platform gives the safe area in window pixels, so the window's own
    // position is already taken out of it.
    // On a touch screen every button takes a finger-sized hit area
    // (44 CSS px, the window counting in CSS px on the web), however small
    // the window draws it.
    const float scale = app.view_scale();
    ui::Button::min_hit_size = web_has_touchscreen() && scale > 0 ? TOUCH_MIN_PX / scale : 0;
    const Vec2 win = app.window_size();
    touch_shift = _touch_shift(win, {0, 0}, app.safe_area());
    drop_btn->set_position(DROP_POS - touch_shift);
    const bool fit = pad_fit::wanted(win);
    for (auto &p : pad_buttons) {
        const pad_fit::Place at = fit ? pad_fit::fitted(p.base, PAD_SIZE, PAD_CENTER, PAD_REACH)
                                      : pad_fit::Place{p.base - touch_shift, 1};
        p.btn->set_position(at.pos);
        p.btn->pivot = PAD_SIZE / 2;
        p.btn->scale = {at.scale, at.scale};
    }
    // Two buttons of other screens share the right edge; they move sideways only.
    if (skip_btn) skip_btn->set_position({1040 - touch_shift.x, 30});
    if (coll_screen && coll_screen->tidy_btn)
        coll_screen->tidy_btn->set_position({1060 - touch_shift.x, 18});
}
