// Drawing rules of the play field that a screenshot cannot check by eye,
// read back from a recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/font_impl.h"
#include "scripts/look.h"
#include "scripts/machines.h"
#include "support/game_harness.h"
#include "support/recording_canvas.h"

namespace {

using Kind = DrawCall::Kind;

// Index of the claw's trolley (the first thing the claw draws), or -1.
int trolley_index(const RecordingCanvas& rc) {
    // The trolley is known only by its shape, a filled 68 x 30 rectangle. If its drawn size
    // changes, or another such rectangle is drawn before it, this search has to change too.
    for (size_t i = 0; i < rc.calls.size(); ++i) {
        const DrawCall& c = rc.calls[i];
        if (c.kind == Kind::RECT && c.filled && c.rect.w == 68 && c.rect.h == 30) return int(i);
    }
    return -1;
}

// Index of the first texture call drawing `t`, or -1.
int texture_index(const RecordingCanvas& rc, const TexturePtr& t) {
    for (size_t i = 0; i < rc.calls.size(); ++i)
        if (rc.calls[i].kind == Kind::TEXTURE && rc.calls[i].texture == t) return int(i);
    return -1;
}

// Starts a game with a fixed seed and empties the pile, the carried stuffies and the message, so
// that a recorded frame holds only what the test itself places there.
class PlayDraw : public ::testing::Test {
protected:
    void SetUp() override {
        h.new_game(7);
        play_of(g()).stuffies.clear();
        play_of(g()).carried.clear();
        view_of(g()).msg().clear();
    }
    Game& g() { return h.game(); }
    // Keeps the address of `t`, not a copy, so the type must live as long as the game does. Each
    // call takes a new uid, from 1001 upward.
    Round::PileStuffie stuffie(const StuffieType& t, double x, double z) {
        Round::PileStuffie s;
        s.type = &t;
        s.x = x;
        s.z = z;
        s.uid = ++uid;
        return s;
    }
    // Every call clears and refills the one canvas and returns a reference to it. Results of an
    // earlier frame are lost unless they were copied out first.
    RecordingCanvas& draw() {
        rc.clear();
        g().draw(rc);
        return rc;
    }
    GameHarness h;
    RecordingCanvas rc;
    int uid = 1000;
};

const StuffieType& classic_type(size_t i) { return machines::get_machine("classic").types.at(i); }

TEST_F(PlayDraw, NothingOffThePlayScreen) {
    g().set_screen(Game::Screen::MENU);
    RecordingCanvas& r = draw();
    EXPECT_EQ(texture_index(r, g().view().tex("bg_classic")), -1);
    EXPECT_EQ(trolley_index(r), -1);
}

// `among_pile` is true when the claw should be drawn before the front stuffie, and so be covered
// by it.
struct DepthCase {
    double claw_h;
    bool among_pile;
};
class ClawDepth : public PlayDraw, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ClawDepth, ClawJoinsTheDepthOrderOnlyWhenLow) {
    const StuffieType &back = classic_type(0), &same = classic_type(1), &front = classic_type(2);
    play_of(g()).claw = {0.5, 0.5};
    play_of(g()).state = Game::State::DROPPING;
    play_of(g()).claw_h = GetParam().claw_h;
    // The middle stuffie stands exactly at the claw's depth minus 0.02.
    play_of(g()).stuffies = {stuffie(front, 0.4, 0.3), stuffie(back, 0.5, 0.9),
                    stuffie(same, 0.6, play_of(g()).claw.z - 0.02)};
    // The pile was listed with z 0.3, 0.9 and 0.48, so the order back, same, front can only come
    // from sorting by depth.
    RecordingCanvas& r = draw();
    int claw = trolley_index(r);
    int i_back = texture_index(r, g().view().tex(back.id));
    int i_same = texture_index(r, g().view().tex(same.id));
    int i_front = texture_index(r, g().view().tex(front.id));
    ASSERT_GE(claw, 0);
    ASSERT_TRUE(i_back >= 0 && i_same >= 0 && i_front >= 0);
    EXPECT_LT(i_back, i_same);
    EXPECT_LT(i_same, claw) << "a stuffie at exactly depth - 0.02 is covered by the claw";
    if (GetParam().among_pile)
        EXPECT_LT(claw, i_front);
    else
        EXPECT_GT(claw, i_front);
}
// 0.55 and 0.5501 pin the limit: at exactly 0.55 the claw is still drawn over the whole pile, and
// just beyond it the claw takes its place in the depth order.
INSTANTIATE_TEST_SUITE_P(Heights, ClawDepth,
                         ::testing::Values(DepthCase{0.55, false}, DepthCase{0.5501, true},
                                           DepthCase{1.0, true}, DepthCase{0.0, false}));

TEST_F(PlayDraw, PointTagsColourAndLabelThePoints) {
    // Static, because the pile keeps pointers to the types and the fixture's game is destroyed
    // only after the test body has ended.
    static StuffieType zero{"tag_zero", "Zero", 0, 0.2, 1.0, ""};
    static StuffieType five{"tag_five", "Five", 5, 0.2, 1.0, ""};
    play_of(g()).stuffies = {stuffie(zero, 0.3, 0.0), stuffie(five, 0.7, 0.0)};
    RecordingCanvas& r = draw();
    struct Want {
        const char* text;
        Color tag;
    } wants[] = {{"0 pt", {0.35f, 0.85f, 0.5f}}, {"5 pt", {1.0f, 0.75f, 0.1f}}};
    for (const Want& w : wants) {
        auto texts = r.texts_containing(w.text);
        ASSERT_EQ(texts.size(), 1u) << w.text;
        // The label is the tag's own colour darkened to 0.65 of it: for "0 pt" red is 0.35 * 0.65
        // = 0.2275.
        EXPECT_NEAR(texts[0].color.r, w.tag.r * 0.65f, 1e-5);
        EXPECT_NEAR(texts[0].color.g, w.tag.g * 0.65f, 1e-5);
        EXPECT_EQ(texts[0].size, 19);  // int(19 * ds) at the front edge
        // The box is found by its border colour and its 46 x 28 size together, so a box in the
        // other tag's colour does not count.
        bool boxed = std::any_of(r.calls.begin(), r.calls.end(), [&](const DrawCall& c) {
            return c.kind == Kind::STYLE_BOX && c.style.border == w.tag && c.rect.w == 46 &&
                   c.rect.h == 28;
        });
        EXPECT_TRUE(boxed) << w.text;
    }
}

TEST_F(PlayDraw, DepthHazeTintsTheBackOfTheFloor) {
    const StuffieType &a = classic_type(0), &b = classic_type(1);
    play_of(g()).stuffies = {stuffie(a, 0.3, 0.95), stuffie(b, 0.7, 0.2)};
    RecordingCanvas& r = draw();
    const DrawCall& far = r.calls[size_t(texture_index(r, g().view().tex(a.id)))];
    const DrawCall& near = r.calls[size_t(texture_index(r, g().view().tex(b.id)))];
    // The share of the haze colour (0.75, 0.6, 0.95) mixed into white at z 0.95. Red, for example,
    // becomes 1 - 0.25 * 0.2625 = 0.934.
    const float haze = 0.2625f;
    EXPECT_NEAR(far.color.r, 1 + (0.75f - 1) * haze, 1e-5);
    EXPECT_NEAR(far.color.g, 1 + (0.6f - 1) * haze, 1e-5);
    EXPECT_NEAR(far.color.b, 1 + (0.95f - 1) * haze, 1e-5);
    // Compared exactly: at z 0.2 there is no haze at all, not merely a little.
    EXPECT_EQ(near.color, Color::white());
}

// `left` is the turn time remaining, which sets the text; `clock` is the running game time, which
// sets the phase of the flashing.
struct TimeCase {
    Game::State state;
    double left;
    double clock;
    const char* text;
    Color color;
};
class TimePanel : public PlayDraw, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimePanel, ShowsTheRoundedUpSecondsAndFlashesNearTheEnd) {
    const TimeCase& c = GetParam();
    play_of(g()).state = c.state;
    play_of(g()).turn_timer = c.left;
    play_of(g()).time = c.clock;
    EXPECT_EQ(PlayView::time_text(g().round()), c.text);
    EXPECT_EQ(PlayView::time_color(g().round()), c.color);
    EXPECT_TRUE(draw().any_text(c.text));
}
// The panel is green at 5.3 seconds left and flashes between red and orange from 5.0 down.
const Color GREEN{0.5f, 1, 0.6f}, RED{1, 0.3f, 0.35f}, ORANGE{1, 0.6f, 0.4f};
// 5.3 and 0.2 show as 6 and 1, so part of a second counts as a whole one. With 5.0 left the clock
// alone picks the colour: red at 0.1, orange at 0.3. While the claw is dropping the panel shows
// "--" in green, whatever time is left.
INSTANTIATE_TEST_SUITE_P(Cases, TimePanel,
                         ::testing::Values(TimeCase{Game::State::READY, 5.3, 0.0, "6", GREEN},
                                           TimeCase{Game::State::READY, 5.0, 0.1, "5", RED},
                                           TimeCase{Game::State::READY, 5.0, 0.3, "5", ORANGE},
                                           TimeCase{Game::State::READY, 0.2, 0.6, "1", RED},
                                           TimeCase{Game::State::DROPPING, 3.0, 0.3, "--", GREEN}));

TEST_F(PlayDraw, TitleShrinksInStepsOfTwoDownTo24) {
    // The lengths run from titles that fit at the largest size to ones far too long, so both
    // limits and the steps between them are met.
    for (int n : {4, 12, 18, 24, 40, 80}) {
        std::string title(size_t(n), 'W');
        int s = g().view().title_size(title);
        EXPECT_EQ(s % 2, 0);
        EXPECT_GE(s, 24);
        EXPECT_LE(s, 42);
        // Above the lower limit the title must fit in 400. At 24 it may be wider, since it shrinks
        // no further.
        if (s > 24) {
            EXPECT_LE(g().font()->measure(title, float(s)).x, 400) << n;
        }
        // Together with the check above this shows that the largest fitting size was chosen: one
        // step of 2 more would already be too wide.
        if (s < 42) {
            EXPECT_GT(g().font()->measure(title, float(s + 2)).x, 400) << n;
        }
    }
    EXPECT_EQ(g().view().title_size(std::string(80, 'W')), 24);
    EXPECT_EQ(g().view().title_size("Dino"), 42);
}

TEST_F(PlayDraw, MessagePopsFadesAndShrinksToFit) {
    view_of(g()).msg() = "Hooray!";
    view_of(g()).msg_t() = 0;
    // The pop starts at 1.35 times the normal size; 94 agrees with 70 * 1.35 = 94.5 cut to a whole
    // number.
    EXPECT_EQ(g().view().message_size(1.35f), 94);
    EXPECT_TRUE(draw().any_text("Hooray!"));
    EXPECT_EQ(rc.texts_containing("Hooray!")[0].size, 94);

    // At exactly 2.2 seconds the message is still drawn, though fully clear; just after that it is
    // not drawn at all.
    view_of(g()).msg_t() = 2.2;
    auto at_end = draw().texts_containing("Hooray!");
    ASSERT_EQ(at_end.size(), 1u);
    EXPECT_NEAR(at_end[0].color.a, 0, 1e-6);
    view_of(g()).msg_t() = 2.21;
    EXPECT_FALSE(draw().any_text("Hooray!"));

    // Far too wide for the normal size, so it must shrink until it fits in 900 or reaches the
    // lower limit of 24.
    view_of(g()).msg() = std::string(60, 'W');
    int s = g().view().message_size(1.0f);
    EXPECT_TRUE(s == 24 || g().font()->measure(view_of(g()).msg(), float(s)).x <= 900);
    EXPECT_LT(s, 70);
}

TEST_F(PlayDraw, BannerHidesTheMessageWhileItShows) {
    view_of(g()).msg() = "Great grab!";
    view_of(g()).msg_t() = 0.5;
    view_of(g()).banner_id() = "heroes_super";
    // Both ends of the banner's time: it shows from 0 and is gone at exactly 4.5.
    for (double t : {0.0, 4.49}) {
        view_of(g()).banner_t() = t;
        EXPECT_TRUE(g().view().unlock_banner_visible());
        RecordingCanvas& r = draw();
        EXPECT_TRUE(r.any_text("UNLOCKED!"));
        EXPECT_FALSE(r.any_text("Great grab!"));
    }
    view_of(g()).banner_t() = 4.5;
    EXPECT_FALSE(g().view().unlock_banner_visible());
    EXPECT_FALSE(draw().any_text("UNLOCKED!"));
    // Reads the frame recorded by the line above. The message clock was left at 0.5, so the
    // message is still due once the banner has gone.
    EXPECT_TRUE(rc.any_text("Great grab!"));
    // Without an id there is no banner, even at time 0.
    view_of(g()).banner_id() = "";
    view_of(g()).banner_t() = 0;
    EXPECT_FALSE(g().view().unlock_banner_visible());
}

TEST_F(PlayDraw, ConfettiCyclesThePaletteAndFadesOut) {
    view_of(g()).confetti().clear();
    g().view().burst({300, 500}, 55);
    ASSERT_EQ(view_of(g()).confetti().size(), 55u);
    // Pieces 0, 6, 12 and so on to 54 share one colour, so the palette repeats after six pieces.
    for (size_t i = 0; i < 55; i += 6) EXPECT_EQ(view_of(g()).confetti()[i].c, Color(1, 0.3f, 0.4f)) << i;
    for (const auto& c : view_of(g()).confetti()) {
        EXPECT_GE(c.life, 1.4f);
        EXPECT_LT(c.life, 2.4f);
        // Screen y grows downward, so a negative speed means up.
        EXPECT_LT(c.v.y, 0) << "every piece starts upward";
    }
    view_of(g()).confetti().resize(1);
    // With less than a second to live, a piece's alpha equals the life left: 0.3 here. Pieces are
    // drawn as four-cornered polygons, which is how the search below finds this one.
    view_of(g()).confetti()[0].life = 0.3f;
    auto polys = draw().of_kind(Kind::POLYGON);
    bool faded = std::any_of(polys.begin(), polys.end(), [](const DrawCall& c) {
        return c.points.size() == 4 && std::fabs(c.color.a - 0.3f) < 1e-6;
    });
    EXPECT_TRUE(faded);
    // A step as long as the life left removes the piece in that same update.
    view_of(g()).confetti()[0].life = 0.01f;
    view_of(g()).update_confetti(0.01);
    EXPECT_TRUE(view_of(g()).confetti().empty());
}

TEST_F(PlayDraw, SnowFillsTheGlassOnTheFirstUpdate) {
    play_of(g()).machine = &machines::get_machine("holiday");
    view_of(g()).fx().clear();
    // A step of zero seconds moves nothing, so the flakes are checked where they were placed. An
    // empty list is filled all at once rather than flake by flake.
    view_of(g()).update_fx(0, g().round().machine());
    ASSERT_EQ(view_of(g()).fx().size(), 70u);
    int above = 0;
    for (const auto& p : view_of(g()).fx()) {
        // Flakes that are not inside the glass wait exactly 10 above its top edge.
        if (p.p.y == Round::GLASS.y - 10)
            ++above;
        else
            EXPECT_TRUE(Round::GLASS.contains(p.p));
    }
    EXPECT_EQ(above, 2);

    // A machine without such an effect adds no particles, even over a whole second.
    play_of(g()).machine = &machines::get_machine("classic");
    view_of(g()).fx().clear();
    view_of(g()).update_fx(1.0, g().round().machine());
    EXPECT_TRUE(view_of(g()).fx().empty());
}

TEST_F(PlayDraw, StarsLiveTwoToFiveSeconds) {
    play_of(g()).machine = &machines::get_machine("space");
    view_of(g()).fx().clear();
    view_of(g()).update_fx(0, g().round().machine());
    ASSERT_EQ(view_of(g()).fx().size(), 30u);
    for (const auto& p : view_of(g()).fx()) {
        // Checked right after a zero step, so these are the lives as first given, before any
        // ageing.
        EXPECT_GE(p.life, 2.0f);
        EXPECT_LT(p.life, 5.0f);
    }
    // A star whose life runs out goes in that update; the next one replaces it.
    view_of(g()).fx()[0].life = 0.05f;
    // Copied, because the first slot will hold another star once this one is removed.
    const Vec2 gone = view_of(g()).fx()[0].p;
    view_of(g()).update_fx(0.1, g().round().machine());
    EXPECT_EQ(view_of(g()).fx().size(), 29u);
    EXPECT_NE(view_of(g()).fx()[0].p, gone);
    view_of(g()).update_fx(0.1, g().round().machine());
    EXPECT_EQ(view_of(g()).fx().size(), 30u);
    // The new star may already have been aged by the 0.1 of the update that made it, so its life
    // can lie that much under 2.
    EXPECT_GE(view_of(g()).fx().back().life, 2.0f - 0.1f);
}

}  // namespace

// The prongs turn about their pivots on the unturned claw, and closing swings
// each prong's lower end inward; the hub's top centre hangs on the cable.
TEST_F(PlayDraw, ProngsCloseInwardAboutTheirPivotsAndTheHubHangsOnTheCable) {
    play_of(g()).state = Game::State::READY;
    play_of(g()).claw = {0.5, 0.5};
    play_of(g()).claw_h = 0;
    play_of(g()).swing = 0;
    play_of(g()).time = 0;  // no sway at all
    const TexturePtr left = g().view().tex("claw_left"), right = g().view().tex("claw_right"),
                     hub = g().view().tex("claw_hub"), whole = g().view().tex("claw");
    ASSERT_TRUE(left && right && hub && whole);
    const float W = float(whole->width()), H = float(whole->height());
    const float ds = float(Round::depth_scale(play_of(g()).claw.z));
    // Turns pixels of the claw picture into screen units: its full height H is drawn CLAW_PX tall,
    // times the depth scale at the claw's z.
    const float scale = Round::CLAW_PX * ds / H;
    const Vec2 hub_top = g().round().claw_screen();
    // Where the top left corner of the unturned claw picture lands. The cable holds its top
    // centre, so the corner is half the width to the left.
    const Vec2 origin = hub_top - Vec2{W / 2, 0} * scale;

    // Returns a copy of the corners, since the next draw() clears the canvas. If the texture was
    // not drawn, four zero points keep the indexing below valid while the test goes on.
    auto quad = [&](const TexturePtr& t) {
        RecordingCanvas& r = draw();
        int i = texture_index(r, t);
        EXPECT_GE(i, 0);
        return i >= 0 ? r.calls[size_t(i)].points : std::vector<Vec2>(4);
    };
    auto near = [](Vec2 a, Vec2 b) { return (a - b).length() < 0.01f; };

    // Fully open is the unturned pose, so the corners of the pieces can be compared directly with
    // their places in the whole picture.
    play_of(g()).claw_open = 1;
    std::vector<Vec2> hq = quad(hub);
    EXPECT_TRUE(near(hq[0], origin)) << "hub pixel (0, 0) sits W/2 left of the cable's end";
    std::vector<Vec2> lo = quad(left), ro = quad(right);
    EXPECT_TRUE(near(lo[0], origin + Vec2{0, PlayView::CLAW_CUT} * scale));
    EXPECT_TRUE(near(ro[0], origin + Vec2{W / 2, PlayView::CLAW_CUT} * scale));

    play_of(g()).claw_open = 0;
    std::vector<Vec2> lc = quad(left), rc2 = quad(right);
    const Vec2 lpivot = origin + PlayView::CLAW_PIVOT * scale;
    // The right pivot lies 125 pixels in from the right edge of the picture and 100 down.
    const Vec2 rpivot = origin + Vec2{W - 125, 100} * scale;
    // Turning about a pivot keeps every corner's distance to it. If a prong turned about another
    // point or were shifted, some of these lengths would change.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR((lc[size_t(k)] - lpivot).length(), (lo[size_t(k)] - lpivot).length(), 0.01);
        EXPECT_NEAR((rc2[size_t(k)] - rpivot).length(), (ro[size_t(k)] - rpivot).length(), 0.01);
    }
    // Bottom corners (2, 3) move toward the claw's middle by the 0.32 turn.
    EXPECT_GT(lc[3].x, lo[3].x);
    EXPECT_LT(rc2[2].x, ro[2].x);
    // The cross and dot products give atan2 the signed angle from the open to the closed corner.
    // With y downward, a left prong swinging right gives a negative angle.
    const Vec2 a = lo[3] - lpivot, b = lc[3] - lpivot;
    EXPECT_NEAR(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y), -0.32, 1e-3);
}

// Each mark is a crescent of 12 segments per edge, tips shared, the marks
// stepping to the clockwise side of their direction.
TEST_F(PlayDraw, ClawSlashesAreCrescentsSteppingClockwise) {
    // The marks are drawn straight onto the canvas here, without draw(), so it has to be emptied
    // by hand.
    rc.clear();
    const Vec2 o{100, 100};
    const float ang = -1.05f, len = 80, gap = 20;
    look::claw_slashes(rc, o, len, Color(1, 0, 0, 0.5f), 3, gap, ang);
    std::vector<DrawCall> polys = rc.of_kind(Kind::POLYGON);
    ASSERT_EQ(polys.size(), 3u);
    // `d` runs along a mark, about (0.50, -0.87), which is up and to the right; `cw` stands at a
    // right angle to it and is the direction from one mark to the next.
    const Vec2 d{std::cos(ang), std::sin(ang)}, cw = d.rotated(std::numbers::pi_v<float> / 2);
    for (size_t i = 0; i < polys.size(); ++i) {
        const std::vector<Vec2>& p = polys[i].points;
        EXPECT_EQ(polys[i].color.a, 0.5f);
        // Twelve segments need 13 points on each edge; the two tips are shared, so 13 + 13 - 2 =
        // 24.
        ASSERT_EQ(p.size(), 24u);
        // The modulo also compares the last point with the first, where the outline closes.
        for (size_t j = 0; j < p.size(); ++j)
            EXPECT_GT((p[j] - p[(j + 1) % p.size()]).length(), 0.1f) << "repeated point " << j;
        // The marks start 0, 20 and 40 along `cw`.
        const Vec2 start = o + cw * (gap * float(i));
        EXPECT_LT((p[0] - start).length(), 0.01f);
        // Point 0 is the tip at the start and point 12 the one at the far end; the remaining
        // points lead back along the other edge.
        EXPECT_LT((p[12] - (start + d * len)).length(), 0.01f);
        // Mid-length the outer edge stands 7 off the line and the inner 2.
        auto off = [&](Vec2 q) { return std::fabs((q - start).x * cw.x + (q - start).y * cw.y); };
        // Point 6 is halfway along the outer edge and point 18 halfway back along the inner one.
        // `off` measures their distance from the straight line between the tips.
        EXPECT_NEAR(off(p[6]), 7, 0.01);
        EXPECT_NEAR(off(p[18]), 2, 0.01);
    }
}

// ---- texts that fit -----------------------------------------------------

class LongTexts : public PlayDraw, public ::testing::WithParamInterface<const char*> {
protected:
    // Changes only the machine of the running game and clears the message, so no other text is in
    // the way.
    void start(const char* id) {
        h.play().machine = &machines::get_machine(id);
        view_of(g()).msg().clear();
    }
};

TEST_P(LongTexts, TitleKeepsClearOfTheClawScratchIcon) {
    start(GetParam());
    const std::string& name = g().round().machine().name;
    RecordingCanvas& r = draw();
    std::vector<DrawCall> title;
    // The machine's name may be drawn elsewhere too; only a text above y 80 counts as the title.
    for (const DrawCall& t : r.texts_containing(name))
        if (t.rect.y < 80) title.push_back(t);
    ASSERT_EQ(title.size(), 1u);
    const Rect& t = title[0].rect;
    // Beside the icon (its marks end near x 74), inside the plate's round end.
    EXPECT_GE(t.x - title[0].outline_size / 2, 74.0f) << name;
    // The plate runs from x 14 to 14 + 430 = 444, and 14 more are kept free at its round end. Half
    // of the outline is added on each side of the text.
    EXPECT_LE(t.x + t.w + title[0].outline_size / 2, 444 - 14.0f) << name;
    const int plate_rule = g().view().title_size(name);
    // The left edge of a title centred on the plate. A width of 290 gives 14 + (430 - 290) / 2 =
    // 84, just enough; a wider name may be moved or made smaller, so only the limits above apply
    // to it.
    if (14 + (430 - g().font()->measure(name, float(plate_rule)).x) / 2 >= 84) {
        // Short enough: exactly where and as large as the plate's rule puts it.
        EXPECT_EQ(title[0].size, plate_rule);
        EXPECT_NEAR(t.x + t.w / 2, 14 + 215, 0.01);
    }
}

TEST_P(LongTexts, WelcomeLineStaysInsideTheGlassAndClearOfThePad) {
    start(GetParam());
    view_of(g()).msg() = g().round().machine().name + "!";
    // Long on purpose: two long stuffie names together with the note about the collection.
    view_of(g()).msg_sub() = "+6 points!  Glowing Trooper & Glowing Trooper Buddy   NEW for your collection!";
    // The size changes during the pop, so the limits are checked at its start, shortly after and
    // once it has settled.
    for (double t : {0.0, 0.1, 1.0}) {
        view_of(g()).msg_t() = t;
        RecordingCanvas& r = draw();
        for (const std::string& line : {view_of(g()).msg(), view_of(g()).msg_sub()}) {
            auto drawn = r.texts_containing(line);
            ASSERT_EQ(drawn.size(), 1u) << line;
            const DrawCall& d = drawn[0];
            const float half_outline = d.outline_size / 2;
            EXPECT_GE(d.rect.x - half_outline, Round::GLASS.x) << line << " at " << t;
            // The pad's left arrow starts at x 992 in a 1280 x 720 window.
            EXPECT_LT(d.rect.x + d.rect.w + half_outline, 992.0f) << line << " at " << t;
        }
        // The claw-scratch marks beside the main line stay in the glass too.
        for (const DrawCall& p : r.of_kind(Kind::POLYGON)) {
            // Only visible polygons whose first point is within 40 of y 260 are taken as the
            // scratch marks; other polygons in the frame are passed over.
            if (p.color.a > 0 && std::abs(p.points[0].y - 260) < 40) {
                for (Vec2 q : p.points) EXPECT_LE(q.x, Round::GLASS.x + Round::GLASS.w);
            }
        }
    }
}

TEST_P(LongTexts, UnlockBannerStaysInTheGlassWithItsTextsBetweenThePictures) {
    // The machine being played stays the same; the parameter names the machine that the banner
    // announces.
    start("classic");
    view_of(g()).banner_id() = GetParam();
    for (double t : {0.0, 0.1, 1.0}) {
        view_of(g()).banner_t() = t;
        RecordingCanvas& r = draw();
        // The panel is the banner's one style box with an 8 wide border.
        std::vector<DrawCall> panels;
        for (const DrawCall& b : r.of_kind(Kind::STYLE_BOX))
            if (b.style.border_width == 8) panels.push_back(b);
        ASSERT_EQ(panels.size(), 1u);
        const Rect& p = panels[0].rect;
        // The shadow reaches beyond the panel, so it has to fit in the glass as well.
        EXPECT_GE(p.x - panels[0].style.shadow_size, Round::GLASS.x);
        EXPECT_LE(p.x + p.w + panels[0].style.shadow_size, Round::GLASS.x + Round::GLASS.w);
        // The pictures flank the texts without being covered by them.
        float left = p.x, right = p.x + p.w;
        for (const DrawCall& pic : r.of_kind(Kind::TEXTURE)) {
            // Textures that start above the panel or reach past its sides belong to the rest of
            // the field and are skipped.
            if (pic.rect.y < p.y || pic.rect.x < p.x || pic.rect.x + pic.rect.w > p.x + p.w) continue;
            // A picture's centre decides its side. `left` becomes the right edge of the innermost
            // left picture and `right` the left edge of the innermost right one, which leaves the
            // gap for the texts.
            if (pic.rect.x + pic.rect.w / 2 < p.x + p.w / 2) left = std::max(left, pic.rect.x + pic.rect.w);
            else right = std::min(right, pic.rect.x);
        }
        const std::string& name = machines::get_machine(GetParam()).name;
        for (const std::string& line : {std::string("UNLOCKED!"), name,
                                        std::string("Play it from the menu!")}) {
            auto drawn = r.texts_containing(line);
            ASSERT_FALSE(drawn.empty()) << line;
            // The last match is taken because the name can also be the title of the machine in
            // play, as with "classic"; the banner is drawn over the field.
            const DrawCall& d = drawn.back();
            EXPECT_GE(d.rect.x - d.outline_size / 2, left - 0.5f) << line << " at " << t;
            EXPECT_LE(d.rect.x + d.rect.w + d.outline_size / 2, right + 0.5f) << line << " at " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, LongTexts,
                         ::testing::Values("holiday", "heroes_super", "spooky_super",
                                           "galaxy_super", "classic", "dino"));

// A new message's pop drawn ahead, while the font gathers, into a canvas
// thrown away: its frames then draw only glyphs made already, whether the
// message is first drawn in the frame it was said in or in the next.
class MessagePop : public PlayDraw, public ::testing::WithParamInterface<double> {};

// `first` is how old the message is, in seconds, when it is first drawn.
TEST_P(MessagePop, ItsFramesDrawOnlyGlyphsMadeAhead) {
    const double first = GetParam();
    PlayView& v = g().view();
    GeometryCanvas real;
    auto frame = [&] {
        real.begin_frame(1280, 720);
        v.draw(real, g().round());
        real.end_frame();
    };
    frame();  // the field's own texts, made before the message comes
    v.say("Wobbly Wonders!", "Steer the claw, then DROP!", Color(1, 1, 1));
    FontImpl& font = *g().font()->impl();
    // A running count, so comparing two readings shows whether any glyph was made in between.
    const uint64_t before = font.glyphs_rasterised();
    GeometryCanvas warm;
    // The order matters: gathering must be on before the pop is drawn, and the glyphs are made
    // only by the call after it. The count is read after that, so it includes them.
    g().font()->gather_glyphs();
    v.draw_message_pop(warm, g().round(), 1280, 720, first);
    g().font()->rasterise_gathered();
    const uint64_t made = font.glyphs_rasterised();
    // Without this the test could pass for nothing: if the field's texts already held every glyph,
    // the drawing ahead would prove nothing.
    EXPECT_GT(made, before);
    // Brings the message to the age that the drawing ahead was told to start from.
    v.advance_clocks(first);
    // Twenty frames of 1/60 second cover the first third of a second of the message.
    for (int k = 0; k < 20; ++k) {
        frame();
        v.advance_clocks(1 / 60.0);
    }
    EXPECT_EQ(font.glyphs_rasterised(), made);
}

// 0 is a message drawn in the frame it was said in, 1/60 one first drawn a frame later.
INSTANTIATE_TEST_SUITE_P(FirstFrames, MessagePop, ::testing::Values(0.0, 1 / 60.0));
