// The on-screen pad and DROP button, the layout rule that keeps them clear
// of the window's edges, the painted icons and the button looks.
#include <gtest/gtest.h>

#include <cmath>

#include "scripts/look.h"
#include "scripts/pad_fit.h"
#include "support/game_harness.h"

namespace {

constexpr float PI = 3.14159265358979f;

// One row of the layout table. The expected shift is in view units, positive meaning left and up,
// and follows from the drop button's far corner at (1250, 690): at scale 1 the clearance is 80
// units, so x gives 1250 - (1280 - 80) = 50 and y gives 690 - (720 - 80) = 50.
struct ShiftCase {
    const char *what;
    Vec2 win;
    Vec2 win_pos;
    // Measured from the same origin as win_pos, so the inset is what remains after the window's
    // own offset is taken off. In the last row both start at (300, 200) and no inset is left.
    Rect safe;
    Vec2 shift;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ShiftCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const ShiftCase &c, std::ostream *os) { *os << c.what; }

class TouchShiftTest : public ::testing::TestWithParam<ShiftCase> {};

// The tolerance is there for scales such as 1.5, where the clearance 80 / 1.5 = 53.33 has no exact
// float and the shift comes to about 23.33 both ways.
TEST_P(TouchShiftTest, Figures) {
    const ShiftCase &c = GetParam();
    Vec2 got = TouchControls::shift_for(c.win, c.win_pos, c.safe);
    EXPECT_NEAR(got.x, c.shift.x, 1e-3) << c.what;
    EXPECT_NEAR(got.y, c.shift.y, 1e-3) << c.what;
}

// The axes are judged apart: a safe area of 1180 by 0 still adds its 100 units on the right, while
// its zero height adds nothing below. An inset is divided by the scale, so 100 px at scale 2 adds
// 50 to the plain 10 and gives 60.
INSTANTIATE_TEST_SUITE_P(
    LayoutRule, TouchShiftTest,
    ::testing::Values(
        ShiftCase{"portrait: no shift", {720, 1280}, {0, 0}, {0, 0, 720, 1280}, {0, 0}},
        ShiftCase{"square: no shift", {900, 900}, {0, 0}, {0, 0, 900, 900}, {0, 0}},
        ShiftCase{"zero height: no shift", {1280, 0}, {0, 0}, {0, 0, 1280, 0}, {0, 0}},
        ShiftCase{"the view's own size", {1280, 720}, {0, 0}, {0, 0, 1280, 720}, {50, 50}},
        // scale 2: 40 units of clearance, so the drop button's far corner
        // (1250, 690) moves 10 left and 10 up.
        ShiftCase{"twice the size: less", {2560, 1440}, {0, 0}, {0, 0, 2560, 1440}, {10, 10}},
        ShiftCase{"1.5 times",
                  {1920, 1080},
                  {0, 0},
                  {0, 0, 1920, 1080},
                  {1250 - (1280 - 80 / 1.5f), 690 - (720 - 80 / 1.5f)}},
        ShiftCase{"a right inset of 100 px adds 100 units",
                  {1280, 720},
                  {0, 0},
                  {0, 0, 1180, 720},
                  {150, 50}},
        ShiftCase{"a right inset at scale 2 adds half",
                  {2560, 1440},
                  {0, 0},
                  {0, 0, 2460, 1440},
                  {60, 10}},
        ShiftCase{"a bottom inset", {1280, 720}, {0, 0}, {0, 0, 1280, 680}, {50, 90}},
        ShiftCase{
            "a safe area of zero width is no inset", {1280, 720}, {0, 0}, {0, 0, 0, 720}, {50, 50}},
        ShiftCase{"a safe area of zero height is no inset",
                  {1280, 720},
                  {0, 0},
                  {0, 0, 1180, 0},
                  {150, 50}},
        ShiftCase{"a window away from the origin, safe area in screen pixels",
                  {1280, 720},
                  {300, 200},
                  {300, 200, 1280, 720},
                  {50, 50}}));

// ---- icons
// ---------------------------------------------------------------------------

bool painted(const Image &img, int x, int y) { return img.get_pixel(x, y).a > 0.5f; }

TEST(ArrowImage, PointsUpWithItsFlatSideOnRow47) {
    Image img = TouchControls::arrow_image(0);
    ASSERT_EQ(img.w, 64);
    ASSERT_EQ(img.h, 64);
    // One pixel wide at its top row, so the neighbours left, right and above must be clear. This
    // pins the tip to a single pixel and would catch an arrow painted half a pixel off.
    EXPECT_TRUE(painted(img, 32, 11)) << "the tip";
    EXPECT_FALSE(painted(img, 32, 10));
    EXPECT_FALSE(painted(img, 31, 11));
    EXPECT_FALSE(painted(img, 33, 11));
    // The flat side: the whole of row 47 from 12 to 52, nothing below.
    for (int x = 12; x <= 52; ++x) EXPECT_TRUE(painted(img, x, 47)) << x;
    EXPECT_FALSE(painted(img, 11, 47));
    EXPECT_FALSE(painted(img, 53, 47));
    for (int x = 0; x < 64; ++x) EXPECT_FALSE(painted(img, x, 48)) << x;
    EXPECT_EQ(img.get_pixel(32, 30), Color::white());
    EXPECT_EQ(img.get_pixel(2, 2).a, 0.0f) << "transparent elsewhere";
}

// The angle is in radians and the picture turns about (32, 33), from which the tip is 22 away and
// the flat side 14. The checks leave one pixel untested beyond each edge (55 and 17 here), so the
// rounding of a turned edge may fall either way.
TEST(ArrowImage, TurnedAQuarterPointsRightAndBackwardsPointsLeft) {
    Image right = TouchControls::arrow_image(PI / 2);
    // The tip lands at (32 + 22, 33), the flat side on column 32 - 14 = 18.
    EXPECT_TRUE(painted(right, 54, 33));
    EXPECT_FALSE(painted(right, 56, 33));
    EXPECT_TRUE(painted(right, 18, 33));
    EXPECT_FALSE(painted(right, 16, 33));
    // The mirror of the right arrow about column 32: the tip lands on 32 - 22 = 10.
    Image left = TouchControls::arrow_image(-PI / 2);
    EXPECT_TRUE(painted(left, 10, 33));
    EXPECT_FALSE(painted(left, 8, 33));
    // Half a turn puts the tip on row 33 + 22 = 55 and the flat side on row 33 - 14 = 19.
    Image down = TouchControls::arrow_image(PI);
    EXPECT_TRUE(painted(down, 32, 55));
    EXPECT_TRUE(painted(down, 32, 19));
    EXPECT_FALSE(painted(down, 32, 17));
}

// The samples sit on the bars' corners and just past them: columns 16 to 26 and 37 to 47, rows 14
// to 49. That makes two bars 11 wide and 36 tall with 10 clear columns between.
TEST(PauseIcon, TwoBars) {
    Image img = TouchControls::pause_icon_image();
    EXPECT_TRUE(painted(img, 16, 14));
    EXPECT_TRUE(painted(img, 26, 49));
    EXPECT_FALSE(painted(img, 27, 30)) << "the gap between the bars";
    EXPECT_FALSE(painted(img, 36, 30));
    EXPECT_TRUE(painted(img, 37, 14));
    EXPECT_TRUE(painted(img, 47, 49));
    EXPECT_FALSE(painted(img, 48, 30));
    EXPECT_FALSE(painted(img, 20, 13));
    EXPECT_FALSE(painted(img, 20, 50));
}

// ---- looks
// ------------------------------------------------------------------------------

void expect_color(Color got, Color want) {
    // Compared channel by channel with a small tolerance, because mixed colours come out of float
    // arithmetic and need not equal the decimal literals exactly.
    EXPECT_NEAR(got.r, want.r, 1e-5);
    EXPECT_NEAR(got.g, want.g, 1e-5);
    EXPECT_NEAR(got.b, want.b, 1e-5);
    EXPECT_NEAR(got.a, want.a, 1e-5);
}

// Lightening moves a channel by that share of its distance to 1, so 0.2 becomes 0.2 + 0.8 * 0.12 =
// 0.296 and 1.0 stays. Darkening multiplies by what is left, so 0.2 becomes 0.2 * 0.75 = 0.15.
// Alpha is kept in both.
TEST(ButtonLooks, LightenAndDarken) {
    Color c{0.2f, 0.75f, 1.0f, 0.4f};
    expect_color(c.lightened(0.12f), {0.296f, 0.78f, 1.0f, 0.4f});
    expect_color(c.darkened(0.25f), {0.15f, 0.5625f, 0.75f, 0.4f});
    expect_color(c.darkened(0.5f), {0.1f, 0.375f, 0.5f, 0.4f});
}

TEST(ButtonLooks, FourLooksFromOneColour) {
    ui::Button b("x");
    // The arguments after the colour are the corner radius and the alpha of the fill. The alpha
    // reaches the three backgrounds but not the border, glow or text outline, which have their
    // own.
    look::style_button(&b, {0.2f, 0.75f, 1.0f}, 38, 0.8f);
    expect_color(b.style_normal.box.bg, {0.2f, 0.75f, 1.0f, 0.8f});
    // Hover is the base colour lightened by 0.3 (0.2 + 0.8 * 0.3 = 0.44), and pressed is it
    // darkened by 0.25 (0.2 * 0.75 = 0.15).
    expect_color(b.style_hover.box.bg, {0.44f, 0.825f, 1.0f, 0.8f});
    expect_color(b.style_pressed.box.bg, {0.15f, 0.5625f, 0.75f, 0.8f});
    for (const ui::StyleBox *s : {&b.style_normal, &b.style_hover, &b.style_pressed}) {
        EXPECT_EQ(s->box.radius, 38);
        EXPECT_EQ(s->box.border_width, 4);
        EXPECT_EQ(s->margin_left, 10);
        EXPECT_EQ(s->margin_bottom, 10);
    }
    for (const ui::StyleBox *s : {&b.style_normal, &b.style_pressed}) {
        expect_color(s->box.border, {1, 1, 1, 0.85f});
        EXPECT_EQ(s->box.shadow_size, 14);
        expect_color(s->box.shadow, {0.2f, 0.75f, 1.0f, 0.6f});
    }
    // Hover stands out: a white border and a wider, brighter glow.
    expect_color(b.style_hover.box.border, Color::white());
    EXPECT_GT(b.style_hover.box.shadow_size, b.style_normal.box.shadow_size);
    EXPECT_GT(b.style_hover.box.shadow.a, b.style_normal.box.shadow.a);
    // Focus is a white ring outside the button, with nothing inside it.
    EXPECT_FALSE(b.style_focus.box.draw_center);
    expect_color(b.style_focus.box.border, Color::white());
    EXPECT_GE(b.style_focus.box.border_width, 5);
    // The ring's box grows by more than the ring is thick, which leaves a gap between the button's
    // edge and the inside of the ring.
    EXPECT_GT(b.style_focus.expand, b.style_focus.box.border_width);
    EXPECT_EQ(b.style_focus.box.radius, 38);
    EXPECT_GT(b.style_focus.outer_glow, 0);
    for (const ui::TextLook *t : {&b.text_normal, &b.text_hover, &b.text_pressed, &b.text_focus}) {
        expect_color(t->color, Color::white());
        EXPECT_EQ(t->outline_size, 8);
        // The outline is the base colour darkened by half, but opaque, so that white text stays
        // readable on a light or see-through fill.
        expect_color(t->outline, {0.1f, 0.375f, 0.5f, 1.0f});
    }
    // Styling again replaces every look.
    look::style_button(&b, {1.0f, 0.8f, 0.2f}, 26, 1.0f);
    expect_color(b.style_pressed.box.bg, {0.75f, 0.6f, 0.15f, 1.0f});
    EXPECT_EQ(b.style_hover.box.radius, 26);
}

// The given colour shows at full strength in the border and at 0.45 alpha in the glow. The dark
// background is no shade of it.
TEST(ButtonLooks, GlassPanel) {
    ui::StyleBox s = look::glass_style({0.4f, 0.85f, 1.0f});
    expect_color(s.box.bg, {0.16f, 0.06f, 0.26f, 0.9f});
    EXPECT_EQ(s.box.border_width, 5);
    expect_color(s.box.border, {0.4f, 0.85f, 1.0f, 1});
    EXPECT_EQ(s.box.radius, 28);
    expect_color(s.box.shadow, {0.4f, 0.85f, 1.0f, 0.45f});
    EXPECT_EQ(s.box.shadow_size, 24);
    EXPECT_EQ(s.margin_top, 28);
}

// ---- played headless
// ----------------------------------------------------------------------

Vec2 centre(ui::Widget *w) { return w->global_rect().center(); }

// Looks an arrow up by its direction name. The button still belongs to the game, so the pointer is
// good only while the harness lives. An unknown name gives nullptr, which the callers use
// unchecked, so they must pass a name the pad was built with.
ui::Button *pad(GameHarness &h, const std::string &dir) {
    for (auto &p : h->touch().pad())
        if (p.dir == dir) return p.btn;
    return nullptr;
}

// The bases form a cross around (1122, 292) with arms of 80 units, and are the places before the
// shift. The right arrow's base row 292 less 50 is 242, and half its height of 76 brings its
// centre to 280.
TEST(TouchControls, BuiltInOrderWithTheirBasesAndShift) {
    GameHarness h;
    ASSERT_EQ(h->touch().pad().size(), 4u);
    EXPECT_EQ(h->touch().pad()[0].dir, "back");
    EXPECT_EQ(h->touch().pad()[0].base, (Vec2{1122, 212}));
    EXPECT_EQ(h->touch().pad()[1].base, (Vec2{1122, 372}));
    EXPECT_EQ(h->touch().pad()[2].base, (Vec2{1042, 292}));
    EXPECT_EQ(h->touch().pad()[3].base, (Vec2{1202, 292}));
    // The harness window is 1280 x 720: DROP moved 50 up, and left as far
    // as the glass lets it; the pad's centre came 50 up with it.
    EXPECT_EQ(h->touch().drop_button()->position(), (Vec2{1068, 490}));
    EXPECT_EQ(h->touch().drop_button()->size(), TouchControls::DROP_SIZE);
    EXPECT_FLOAT_EQ(pad(h, "right")->global_rect().center().y, 280);
    // A focused button would take the arrow keys for moving the focus, and they would no longer
    // reach the game. So touching these controls must not give them focus.
    for (auto &p : h->touch().pad()) EXPECT_EQ(p.btn->focus_mode, ui::FocusMode::NONE);
    EXPECT_EQ(h->touch().drop_button()->focus_mode, ui::FocusMode::NONE);
}

TEST(TouchControls, HeldArrowMovesTheClawUntilReleased) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 2));
    h.step();
    double x0 = h.play().claw.x;
    Vec2 at = centre(pad(h, "left"));
    EXPECT_TRUE(h.send(InputEvent::touch(0, true, at)));
    EXPECT_TRUE(h.play().hold["left"]);
    h.step(1.0 / 60, 30);
    // One step moves the claw by 0.5 / 60, about 0.008 units, so the tolerance allows for a step
    // or two more or less.
    EXPECT_NEAR(h->round().claw().x, x0 - 0.25, 0.02) << "half a second at 0.5 units per second";
    h.send(InputEvent::touch(0, false, at));
    EXPECT_FALSE(h.play().hold["left"]);
    double x1 = h.play().claw.x;
    h.step(1.0 / 60, 30);
    // Compared exactly: with no arrow held the claw must not drift at all.
    EXPECT_EQ(h->round().claw().x, x1);
}

// The two touches carry different finger ids, which is how a release finds the arrow it belongs
// to. Left lowers x while back raises z, so both holds must act in the same steps.
TEST(TouchControls, TwoArrowsAtOnceAndAReleaseClearsOnlyItsOwn) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 2));
    h.step();
    h.send(InputEvent::touch(0, true, centre(pad(h, "left"))));
    h.send(InputEvent::touch(1, true, centre(pad(h, "back"))));
    EXPECT_TRUE(h.play().hold["left"]);
    EXPECT_TRUE(h.play().hold["back"]);
    {
        double x0 = h.play().claw.x, z0 = h.play().claw.z;
        h.step(1.0 / 60, 12);
        EXPECT_LT(h->round().claw().x, x0);
        EXPECT_GT(h->round().claw().z, z0);
    }
    h.send(InputEvent::touch(1, false, centre(pad(h, "back"))));
    EXPECT_TRUE(h.play().hold["left"]);
    EXPECT_FALSE(h.play().hold["back"]);
}

TEST(TouchControls, AHeldArrowStopsWhenTheScreenChanges) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 2));
    h.step();
    Vec2 at = centre(pad(h, "right"));
    h.mouse_down(at);
    EXPECT_TRUE(h.play().hold["right"]);
    // No release has been sent yet, so the hold has to be cleared by the change of screen itself.
    h->show_menu();
    EXPECT_FALSE(h.play().hold["right"]);
    h.mouse_up(at);  // lands on the menu now, not on the hidden arrow
    ASSERT_TRUE(h->start_machine("classic", 2));
    double x0 = h.play().claw.x;
    h.step(1.0 / 60, 20);
    // A hold left over from before the menu would have moved the claw by about 20 / 60 * 0.5 =
    // 0.17 units here.
    EXPECT_EQ(h->round().claw().x, x0);
}

TEST(TouchControls, PausingClearsAHeldArrow) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 2));
    h.step();
    h.send(InputEvent::touch(0, true, centre(pad(h, "front"))));
    ASSERT_TRUE(h.play().hold["front"]);
    // The finger is still down at this point, so pausing has to end the hold without waiting for a
    // release.
    ASSERT_TRUE(h->pause_game());
    EXPECT_FALSE(h.play().hold["front"]);
}

TEST(TouchControls, DropButtonDropsOnlyWhenItMay) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 2));
    h.step();
    // A click is a press and a release on the same spot. The drop takes its token at once, which
    // is why the token count can tell below whether another drop began.
    EXPECT_TRUE(h.click(centre(h->touch().drop_button())));
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS - 1);
    EXPECT_EQ(h->round().state(), Game::State::DROPPING);
    h.click(centre(h->touch().drop_button()));
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS - 1) << "the claw is still moving";

    ASSERT_TRUE(h.step_until([&] { return h->round().state() == Game::State::READY; }));
    // Written straight into the play state, so the claw is ready and the lack of tokens is the one
    // reason left to refuse.
    h.play().tokens = 0;
    h.click(centre(h->touch().drop_button()));
    EXPECT_EQ(h->round().state(), Game::State::READY) << "no tokens left";

    // Tokens are back and the claw is ready, so this time the pause alone must refuse the drop.
    h.play().tokens = 5;
    h->pause_game();
    h->widgets().pause_overlay->hide();  // even with the overlay out of the way
    h.click(centre(h->touch().drop_button()));
    EXPECT_EQ(h->round().tokens(), 5);
}

// The button acts on a release over it. Here the pointer is at (600, 300) by then, so no token may
// be spent.
TEST(TouchControls, PressAndDragOffTheDropButtonDoesNotDrop) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 2));
    h.step();
    h.mouse_down(centre(h->touch().drop_button()));
    h.send(InputEvent::mouse_motion({600, 300}));
    h.mouse_up({600, 300});
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
}

}  // namespace

// ---- the pad in a window that is not wider than tall ----------------------

namespace {

// Where a button is drawn, with its scale about its pivot.
Rect drawn_rect(const ui::Button *b) {
    // Scaling about the pivot moves the corner by pivot * (1 - scale). A box at x 100, 100 wide,
    // with its pivot at 50 and scale 0.5 is drawn from 100 + 25 = 125 and is 50 wide.
    const Rect r = b->rect();
    const Vec2 k = b->scale;
    return {r.x + b->pivot.x * (1 - k.x), r.y + b->pivot.y * (1 - k.y), r.w * k.x, r.h * k.y};
}

// The parameter is a window size in pixels, no wider than it is tall.
class PortraitPad : public ::testing::TestWithParam<Vec2> {};

TEST_P(PortraitPad, StaysInsideThePaintedPanelAndStillSteers) {
    GameHarness h;
    h.new_game(1);
    h.app().set_window_size(GetParam());
    // The controls are placed again from the window size the app holds, so this call has to come
    // after the size is set.
    h->size_changed();
    const Rect panel = pad_fit::PANEL;
    Rect right_arrow;
    for (const auto &p : h->touch().pad()) {
        const Rect r = drawn_rect(p.btn);
        EXPECT_GE(r.x, panel.x) << p.dir;
        EXPECT_LE(r.x + r.w, panel.x + panel.w) << p.dir;
        EXPECT_GE(r.y, panel.y) << p.dir;
        EXPECT_LE(r.y + r.h, panel.y + panel.h) << p.dir;
        EXPECT_GT(r.w, 50) << "still a finger's size";
        if (p.dir == "right") right_arrow = r;
    }
    // The arrows do not overlap one another.
    for (const auto &a : h->touch().pad()) {
        for (const auto &b : h->touch().pad()) {
            // An arrow always overlaps itself, so it is skipped by its pointer. The other pairs
            // are met twice, once from either side.
            if (a.btn == b.btn) continue;
            EXPECT_FALSE(drawn_rect(a.btn).intersects(drawn_rect(b.btn))) << a.dir << b.dir;
        }
    }
    // The drop button keeps its place there.
    EXPECT_EQ(h->touch().drop_button()->rect().position(), TouchControls::DROP_POS);
    // A press on the smaller arrow still steers.
    const Vec2 mid = right_arrow.position() + right_arrow.size() / 2;
    // The press goes to the middle of the arrow as drawn, so the hit area has to follow the scale
    // as the picture does.
    h.mouse_down(mid);
    EXPECT_TRUE(h.play().hold["right"]);
    h.mouse_up(mid);
    EXPECT_FALSE(h.play().hold["right"]);

    // Back to a landscape window: placed by the layout rule, 50 higher.
    const Vec2 portrait_at = pad(h, "back")->rect().position();
    // Both places are taken from rect(), which leaves the scale out, so a change in the arrows'
    // drawn size does not disturb the comparison.
    h.app().set_window_size({1280, 720});
    h->size_changed();
    // The layout rule gives 50 both ways for this window, yet the pad takes just the upward part
    // and keeps its column. DROP does move left as well.
    EXPECT_FLOAT_EQ(pad(h, "back")->rect().x, portrait_at.x);
    EXPECT_NEAR(pad(h, "back")->rect().y, portrait_at.y - 50, 1e-3);
    EXPECT_EQ(h->touch().drop_button()->position(), (Vec2{1068, 490}));
}

// ---- the pad and DROP beside the glass in landscape windows --------------

struct SideCase {
    const char *what;
    Vec2 win;   // window pixels (CSS px on the web)
    Rect safe;  // in window pixels; zero size: the whole window
};

void PrintTo(const SideCase &c, std::ostream *os) { *os << c.what; }

class BesideTheGlass : public ::testing::TestWithParam<SideCase> {};

TEST_P(BesideTheGlass, ClearOfTheGlassThePauseButtonAndEachOther) {
    const SideCase &c = GetParam();
    GameHarness h;
    h.new_game(1);
    h.app().set_window_size(c.win);
    // The app is always given a real rectangle: a case without a safe area passes the whole
    // window.
    h.app().set_safe_area(c.safe.w > 0 ? c.safe : Rect{0, 0, c.win.x, c.win.y});
    h->size_changed();
    // The 1280 by 720 view is fitted into the window, so the tighter side decides. For 844x390
    // that is the height: 390 / 720 = 0.54 against 844 / 1280 = 0.66.
    const float scale = std::min(c.win.x / 1280, c.win.y / 720);
    const Rect glass = Round::GLASS;
    // The safe area is in window pixels and the buttons are in view units, hence the division.
    const float safe_right = c.safe.w > 0 ? (c.safe.x + c.safe.w) / scale : 1280;
    std::vector<std::pair<std::string, Rect>> drawn;
    for (const auto &p : h->touch().pad()) drawn.emplace_back(p.dir, drawn_rect(p.btn));
    // DROP must be added last, because the click at the end takes its place from drawn.back().
    drawn.emplace_back("DROP", drawn_rect(h->touch().drop_button()));
    for (const auto &[name, r] : drawn) {
        EXPECT_GE(r.x, glass.x + glass.w) << name << " covers the glass";
        EXPECT_LE(r.x + r.w, safe_right) << name << " leaves the safe area";
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.y + r.h, 720) << name;
        EXPECT_FALSE(r.intersects(h->touch().pause_button()->rect())) << name << " and pause";
        // Big to a small finger as drawn; on a touch screen every hit area
        // is at least 44 px besides.
        EXPECT_GE(r.w * scale, name == "DROP" ? 66 : 26) << name;
        for (const auto &[other, o] : drawn) {
            if (other == name) continue;
            EXPECT_FALSE(r.intersects(o)) << name << " and " << other;
        }
    }
    // DROP, drawn however large, still drops.
    const Rect drop = drawn.back().second;
    // The click aims at the drawn middle, so it fails if the button is drawn in one place and hit
    // in another.
    EXPECT_TRUE(h.click(drop.position() + drop.size() / 2));
    EXPECT_EQ(h->round().state(), Game::State::DROPPING);
}

// The 2340x1080 screen comes in twice: as 780x360 at scale 0.5 and as a plain window at scale 1.5.
// At 667x375 the two ratios nearly meet (0.5211 and 0.5208), so there is hardly any width to spare
// beside the view.
INSTANTIATE_TEST_SUITE_P(
    PhonesAndWindows, BesideTheGlass,
    ::testing::Values(SideCase{"phone 844x390", {844, 390}, {}},
                      SideCase{"phone 932x430", {932, 430}, {}},
                      SideCase{"phone 667x375", {667, 375}, {}},
                      SideCase{"2340x1080 at DPR 3", {780, 360}, {}},
                      SideCase{"phone 844x390, notch of 47 px on the right", {844, 390}, {0, 0, 797, 369}},
                      SideCase{"window 1280x720", {1280, 720}, {}},
                      SideCase{"window 2340x1080", {2340, 1080}, {}},
                      SideCase{"window 2560x1440", {2560, 1440}, {}}));

// The square 900x900 is the edge case: it counts as portrait, just as the layout rule gives a
// square window no shift.
INSTANTIATE_TEST_SUITE_P(Windows, PortraitPad,
                         ::testing::Values(Vec2{720, 1280}, Vec2{800, 1280}, Vec2{900, 900},
                                           Vec2{1080, 1920}));

}  // namespace
