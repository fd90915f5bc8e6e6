// Pictures and plain colour areas.
#pragma once

#include "engine/image.h"
#include "ui/widget.h"

namespace ui {

enum class Stretch {
    SCALE,   // stretched to the box, shape not kept
    FIT,     // whole picture inside the box, centred, shape kept
    COVER,   // fills the box, centred, shape kept, overflow cropped
    CENTER,  // own size, centred, not scaled
};

class ImageWidget : public Widget {
public:
    explicit ImageWidget(TexturePtr t = {}, Stretch s = Stretch::SCALE)
        : texture(std::move(t)), stretch(s) {
        mouse_filter = MouseFilter::IGNORE;
    }
    TexturePtr texture;
    Stretch stretch;
    // Multiplies the picture's colours (the widget's modulate also applies
    // to children; this one only to the picture).
    Color tint = Color::white();
    // When true the minimum size is the picture's own size.
    bool min_from_texture = false;

    Vec2 get_minimum_size() const override;
    void draw_self(Canvas& c) override;
    // Where the picture lands in local units and which part of it shows.
    void placement(Rect& dst, Rect& src) const;
};

class ColorRect : public Widget {
public:
    explicit ColorRect(Color c = Color::white()) : color(c) { mouse_filter = MouseFilter::IGNORE; }
    Color color;
    void draw_self(Canvas& c) override { c.draw_rect(Rect({0, 0}, size_), color); }
};

}  // namespace ui
