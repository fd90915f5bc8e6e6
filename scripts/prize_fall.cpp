#include "scripts/prize_fall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace prize_fall {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Ease-in from a standstill: the distance covered grows with the square of
// the time, as in a free fall.
Vec2 falling(Vec2 start, Vec2 end, float u) {
    const float k = u * u;
    return {start.x + (end.x - start.x) * u, start.y + (end.y - start.y) * k};
}

// A quick flatten-and-recover over SQUASH_SEC; u from 0 to 1.
Vec2 squash_at(float u, float depth) {
    const float s = std::sin(PI * std::clamp(u, 0.0f, 1.0f));
    return {1 + 0.7f * depth * s, 1 - depth * s};
}

}  // namespace

Pose into_chute(Vec2 start, Vec2 mouth, double t) {
    Pose p;
    if (t < 0) return p;
    const double fall = CHUTE_FALL_SEC, squash = fall + SQUASH_SEC, gone = squash + SINK_SEC;
    if (t >= gone) return p;
    p.visible = true;
    if (t < fall) {
        p.foot = falling(start, mouth, float(t / fall));
        return p;
    }
    // On the rim: flatten, then drop through the mouth, which hides it. A
    // picture's bottom edge sits a little below its foot, so the cut does too.
    p.clip_bottom = mouth.y + 12;
    if (t < squash) {
        p.foot = mouth;
        p.squash = squash_at(float((t - fall) / SQUASH_SEC), 0.22f);
        return p;
    }
    const float u = float((t - squash) / SINK_SEC);
    // Deep enough by the end that the tallest prize has gone through.
    p.foot = {mouth.x, mouth.y + 220.0f * u * u};
    p.squash = {1.0f - 0.1f * u, 1.0f + 0.05f * u};
    return p;
}

double slip_fall_sec(Vec2 start, Vec2 land) {
    const float drop = std::max(0.0f, land.y - start.y);
    return std::clamp(double(std::sqrt(2 * drop / GRAVITY)), 0.12, 0.45);
}

Pose onto_pile(Vec2 start, Vec2 land, double t) {
    Pose p;
    p.visible = true;
    p.foot = land;
    if (t < 0) {
        p.foot = start;
        return p;
    }
    const double fall = slip_fall_sec(start, land);
    if (t < fall) {
        p.foot = falling(start, land, float(t / fall));
        return p;
    }
    p.squash = squash_at(float((t - fall) / SQUASH_SEC), 0.15f);
    return p;
}

}  // namespace prize_fall
