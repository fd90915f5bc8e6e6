#include "scripts/landing_cue.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace landing_cue {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
// The aim marks' cyan, paler, so the halo reads as the same aim.
constexpr Color HALO{0.6f, 0.95f, 1.0f};

}  // namespace

void draw_halo(Canvas& c, const Rect& pic, float ds, double time) {
    const float breath = 0.75f + 0.25f * std::sin(4.0f * float(time));
    const Vec2 mid{pic.x + pic.w / 2, pic.y + pic.h * 0.55f};
    // The pictures leave a transparent margin round the toy, so a ring a
    // little inside the picture's box hugs the toy itself.
    const float rx = pic.w * 0.5f, ry = pic.h * 0.47f;
    static std::vector<Vec2> ring;
    ring.clear();
    for (int j = 0; j < 40; ++j) {
        const float a = TAU * float(j) / 40.0f;
        ring.push_back(mid + Vec2{rx * std::cos(a), ry * std::sin(a)});
    }
    // Wide and faint to narrow and bright: a soft glow with a clear edge.
    c.draw_polyline(ring, HALO.with_alpha(0.12f * breath), 16 * ds, true);
    c.draw_polyline(ring, HALO.with_alpha(0.25f * breath), 8 * ds, true);
    c.draw_polyline(ring, Color(1, 1, 1, 0.85f * breath), 3 * ds, true);
}

void draw_drop_line(Canvas& c, Vec2 from, Vec2 to, float ds, double time) {
    const float len = to.y - from.y;
    if (len <= 0) return;
    const float gap = 16 * ds;
    const float drift = std::fmod(float(time) * 24.0f * ds, gap);
    for (float d = drift; d < len; d += gap) {
        // Fades in below the claw and out at the floor.
        const float f = d / len;
        const float fade = std::clamp(std::min(f * 6, (1 - f) * 6), 0.0f, 1.0f);
        const Vec2 at{from.x + (to.x - from.x) * f, from.y + d};
        // A dark rim keeps the dots visible over the white and pink toys.
        c.draw_circle(at, 4.6f * ds, Color(0.2f, 0.05f, 0.3f, 0.35f * fade));
        c.draw_circle(at, 3.0f * ds, Color(1, 1, 1, 0.7f * fade));
    }
}

}  // namespace landing_cue
