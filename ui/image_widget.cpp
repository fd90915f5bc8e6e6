/*
 * Fits a picture into the widget's box: placement works out the target and source rectangles for
 * the stretch mode, and draw_self passes them to the canvas. Only COVER fills in src; the other
 * modes leave it at its default.
 */
#include "ui/image_widget.h"

namespace ui {

Vec2 ImageWidget::get_minimum_size() const {
    if (min_from_texture && texture) return texture->size();
    return {0, 0};
}

void ImageWidget::placement(Rect& dst, Rect& src) const {
    dst = Rect({0, 0}, size_);
    src = Rect{};
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    Vec2 ts = texture->size();
    switch (stretch) {
        case Stretch::SCALE:
            break;
        case Stretch::FIT: {
            float k = std::min(size_.x / ts.x, size_.y / ts.y);
            Vec2 s = ts * k;
            dst = {(size_.x - s.x) / 2, (size_.y - s.y) / 2, s.x, s.y};
            break;
        }
        case Stretch::COVER: {
            // A box with no area would make k zero or the visible part empty.
            if (size_.x <= 0 || size_.y <= 0) break;
            // The larger ratio fills both sides. A 200 by 100 picture in a 50 by 50 box gets k =
            // 0.5, so 100 by 100 texture pixels show, starting at x = 50.
            float k = std::max(size_.x / ts.x, size_.y / ts.y);
            Vec2 part = size_ / k;  // texture pixels that show
            src = {(ts.x - part.x) / 2, (ts.y - part.y) / 2, part.x, part.y};
            break;
        }
        case Stretch::CENTER:
            dst = {(size_.x - ts.x) / 2, (size_.y - ts.y) / 2, ts.x, ts.y};
            break;
    }
}

void ImageWidget::draw_self(Canvas& c) {
    if (!texture) return;
    Rect dst, src;
    placement(dst, src);
    if (dst.w <= 0 || dst.h <= 0) return;
    c.draw_texture_rect(texture, dst, tint, src);
}

}  // namespace ui
