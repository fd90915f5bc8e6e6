// The widget layer on its own: stacking and pointer filters, buttons,
// focus navigation, layout, text wrapping, pictures and the text field.
#include <gtest/gtest.h>

#include "engine/image.h"
#include "ui/ui.h"

using namespace ui;

namespace {

// Keeps what was drawn that the tests look at; the rest is ignored.
struct RecCanvas : Canvas {
    std::vector<std::pair<Rect, BoxStyle>> boxes;
    std::vector<std::string> texts;
    std::vector<Rect> textures;
    std::vector<Rect> texture_src;
    std::vector<Rect> clips;
    std::vector<Transform2D> stack{Transform2D{}};
    void draw_rect(const Rect&, Color, bool, float) override {}
    void draw_line(Vec2, Vec2, Color, float) override {}
    void draw_polyline(const std::vector<Vec2>&, Color, float, bool) override {}
    void draw_polygon(const std::vector<Vec2>&, Color) override {}
    void draw_polygon_colors(const std::vector<Vec2>&, const std::vector<Color>&) override {}
    void draw_circle(Vec2, float, Color) override {}
    void draw_ellipse(Vec2, Vec2, Color) override {}
    void draw_arc(Vec2, float, float, float, int, Color, float) override {}
    void draw_style_box(const Rect& r, const BoxStyle& s) override {
        Transform2D t = stack.back();
        Vec2 a = t.apply(r.position()), b = t.apply(r.end());
        boxes.push_back({Rect{a.x, a.y, b.x - a.x, b.y - a.y}, s});
    }
    void draw_texture_rect(const TexturePtr&, const Rect& dst, Color, const Rect& src) override {
        Transform2D t = stack.back();
        Vec2 a = t.apply(dst.position()), b = t.apply(dst.end());
        textures.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
        texture_src.push_back(src);
    }
    void draw_texture_quad(const TexturePtr&, const Vec2*, Color, const Rect&) override {}
    void draw_text(const Font&, Vec2, std::string_view text, float, Color, float, Color) override {
        texts.emplace_back(text);
    }
    void push_transform(const Transform2D& t) override { stack.push_back(stack.back() * t); }
    void pop_transform() override { stack.pop_back(); }
    Transform2D current_transform() const override { return stack.back(); }
    void push_clip(const Rect& r) override { clips.push_back(r); }
    void pop_clip() override {}
    void push_modulate(Color) override {}
    void pop_modulate() override {}
};

InputEvent mouse_down(Vec2 p) { return InputEvent::mouse_button(MouseButton::LEFT, true, p); }
InputEvent mouse_up(Vec2 p) { return InputEvent::mouse_button(MouseButton::LEFT, false, p); }
InputEvent key(Key k, bool down = true) { return InputEvent::key_event(k, down); }

Button* add_button(Widget& parent, Rect r, int* counter) {
    auto* b = parent.add_new<Button>("b");
    b->set_rect(r);
    b->pressed.connect([counter] { ++*counter; });
    return b;
}

}  // namespace

TEST(UiButton, ActivatesOnReleaseOverIt) {
    Layer layer;
    int hits = 0, downs = 0, ups = 0;
    Button* b = add_button(layer, {100, 100, 80, 40}, &hits);
    b->button_down.connect([&] { ++downs; });
    b->button_up.connect([&] { ++ups; });

    EXPECT_TRUE(layer.handle_input(mouse_down({120, 110})));
    EXPECT_TRUE(b->is_held());
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(hits, 0) << "activation waits for the release";
    EXPECT_TRUE(layer.handle_input(mouse_up({121, 111})));
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(b->is_held());
}

TEST(UiButton, NoActivationWhenThePointerLeavesFirst) {
    Layer layer;
    int hits = 0, ups = 0;
    Button* b = add_button(layer, {100, 100, 80, 40}, &hits);
    b->button_up.connect([&] { ++ups; });

    layer.handle_input(mouse_down({120, 110}));
    layer.handle_input(InputEvent::mouse_motion({400, 400}));
    EXPECT_FALSE(b->shows_pressed()) << "pressed look only while the pointer is over it";
    // The release lands elsewhere, but still belongs to the button.
    EXPECT_TRUE(layer.handle_input(mouse_up({400, 400})));
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(ups, 1);
    // Coming back before the release does activate.
    layer.handle_input(mouse_down({120, 110}));
    layer.handle_input(InputEvent::mouse_motion({400, 400}));
    layer.handle_input(InputEvent::mouse_motion({130, 115}));
    layer.handle_input(mouse_up({130, 115}));
    EXPECT_EQ(hits, 1);
}

TEST(UiButton, HidingAHeldButtonEndsThePress) {
    Layer layer;
    int hits = 0, ups = 0;
    Button* b = add_button(layer, {0, 0, 50, 50}, &hits);
    b->button_up.connect([&] { ++ups; });
    std::vector<bool> seen;
    b->visibility_changed.connect([&](bool v) { seen.push_back(v); });
    layer.handle_input(InputEvent::touch(3, true, {10, 10}));
    EXPECT_TRUE(b->is_held());
    b->hide();
    EXPECT_FALSE(b->is_held());
    EXPECT_EQ(ups, 1);
    b->show();
    b->show();
    EXPECT_EQ(seen, (std::vector<bool>{false, true})) << "only real changes are told";
    // The finger's release no longer belongs to it.
    layer.handle_input(InputEvent::touch(3, false, {10, 10}));
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(ups, 1);
}

TEST(UiButton, TouchWithItsMouseTwinActivatesOnceAndLeavesNoHover) {
    Layer layer;
    int hits = 0, downs = 0;
    Button* b = add_button(layer, {0, 0, 50, 50}, &hits);
    b->button_down.connect([&] { ++downs; });
    InputEvent md = mouse_down({10, 10}), mu = mouse_up({10, 10});
    md.from_touch = mu.from_touch = true;
    layer.handle_input(md);
    layer.handle_input(InputEvent::touch(0, true, {10, 10}));
    EXPECT_TRUE(b->is_hovered());
    layer.handle_input(mu);
    layer.handle_input(InputEvent::touch(0, false, {10, 10}));
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(b->is_hovered());
}

TEST(UiButton, TwoFingersHoldTwoButtons) {
    Layer layer;
    int ha = 0, hb = 0;
    Button* a = add_button(layer, {0, 0, 50, 50}, &ha);
    Button* b = add_button(layer, {100, 0, 50, 50}, &hb);
    layer.handle_input(InputEvent::touch(0, true, {10, 10}));
    layer.handle_input(InputEvent::touch(1, true, {110, 10}));
    EXPECT_TRUE(a->is_held());
    EXPECT_TRUE(b->is_held());
    layer.handle_input(InputEvent::touch(0, false, {10, 10}));
    EXPECT_FALSE(a->is_held());
    EXPECT_TRUE(b->is_held()) << "releasing one finger leaves the other button held";
    EXPECT_EQ(ha, 1);
    EXPECT_EQ(hb, 0);
}

// A finger-sized minimum hit area grows a small button's hits around its
// centre (not its drawing), leaves a big one as it is, and is off at 0.
TEST(UiButton, MinimumHitSizeGrowsSmallButtonsOnly) {
    struct Reset {
        ~Reset() { Button::min_hit_size = 0; }
    } reset;
    Layer layer;
    int small_hits = 0, big_hits = 0;
    Button* small = add_button(layer, {100, 100, 60, 50}, &small_hits);  // centre 130, 125
    add_button(layer, {400, 100, 200, 120}, &big_hits);
    auto tap = [&](Vec2 p) {
        layer.handle_input(mouse_down(p));
        layer.handle_input(mouse_up(p));
    };
    tap({130, 160});  // 10 below the box
    EXPECT_EQ(small_hits, 0) << "off: only the box counts";

    Button::min_hit_size = 81;  // 44 CSS px at a view scale of 0.54
    tap({130, 160});
    tap({92, 125});   // 8 left of the box, inside 81 wide
    tap({130, 170});  // 45 below the centre: outside
    EXPECT_EQ(small_hits, 2);
    EXPECT_EQ(small->size(), Vec2(60, 50)) << "the drawing keeps its size";
    tap({500, 95});  // above the big button: it does not grow
    tap({500, 105});
    EXPECT_EQ(big_hits, 1);

    // Drawn at half size about its centre, it still takes 81 view units.
    small->pivot = {30, 25};
    small->scale = {0.5f, 0.5f};
    small_hits = 0;
    tap({92, 125});   // 38 left of the centre: inside
    tap({130, 163});  // 38 below
    tap({130, 170});  // 45 below: outside
    EXPECT_EQ(small_hits, 2);
}

TEST(UiStacking, LaterWidgetIsHitFirstAndFiltersDecide) {
    Layer layer;
    int below = 0, above = 0;
    add_button(layer, {0, 0, 100, 100}, &below);
    auto* cover = layer.add_new<ColorRect>(Color{0, 0, 0, 0.5f});
    cover->set_rect({0, 0, 100, 100});

    // A colour rectangle ignores pointers by default: the button gets it.
    layer.handle_input(mouse_down({50, 50}));
    layer.handle_input(mouse_up({50, 50}));
    EXPECT_EQ(below, 1);

    // Catching all pointer input, it shields the button and consumes.
    cover->mouse_filter = MouseFilter::STOP;
    EXPECT_TRUE(layer.handle_input(mouse_down({50, 50})));
    layer.handle_input(mouse_up({50, 50}));
    EXPECT_EQ(below, 1);

    // Passing, it lets the event on to its parent (the layer), which does
    // not use it: unconsumed, the game root can have it.
    cover->mouse_filter = MouseFilter::PASS;
    EXPECT_FALSE(layer.handle_input(mouse_down({50, 50})));

    // A later button above the first takes the press.
    cover->hide();
    add_button(layer, {50, 50, 100, 100}, &above);
    layer.handle_input(mouse_down({70, 70}));
    layer.handle_input(mouse_up({70, 70}));
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);
    // Nothing under the pointer: not consumed.
    EXPECT_FALSE(layer.handle_input(mouse_down({600, 600})));
}

TEST(UiStacking, HiddenParentsAndClippingHideChildren) {
    Layer layer;
    int hits = 0;
    auto* box = layer.add_new<Panel>();
    box->set_rect({100, 100, 50, 50});
    box->mouse_filter = MouseFilter::IGNORE;
    add_button(*box, {40, 0, 40, 20}, &hits);  // sticks out to x 180
    layer.handle_input(mouse_down({170, 105}));
    layer.handle_input(mouse_up({170, 105}));
    EXPECT_EQ(hits, 1) << "without clipping a child is hit outside its parent";
    box->clip_contents = true;
    layer.handle_input(mouse_down({170, 105}));
    layer.handle_input(mouse_up({170, 105}));
    EXPECT_EQ(hits, 1) << "clipped, the part outside the parent is not there";
    box->clip_contents = false;
    box->hide();
    EXPECT_FALSE(layer.handle_input(mouse_down({145, 105})));
}

TEST(UiGeometry, ScaleAboutPivotMovesDrawingAndHits) {
    Layer layer;
    int hits = 0;
    Button* b = add_button(layer, {100, 100, 100, 100}, &hits);
    b->pivot = {50, 50};
    b->scale = {0.5f, 0.5f};  // now covers 125..175
    EXPECT_EQ(b->global_rect(), (Rect{125, 125, 50, 50}));
    layer.handle_input(mouse_down({110, 110}));
    layer.handle_input(mouse_up({110, 110}));
    EXPECT_EQ(hits, 0);
    layer.handle_input(mouse_down({130, 130}));
    layer.handle_input(mouse_up({130, 130}));
    EXPECT_EQ(hits, 1);
    RecCanvas c;
    layer.draw(c);
    ASSERT_FALSE(c.boxes.empty());
    EXPECT_EQ(c.boxes[0].first, (Rect{125, 125, 50, 50}));
}

TEST(UiFocus, MovesAlongExplicitNeighbours) {
    Layer layer;
    int n = 0;
    Button* a = add_button(layer, {0, 0, 50, 50}, &n);
    Button* b = add_button(layer, {100, 0, 50, 50}, &n);
    Button* c = add_button(layer, {200, 0, 50, 50}, &n);
    // Wrap-around right, and an explicit "down" that is not below at all.
    a->set_focus_neighbor(Side::RIGHT, b);
    b->set_focus_neighbor(Side::RIGHT, c);
    c->set_focus_neighbor(Side::RIGHT, a);
    a->set_focus_neighbor(Side::BOTTOM, c);
    a->set_focus_neighbor(Side::TOP, a);  // its own neighbour: up does nothing

    EXPECT_FALSE(layer.handle_input(key(Key::RIGHT))) << "no focus: arrows go to the game";
    a->grab_focus();
    EXPECT_TRUE(a->has_focus());
    EXPECT_TRUE(layer.handle_input(key(Key::RIGHT)));
    EXPECT_TRUE(b->has_focus());
    layer.handle_input(InputEvent::pad_button_event(PadButton::DPAD_RIGHT, true));
    EXPECT_TRUE(c->has_focus());
    layer.handle_input(key(Key::RIGHT));
    EXPECT_TRUE(a->has_focus()) << "the last one's right neighbour is the first";
    EXPECT_TRUE(layer.handle_input(key(Key::UP)));
    EXPECT_TRUE(a->has_focus());
    layer.handle_input(InputEvent::pad_axis_event(PadAxis::LEFT_Y, 0.9f));
    EXPECT_TRUE(c->has_focus()) << "the stick follows the explicit down neighbour";
    // Held stick: no further step until it comes back to the centre.
    layer.handle_input(InputEvent::pad_axis_event(PadAxis::LEFT_X, -0.9f));
    EXPECT_TRUE(b->has_focus()) << "no left neighbour set: the nearest one to the left";
    layer.handle_input(InputEvent::pad_axis_event(PadAxis::LEFT_X, -1.0f));
    EXPECT_TRUE(b->has_focus());
    layer.handle_input(InputEvent::pad_axis_event(PadAxis::LEFT_X, 0.0f));
    layer.handle_input(InputEvent::pad_axis_event(PadAxis::LEFT_X, -0.9f));
    EXPECT_TRUE(a->has_focus());
}

TEST(UiFocus, AcceptActivatesAndModesLimitFocus) {
    Layer layer;
    int n = 0, m = 0;
    Button* a = add_button(layer, {0, 0, 50, 50}, &n);
    Button* never = add_button(layer, {100, 0, 50, 50}, &m);
    never->focus_mode = FocusMode::NONE;
    Button* click_only = add_button(layer, {0, 100, 50, 50}, &m);
    click_only->focus_mode = FocusMode::CLICK;

    a->grab_focus();
    EXPECT_TRUE(layer.handle_input(key(Key::ENTER)));
    EXPECT_TRUE(layer.handle_input(key(Key::SPACE)));
    EXPECT_TRUE(layer.handle_input(InputEvent::pad_button_event(PadButton::A, true)));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(layer.handle_input(key(Key::P))) << "other keys pass to the game";

    // Neither the never-focus nor the click-only button is reached by arrows.
    layer.handle_input(key(Key::RIGHT));
    layer.handle_input(key(Key::DOWN));
    EXPECT_TRUE(a->has_focus());
    never->grab_focus();
    EXPECT_TRUE(a->has_focus());
    // A click gives focus to a click-only button but not to a never one.
    layer.handle_input(mouse_down({110, 10}));
    layer.handle_input(mouse_up({110, 10}));
    EXPECT_TRUE(a->has_focus());
    layer.handle_input(mouse_down({10, 110}));
    layer.handle_input(mouse_up({10, 110}));
    EXPECT_TRUE(click_only->has_focus());
    // Hiding the focused widget drops the focus, so arrows reach the game.
    click_only->hide();
    EXPECT_EQ(layer.focus_owner(), nullptr);
    EXPECT_FALSE(layer.handle_input(key(Key::LEFT)));
}

TEST(UiFocus, FocusRingLiesOutsideTheButtonAndLeavesItsInsideClear) {
    Layer layer;
    int n = 0;
    Button* b = add_button(layer, {100, 100, 200, 80}, &n);
    b->style_normal = StyleBox::flat({0.2f, 0.5f, 1, 1}, 20);
    b->style_focus = StyleBox::ring(Color::white(), 6, 4, 20, 12);
    const Rect r{100, 100, 200, 80};

    RecCanvas focused;
    layer.draw(focused);
    ASSERT_EQ(focused.boxes.size(), 1u);

    b->grab_focus();
    focused.boxes.clear();
    layer.draw(focused);
    ASSERT_GT(focused.boxes.size(), 2u);
    // The button's own look first, then only rings over it.
    EXPECT_TRUE(focused.boxes.front().second.draw_center);
    const Rect inner = r.grown(4);  // where the ring's inner edge lies
    bool solid_ring = false;
    for (size_t i = 1; i < focused.boxes.size(); ++i) {
        const auto& [box, st] = focused.boxes[i];
        EXPECT_FALSE(st.draw_center);
        EXPECT_EQ(st.shadow_size, 0);
        // Every stroke lies wholly outside the gap round the button.
        EXPECT_LE(box.x + st.border_width, inner.x + 0.01f);
        EXPECT_GE(box.x + box.w - st.border_width, inner.x + inner.w - 0.01f);
        EXPECT_GT(st.radius, 20);
        if (st.border.a == 1 && st.border_width == 6) {
            solid_ring = true;
            EXPECT_FLOAT_EQ(box.x, inner.x - 6);
        }
    }
    EXPECT_TRUE(solid_ring);
    // The glow fades outward.
    EXPECT_GT(focused.boxes[1].second.border.a, focused.boxes[focused.boxes.size() - 2].second.border.a);
}

TEST(UiLayout, ColumnsRowsAndPanelContainers) {
    Layer layer;
    auto* panel = layer.add_new<PanelContainer>(StyleBox::flat({0, 0, 0, 1}, 10, 20));
    panel->set_position({100, 50});
    auto* col = panel->add_new<Column>(10);
    auto* a = col->add_new<Widget>();
    a->custom_min_size = {200, 30};
    auto* b = col->add_new<Widget>();
    b->custom_min_size = {100, 40};
    b->h_flag = SizeFlag::CENTER;
    auto* row = col->add_new<Row>(5);
    row->h_flag = SizeFlag::CENTER;
    auto* r1 = row->add_new<Widget>();
    r1->custom_min_size = {30, 20};
    auto* r2 = row->add_new<Widget>();
    r2->custom_min_size = {40, 25};
    r2->v_flag = SizeFlag::END;
    auto* hidden = col->add_new<Widget>();
    hidden->custom_min_size = {999, 999};
    hidden->hide();

    layer.layout();
    EXPECT_EQ(panel->size(), (Vec2{240, 30 + 10 + 40 + 10 + 25 + 40})) << "margins 20 each side";
    EXPECT_EQ(col->rect(), (Rect{20, 20, 200, 115}));
    EXPECT_EQ(a->rect(), (Rect{0, 0, 200, 30}));
    EXPECT_EQ(b->rect(), (Rect{50, 40, 100, 40}));
    EXPECT_EQ(row->rect(), (Rect{62.5f, 90, 75, 25}));
    EXPECT_EQ(r1->rect(), (Rect{0, 0, 30, 25}));
    EXPECT_EQ(r2->rect(), (Rect{35, 0, 40, 25}));

    // A panel made larger keeps its size; the column is centred by align.
    panel->set_size({300, 300});
    col->align = Align::CENTER;
    col->v_flag = SizeFlag::FILL;
    layer.layout();
    EXPECT_EQ(panel->size(), (Vec2{300, 300}));
    EXPECT_FLOAT_EQ(a->position().y, (260 - 115) / 2.0f);
}

TEST(UiText, WrapsAtWordsAndLineBreaks) {
    // Without a font the width estimate is half the size per character.
    auto lines = wrap_text(nullptr, "aa bb cc\n\ndd", 10, 30);  // "aa bb" = 25 wide
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "aa bb");
    EXPECT_EQ(lines[1], "cc");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "dd");
    auto one = wrap_text(nullptr, "averyveryverylongword x", 10, 30);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], "averyveryverylongword");
    EXPECT_EQ(wrap_text(nullptr, "no wrap at all here", 10, 0).size(), 1u);
}

TEST(UiText, WrappedLabelGrowsDownward) {
    set_default_font(
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf"));
    Layer layer;
    auto* col = layer.add_new<Column>(0);
    auto* l = col->add_new<Label>("one two three four five six seven eight nine ten", 26);
    l->autowrap = true;
    l->custom_min_size = {200, 0};
    auto* single = col->add_new<Label>("one", 26);
    layer.layout();
    float lh = default_font()->line_height(26);
    EXPECT_GT(l->size().y, 2 * lh) << "wrapped onto three or more lines";
    EXPECT_FLOAT_EQ(single->size().y, lh);
    RecCanvas c;
    layer.draw(c);
    EXPECT_GE(c.texts.size(), 4u);
    set_default_font(nullptr);
}

// A label keeps its wrapped lines between frames, yet every input of the
// wrap changed through its public fields (size, width, outline, font) or its
// text shows at once, as a label made afresh with them wraps.
TEST(UiText, KeptLinesFollowEveryInputOfTheWrap) {
    const FontPtr font =
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
    const std::string words = "one two three four five six seven eight nine ten";
    Label l(words, 26);
    l.font = font;
    l.autowrap = true;
    l.custom_min_size = {200, 0};
    auto wrapped_anew = [&] {
        return wrap_text(l.get_font().get(), l.text(), l.font_size,
                         200 - (l.look.has_outline() ? l.look.outline_size : 0));
    };
    const std::vector<std::string> at_first = l.lines();
    EXPECT_EQ(at_first, wrapped_anew());
    l.font_size = 40;
    EXPECT_EQ(l.lines(), wrapped_anew());
    EXPECT_GT(l.lines().size(), at_first.size());
    l.font_size = 26;
    l.custom_min_size = {400, 0};
    EXPECT_LT(l.lines().size(), at_first.size());
    l.custom_min_size = {200, 0};
    l.look.outline_size = 60;
    l.look.outline = Color::black();
    EXPECT_EQ(l.lines(), wrapped_anew());
    l.look.outline_size = 0;
    l.set_text("one two");
    EXPECT_EQ(l.lines(), (std::vector<std::string>{"one two"}));
    l.font = nullptr;  // the default font: none here, so the rough estimate
    set_default_font(nullptr);
    l.set_text(words);
    EXPECT_EQ(l.lines(), wrap_text(nullptr, words, 26, 200));
    EXPECT_NE(l.lines(), at_first);
}

// The second pass of a layout waits for a first one that moved or resized
// something; a text that wraps anew still gets it.
TEST(UiText, ALayoutRepeatsItsPassOnlyAfterAChange) {
    set_default_font(
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf"));
    const std::string longer = "one two three four five six seven eight nine ten eleven twelve";
    auto build = [](Layer& layer, const std::string& text) {
        auto* col = layer.add_new<Column>(0);
        auto* l = col->add_new<Label>(text, 26);
        l->autowrap = true;
        l->custom_min_size = {200, 0};
        col->add_new<Label>("below", 26);
        return l;
    };
    Layer layer;
    Label* l = build(layer, "one two");
    layer.layout();
    EXPECT_EQ(layer.layout_passes(), 2u);
    layer.layout();
    EXPECT_EQ(layer.layout_passes(), 3u) << "nothing changed: one pass";

    l->set_text(longer);
    layer.layout();
    EXPECT_EQ(layer.layout_passes(), 5u);
    Layer fresh;
    Label* want = build(fresh, longer);
    fresh.layout();
    EXPECT_EQ(l->rect(), want->rect());
    EXPECT_EQ(layer.children()[0]->child(1)->rect(), fresh.children()[0]->child(1)->rect());
    EXPECT_GT(l->size().y, 2 * default_font()->line_height(26));
    set_default_font(nullptr);
}

TEST(UiImage, CoverCropsAndFitLetterboxes) {
    auto tex = texture_from_image(Image(200, 100));
    ImageWidget cover(tex, Stretch::COVER);
    cover.set_size({100, 100});
    Rect dst, src;
    cover.placement(dst, src);
    EXPECT_EQ(dst, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(src, (Rect{50, 0, 100, 100})) << "the middle square of the picture";
    ImageWidget fit(tex, Stretch::FIT);
    fit.set_size({100, 100});
    fit.placement(dst, src);
    EXPECT_EQ(dst, (Rect{0, 25, 100, 50}));
    EXPECT_EQ(src, Rect{});
}

TEST(UiTextField, MasksLimitsAndSubmits) {
    Layer layer;
    auto* f = layer.add_new<TextField>(28);
    f->set_rect({0, 0, 300, 60});
    f->secret = true;
    f->max_length = 4;
    std::string submitted;
    f->text_submitted.connect([&](const std::string& s) { submitted = s; });

    EXPECT_FALSE(layer.handle_input(InputEvent::text_event("x"))) << "not focused";
    layer.handle_input(mouse_down({10, 10}));
    layer.handle_input(mouse_up({10, 10}));
    ASSERT_TRUE(f->has_focus());
    EXPECT_TRUE(layer.handle_input(InputEvent::text_event("ab")));
    EXPECT_TRUE(layer.handle_input(key(Key::A))) << "key presses of typing are kept from the game";
    layer.handle_input(InputEvent::text_event("cde"));
    EXPECT_EQ(f->text(), "abcd");
    EXPECT_EQ(f->shown_text(), "****");
    layer.handle_input(key(Key::BACKSPACE));
    EXPECT_EQ(f->text(), "abc");
    layer.handle_input(key(Key::ENTER));
    EXPECT_EQ(submitted, "abc");
    EXPECT_FALSE(layer.handle_input(key(Key::ESCAPE)));
    // A right click opens nothing and is simply taken.
    EXPECT_TRUE(layer.handle_input(InputEvent::mouse_button(MouseButton::RIGHT, true, {10, 10})));
    f->set_text("toolongtext");
    EXPECT_EQ(f->text(), "tool");
}
