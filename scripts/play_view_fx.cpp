// Themed particles inside the glass and the confetti of wins, unlocks and
// goals. Every random value comes from the game's rng, in a fixed order, so
// that seeded demo games repeat frame for frame.
#include <cmath>

#include "scripts/machines.h"
#include "scripts/play_view.h"

namespace {

// HSV (all 0..1) to RGB.
Color hsv(float h, float s, float v, float a) {
    // Only the fraction of the hue counts, so 1.25 acts as 0.25 and the sector i stays in 0 to 5.
    h = h - std::floor(h);
    float i = std::floor(h * 6.0f);
    float f = h * 6.0f - i;
    // p is the lowest channel, q falls and t rises across a sector. The blue laser hue 0.6 with s
    // 0.75 and v 1 gives i 3, f 0.6, p 0.25 and q 0.55, so (0.25, 0.55, 1).
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (int(i) % 6) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

// Tests the centre point alone, so a particle near the edge is drawn whole or not at all.
bool in_glass(Vec2 p) { return Round::GLASS.contains(p); }

// burst() indexes this with i % 6, so the length and that modulus must change together.
const Color CONFETTI_PALETTE[6] = {
    {1, 0.3f, 0.4f}, {1, 0.85f, 0.1f}, {0.3f, 0.8f, 1},
    {0.5f, 1, 0.4f}, {0.8f, 0.5f, 1},  {1, 0.6f, 0.2f},
};

}  // namespace

// An unknown or empty kind gives 0, which draw_fx takes as nothing to draw. A new kind needs a
// count here as well as its branches in update_fx and draw_fx.
int PlayView::fx_want(const std::string& kind) {
    if (kind == "snow") return 70;
    if (kind == "bubbles") return 26;
    if (kind == "leaves") return 10;
    if (kind == "stars") return 30;
    if (kind == "heroes") return 14;
    if (kind == "bats") return 7;
    if (kind == "lasers") return 6;
    return 0;
}

// note_falls compares the claw's load with the one kept from the previous call, so this must run
// once for each tick or a slip or an award goes unnoticed.
void PlayView::update(double delta, const Round& round) {
    note_falls(round);
    update_confetti(delta);
    update_fx(delta, round.machine());
}

// Particles do not record their kind: any left over from another machine would be moved and drawn
// as the new machine's effect. The next update fills the set again.
void PlayView::clear_effects() {
    fx_.clear();
    confetti_.clear();
}

// Both clocks count up from 0 and are never stopped. Running before the tick lets a message said
// during the tick be drawn at time 0, at its full pop size.
void PlayView::advance_clocks(double delta) {
    msg_t_ += delta;
    banner_t_ += delta;
}

void PlayView::say(const std::string& text, const std::string& sub, Color col) {
    msg_ = text;
    msg_sub_ = sub;
    msg_color_ = col;
    msg_t_ = 0;
}

void PlayView::show_banner(const std::string& machine_id) {
    banner_id_ = machine_id;
    banner_t_ = 0;
}

// Tops the set up, moves it, then drops what has left, so a particle dropped in this call is
// replaced in the next one.
void PlayView::update_fx(double delta, const Machine& machine) {
    const std::string& kind = machine.fx;
    if (kind.empty()) return;
    const Rect& g = Round::GLASS;
    const float left = g.x, right = g.x + g.w, top = g.y, bottom = g.y + g.h;
    const size_t want = size_t(fx_want(kind));

    while (fx_.size() < want) {
        FxParticle n;
        // x and y are drawn for every kind, even where a branch below replaces them. Leaving out
        // an unused draw would shift all later values of a seeded game.
        float x = float(rng_.randf_range(left, right));
        float y = float(rng_.randf_range(top, bottom));
        if (kind == "bubbles" || kind == "heroes") {
            // Risers start hidden up to 300 below the glass and drift in one by one. The removal
            // limit of 320 below keeps them alive until then.
            y = bottom + float(rng_.randf_range(0, 300));
        } else if (kind == "bats" || kind == "lasers") {
            // Flyers start 10 to 400 outside either side, which staggers their entry and stays
            // within the removal limit of 420.
            if (rng_.randf() < 0.5)
                x = left - float(rng_.randf_range(10, 400));
            else
                x = right + float(rng_.randf_range(10, 400));
            y = float(rng_.randf_range(top + 20, top + 0.45 * g.h));
        } else if (kind == "snow" || kind == "leaves") {
            // When one or two are missing, the new ones enter from just above the glass. On the
            // first fill of 70 flakes only the last two do, and the rest are spread over the whole
            // height.
            if (fx_.size() + 2 >= want) y = top - 10;
        }
        n.p = {x, y};
        // Heads towards the middle, so flyers that start outside cross the glass. Only bats and
        // lasers read it.
        n.dir = x < g.center().x ? 1 : -1;
        n.hue = rng_.randf() < 0.5 ? 0.6f : 0.0f;
        // One factor sets both size and speed for the moving kinds, so bigger flakes also fall
        // faster.
        n.s = float(rng_.randf_range(0.5, 1.0));
        n.ph = float(rng_.randf() * TAU);
        // Only stars count this down. For the other kinds it stays positive and never causes
        // removal.
        n.life = float(rng_.randf_range(2.0, 5.0));
        fx_.push_back(n);
    }

    const float d = float(delta);
    for (FxParticle& q : fx_) {
        q.ph += d;
        if (kind == "snow") {
            // The sine is a speed, not an offset: the sway reaches about 18 / 1.3, or 14 pixels,
            // to each side.
            q.p.x += 18 * std::sin(1.3f * q.ph) * d;
            q.p.y += 45 * q.s * d;
        } else if (kind == "bubbles") {
            q.p.x += 22 * std::sin(2 * q.ph) * d;
            q.p.y -= 70 * q.s * d;
        } else if (kind == "leaves") {
            q.p.x += 40 * std::sin(1.1f * q.ph) * d;
            q.p.y += 38 * q.s * d;
        } else if (kind == "stars") {
            q.life -= d;
        } else if (kind == "heroes") {
            q.p.x += 25 * std::sin(1.5f * q.ph) * d;
            q.p.y -= 55 * q.s * d;
        } else if (kind == "bats") {
            q.p.x += 90 * q.s * float(q.dir) * d;
            q.p.y += 30 * std::sin(3 * q.ph) * d;
        } else if (kind == "lasers") {
            q.p.x += 520 * q.s * float(q.dir) * d;
        }
    }

    const bool sideways = kind == "bats" || kind == "lasers";
    // Flyers go by x alone, the rest by height and life. Snow and leaves fall on to 320 below the
    // glass before they are replaced, so fewer than the wanted count are in sight at once.
    std::erase_if(fx_, [&](const FxParticle& q) {
        if (sideways) return !(q.p.x > left - 420 && q.p.x < right + 420);
        return !(q.p.y < bottom + 320 && q.p.y > top - 20 && q.life > 0);
    });
}

void PlayView::burst(Vec2 at, int count) {
    for (int i = 0; i < count; ++i) {
        ConfettiPiece c;
        // y grows downwards, so these angles, -171 to -9 degrees, all throw the piece upwards.
        float a = float(rng_.randf_range(-0.95 * PI, -0.05 * PI));
        float speed = float(rng_.randf_range(250, 650));
        c.p = at;
        c.v = Vec2{std::cos(a), std::sin(a)} * speed;
        // The colour follows the index and uses up no random value.
        c.c = CONFETTI_PALETTE[i % 6];
        c.r = float(rng_.randf() * TAU);
        c.w = float(rng_.randf_range(-8, 8));
        c.life = float(rng_.randf_range(1.4, 2.4));
        c.sz = float(rng_.randf_range(6, 12));
        confetti_.push_back(c);
    }
}

void PlayView::update_confetti(double delta) {
    const float d = float(delta);
    for (ConfettiPiece& c : confetti_) {
        // Drag and gravity together let the falling speed approach 700 / 0.9, about 778 pixels a
        // second.
        c.v = c.v * (1 - 0.9f * d) + Vec2{0, 700} * d;
        c.p += c.v * d;
        c.r += c.w * d;
        c.life -= d;
    }
    std::erase_if(confetti_, [](const ConfettiPiece& c) { return c.life <= 0; });
}

// Draws the particles first and the fixed lights over them. It takes nothing from rng_, so the
// number of frames drawn cannot change a seeded game.
void PlayView::draw_fx(Canvas& cv, const Round& round) {
    const std::string& kind = round.machine().fx;
    if (fx_want(kind) == 0) return;
    const Rect& g = Round::GLASS;
    const float left = g.x, right = g.x + g.w, top = g.y;
    // One outline buffer for every particle, so a frame allocates nothing.
    static std::vector<Vec2> scratch;

    for (const FxParticle& q : fx_) {
        if (!in_glass(q.p)) continue;
        if (kind == "snow") {
            cv.draw_circle(q.p, 2 + 3 * q.s, Color(1, 1, 1, 0.75f));
        } else if (kind == "bubbles") {
            cv.draw_arc(q.p, 4 + 7 * q.s, 0, TAU, 16, Color(0.7f, 0.9f, 1, 0.6f), 2);
            cv.draw_circle(q.p + Vec2{-2 * q.s, -2 * q.s}, 1.5f * q.s, Color(1, 1, 1, 0.8f));
        } else if (kind == "leaves") {
            std::vector<Vec2>& pts = scratch;
            pts.clear();
            // A leaf is an eight-point ellipse turned by its phase, one full turn in about 6.3
            // seconds.
            float sc = 0.8f + q.s;
            for (int j = 0; j < 8; ++j) {
                float a = TAU * float(j) / 8;
                pts.push_back(q.p + Vec2{9 * std::cos(a), 4 * std::sin(a)}.rotated(q.ph) * sc);
            }
            cv.draw_polygon(pts, Color(0.4f, 0.8f, 0.3f, 0.8f));
        } else if (kind == "stars") {
            // The twinkle is capped by the remaining life during the last second, so a star is
            // dark by the time it is removed.
            float tw = clampf(std::min(q.life, 1.0f) * (0.5f + 0.5f * std::sin(4 * q.ph)), 0, 1);
            float a = 3 + 5 * q.s;
            Color col(1, 1, 0.8f, tw);
            cv.draw_line(q.p - Vec2{a, 0}, q.p + Vec2{a, 0}, col, 2);
            cv.draw_line(q.p - Vec2{0, a}, q.p + Vec2{0, a}, col, 2);
            cv.draw_circle(q.p, 1.5f + q.s, Color(1, 1, 1, tw));
        } else if (kind == "heroes") {
            std::vector<Vec2>& pts = scratch;
            pts.clear();
            for (int k = 0; k < 10; ++k) {
                float ang = -PI / 2 + float(k) * PI / 5 + 0.8f * q.ph;
                // Even points lie on the outer radius and odd ones on the inner, which makes a
                // five-pointed star.
                float dist = (k % 2 == 0) ? 6 + 6 * q.s : 2.6f + 2.6f * q.s;
                pts.push_back(q.p + Vec2{std::cos(ang), std::sin(ang)} * dist);
            }
            static const Color HERO_COLS[3] = {
                {1, 0.85f, 0.2f, 0.8f}, {1, 0.3f, 0.25f, 0.8f}, {0.35f, 0.6f, 1, 0.8f}};
            // The colour is derived from the size, which never changes, so a star keeps it for
            // life: s 0.75 gives 75 % 3 = 0, the first one.
            cv.draw_polygon(pts, HERO_COLS[int(100 * q.s) % 3]);
        } else if (kind == "bats") {
            // The flap moves only the wing tip, the second point of the outline below.
            float f = 6 * q.s * std::sin(14 * q.ph);
            float b = 0.7f + 0.6f * q.s;
            Color dark(0.12f, 0.02f, 0.16f, 0.85f);
            cv.draw_circle(q.p, 6 * b, dark);
            for (float sg : {-1.0f, 1.0f}) {
                std::vector<Vec2>& wing = scratch;
                wing.assign(
                    {{4 * sg, -2}, {20 * sg, -8 - f}, {16 * sg, 2}, {10 * sg, 0}, {6 * sg, 4}});
                for (Vec2& w : wing) w = q.p + w * b;
                cv.draw_polygon(wing, dark);
            }
            Color amber(1, 0.7f, 0.15f, 0.85f);
            cv.draw_circle(q.p + Vec2{-2.2f * b, -b}, 1.3f * b, amber);
            cv.draw_circle(q.p + Vec2{2.2f * b, -b}, 1.3f * b, amber);
        } else if (kind == "lasers") {
            Color col = hsv(q.hue, 0.75f, 1.0f, 0.35f);
            // The tail trails behind the direction of flight, 30 to 60 pixels long. The wide
            // coloured line goes first so the thin white core lies on top.
            Vec2 tail = q.p + Vec2{-60 * q.s * float(q.dir), 0};
            cv.draw_line(q.p, tail, col, 9 * q.s);
            cv.draw_line(q.p, tail, Color(1, 1, 1, 0.9f), 2.5f * q.s);
        }
    }

    if (kind == "lasers") {
        for (int i = 0; i < 18; ++i) {
            // Multiples wrapped by the remainder scatter the dots without random values, so each
            // keeps its place from frame to frame.
            float x = left + std::fmod(97.0f * float(i), g.w);
            float y = top + 40 + std::fmod(53.0f * float(i), 0.4f * g.h);
            cv.draw_circle({x, y}, 1.6f,
                           Color(1, 1, 1, 0.35f + 0.35f * std::sin(2.5f * float(round.time()) + float(i))));
        }
        float glow = 0.5f + 0.2f * std::sin(3 * float(round.time()));
        float y = Round::RAIL_Y + 24;
        float cx = g.center().x;
        cv.draw_line({left + 20, y}, {cx - 10, y}, Color(0.3f, 0.5f, 1, 0.5f * glow), 10);
        cv.draw_line({cx + 10, y}, {right - 20, y}, Color(1, 0.25f, 0.25f, 0.5f * glow), 10);
        cv.draw_line({left + 20, y}, {right - 20, y}, Color(1, 1, 1, 0.6f * glow), 2);
    } else if (kind == "snow") {
        static const Color LIGHTS[4] = {
            {1, 0.2f, 0.2f}, {0.2f, 1, 0.3f}, {1, 0.85f, 0.2f}, {0.3f, 0.6f, 1}};
        for (int i = 0; i < 22; ++i) {
            // 22 bulbs leave 21 gaps, so the first and last hang 20 inside the glass edges.
            float x = left + 20 + float(i) * (g.w - 40) / 21;
            float y = Round::RAIL_Y + 22 + 5 * std::sin(0.9f * float(i));
            // A copy, because the alpha set next must not change the shared table.
            Color c = LIGHTS[i % 4];
            c.a = 0.55f + 0.45f * std::sin(3 * float(round.time()) + float(i));
            cv.draw_circle({x, y}, 5, c);
        }
    }
}

void PlayView::draw_confetti(Canvas& cv) {
    static std::vector<Vec2> pts;
    for (const ConfettiPiece& c : confetti_) {
        // sz is half the length and sz / 2 half the width: a size of 10 gives a piece of 20 by 10.
        Vec2 corners[4] = {
            {-c.sz, -c.sz / 2}, {c.sz, -c.sz / 2}, {c.sz, c.sz / 2}, {-c.sz, c.sz / 2}};
        pts.clear();
        for (Vec2 o : corners) pts.push_back(c.p + o.rotated(c.r));
        Color col = c.c;
        // Opaque until the last second of life, then fades to nothing.
        col.a = clampf(c.life, 0, 1);
        cv.draw_polygon(pts, col);
    }
}
