// Plain value types shared by every layer: points, colours, rectangles.
// All geometry is in view units (the 1280 x 720 logical view) unless noted.
#pragma once

#include <algorithm>
#include <cmath>

#include <numbers>

constexpr float VIEW_W = 1280.0f;
constexpr float VIEW_H = 720.0f;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance_to(Vec2 o) const { return (*this - o).length(); }
    Vec2 normalized() const { float l = length(); return l > 0 ? *this / l : Vec2{}; }
    // Turned by `ang` radians; positive turns clockwise on screen (y down).
    Vec2 rotated(float ang) const {
        float c = std::cos(ang), s = std::sin(ang);
        return {x * c - y * s, x * s + y * c};
    }
};

// The logical view every layer draws in.
constexpr Vec2 VIEW{VIEW_W, VIEW_H};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Multiplies r, g, b by (1 - f); opacity unchanged.
    constexpr Color darkened(float f) const { return {r * (1 - f), g * (1 - f), b * (1 - f), a}; }
    // Moves r, g, b the fraction f toward 1; opacity unchanged.
    constexpr Color lightened(float f) const {
        return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a};
    }
    constexpr Color with_alpha(float na) const { return {r, g, b, na}; }
    constexpr Color lerp(Color o, float t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr Rect(Vec2 pos, Vec2 size) : x(pos.x), y(pos.y), w(size.x), h(size.y) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr Vec2 position() const { return {x, y}; }
    constexpr Vec2 size() const { return {w, h}; }
    constexpr Vec2 center() const { return {x + w / 2, y + h / 2}; }
    constexpr Vec2 end() const { return {x + w, y + h}; }
    // Half-open: the right and bottom edges are outside.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    constexpr Rect grown(float by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
    constexpr bool intersects(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

inline float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
