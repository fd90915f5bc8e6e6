// The collection room: geometry, picking, drags and keyboard walks with their
// single saves, the selection cycle, shelves and their lock lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/config_file.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/machines.h"
#include "scripts/menu_screen.h"
#include "support/game_harness.h"
#include "support/recording_canvas.h"

namespace {

// Opens the room on four types, with bear owned twice. Nothing here saves, so a record found in
// the progress file comes from what the test does. tidy runs before the room opens, giving the
// items known, separate slots.
class Room : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* id : {"bear", "bear", "dino", "bunny", "trex"}) coll().add(id, false);
        coll().tidy(false);
        g().show_collection();
    }
    Game& g() { return h.game(); }
    Collection& coll() { return *g().collection(); }
    CollectionScreen& room() { return *g().coll_screen(); }
    GameHarness h;
};

// Counts save_file calls through the mirror hook, which every save runs.
struct SaveCounter {
    // The second callback captures this, so a counter has to stay at the same address while it is
    // attached; it must not be copied or moved.
    explicit SaveCounter(Collection& c) {
        c.mirror().attach({[] { return std::string(); },
                           [this](const std::string&) { ++count; }});
    }
    int count = 0;
};

// Room position (0, 0) is the point (88, 154) on screen, and the full range spans 1104 by 304
// units. So (0.3, 0.7) is centred at (419.2, 366.8), and the way back clamps points beyond the
// border to 0 or 1.
TEST_F(Room, GeometryMapsBothWaysAndClamps) {
    EXPECT_EQ(CollectionScreen::_room_center({0, 0}), Vec2(88, 154));
    EXPECT_EQ(CollectionScreen::_room_center({1, 1}), Vec2(88 + 1104, 154 + 304));
    Vec2 back =
        CollectionScreen::_room_pos_from_center(CollectionScreen::_room_center({0.3f, 0.7f}));
    EXPECT_NEAR(back.x, 0.3f, 1e-5);
    EXPECT_NEAR(back.y, 0.7f, 1e-5);
    EXPECT_EQ(CollectionScreen::_room_pos_from_center({-500, 2000}), Vec2(0, 1));
    Rect r = room().item_rect("bear");
    EXPECT_FLOAT_EQ(r.h, CollectionScreen::ITEM_H * float(machines::find_type("bear").size));
    EXPECT_EQ(r.center(), CollectionScreen::_room_center(coll().get_pos("bear")));
}

// Topmost means last in the draw order. tidy leaves that order alone, so this is trex, the last
// type added in SetUp.
TEST_F(Room, OpeningSelectsTheTopmostItemAndItsShelf) {
    auto order = coll().draw_order();
    EXPECT_EQ(room().selected, order.back());
    EXPECT_EQ(room().shelf_machine, machines::machine_of(order.back()));
    EXPECT_TRUE(room().dragging.empty());
}

TEST_F(Room, PickingTakesTheTopmostAndIgnoresTheRim) {
    coll().set_pos("dino", coll().get_pos("bear"), false);  // dino now on top of bear
    // The draw order alone decides which of two overlapping items is picked, so sharing bear's
    // position is not enough.
    coll().bring_to_front("dino");
    Rect r = room().item_rect("dino");
    EXPECT_EQ(room().item_at(r.center()), "dino");
    // An empty id means that nothing was hit. The ignored rim is between 5 and 7 units wide.
    EXPECT_EQ(room().item_at({r.x + 5, r.center().y}), "") << "5 units inside the edge is a miss";
    EXPECT_EQ(room().item_at({r.x + 7, r.center().y}), "dino");
    coll().bring_to_front("bear");
    EXPECT_EQ(room().item_at(r.center()), "bear");
}

// Pressing selects and raises the item at once, while the save waits for the release, so ten
// pointer moves cost one write. The item follows the pointer by difference: 200 units right and 80
// down move its centre by the same amount.
TEST_F(Room, DragMovesBringsToFrontAndSavesOnceAtRelease) {
    SaveCounter saves(coll());
    h.sounds.clear();
    Rect r = room().item_rect("dino");
    const Vec2 start = r.center();
    h.mouse_down(start);
    EXPECT_EQ(room().dragging, "dino");
    EXPECT_EQ(coll().draw_order().back(), "dino");
    for (int i = 1; i <= 10; ++i)
        h.send(InputEvent::mouse_motion(start + Vec2{20.0f * float(i), 8.0f * float(i)}));
    EXPECT_EQ(saves.count, 0) << "no save while dragging";
    h.mouse_up(start + Vec2{200, 80});
    EXPECT_EQ(saves.count, 1);
    EXPECT_EQ(h.sounds, (std::vector<std::string>{"grab", "drop"}));
    EXPECT_NEAR(room().item_rect("dino").center().x, start.x + 200, 0.01);
    EXPECT_NEAR(room().item_rect("dino").center().y, start.y + 80, 0.01);

    // Far beyond the room, the centre stops at the inset border.
    Rect r2 = room().item_rect("dino");
    // Drives the room directly, without input events, in the same press, drag, release order.
    room().press_at(r2.center());
    room().drag_to({5000, -5000});
    room().release();
    EXPECT_EQ(coll().get_pos("dino"), Vec2(1, 0));
    EXPECT_EQ(saves.count, 2);

    // A press beside every item starts nothing and saves nothing.
    h.sounds.clear();
    // This point is left of the room and below it. The release that follows has no drag to finish,
    // so neither a sound nor a save may come from it.
    EXPECT_FALSE(room().press_at({20, 700}));
    room().release();
    EXPECT_TRUE(h.sounds.empty());
    EXPECT_EQ(saves.count, 2);
}

// A held arrow moves the selected item by 0.55 of the room per second. The save comes in the frame
// after the key is let go, and further idle frames must not repeat it.
TEST_F(Room, KeyboardWalkSavesOnceWhenItEnds) {
    SaveCounter saves(coll());
    room().selected = "bear";
    const Vec2 before = coll().get_pos("bear");
    h.press(Key::RIGHT);
    h.step(0.1, 10);  // one second held
    EXPECT_EQ(saves.count, 0);
    h.release(Key::RIGHT);
    h.step(0.1, 1);
    EXPECT_EQ(saves.count, 1);
    h.step(0.1, 5);
    EXPECT_EQ(saves.count, 1);
    const Vec2 after = coll().get_pos("bear");
    // The walk stops at the right edge, hence the minimum with the space left. The tolerance is a
    // little over one 0.1 s step, which is 0.055.
    EXPECT_NEAR(after.x - before.x, std::min(0.55f, 1 - before.x), 0.06);
    EXPECT_FLOAT_EQ(after.y, before.y);

    // The diagonal is no faster than a straight move.
    coll().set_pos("bear", {0.2f, 0.2f}, false);
    h.press(Key::RIGHT);
    h.press(Key::DOWN);
    h.step(0.1, 4);
    h.release(Key::RIGHT);
    h.release(Key::DOWN);
    h.step(0.1, 1);
    const Vec2 d = coll().get_pos("bear") - Vec2{0.2f, 0.2f};
    // 0.4 s at 0.55 gives a length of 0.22. Full speed on both axes at once would give about 0.31,
    // well outside the tolerance.
    EXPECT_NEAR(d.length(), 0.55 * 0.4, 0.06);
}

// With nothing selected, a step forward takes the first owned type; otherwise the cycle wraps at
// both ends. Each step also raises the item and turns the shelf to its machine. E steps forward
// and Q back.
TEST_F(Room, SelectionCyclesInCatalogueOrderBothWays) {
    room().selected = "";
    room().cycle_selection(1);
    EXPECT_EQ(room().selected, "dino") << "the first owned type of the catalogue";
    std::vector<std::string> owned;
    for (const auto& t : machines::all_types())
        if (coll().has(t.id)) owned.push_back(t.id);
    room().selected = owned.back();
    room().cycle_selection(1);
    EXPECT_EQ(room().selected, owned.front());
    room().cycle_selection(-1);
    EXPECT_EQ(room().selected, owned.back());
    EXPECT_EQ(coll().draw_order().back(), owned.back());
    EXPECT_EQ(room().shelf_machine, machines::machine_of(owned.back()));

    h.press(Key::E);
    EXPECT_EQ(room().selected, owned.front());
    h.release(Key::E);
    h.press(Key::Q);
    EXPECT_EQ(room().selected, owned.back());
}

// The keys run on past 9 with 0 and minus, as on the keyboard's number row, to reach the last of
// the listed shelves.
TEST_F(Room, NumberKeysPickShelvesAndTabsFollowTheCatalogue) {
    const auto& all = machines::all();
    ASSERT_EQ(room().tabs.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(room().tabs[i].id, all[i].id);
    struct KeyShelf {
        Key k;
        const char* id;
    } cases[] = {{Key::NUM_1, "classic"},
                 {Key::NUM_9, "heroes_super"},
                 {Key::NUM_0, "spooky_super"},
                 {Key::MINUS, "galaxy_super"}};
    for (const KeyShelf& c : cases) {
        h.press(c.k);
        h.release(c.k);
        EXPECT_EQ(room().shelf_machine, c.id);
    }
}

TEST_F(Room, LockedShelvesSayHowFarTheyAre) {
    // SetUp already won five times, which opens heroes, so the wins must be reset before a lock
    // line can appear.
    coll().clear(false, true);
    coll().add("bear", false);
    room().set_shelf("heroes");
    EXPECT_EQ(room().lock_line(), "LOCKED - win 2 more stuffies to open Superheroes!");
    coll().add("bear", false);
    // No set_shelf call in between: the line is worked out from the collection's current wins each
    // time it is asked for. It also switches to the singular at 1.
    EXPECT_EQ(room().lock_line(), "LOCKED - win 1 more stuffy to open Superheroes!");
    room().set_shelf("heroes_super");
    EXPECT_EQ(room().lock_line(), "LOCKED - 0/3 superheroes won in Superheroes");
    coll().add("bear", false);
    room().set_shelf("heroes");
    EXPECT_EQ(room().lock_line(), "");
    EXPECT_EQ(room().lock_line_size("short"), 30);
    // A long line gets a smaller font, from the usual 30 down to 18, which is the size returned
    // even for 300 wide letters.
    EXPECT_EQ(room().lock_line_size(std::string(300, 'W')), 18);
}

TEST_F(Room, BackButtonPauseAndPadBLeadToTheMenu) {
    h.click(room().back_btn->global_rect().center());
    EXPECT_EQ(g().screen(), Game::Screen::MENU);
    g().show_collection();
    h.press(Key::ESCAPE);
    EXPECT_EQ(g().screen(), Game::Screen::MENU);
    g().show_collection();
    h.send(InputEvent::pad_button_event(PadButton::B, true));
    EXPECT_EQ(g().screen(), Game::Screen::MENU);
}

// A move not saved yet (a drag still held, a key walk not come to rest) is
// saved when the room is left, by Escape or pad B, or when the app is sent to
// the background: quitting from the menu, or the app ended while away, would
// lose it otherwise.
enum class Away { ESCAPE, PAD_B, BACKGROUND };
struct LeaveCase {
    const char* name;
    bool walk;  // a key walk, else a drag still held
    Away away;
};
// GoogleTest finds this by argument lookup, so it has to sit in the same namespace as LeaveCase;
// it prints the case name instead of raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
class RoomLeft : public Room, public ::testing::WithParamInterface<LeaveCase> {};

// trex was added last and is drawn on top, so a press at its centre picks it. Both ways of moving
// go well past the 0.05 asked for: 200 of 1104 units is about 0.18, and 0.3 s of walking about
// 0.17. The mouse button is never released, so the drag has to be ended by leaving.
TEST_P(RoomLeft, WithAMoveNotYetSavedSavesIt) {
    const LeaveCase& c = GetParam();
    const Vec2 before = coll().get_pos("trex");
    if (c.walk) {
        room().selected = "trex";
        h.press(Key::DOWN);
        h.step(0.1, 3);
    } else {
        const Vec2 at = room().item_rect("trex").center();
        h.mouse_down(at);
        h.send(InputEvent::mouse_motion(at + Vec2{200, 90}));
    }
    // Read before leaving, as the position the file must hold afterwards.
    const Vec2 moved = coll().get_pos("trex");
    ASSERT_GT((moved - before).length(), 0.05f);
    switch (c.away) {
        case Away::ESCAPE:
            h.press(Key::ESCAPE);
            break;
        case Away::PAD_B:
            h.send(InputEvent::pad_button_event(PadButton::B, true));
            break;
        case Away::BACKGROUND:
            // What the platform calls for a hidden window or page, or a
            // phone's app sent away; no frame need follow.
            g().app_paused();
            break;
    }
    // The background case gets no frame before the file is read, so app_paused itself must have
    // finished the save. For the others the key is let go only after the room is left.
    if (c.away != Away::BACKGROUND) {
        ASSERT_EQ(g().screen(), Game::Screen::MENU);
        if (c.walk) h.release(Key::DOWN);
        h.step(0.1, 2);
        EXPECT_TRUE(room().dragging.empty());
    }
    // Reads the file and not the collection, whose memory would show the move even if nothing had
    // been saved.
    ConfigFile f;
    ASSERT_TRUE(f.load(coll().path()));
    const ConfigValue& rec = f.get_value("stuffies", "trex");
    EXPECT_NEAR(rec.get("x").as_real(), moved.x, 1e-6);
    EXPECT_NEAR(rec.get("y").as_real(), moved.y, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(Moves, RoomLeft,
                         ::testing::Values(LeaveCase{"drag_then_escape", false, Away::ESCAPE},
                                           LeaveCase{"drag_then_pad_b", false, Away::PAD_B},
                                           LeaveCase{"drag_then_background", false, Away::BACKGROUND},
                                           LeaveCase{"walk_then_escape", true, Away::ESCAPE},
                                           LeaveCase{"walk_then_pad_b", true, Away::PAD_B},
                                           LeaveCase{"walk_then_background", true, Away::BACKGROUND}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Room, TidyAndDragReachTheProgressFile) {
    Rect r = room().item_rect("trex");
    h.mouse_down(r.center());
    h.send(InputEvent::mouse_motion(r.center() + Vec2{300, 120}));
    h.mouse_up(r.center() + Vec2{300, 120});
    const Vec2 moved = coll().get_pos("trex");
    ConfigFile f;
    ASSERT_TRUE(f.load(coll().path()));
    const ConfigValue& rec = f.get_value("stuffies", "trex");
    EXPECT_NEAR(rec.get("x").as_real(), moved.x, 1e-6);
    EXPECT_NEAR(rec.get("y").as_real(), moved.y, 1e-6);

    h.click(room().tidy_btn->global_rect().center());
    // Loading again is what brings in the tidy's save; f otherwise still holds the values read
    // after the drag. The dragged place is no slot of trex, so x must differ.
    ASSERT_TRUE(f.load(coll().path()));
    EXPECT_NE(f.get_value("stuffies", "trex").get("x").as_real(), moved.x);
    h.click(room().tabs[2].btn->global_rect().center());
    EXPECT_EQ(room().shelf_machine, machines::all()[2].id);
}

// The room's keys belong to the room: a clicked button keeps no focus, so
// Enter afterwards cannot press it again.
TEST_F(Room, ButtonsNeverTakeFocus) {
    h.click(room().tabs[3].btn->global_rect().center());
    h.step();
    EXPECT_EQ(room().shelf_machine, machines::all()[3].id);
    for (ui::Button* b : {room().back_btn, room().tidy_btn, room().tabs[3].btn})
        EXPECT_FALSE(b->has_focus()) << b->name;
    // If the back button held focus, this Enter would press it and the screen would change to the
    // menu.
    h.press(Key::ENTER);
    h.release(Key::ENTER);
    h.step();
    EXPECT_EQ(g().screen(), Game::Screen::COLLECTION);
}

}  // namespace

namespace {

// A hand-edited count past 32 bits: the totals must read as the 64-bit sum.
TEST(RoomTotals, CountsPast32BitsShowWhole) {
    GameHarness h;
    Collection& c = *h->collection();
    c.add("bear", false);
    c.add("dino", false);
    // The counts are changed directly in items, which leaves wins at 2. So both texts must come
    // from adding the counts: 4294967295 + 2147483648 = 6442450943. With 32-bit arithmetic either
    // count alone would already read as negative.
    c.items["bear"].count = 4294967295LL;  // -1 as a 32-bit int
    c.items["dino"].count = 2147483648LL;  // INT_MIN as a 32-bit int
    h->show_menu();
    EXPECT_EQ(h->menu()->collection_btn->text(), "My Collection (6442450943)");
    h->show_collection();
    RecordingCanvas rc;
    // One frame is drawn into the recording canvas, which keeps the texts so that the heading can
    // be searched.
    h.app().step(1.0 / 60, &rc);
    EXPECT_TRUE(rc.any_text("6442450943 stuffies won  -  2 of")) << ::testing::PrintToString(rc.texts());
}

}  // namespace
