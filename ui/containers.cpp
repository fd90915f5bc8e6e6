/*
 * Sizes and places the children of panels, rows and columns. It works in two directions:
 * get_minimum_size gathers what the children need, and layout_children shares out the size_ the
 * container was given. Both skip hidden children, so these take up neither room nor spacing.
 * place_axis settles one child on one axis for both kinds of container.
 */
#include "ui/containers.h"

namespace ui {

namespace {
// With an extent of 100 and a minimum of 40, CENTER starts 30 in and END 60 in, both 40 long. A
// child that needs the whole extent or more begins at `start` and keeps its minimum, so it runs
// over the far end only.
void place_axis(float start, float extent, float min, SizeFlag f, float& out_pos, float& out_len) {
    if (f == SizeFlag::FILL || min >= extent) {
        out_pos = start;
        out_len = std::max(extent, min);
        return;
    }
    out_len = min;
    out_pos = f == SizeFlag::BEGIN    ? start
              : f == SizeFlag::CENTER ? start + (extent - min) / 2
                                      : start + extent - min;
}
}  // namespace

Rect place_in_cell(const Rect& cell, Vec2 min, SizeFlag h, SizeFlag v) {
    Rect r;
    place_axis(cell.x, cell.w, min.x, h, r.x, r.w);
    place_axis(cell.y, cell.h, min.y, v, r.y, r.h);
    return r;
}

Vec2 PanelContainer::get_minimum_size() const {
    Vec2 m{0, 0};
    for (auto& c : children_) {
        if (!c->visible()) continue;
        Vec2 cm = c->combined_min_size();
        // The children share one content area on top of each other, so the largest counts, not the
        // sum.
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m + style.margin_size();
}

void PanelContainer::layout_children() {
    Rect content = style.content_rect(Rect({0, 0}, size_));
    for (auto& c : children_) {
        if (!c->visible()) continue;
        c->set_rect(place_in_cell(content, c->combined_min_size(), c->h_flag, c->v_flag));
    }
}

Vec2 BoxContainer::get_minimum_size() const {
    float main = 0, cross = 0;
    int n = 0;
    for (auto& c : children_) {
        if (!c->visible()) continue;
        Vec2 m = c->combined_min_size();
        main += vertical ? m.y : m.x;
        cross = std::max(cross, vertical ? m.x : m.y);
        ++n;
    }
    if (n > 1) main += spacing * float(n - 1);
    return vertical ? Vec2{cross, main} : Vec2{main, cross};
}

void BoxContainer::layout_children() {
    std::vector<Widget*> kids;
    float total = 0;
    int expanders = 0;
    for (auto& c : children_) {
        if (!c->visible()) continue;
        kids.push_back(c.get());
        Vec2 m = c->combined_min_size();
        total += vertical ? m.y : m.x;
        if (vertical ? c->v_expand : c->h_expand) ++expanders;
    }
    if (kids.empty()) return;
    total += spacing * float(kids.size() - 1);
    float extent = vertical ? size_.y : size_.x;
    // When the minimums don't fit, spare is 0 and the children keep their sizes, running past the
    // end.
    float spare = std::max(0.0f, extent - total);
    float at = 0;
    // Expanding children use up all the spare room, which leaves `align` nothing to place.
    if (expanders == 0) {
        if (align == Align::CENTER) at = spare / 2;
        if (align == Align::END) at = spare;
    }
    float cross = vertical ? size_.x : size_.y;
    for (Widget* c : kids) {
        Vec2 m = c->combined_min_size();
        float len = vertical ? m.y : m.x;
        // Spare room is split evenly, on top of each minimum. For an extent of 300, minimums of 50
        // and 60 and a spacing of 10, spare is 180, so two expanders become 140 and 150.
        if (expanders > 0 && (vertical ? c->v_expand : c->h_expand))
            len += spare / float(expanders);
        float cp, cl;
        if (vertical) {
            place_axis(0, cross, m.x, c->h_flag, cp, cl);
            c->set_rect({cp, at, cl, len});
        } else {
            place_axis(0, cross, m.y, c->v_flag, cp, cl);
            c->set_rect({at, cp, len, cl});
        }
        at += len + spacing;
    }
}

}  // namespace ui
