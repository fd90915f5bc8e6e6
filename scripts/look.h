// The game's shared looks: outlined text, the neon and stat panels of the
// HUD, claw slashes, the soft shadow ellipse, the push-button and glass
// styles and the centred label every panel uses. Screens and the play view
// draw with these so that one change restyles every screen.
#pragma once

#include <string>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/types.h"
#include "ui/ui.h"

namespace look {

// Text at a baseline; centred in `span` when span > 0, outlined when the
// outline colour is not transparent. Draws nothing without a font.
void text(Canvas& c, const FontPtr& font, Vec2 pos, const std::string& text, float size,
          Color col, float span = -1, Color outline = Color::transparent(),
          float thickness = 8);
// A rounded, glowing, half-transparent panel.
void neon_panel(Canvas& c, const Rect& r, Color border);
// A neon panel with a small label over a large outlined value.
void stat(Canvas& c, const FontPtr& font, const Rect& r, const std::string& label,
          const std::string& value, Color col);
// `count` curved claw marks from origin along `angle`, `gap` apart.
void claw_slashes(Canvas& c, Vec2 origin, float length, Color col, int count = 3,
                  float gap = 20, float angle = -1.05f);
// Three stacked translucent ellipses: a shadow or glow with a soft edge.
void soft_ellipse(Canvas& c, Vec2 center, float rx, float ry, Color col);

// The one look of every push button: a fill with a white rim and a glow.
void style_button(ui::Button* b, Color col, float radius, float alpha);
// The dark glass of the game's panels, rimmed with `border`.
ui::StyleBox glass_style(Color border);
// A widget over the whole view, dimmed, catching every pointer, added to parent.
ui::Widget* full_view_overlay(ui::Widget& parent, const char* name, Color dim_color);
// A centred label added to parent.
ui::Label* label(ui::Widget* parent, const std::string& text, float size, Color col,
                 float outline_size = 0, Color outline = Color::transparent());

}  // namespace look
