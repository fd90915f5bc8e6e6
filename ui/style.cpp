#include "ui/style.h"

namespace ui {

void StyleBox::draw(Canvas& c, const Rect& r) const {
    if (empty) return;
    c.draw_style_box(r, box);
}

StyleBox StyleBox::flat(Color bg, float radius, float margin) {
    StyleBox s;
    s.box.bg = bg;
    s.box.radius = radius;
    s.box.border_width = 0;
    s.box.shadow_size = 0;
    s.set_margin_all(margin);
    return s;
}

}  // namespace ui
