// Collection: unlock rules and their news, the slot grid, placement, tidy,
// clear, and which operations save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/config_file.h"
#include "engine/file_writer.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/machines.h"
#include "support/game_harness.h"
#include "support/scratch_user_dir.h"

namespace {

// Stands in for "has anything been saved": the tests ask this about a path where no file exists
// until a collection writes one.
bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Every test gets a scratch user directory and a progress file inside it.
class CollectionTest : public ScratchUserDirTest {};

// Compares with Collection::_slot itself, so it checks only which slot was chosen. SlotTest ties
// the slots to literal coordinates.
void expect_at_slot(const Collection& c, const std::string& id, int slot) {
    Vec2 p = c.get_pos(id), s = Collection::_slot(slot);
    EXPECT_NEAR(p.x, s.x, 1e-6) << id << " should be on slot " << slot;
    EXPECT_NEAR(p.y, s.y, 1e-6) << id << " should be on slot " << slot;
}

// The catalogue order matters here: after a tidy or an unlock of everything, the type at index i
// is expected on slot i.
const std::vector<StuffieType>& types() { return machines::all_types(); }

TEST_F(CollectionTest, NewCollectionIsEmptyLockedAndQuiet) {
    Collection c(file);
    EXPECT_EQ(c.path(), file);
    EXPECT_EQ(c.wins_to_unlock(), 3);
    EXPECT_TRUE(c.is_machine_unlocked("classic"));
    EXPECT_TRUE(c.is_machine_unlocked("space"));
    EXPECT_FALSE(c.is_machine_unlocked("heroes"));
    EXPECT_FALSE(c.is_machine_unlocked("heroes_super"));
    EXPECT_EQ(c.advanced_progress("heroes_super"), 0);
    EXPECT_TRUE(c.draw_order().empty());
    EXPECT_EQ(c.total(), 0);
    EXPECT_EQ(c.unique(), 0);
    // The take_ calls hand out pending news and clear it, so a second call in a row reports
    // nothing.
    EXPECT_FALSE(c.take_unlock_news());
    EXPECT_TRUE(c.take_adv_news().empty());
    EXPECT_FALSE(c.mirror().enabled());  // not on the web
    EXPECT_FALSE(exists(file));
}

// A plain TEST without the scratch fixture, since it sets the variable itself. The value has no
// slash at its end, and the path must still get exactly one before the file name.
TEST(CollectionDefaults, DefaultPathIsInTheUserDirectory) {
    setenv("GRABBLETON_USER_DIR", "/tmp/grabbleton_somewhere", 1);
    EXPECT_EQ(Collection::DEFAULT_PATH(), "/tmp/grabbleton_somewhere/collection.cfg");
    EXPECT_EQ(Collection().path(), "/tmp/grabbleton_somewhere/collection.cfg");
}

// The three wins that open the further machines may include duplicates and come from different
// machines: bear, shark and bear again are enough. add returns how many of that type are now
// owned, hence 1, 1, 2.
TEST_F(CollectionTest, ThirdAddOpensTheFurtherMachinesWithNewsOnce) {
    Collection c(file);
    EXPECT_EQ(c.add("bear", false), 1);
    EXPECT_EQ(c.add("shark", false), 1);
    EXPECT_FALSE(c.is_machine_unlocked("heroes"));
    EXPECT_FALSE(c.take_unlock_news());
    EXPECT_EQ(c.wins_to_unlock(), 1);

    EXPECT_EQ(c.add("bear", false), 2);
    for (const char* id : {"heroes", "spooky", "galaxy"}) EXPECT_TRUE(c.is_machine_unlocked(id));
    EXPECT_FALSE(c.is_machine_unlocked("heroes_super"));
    EXPECT_EQ(c.wins_to_unlock(), 0);
    EXPECT_TRUE(c.take_unlock_news());
    EXPECT_FALSE(c.take_unlock_news());
    c.add("dino", false);
    EXPECT_FALSE(c.take_unlock_news());
    EXPECT_EQ(c.wins, 4);
    // Bear twice and dino count for classic, shark for ocean, which together make the four wins.
    EXPECT_EQ(c.wins_in("classic"), 3);
    EXPECT_EQ(c.wins_in("ocean"), 1);
}

// An advanced machine opens on the wins of its own base machine, and duplicates count here too:
// two web_slinger and one shield_kid make three. The same three wins leave spooky_super shut.
TEST_F(CollectionTest, ThreeHeroesWinsOpenHeroesSuperWithNewsOnce) {
    Collection c(file);
    c.add("web_slinger", false);
    c.add("web_slinger", false);
    EXPECT_EQ(c.advanced_progress("heroes_super"), 2);
    EXPECT_FALSE(c.is_machine_unlocked("heroes_super"));
    EXPECT_TRUE(c.take_adv_news().empty());

    c.add("shield_kid", false);
    EXPECT_TRUE(c.is_machine_unlocked("heroes_super"));
    EXPECT_FALSE(c.is_machine_unlocked("spooky_super"));
    EXPECT_EQ(c.take_adv_news(), std::vector<std::string>{"heroes_super"});
    EXPECT_TRUE(c.take_adv_news().empty());

    c.add("dark_knight", false);
    EXPECT_TRUE(c.take_adv_news().empty());
    EXPECT_EQ(c.wins_in("heroes"), 4);
    EXPECT_EQ(c.advanced_progress("heroes_super"), 3);  // capped
    EXPECT_EQ(c.adv_unlocked, std::vector<std::string>{"heroes_super"});
}

// add does not ask whether the type's machine is open: gold_cape_flyer is accepted while
// heroes_super is locked. Its wins go to heroes_super's own tally, so heroes stays at 0 and the
// count that would open heroes_super does not move.
TEST_F(CollectionTest, WinsInAnAdvancedMachineOpenNothingFurther) {
    Collection c(file);
    for (int i = 0; i < 3; ++i) c.add("gold_cape_flyer", false);
    EXPECT_EQ(c.wins, 3);
    EXPECT_EQ(c.wins_in("heroes_super"), 3);
    EXPECT_EQ(c.wins_in("heroes"), 0);
    EXPECT_TRUE(c.adv_unlocked.empty());
    EXPECT_FALSE(c.is_machine_unlocked("heroes_super"));
    EXPECT_EQ(c.items.at("gold_cape_flyer").machine, "heroes_super");
}

TEST_F(CollectionTest, AddingAnOwnedTypeKeepsItsPlaceOrderAndFirst) {
    HeadlessApp app;
    app.set_unix_time(1700000123);
    Collection c(file);
    c.add("bear", false);
    c.add("dino", false);
    // A copy, not a reference: the later adds change the stored entry, and comparing it with
    // itself would prove nothing.
    const CollectionItem before = c.items.at("bear");
    EXPECT_EQ(before.first, 1700000123);
    EXPECT_EQ(before.machine, "classic");
    // The clock moves on before the repeated adds, so a first that was overwritten would show as
    // 1800000000.
    app.set_unix_time(1800000000);
    c.set_pos("bear", {0.31f, 0.72f}, false);
    const Vec2 moved = c.get_pos("bear");
    EXPECT_EQ(c.add("bear", false), 2);
    EXPECT_EQ(c.add("bear", false), 3);
    const CollectionItem& after = c.items.at("bear");
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.order, before.order);
    EXPECT_EQ(c.get_pos("bear"), moved);
    EXPECT_EQ(c.total(), 4);
    EXPECT_EQ(c.unique(), 2);
    EXPECT_EQ(c.count("bear"), 3);
}

// Ids the catalogue lacks, including a machine id that is no type id.
class UnknownIdTest : public CollectionTest, public ::testing::WithParamInterface<const char*> {};

// The id must match exactly, so a capital letter or a trailing space makes it unknown. Refusal
// shows as a count of 0 from add, and the same id is then tried on each other call that takes one.
TEST_P(UnknownIdTest, IsRefusedAndChangesNothing) {
    const std::string id = GetParam();
    Collection c(file);
    c.add("bear");  // saves once
    ASSERT_TRUE(exists(file));
    ::unlink(file.c_str());
    // Copies taken before the refused calls. Comparing whole containers also catches an empty
    // entry slipped in under the unknown id.
    const auto items = c.items;
    const auto mw = c.machine_wins;

    EXPECT_EQ(c.add(id), 0);
    EXPECT_EQ(c.wins, 1);
    EXPECT_EQ(c.machine_wins, mw);
    EXPECT_EQ(c.items, items);
    EXPECT_FALSE(exists(file));  // refused adds do not save

    c.set_pos(id, {0.2f, 0.2f});
    c.bring_to_front(id);
    EXPECT_EQ(c.items, items);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(c.count(id), 0);
    EXPECT_FALSE(c.has(id));
    // (-1, -1) lies outside the 0..1 room, so it cannot be mistaken for a real position.
    EXPECT_EQ(c.get_pos(id), Vec2(-1, -1));
}

INSTANTIATE_TEST_SUITE_P(Ids, UnknownIdTest,
                         ::testing::Values("", "no_such_stuffie", "holiday", "Bear", "bear "));

TEST_F(CollectionTest, UnknownMachineIdsAreLockedAndEmpty) {
    Collection c(file);
    // With everything unlocked first, a false below can only come from the id being unknown, not
    // from the machine still being closed.
    c.unlock_all(false);
    for (const char* id : {"", "nope", "bear", "Classic"}) {
        EXPECT_FALSE(c.is_machine_unlocked(id)) << id;
        EXPECT_EQ(c.machine_progress(id), 0) << id;
        EXPECT_EQ(c.wins_in(id), 0) << id;
    }
    // machine_progress counts the different types owned from a machine, not its wins: unlock_all
    // raised no machine's tally, yet classic reads 8.
    EXPECT_EQ(c.machine_progress("classic"), 8);
    EXPECT_EQ(c.machine_progress("spooky"), 9);
}

// unlock_all returns how many types it newly gave out and adds that number to wins, so an empty
// collection yields 68 and a second call yields 0 and changes nothing.
TEST_F(CollectionTest, UnlockAllOnEmptyFillsEverySlotInCatalogueOrderWithoutNews) {
    HeadlessApp app;
    app.set_unix_time(1750000000);
    Collection c(file);
    EXPECT_EQ(c.unlock_all(false), 68);
    EXPECT_EQ(c.wins, 68);
    EXPECT_EQ(c.unique(), 68);
    EXPECT_TRUE(c.secret_used);
    for (const Machine& m : machines::all()) EXPECT_TRUE(c.is_machine_unlocked(m.id)) << m.id;
    EXPECT_FALSE(c.take_unlock_news());
    EXPECT_TRUE(c.take_adv_news().empty());
    for (int i = 0; i < 68; ++i) {
        expect_at_slot(c, types()[i].id, i);
        EXPECT_EQ(c.items.at(types()[i].id).first, 1750000000);
        EXPECT_EQ(c.items.at(types()[i].id).count, 1);
    }
    // wins and machine_wins are not raised per type
    EXPECT_TRUE(c.machine_wins.empty());

    const auto items = c.items;
    EXPECT_EQ(c.unlock_all(false), 0);
    EXPECT_EQ(c.wins, 68);
    EXPECT_EQ(c.items, items);
    EXPECT_FALSE(exists(file));
}

// Three wins of one spooky type leave both kinds of news waiting. The type already owned keeps its
// count of 3, and only the other 67 are given out, so wins ends at 70. Machines opened now are
// appended behind spooky_super, which was already in the list.
TEST_F(CollectionTest, UnlockAllKeepsPendingWinNewsButDropsAdvancedNews) {
    Collection c(file);
    for (int i = 0; i < 3; ++i) c.add("howly_werewolf", false);  // opens via wins, news pending
    // Reads the fields directly, because the take_ calls would clear the very news the test needs
    // to be pending.
    ASSERT_TRUE(c.just_unlocked);
    ASSERT_EQ(c.adv_news, std::vector<std::string>{"spooky_super"});
    c.unlock_all(false);
    EXPECT_TRUE(c.take_unlock_news());  // was open already: left as it was
    EXPECT_TRUE(c.take_adv_news().empty());
    EXPECT_EQ(c.count("howly_werewolf"), 3);
    EXPECT_EQ(c.wins, 3 + 67);
    EXPECT_EQ(c.adv_unlocked,
              (std::vector<std::string>{"spooky_super", "heroes_super", "galaxy_super"}));
}

// Giving out even one type places all of them anew: bear, moved by hand to the middle, goes back
// to its own slot along with the returned whale.
TEST_F(CollectionTest, UnlockAllWithOneTypeMissingLaysOutTheWholeRoomAgain) {
    Collection c(file);
    c.unlock_all(false);
    c.items.erase("whale");
    c.set_pos("bear", {0.5f, 0.5f}, false);
    EXPECT_EQ(c.unlock_all(false), 1);
    for (int i = 0; i < 68; ++i) expect_at_slot(c, types()[i].id, i);
}

TEST_F(CollectionTest, SetPosClampsToTheRoom) {
    Collection c(file);
    c.add("bear", false);
    c.set_pos("bear", {1.4f, -0.2f}, false);
    EXPECT_EQ(c.get_pos("bear"), Vec2(1.0f, 0.0f));
    c.set_pos("bear", {0.25f, 0.75f}, false);
    EXPECT_EQ(c.get_pos("bear"), Vec2(0.25f, 0.75f));
    // A NaN coordinate is dropped for its own axis only: x keeps the earlier 0.25 while y is still
    // applied and clamped from 3 to 1.
    c.set_pos("bear", {NAN, 3.0f}, false);
    EXPECT_EQ(c.get_pos("bear"), Vec2(0.25f, 1.0f));

    // Placing a type that is not owned must not create an entry for it.
    Collection without(file);
    without.set_pos("bear", {1.4f, -0.2f}, false);
    EXPECT_TRUE(without.items.empty());
    EXPECT_EQ(without.get_pos("bear"), Vec2(-1, -1));
}

// A slot number with its expected place in room coordinates, where 0 and 1 are the edges of the
// room.
struct SlotCase {
    int i;
    float x, y;
};
class SlotTest : public ::testing::TestWithParam<SlotCase> {};

// Slots run row by row, 17 columns by 4 rows. Row is i / 17 and column i % 17; y is (row + 0.5) /
// 4, and x is (column + 0.25) / 16.75 in even rows, (column + 0.5) / 16.75 in odd ones. Slot 67 is
// row 3, column 16, so x is 16.5 / 16.75 and y 0.875. Slot 68 is past the end and wraps to slot 0.
TEST_P(SlotTest, SitsOnTheGrid) {
    const SlotCase& s = GetParam();
    Vec2 p = Collection::_slot(s.i);
    EXPECT_NEAR(p.x, s.x, 1e-4);
    EXPECT_NEAR(p.y, s.y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, SlotTest,
    ::testing::Values(SlotCase{0, 0.25f / 16.75f, 0.125f}, SlotCase{1, 1.25f / 16.75f, 0.125f},
                      SlotCase{16, 16.25f / 16.75f, 0.125f}, SlotCase{17, 0.5f / 16.75f, 0.375f},
                      SlotCase{34, 0.25f / 16.75f, 0.625f}, SlotCase{51, 0.5f / 16.75f, 0.875f},
                      SlotCase{67, 16.5f / 16.75f, 0.875f}, SlotCase{68, 0.25f / 16.75f, 0.125f}));

// Columns 0, 2, ... 16 give nine places a row, 36 in four rows. The odd columns stay free, and
// later items fall at random inside a margin rather than filling the gaps.
TEST_F(CollectionTest, NewItemsFillEverySecondColumnThenLandAtRandom) {
    Collection c(file);
    std::vector<int> expected;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 17; col += 2) expected.push_back(r * 17 + col);
    ASSERT_EQ(expected.size(), 36u);
    for (int k = 0; k < 36; ++k) {
        c.add(types()[k].id, false);
        expect_at_slot(c, types()[k].id, expected[k]);
    }
    for (int k = 36; k < 40; ++k) {
        c.add(types()[k].id, false);
        Vec2 p = c.get_pos(types()[k].id);
        EXPECT_GE(p.x, 0.1f);
        EXPECT_LE(p.x, 0.9f);
        EXPECT_GE(p.y, 0.15f);
        EXPECT_LE(p.y, 0.85f);
    }
    // Drawn from a generator: four random points are not all the same.
    EXPECT_NE(c.get_pos(types()[36].id), c.get_pos(types()[37].id));
}

// After tidying k items onto slots 0..k-1, the next new one goes to slot
// k+1, or to slot k when that slot begins a row.
struct TidyCase {
    // With k = 16 the last used slot is 15, so slot 16 is skipped and the next item opens row 1 at
    // slot 17. With k = 17 slot 17 itself begins a row, has no left neighbour, and is taken
    // directly.
    int k, next_slot;
};
class TidyTest : public CollectionTest, public ::testing::WithParamInterface<TidyCase> {};

TEST_P(TidyTest, NextNewItemSkipsTheNeighbourOfTheLastSlot) {
    const TidyCase& tc = GetParam();
    Collection c(file);
    // Add in reverse catalogue order so that tidy has to reorder.
    for (int i = tc.k - 1; i >= 0; --i) c.add(types()[i].id, false);
    // Taken before the tidy; since the items were added in reverse, this order differs from the
    // catalogue order that tidy uses for the slots.
    const auto order = c.draw_order();
    c.tidy(false);
    for (int i = 0; i < tc.k; ++i) expect_at_slot(c, types()[i].id, i);
    EXPECT_EQ(c.draw_order(), order);  // tidy leaves the draw order alone
    c.add(types()[tc.k].id, false);
    expect_at_slot(c, types()[tc.k].id, tc.next_slot);
}

INSTANTIATE_TEST_SUITE_P(Counts, TidyTest,
                         ::testing::Values(TidyCase{5, 6}, TidyCase{1, 2}, TidyCase{16, 17},
                                           TidyCase{17, 17}, TidyCase{33, 34}, TidyCase{40, 41}));

TEST_F(CollectionTest, BringToFrontDrawsTheItemLast) {
    Collection c(file);
    for (const char* id : {"bear", "dino", "shark", "moon"}) c.add(id, false);
    EXPECT_EQ(c.draw_order(), (std::vector<std::string>{"bear", "dino", "shark", "moon"}));
    c.bring_to_front("dino");
    EXPECT_EQ(c.draw_order(), (std::vector<std::string>{"bear", "shark", "moon", "dino"}));
    // Each add and each move to the front takes the next order number: four adds and one move make
    // 5. An unknown id must not use one up.
    EXPECT_EQ(c._order, 5);
    c.bring_to_front("nope");
    EXPECT_EQ(c._order, 5);
    EXPECT_FALSE(exists(file));  // never saves
}

// Both passes use the same file, but each starts from a new Collection that does not load it, so
// the first pass leaves nothing behind for the second.
TEST_F(CollectionTest, ClearKeepsWinsUnlessAskedAndAlwaysKeepsLegacy) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset_wins" : "keep wins");
        Collection c(file);
        for (int i = 0; i < 3; ++i) c.add("cape_flyer", false);
        // Sets secret_used, opens galaxy_super and raises wins to 70, so that both branches below
        // have something to find kept or reset.
        c.unlock_all(false);
        c.legacy.set("old_plush", ConfigValue(ConfigMap{{"count", ConfigValue(2)}}));
        const int64_t wins = c.wins;
        c.clear(true, reset);
        EXPECT_TRUE(c.items.empty());
        EXPECT_EQ(c._order, 0);
        EXPECT_EQ(c.legacy.count("old_plush"), 1u);
        if (reset) {
            EXPECT_EQ(c.wins, 0);
            EXPECT_FALSE(c.unlocked);
            EXPECT_FALSE(c.secret_used);
            EXPECT_FALSE(c.just_unlocked);
            EXPECT_TRUE(c.machine_wins.empty());
            EXPECT_TRUE(c.adv_unlocked.empty());
            EXPECT_FALSE(c.is_machine_unlocked("heroes"));
            EXPECT_FALSE(c.is_machine_unlocked("heroes_super"));
        } else {
            EXPECT_EQ(c.wins, wins);
            EXPECT_TRUE(c.is_machine_unlocked("heroes"));
            EXPECT_TRUE(c.is_machine_unlocked("galaxy_super"));
            EXPECT_EQ(c.wins_in("heroes"), 3);
        }
        // the save after clearing still carries the legacy entry
        Collection back(file);
        // Loaded into a separate object, so the checks see what reached the disk and not what is
        // left in memory.
        back.load_file();
        EXPECT_TRUE(back.items.empty());
        EXPECT_EQ(back.legacy.count("old_plush"), 1u);
        EXPECT_EQ(back.wins, reset ? 0 : wins);
    }
}

// Every operation with a save argument writes the file when it is true and
// leaves the disk alone when it is false.
struct SaveCase {
    // name is used for the test name and the failure message; op runs one operation and passes the
    // save flag through to it.
    const char* name;
    std::function<void(Collection&, bool)> op;
};
class SaveTest : public CollectionTest, public ::testing::WithParamInterface<SaveCase> {};

// The file is removed at the start of each pass and bear is added without saving, so a file found
// afterwards can only come from the operation. Bear is there because set_pos needs an owned item.
TEST_P(SaveTest, WritesOnlyWhenAsked) {
    for (bool save : {false, true}) {
        ::unlink(file.c_str());
        Collection c(file);
        c.add("bear", false);
        GetParam().op(c, save);
        EXPECT_EQ(exists(file), save) << GetParam().name << " save=" << save;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SaveTest,
    ::testing::Values(SaveCase{"add", [](Collection& c, bool s) { c.add("dino", s); }},
                      SaveCase{"set_pos",
                               [](Collection& c, bool s) {
                                   c.set_pos("bear", {0.1f, 0.1f}, s);
                               }},
                      SaveCase{"tidy", [](Collection& c, bool s) { c.tidy(s); }},
                      SaveCase{"clear", [](Collection& c, bool s) { c.clear(s); }},
                      SaveCase{"clear_reset", [](Collection& c, bool s) { c.clear(s, true); }},
                      SaveCase{"unlock_all", [](Collection& c, bool s) { c.unlock_all(s); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The running game's saves go to the writer: not in the operation itself,
// but complete and in order once it has written them.
TEST_F(CollectionTest, SavesThroughTheWriterLandInOrder) {
    FileWriter& w = FileWriter::shared();
    // The writer is shared by the whole process. The mode goes back to IMMEDIATE below, because
    // other tests look for the file right after a save without ending a frame.
    w.set_mode(FileWriter::Mode::AFTER_FRAME);
    Collection c(file);
    c.add("bear", true);
    c.add("whale", true);
    EXPECT_FALSE(exists(file)) << "nothing written during the frame";
    w.end_of_frame();
    w.set_mode(FileWriter::Mode::IMMEDIATE);
    Collection back(file);
    back.load_file();
    // Both saves wrote the same file, so the later one must be what remains: items with bear and
    // whale, and wins of 2.
    EXPECT_EQ(back.items, c.items);
    EXPECT_EQ(back.wins, 2);
}

// Start-up creates the game's collection on the per-user progress file and
// loads it, without writing anything.
TEST(GameStartUp, LoadsTheCollectionFromTheUserDirectory) {
    GameHarness h;
    ASSERT_TRUE(h->collection());
    EXPECT_EQ(h->collection_path(), h.user_dir() + "collection.cfg");
    EXPECT_EQ(h->collection()->path(), h->collection_path());
    EXPECT_TRUE(h->collection()->items.empty());

    // A separate Collection plays the part of an earlier session. Its four wins pass the unlock
    // limit of 3, so it holds unlock news itself, while the game loading its file must report
    // none.
    Collection saved(h.user_dir() + "collection.cfg");
    for (const char* id : {"bear", "bear", "whale", "zombie"}) saved.add(id, false);
    saved.set_pos("whale", {0.7f, 0.2f}, false);
    ASSERT_EQ(saved.save_file(), 0);
    // Keeps the file's content as text from before the second start. Comparing it with the content
    // afterwards shows that start-up left the progress as it was.
    const std::string before = [&] {
        ConfigFile f;
        f.load(saved.path());
        return f.to_string();
    }();

    Game again(h.app());
    ASSERT_TRUE(again.collection());
    EXPECT_EQ(again.collection()->items, saved.items);
    EXPECT_EQ(again.collection()->wins, 4);
    EXPECT_TRUE(again.collection()->is_machine_unlocked("heroes"));
    EXPECT_FALSE(again.collection()->take_unlock_news());  // loads bring no news
    ConfigFile after;
    ASSERT_TRUE(after.load(saved.path()));
    EXPECT_EQ(after.to_string(), before);
}

}  // namespace
