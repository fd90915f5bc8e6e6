// The machine scene: background, theme wash, aim marks, the pile in depth
// order with the claw placed among it, the claw itself, and the glass. The
// HUD, messages and effects are drawn at fixed places in the same pass.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "scripts/game.h"

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// Scratch buffers reused every frame, so drawing allocates nothing once warm.
std::vector<Vec2>& scratch_points() {
    // The same buffer serves every caller and is emptied by the next call, so finish with the
    // reference before running anything else that asks for points, such as _soft_ellipse.
    static std::vector<Vec2> pts;
    pts.clear();
    return pts;
}

Color tag_color(int pts) {
    if (pts <= 1) return {0.35f, 0.85f, 0.5f};
    if (pts == 2) return {0.3f, 0.7f, 1.0f};
    return {1.0f, 0.75f, 0.1f};
}

}  // namespace

// Looks the key up without adding it; an absent key gives null, which the callers here answer with
// a fallback or by leaving that part out.
TexturePtr Game::_tex(const std::string& key) const {
    auto it = tex.find(key);
    return it == tex.end() ? nullptr : it->second;
}

void Game::_draw_play_field(Canvas& c) {
    if (screen != Screen::PLAY) return;

    // Background: the machine's own picture, else the classic one.
    const std::string id = machine->id.empty() ? std::string("classic") : machine->id;
    TexturePtr bg = _tex("bg_" + id);
    if (!bg) bg = _tex("bg");
    if (bg) c.draw_texture_rect(bg, Rect{0, 0, VIEW.x, VIEW.y});

    const float pulse = 0.5f + 0.5f * std::sin(1.7f * float(time));
    Color neon = machine->id.empty() ? Color(1.0f, 0.3f, 0.8f) : machine->neon;
    c.draw_rect(Rect{0, 0, VIEW.x, VIEW.y}, neon.with_alpha(0.03f + 0.03f * pulse));

    const Vec2 cs = _claw_screen();
    const float ds = float(_depth_scale(claw.z));

    if (state == State::READY) {
        Vec2 aim = _floor_to_screen(claw.x, claw.z);
        _soft_ellipse(c, aim, 46 * ds, 13 * ds, Color(0.3f, 0.9f, 1.0f, 0.25f + 0.15f * pulse));
        _soft_ellipse(c, aim, 20 * ds, 6 * ds, Color(1, 1, 1, 0.35f));
    }

    // Back to front; the claw goes in once the pile reaches its depth, but
    // only while it is low enough to be among the stuffies.
    static std::vector<const PileStuffie*> order;
    // Holds pointers into stuffies, so it is refilled each frame, and stuffies must not grow or
    // shrink until the loop below is done.
    order.clear();
    for (const PileStuffie& s : stuffies) order.push_back(&s);
    // Larger z is farther away. The stable sort keeps stuffies of equal depth in their list order,
    // so they do not swap places between frames.
    std::stable_sort(order.begin(), order.end(),
                     [](const PileStuffie* a, const PileStuffie* b) { return a->z > b->z; });
    bool claw_drawn = false;
    for (const PileStuffie* s : order) {
        // With claw.z at 0.50 the claw goes in before the first stuffie nearer than 0.48; the
        // margin leaves those at nearly its own depth behind it.
        if (!claw_drawn && s->z < claw.z - 0.02 && claw_h > 0.55) {
            _draw_claw(c, cs, ds);
            claw_drawn = true;
        }
        _draw_pile_stuffie(c, *s);
    }
    // Also reached when the claw is low but no stuffie lies in front of it.
    if (!claw_drawn) {
        // Both lie above the pile and under the claw, which hangs high then.
        if (state == State::READY) _draw_landing_cue(c, cs, ds);
        _draw_prize_fall(c);
        _draw_claw(c, cs, ds);
    }

    _draw_fx(c);
    _draw_glass(c);
    _draw_hud(c);
    if (!unlock_banner_visible()) _draw_message(c);
    _draw_confetti(c);
    _draw_unlock_banner(c);
}

void Game::_soft_ellipse(Canvas& c, Vec2 center, float rx, float ry, Color col) {
    Color layer = col.with_alpha(col.a * 0.45f);
    for (int i = 0; i < 3; ++i) {
        float k = 1.0f - 0.28f * float(i);
        std::vector<Vec2>& pts = scratch_points();
        for (int j = 0; j < 24; ++j) {
            float a = TAU * float(j) / 24.0f;
            pts.push_back(center + Vec2{rx * k * std::cos(a), ry * k * std::sin(a)});
        }
        c.draw_polygon(pts, layer);
    }
}

// Centres the picture on p.x with its bottom edge 10 * ds below p.y, plus a bob of at most 1.5 *
// ds. A 200 by 400 picture comes out half as wide as tall; without a picture the ratio is 0.8, and
// a size of zero or less counts as 1.
Rect Game::_plush_rect(const PileStuffie& s, Vec2 p, float ds) const {
    const StuffieType& type = *s.type;
    TexturePtr t = _tex(type.id);
    const float size = type.size > 0 ? float(type.size) : 1.0f;
    const float h = PLUSH_PX * ds * size;
    const float aspect = (t && t->height() > 0) ? float(t->width()) / float(t->height()) : 0.8f;
    const float w = h * aspect;
    const float b = 1.5f * ds * std::sin(1.3f * float(s.wob));
    return {p.x - w / 2, p.y - h + 10 * ds + b, w, h};
}

// Squash alters only the picture; shadow and tag are measured from the unsquashed rectangle. The
// tag appears even when the picture is absent.
void Game::_draw_plush(Canvas& c, const PileStuffie& s, Vec2 p, float ds, bool shadow,
                       Vec2 squash) {
    const StuffieType& type = *s.type;
    TexturePtr t = _tex(type.id);
    const Rect pic = _plush_rect(s, p, ds);
    const float w = pic.w, h = pic.h;

    if (shadow)
        _soft_ellipse(c, p + Vec2{0, -4 * ds}, 0.48f * w, 14 * ds, Color(0.15f, 0.0f, 0.2f, 0.45f));

    // Distance tints towards violet: none up to z 0.2, 0.14 at z 0.6, and never more than 0.3.
    const float haze = clampf(0.35f * (float(s.z) - 0.2f), 0, 0.3f);
    const Color tint = Color::white().lerp(Color(0.75f, 0.6f, 0.95f), haze);
    // A squash keeps the picture's bottom edge where it is.
    const bool squashed = squash.x != 1 || squash.y != 1;
    const float bottom = pic.y + pic.h;
    const Rect dst = squashed ? Rect{p.x - w * squash.x / 2, bottom - h * squash.y, w * squash.x,
                                     h * squash.y}
                              : pic;
    if (t) c.draw_texture_rect(t, dst, tint);

    // Point tag: its colour tells the points at a glance.
    const int pts = type.points;
    const Color tc = tag_color(pts);
    BoxStyle tag;
    tag.bg = Color(1, 1, 1, 0.95f);
    tag.radius = float(int(8 * ds));
    tag.border_width = float(std::max(2, int(3 * ds)));
    tag.border = tc;
    const Rect tr{p.x + 0.22f * w, p.y - 0.42f * h, 46 * ds, 28 * ds};
    c.draw_style_box(tr, tag);
    const Color text_col(tc.r * 0.65f, tc.g * 0.65f, tc.b * 0.65f, tc.a);
    _text(c, {tr.x, tr.y + 21 * ds}, std::to_string(pts) + " pt", float(int(19 * ds)), text_col,
          tr.w);
}

// Draws from back to front: trolley, cable, load, prongs, hub. The load comes before the prongs so
// that they close over it. The whole picture is read only for its size; the parts are drawn from
// their own textures.
void Game::_draw_claw(Canvas& c, Vec2 cs, float ds) {
    TexturePtr whole = _tex("claw");
    const float W = whole ? float(whole->width()) : 250.0f;
    const float H = whole && whole->height() > 0 ? float(whole->height()) : 250.0f;
    const float scale = CLAW_PX * ds / H;

    const float sw = _claw_sway();
    const Vec2 top{cs.x, RAIL_Y};
    // Turning the rail-to-claw line about the rail keeps the cable's length, however far it sways.
    const Vec2 hub_top = top + (cs - top).rotated(sw);

    // Trolley on the rail.
    const Rect trolley{top.x - 34, top.y - 14, 68, 30};
    c.draw_rect(trolley, Color(0.25f, 0.25f, 0.28f));
    c.draw_rect(Rect{trolley.x, trolley.y, trolley.w, 8}, Color(0.62f, 0.64f, 0.7f));
    c.draw_rect(trolley, Color(0.08f, 0.08f, 0.1f), false, 2);

    // Coiled cable: the waves keep their spacing whatever the cable's length.
    const Vec2 span = hub_top - top;
    const float L = span.length();
    const Vec2 d = L > 0 ? span / L : Vec2{0, 1};
    const Vec2 n{-d.y, d.x};
    // About one point every 5 pixels: 200 pixels give 40 steps, and a short cable still gets 8.
    const int steps = std::max(8, int(L / 5));
    std::vector<Vec2>& cable = scratch_points();
    for (int i = 0; i <= steps; ++i) {
        float f = float(i) / float(steps);
        cable.push_back(top + d * (L * f) + n * (6 * ds * std::sin(f * L / 7)));
    }
    c.draw_polyline(cable, Color(0.06f, 0.06f, 0.08f), 4 * ds);
    c.draw_polyline(cable, Color(0.8f, 0.8f, 0.85f, 0.45f), 1.5f * ds);

    // The load hangs under the hub and swings with it.
    const size_t count = carried.size();
    for (size_t i = 0; i < count; ++i)
        _draw_plush(c, carried[i], _load_point(i, count), 0.9f * ds, false);

    // Fully open adds no turn; fully closed turns the prongs 0.32 radians, about 18 degrees, in
    // opposite directions.
    const float close_a = 0.32f * (1.0f - float(claw_open));
    const Vec2 origin = hub_top - Vec2{W / 2, 0} * scale;
    if (TexturePtr l = _tex("claw_left"))
        _draw_prong(c, l, origin, scale, CLAW_PIVOT, {0, CLAW_CUT}, sw - close_a);
    if (TexturePtr r = _tex("claw_right"))
        _draw_prong(c, r, origin, scale, {W - 125, 100}, {W / 2, CLAW_CUT}, sw + close_a);

    // Hub: the whole claw's top-centre pixel sits on hub_top.
    if (TexturePtr hub = _tex("claw_hub")) {
        const float hw = float(hub->width()), hh = float(hub->height());
        const Vec2 local[4] = {{-W / 2, 0}, {hw - W / 2, 0}, {hw - W / 2, hh}, {-W / 2, hh}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = hub_top + (local[i] * scale).rotated(sw);
        c.draw_texture_quad(hub, corners);
    }
}

float Game::_claw_sway() const {
    float sw = 0.25f * clampf(float(swing) + 0.03f * std::sin(2.2f * float(time)), -0.35f, 0.35f);
    if (state == State::LIFTING || state == State::RETURNING)
        sw += 0.05f * (1.0f - float(grab_centered)) * std::sin(9.0f * float(time));
    return sw;
}

// Repeats _draw_claw's hub calculation, so the two must change together or the load parts from the
// hub. Items spread evenly about the middle: one hangs at 0, three at -50, 0 and 50 times ds.
Vec2 Game::_load_point(size_t i, size_t n) const {
    const Vec2 cs = _claw_screen();
    const float ds = float(_depth_scale(claw.z));
    const float sw = _claw_sway();
    const Vec2 top{cs.x, RAIL_Y};
    const Vec2 hub_top = top + (cs - top).rotated(sw);
    const float off_x = 50 * ds * (float(i) - (float(n) - 1) / 2);
    return hub_top + Vec2{off_x, 1.12f * CLAW_PX * ds}.rotated(sw);
}

// Turns one prong about its pivot. Both pivot_px and tex_off_px, the piece's place, are in pixels
// of the whole claw picture, so at angle 0 the piece lands exactly where that picture has it.
void Game::_draw_prong(Canvas& c, const TexturePtr& t, Vec2 origin, float scale, Vec2 pivot_px,
                       Vec2 tex_off_px, float ang) {
    const Vec2 pivot = origin + pivot_px * scale;
    const float w = float(t->width()), h = float(t->height());
    const Vec2 q[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = pivot + ((q[i] + tex_off_px - pivot_px) * scale).rotated(ang);
    c.draw_texture_quad(t, corners);
}

void Game::_draw_glass(Canvas& c) {
    c.draw_polygon({{300, 60}, {360, 60}, {220, 700}, {170, 700}}, Color(1, 1, 1, 0.05f));
    c.draw_polygon({{380, 60}, {400, 60}, {260, 700}, {245, 700}}, Color(1, 1, 1, 0.04f));
    const bool glow = state == State::RETURNING || state == State::RELEASING ||
                      (state == State::RESULT && last_result.won > 0);
    if (glow) {
        Vec2 chute = _floor_to_screen(CHUTE.x, CHUTE.z) + Vec2{0, -60};
        // The alpha swings between 0.05 and 0.45, so the glow dims but never goes out.
        _soft_ellipse(c, chute, 130, 50,
                      Color(1, 0.9f, 0.3f, 0.25f + 0.2f * std::sin(12 * float(time))));
    }
}
