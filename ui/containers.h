// Panels and auto-layout containers.
//
// Panel: draws a StyleBox; its children keep the positions they were given.
// PanelContainer: draws a StyleBox and fits its children into the box's
//   content area (its margins), growing to hold their minimum sizes.
// Row / Column: stack their visible children side by side or top to bottom
//   with a spacing, each at its minimum size along the stacking axis (spare
//   room goes to children with h_expand / v_expand, else it is placed by
//   `align`); across it, each child follows its own h_flag / v_flag.
#pragma once

#include "ui/style.h"
#include "ui/widget.h"

namespace ui {

// Places a child of minimum size `min` inside `cell` by its flags.
Rect place_in_cell(const Rect& cell, Vec2 min, SizeFlag h, SizeFlag v);

class Panel : public Widget {
public:
    explicit Panel(StyleBox s = StyleBox::none()) : style(std::move(s)) {}
    StyleBox style;
    void draw_self(Canvas& c) override { style.draw(c, Rect({0, 0}, size_)); }
};

class PanelContainer : public Widget {
public:
    explicit PanelContainer(StyleBox s = StyleBox::none()) : style(std::move(s)) {}
    StyleBox style;
    Vec2 get_minimum_size() const override;
    void layout_children() override;
    void draw_self(Canvas& c) override { style.draw(c, Rect({0, 0}, size_)); }
};

enum class Align { BEGIN, CENTER, END };

class BoxContainer : public Widget {
public:
    BoxContainer(bool vertical, float spacing) : vertical(vertical), spacing(spacing) {
        mouse_filter = MouseFilter::PASS;
    }
    bool vertical;
    float spacing;
    Align align = Align::BEGIN;
    Vec2 get_minimum_size() const override;
    void layout_children() override;
};

class Row : public BoxContainer {
public:
    explicit Row(float spacing = 4) : BoxContainer(false, spacing) {}
};

class Column : public BoxContainer {
public:
    explicit Column(float spacing = 4) : BoxContainer(true, spacing) {}
};

}  // namespace ui
