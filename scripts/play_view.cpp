// The machine scene: background, theme wash, aim marks, the pile in depth
// order with the claw placed among it, the claw itself, and the glass. The
// HUD, messages and effects are drawn at fixed places in the same pass.
#include <algorithm>
#include <cmath>

#include "engine/texture_cache.h"
#include "scripts/landing_cue.h"
#include "scripts/look.h"
#include "scripts/machines.h"
#include "scripts/play_view.h"
#include "scripts/prize_fall.h"

namespace {

// Scratch buffer reused every frame, so drawing allocates nothing once warm.
std::vector<Vec2>& scratch_points() {
    // One shared buffer: a second call empties the points of the first, so finish drawing with one
    // set before asking for another.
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

void PlayView::load_textures() { tex_.clear(); }

std::vector<std::string> PlayView::pictures_of(const Machine& m) {
    std::vector<std::string> paths{m.bg};
    for (const StuffieType& t : m.types) paths.push_back(t.tex);
    return paths;
}

void PlayView::hold_machine_textures(const Machine& m) {
    // The returned pointers can be dropped, because tex() keeps each picture in tex_.
    tex("bg_" + m.id);
    for (const StuffieType& t : m.types) tex(t.id);
}

void PlayView::load_machine_textures(const Machine& m) {
    TextureCache::shared().prefetch(pictures_of(m));
    // The claw's pictures stay; the rest come again when drawn.
    for (auto it = tex_.begin(); it != tex_.end();)
        it = it->first.rfind("claw", 0) == 0 ? std::next(it) : tex_.erase(it);
}

// Looks in tex_ first, then turns the key into a path: "bg" and the four claw keys are fixed
// names, "bg_" plus a machine id gives that machine's backdrop, and other keys are taken as
// stuffie type ids. The exact "bg" test does not catch "bg_..." keys.
TexturePtr PlayView::tex(const std::string& key) const {
    if (auto it = tex_.find(key); it != tex_.end()) return it->second;
    // The file behind the key, decoded now or taken from the loader threads.
    std::string path;
    if (key == "bg")
        path = "assets/bg_machine.jpg";
    else if (key == "claw" || key == "claw_hub" || key == "claw_left" || key == "claw_right")
        path = "assets/sprites/" + key + ".png";
    else if (key.rfind("bg_", 0) == 0)
        path = machines::get_machine(key.substr(3)).bg;
    else
        path = machines::find_type(key).tex;
    if (path.empty()) return nullptr;
    // Whatever the cache returns is kept, even null, and stays until the map entry is dropped. An
    // empty path returns above without leaving an entry.
    return tex_[key] = TextureCache::shared().get(path);
}

namespace {
// The pulse runs from 0 to 1, so the wash's alpha stays between 0.03 and 0.06. A machine without
// an id gets a fixed pink instead of its own neon colour.
Color backdrop_wash(const Machine& m, float pulse) {
    const Color neon = m.id.empty() ? Color(1.0f, 0.3f, 0.8f) : m.neon;
    return neon.with_alpha(0.03f + 0.03f * pulse);
}
}  // namespace

void PlayView::preload_backdrop(Canvas& c, const Machine& m, const TexturePtr& bg,
                                const Round& round) {
    // Must stay the same formula as in draw(), so that at the same round time the prepared picture
    // has the colour draw() asks for.
    const float pulse = 0.5f + 0.5f * std::sin(1.7f * float(round.time()));
    if (bg) c.preload_washed(bg, Rect{0, 0, VIEW.x, VIEW.y}, backdrop_wash(m, pulse));
}

void PlayView::draw(Canvas& c, const Round& round) {
    const Machine* machine = &round.machine();

    // Background: the machine's own picture, else the classic one.
    const std::string id = machine->id.empty() ? std::string("classic") : machine->id;
    TexturePtr bg = tex("bg_" + id);
    if (!bg) bg = tex("bg");
    // Swings between 0 and 1 about every 3.7 seconds (2 pi / 1.7) and also drives the aim mark's
    // brightness.
    const float pulse = 0.5f + 0.5f * std::sin(1.7f * float(round.time()));
    // The theme wash over it, kept with the background as one picture.
    const Color wash = backdrop_wash(*machine, pulse);
    if (bg)
        c.draw_texture_washed(bg, Rect{0, 0, VIEW.x, VIEW.y}, wash);
    else
        c.draw_rect(Rect{0, 0, VIEW.x, VIEW.y}, wash);

    const Vec2 cs = round.claw_screen();
    const float ds = float(Round::depth_scale(round.claw().z));

    // Drawn before the pile, so stuffies standing in front cover the aim marks.
    if (round.state() == Round::State::READY) {
        Vec2 aim = Round::floor_to_screen(round.claw().x, round.claw().z);
        look::soft_ellipse(c, aim, 46 * ds, 13 * ds, Color(0.3f, 0.9f, 1.0f, 0.25f + 0.15f * pulse));
        look::soft_ellipse(c, aim, 20 * ds, 6 * ds, Color(1, 1, 1, 0.35f));
    }

    // Back to front; the claw goes in once the pile reaches its depth, but
    // only while it is low enough to be among the stuffies.
    static std::vector<const RoundData::PileStuffie*> order;
    // The list keeps its memory between frames but not its pointers, which refer to this round's
    // stuffies and are collected anew each time.
    order.clear();
    for (const RoundData::PileStuffie& s : round.stuffies()) order.push_back(&s);
    // Larger z is farther away and comes first. The stable sort keeps stuffies of equal depth in
    // pile order, so they do not swap places from frame to frame.
    std::stable_sort(order.begin(), order.end(),
                     [](const RoundData::PileStuffie* a, const RoundData::PileStuffie* b) { return a->z > b->z; });
    bool claw_drawn = false;
    for (const RoundData::PileStuffie* s : order) {
        // With the claw at z 0.50, a stuffie at 0.49 is still drawn behind it, while one at 0.47
        // makes the claw go in first and then covers it. A larger claw_h means a lower claw.
        if (!claw_drawn && s->z < round.claw().z - 0.02 && round.claw_h() > 0.55) {
            draw_claw(c, round, cs, ds);
            claw_drawn = true;
        }
        draw_pile_stuffie(c, round, *s);
    }
    // Reached when the claw is high, and also when it is low but no stuffie stands in front of it.
    if (!claw_drawn) {
        // Both lie above the pile and under the claw, which hangs high then.
        if (round.state() == Round::State::READY) draw_landing_cue(c, round, cs, ds);
        draw_prize_fall(c, round);
        draw_claw(c, round, cs, ds);
    }

    draw_fx(c, round);
    draw_glass(c, round);
    draw_hud(c, round);
    // The unlock banner takes the message's place while it shows.
    if (!unlock_banner_visible()) draw_message(c, round);
    draw_confetti(c);
    draw_unlock_banner(c, round);
}

Rect PlayView::plush_rect(const RoundData::PileStuffie& s, Vec2 p, float ds) const {
    const StuffieType& type = *s.type;
    TexturePtr t = tex(type.id);
    const float size = type.size > 0 ? float(type.size) : 1.0f;
    const float h = PLUSH_PX * ds * size;
    const float aspect = (t && t->height() > 0) ? float(t->width()) / float(t->height()) : 0.8f;
    const float w = h * aspect;
    const float b = 1.5f * ds * std::sin(1.3f * float(s.wob));
    return {p.x - w / 2, p.y - h + 10 * ds + b, w, h};
}

// Serves both the pile and the claw's load; the load passes no shadow because it hangs in the air.
void PlayView::draw_plush(Canvas& c, const RoundData::PileStuffie& s, Vec2 p, float ds, bool shadow,
                          Vec2 squash) {
    const StuffieType& type = *s.type;
    TexturePtr t = tex(type.id);
    const Rect pic = plush_rect(s, p, ds);
    const float w = pic.w, h = pic.h;

    if (shadow)
        look::soft_ellipse(c, p + Vec2{0, -4 * ds}, 0.48f * w, 14 * ds, Color(0.15f, 0.0f, 0.2f, 0.45f));

    // Farther stuffies fade towards pale violet: no haze up to z 0.2, 0.28 at z 1, and never more
    // than 0.3.
    const float haze = clampf(0.35f * (float(s.z) - 0.2f), 0, 0.3f);
    const Color tint = Color::white().lerp(Color(0.75f, 0.6f, 0.95f), haze);
    // A squash keeps the picture's bottom edge where it is.
    const bool squashed = squash.x != 1 || squash.y != 1;
    // A squash of {1.2, 0.8} on a 100 by 100 picture with its bottom at 510 gives 120 by 80 with
    // its top at 430.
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
    // Placed from the unsquashed width and height, so the tag keeps its place and size while the
    // picture squashes.
    const Rect tr{p.x + 0.22f * w, p.y - 0.42f * h, 46 * ds, 28 * ds};
    c.draw_style_box(tr, tag);
    const Color text_col(tc.r * 0.65f, tc.g * 0.65f, tc.b * 0.65f, tc.a);
    text(c, {tr.x, tr.y + 21 * ds}, std::to_string(pts) + " pt", float(int(19 * ds)), text_col,
          tr.w);
}

void PlayView::draw_claw(Canvas& c, const Round& round, Vec2 cs, float ds) {
    TexturePtr whole = tex("claw");
    const float W = whole ? float(whole->width()) : 250.0f;
    const float H = whole && whole->height() > 0 ? float(whole->height()) : 250.0f;
    // Scales the whole claw picture to CLAW_PX * ds high. The prongs and hub use the same factor,
    // so the parts fit together.
    const float scale = Round::CLAW_PX * ds / H;

    const float sw = claw_sway(round);
    const Vec2 top{cs.x, Round::RAIL_Y};
    // The claw swings about the rail point straight above it, so the cable's length does not
    // change with the sway.
    const Vec2 hub_top = top + (cs - top).rotated(sw);

    // Trolley on the rail.
    const Rect trolley{top.x - 34, top.y - 14, 68, 30};
    c.draw_rect(trolley, Color(0.25f, 0.25f, 0.28f));
    c.draw_rect(Rect{trolley.x, trolley.y, trolley.w, 8}, Color(0.62f, 0.64f, 0.7f));
    c.draw_rect(trolley, Color(0.08f, 0.08f, 0.1f), false, 2);

    // Coiled cable: the waves keep their spacing whatever the cable's length.
    const Vec2 span = hub_top - top;
    const float L = span.length();
    // A cable of no length points straight down, which avoids dividing by zero.
    const Vec2 d = L > 0 ? span / L : Vec2{0, 1};
    const Vec2 n{-d.y, d.x};
    // About one point per 5 units of cable, at least 8 steps: a length of 300 gives 60. A wave is
    // about 44 units long (2 pi * 7), so each gets nearly nine points.
    const int steps = std::max(8, int(L / 5));
    std::vector<Vec2>& cable = scratch_points();
    for (int i = 0; i <= steps; ++i) {
        float f = float(i) / float(steps);
        cable.push_back(top + d * (L * f) + n * (6 * ds * std::sin(f * L / 7)));
    }
    // The wide dark line goes first and the thin bright one over it, which leaves a dark edge on
    // both sides.
    c.draw_polyline(cable, Color(0.06f, 0.06f, 0.08f), 4 * ds);
    c.draw_polyline(cable, Color(0.8f, 0.8f, 0.85f, 0.45f), 1.5f * ds);

    // The load hangs under the hub and swings with it.
    const size_t count = round.carried().size();
    for (size_t i = 0; i < count; ++i)
        draw_plush(c, round.carried()[i], load_point(round, i, count), 0.9f * ds, false);

    // Fully open is 0, the prongs as pictured; fully closed turns each by 0.32 radians, about 18
    // degrees, in opposite directions on top of the sway.
    const float close_a = 0.32f * (1.0f - float(round.claw_open()));
    const Vec2 origin = hub_top - Vec2{W / 2, 0} * scale;
    if (TexturePtr l = tex("claw_left"))
        draw_prong(c, l, origin, scale, CLAW_PIVOT, {0, CLAW_CUT}, sw - close_a);
    if (TexturePtr r = tex("claw_right"))
        draw_prong(c, r, origin, scale, {W - 125, 100}, {W / 2, CLAW_CUT}, sw + close_a);

    // Hub: the whole claw's top-centre pixel sits on hub_top.
    if (TexturePtr hub = tex("claw_hub")) {
        const float hw = float(hub->width()), hh = float(hub->height());
        // Corners in picture pixels measured from the whole claw's top centre. The hub picture
        // shares the whole picture's top-left corner, hence the -W / 2.
        const Vec2 local[4] = {{-W / 2, 0}, {hw - W / 2, 0}, {hw - W / 2, hh}, {-W / 2, hh}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = hub_top + (local[i] * scale).rotated(sw);
        c.draw_texture_quad(hub, corners);
    }
}

// The angle in radians shared by the cable, the claw and its load. The clamp limits the basic sway
// to 0.25 * 0.35, about 0.09; lifting and returning add a quick shake of up to 0.05 when
// grab_centered is 0 and none when it is 1.
float PlayView::claw_sway(const Round& round) {
    const float t = float(round.time());
    float sw = 0.25f * clampf(float(round.swing()) + 0.03f * std::sin(2.2f * t), -0.35f, 0.35f);
    if (round.state() == Round::State::LIFTING || round.state() == Round::State::RETURNING)
        sw += 0.05f * (1.0f - float(round.grab_centered())) * std::sin(9.0f * t);
    return sw;
}

// Repeats draw_claw's reckoning of hub_top; the two must change together, or the load comes away
// from the claw.
Vec2 PlayView::load_point(const Round& round, size_t i, size_t n) {
    const Vec2 cs = round.claw_screen();
    const float ds = float(Round::depth_scale(round.claw().z));
    const float sw = claw_sway(round);
    const Vec2 top{cs.x, Round::RAIL_Y};
    const Vec2 hub_top = top + (cs - top).rotated(sw);
    // Spreads the load evenly about the middle, 50 * ds apart: three stuffies sit at -50, 0 and 50
    // times ds, a single one at 0.
    const float off_x = 50 * ds * (float(i) - (float(n) - 1) / 2);
    return hub_top + Vec2{off_x, 1.12f * Round::CLAW_PX * ds}.rotated(sw);
}

// Turns one part about its pivot. Both `pivot_px` and `tex_off_px` are pixels in the whole claw
// picture, the offset being where the part's top-left lies in it. With pivot (100, 100) and offset
// (0, 60), the part's first corner is (-100, -40) from the pivot before scaling and turning, and
// the pivot itself stays put.
void PlayView::draw_prong(Canvas& c, const TexturePtr& t, Vec2 origin, float scale, Vec2 pivot_px,
                       Vec2 tex_off_px, float ang) {
    const Vec2 pivot = origin + pivot_px * scale;
    const float w = float(t->width()), h = float(t->height());
    const Vec2 q[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = pivot + ((q[i] + tex_off_px - pivot_px) * scale).rotated(ang);
    c.draw_texture_quad(t, corners);
}

void PlayView::draw_glass(Canvas& c, const Round& round) {
    // Two faint slanted streaks that read as a reflection on the pane.
    c.draw_polygon({{300, 60}, {360, 60}, {220, 700}, {170, 700}}, Color(1, 1, 1, 0.05f));
    c.draw_polygon({{380, 60}, {400, 60}, {260, 700}, {245, 700}}, Color(1, 1, 1, 0.04f));
    // The chute glows while the claw brings its load back and lets go, and during the result only
    // if something was won.
    const bool glow = round.state() == Round::State::RETURNING || round.state() == Round::State::RELEASING ||
                      (round.state() == Round::State::RESULT && round.last_result().won > 0);
    if (glow) {
        Vec2 chute = Round::floor_to_screen(Round::CHUTE.x, Round::CHUTE.z) + Vec2{0, -60};
        // The glow's alpha beats between 0.05 and 0.45, nearly twice a second.
        look::soft_ellipse(c, chute, 130, 50,
                      Color(1, 0.9f, 0.3f, 0.25f + 0.2f * std::sin(12 * float(round.time()))));
    }
}
