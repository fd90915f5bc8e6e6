// The play screen's own touch and mouse controls: the arrow pad, the round
// DROP button and the pause button, the two icons the game paints itself,
// and the layout rule that keeps the controls clear of the window's right
// and bottom edges and of the glass.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/types.h"

namespace ui {
class Button;
class Layer;
}  // namespace ui

class TouchControls {
public:
    static constexpr Vec2 PAD_CENTER{1160, 330};
    static constexpr Vec2 DROP_POS{1100, 540};
    static constexpr Vec2 DROP_SIZE{150, 150};
    static constexpr float LANDSCAPE_CLEAR_PX = 80.0f;
    static constexpr Rect PAUSE_RECT{1190, 92, 68, 68};
    // On a touch screen every button takes a finger-sized hit area of this
    // many CSS px (the window counts in CSS px on the web).
    static constexpr float TOUCH_MIN_PX = 44;
    struct PadArrow {
        ui::Button* btn = nullptr;
        Vec2 base;        // top-left before any shift
        std::string dir;  // "back", "front", "left", "right"
    };

    // Adds the four arrows, then DROP, to the layer. An arrow reports its
    // direction held and let go; DROP reports a press.
    void build(ui::Layer& layer, std::function<void(const std::string& dir, bool held)> on_hold,
               std::function<void()> on_drop);
    // Adds the pause button (above the results panel, so built apart).
    void build_pause_button(ui::Layer& layer, std::function<void()> on_pause);
    // Shows or hides the pad and DROP.
    void set_visible(bool on);
    // Applies the layout rule for a window; returns the shift it applied.
    Vec2 layout(Vec2 win_size, Rect safe);

    // The layout rule: how far the right-edge controls move left and up.
    static Vec2 shift_for(Vec2 win_size, Vec2 win_pos, Rect safe);
    // Where the rule puts DROP (the rect it is drawn in, and its scale) and
    // the height of the pad's centre, for a window and its safe area in
    // window pixels.
    struct Placement {
        Rect drop;
        float drop_scale = 1;
        float pad_centre_y = PAD_CENTER.y;
    };
    static Placement place(Vec2 win_size, Rect safe);
    static Image arrow_image(float rot);
    static TexturePtr arrow_texture(float rot);
    static Image pause_icon_image();
    static TexturePtr pause_icon();

    ui::Button* drop_button() const { return drop_btn_; }
    ui::Button* pause_button() const { return pause_btn_; }
    const std::vector<PadArrow>& pad() const { return pad_; }
    Vec2 shift() const { return shift_; }

private:
    void arrow_button(ui::Layer& layer, const std::string& dir, Vec2 pos, float rot,
                      const std::function<void(const std::string&, bool)>& on_hold);

    ui::Button* drop_btn_ = nullptr;
    ui::Button* pause_btn_ = nullptr;
    std::vector<PadArrow> pad_;
    Vec2 shift_{0, 0};  // the last shift the layout rule applied
};
