// The progress file and the browser mirror: the three load paths, values out
// of range, legacy entries, what a save writes, the unreadable-file guard and
// the two browser scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config_file.h"
#include "engine/log.h"
#include "engine/web.h"
#include "scripts/collection.h"
#include "scripts/machines.h"
#include "support/scratch_user_dir.h"

namespace {

using ojson = nlohmann::ordered_json;

// Builds an absolute path from the compile-time source directory, so the tests find their fixtures
// whatever directory they are run from.
std::string fixture(const std::string& name) {
    return std::string(GRABBLETON_SOURCE_DIR) + "/tests/fixtures/progress/" + name;
}

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// True for anything stat can reach, directories included.
bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// A stand-in for the browser's local storage.
struct FakeStorage {
    // What the storage holds; empty stands for nothing stored. It comes first so that
    // FakeStorage{text} seeds it by aggregate initialisation.
    std::string text;
    int gets = 0, sets = 0;
    // Both callbacks capture this object, not the collection, so a Collection may be returned by
    // value afterwards, but the storage must outlive every load and save made through it. The
    // counters let tests tell "not called" from "called with no effect".
    void attach(Collection& c) {
        c.mirror().attach({[this] {
                               gets += 1;
                               return text;
                           },
                           [this](const std::string& t) {
                               sets += 1;
                               text = t;
                           }});
    }
};

class ProgressTest : public ScratchUserDirTest {
protected:
    // Sinks set by the tests capture local vectors by reference, and those are gone once the test
    // body ends. The sink is therefore removed first, before the base class does any clean-up that
    // might log.
    void TearDown() override {
        set_log_sink(nullptr);
        ScratchUserDirTest::TearDown();
    }
    // Copies a fixture over the scratch progress file, so saves never touch the fixture itself.
    // The temporary stream closes at the end of the statement, so the bytes are in place before a
    // load follows.
    void install(const std::string& fixture_name) {
        std::ofstream(file, std::ios::binary) << slurp(fixture(fixture_name));
    }
    // Attaches the mirror before load_file, because the load is what reads it. Without a mirror
    // argument the result comes from the file alone.
    Collection loaded(FakeStorage* mirror = nullptr) {
        Collection c(file);
        if (mirror) mirror->attach(c);
        c.load_file();
        return c;
    }
};

// Compares against the collection's own slot table rather than fixed coordinates, so a changed
// layout does not break the callers as long as the slot numbers still hold.
void expect_at_slot(const Collection& c, const std::string& id, int slot) {
    Vec2 p = c.get_pos(id), s = Collection::_slot(slot);
    EXPECT_NEAR(p.x, s.x, 1e-6) << id;
    EXPECT_NEAR(p.y, s.y, 1e-6) << id;
}

TEST_F(ProgressTest, NoFileAndNoMirrorGivesAnEmptyCollectionAndWritesNothing) {
    FakeStorage mirror;
    Collection c = loaded(&mirror);
    EXPECT_TRUE(c.items.empty());
    EXPECT_EQ(c.wins, 0);
    EXPECT_FALSE(c.unlocked);
    // The mirror is asked once even though it has nothing, and a load does not write back to it.
    EXPECT_EQ(mirror.gets, 1);
    EXPECT_EQ(mirror.sets, 0);
    EXPECT_FALSE(exists(file));
}

TEST_F(ProgressTest, MirrorRestoresItemsWhenThereIsNoFile) {
    FakeStorage mirror{slurp(fixture("mirror_restore.json"))};
    Collection c = loaded(&mirror);
    EXPECT_EQ(c.count("bear"), 2);
    EXPECT_EQ(c.count("shark"), 1);
    EXPECT_EQ(c.unique(), 2);
    expect_at_slot(c, "bear", 0);
    expect_at_slot(c, "shark", 2);  // slot 1 is too close to bear
    // The mirror carries counts but no time of the first win, so restored items get 0.
    EXPECT_EQ(c.items.at("bear").first, 0);
    EXPECT_EQ(c.items.at("shark").first, 0);
    EXPECT_EQ(c.items.at("shark").machine, "ocean");
    EXPECT_LT(c.items.at("bear").order, c.items.at("shark").order);
    // Seven wins against three restored stuffies: the stored counter is higher than the sum of the
    // counts and is kept.
    EXPECT_EQ(c.wins, 7);
    EXPECT_TRUE(c.is_machine_unlocked("heroes"));
    EXPECT_FALSE(c.take_unlock_news());
    EXPECT_TRUE(c.legacy.empty());
    // Restoring from the mirror changes memory only; the file appears with the next save.
    EXPECT_FALSE(exists(file));
}

TEST_F(ProgressTest, RestoredItemsTakeSlotsInTheDocumentsOrder) {
    // The ids are deliberately not in alphabetical order. A JSON type that sorts its keys would
    // put alien in slot 0 and shark in slot 4, so the parse has to keep document order.
    FakeStorage mirror{R"({"stuffies": {"shark": 1, "bear": 2, "alien": 1}})"};
    Collection c = loaded(&mirror);
    expect_at_slot(c, "shark", 0);
    expect_at_slot(c, "bear", 2);
    expect_at_slot(c, "alien", 4);
    EXPECT_EQ(c.draw_order(), (std::vector<std::string>{"shark", "bear", "alien"}));
}

TEST_F(ProgressTest, FileWithoutStuffiesKeepsTheMirrorsItemsOutButTakesItsCounters) {
    install("meta_only.cfg");
    FakeStorage mirror{slurp(fixture("mirror_flags.json"))};
    Collection c = loaded(&mirror);
    EXPECT_TRUE(c.items.empty());
    EXPECT_EQ(c.wins, 9);
    EXPECT_TRUE(c.unlocked);
    EXPECT_TRUE(c.secret_used);
    EXPECT_EQ(c.wins_in("classic"), 4);
    EXPECT_EQ(c.wins_in("galaxy"), 5);
    EXPECT_EQ(c.adv_unlocked, std::vector<std::string>{"galaxy_super"});
    EXPECT_FALSE(c.take_unlock_news());
    EXPECT_TRUE(c.take_adv_news().empty());
    EXPECT_EQ(c.machine_wins.size(), 2u);  // no recount without items
}

TEST_F(ProgressTest, AReadableFileAloneDecidesWhichTypesAreOwned) {
    install("items.cfg");
    FakeStorage mirror{slurp(fixture("mirror_flags.json"))};
    Collection c = loaded(&mirror);
    EXPECT_EQ(c.unique(), 2);
    EXPECT_EQ(c.count("bear"), 3);  // the mirror's 3 for bear changes nothing either
    EXPECT_FALSE(c.has("whale"));
    EXPECT_EQ(c.wins, 9);
    // Mirrors hold no positions, so this one can only come from the file.
    EXPECT_EQ(c.get_pos("bear"), Vec2(0.2f, 0.3f));
    EXPECT_EQ(c.wins_in("galaxy"), 5);
    // galaxy_super arrives from the mirror's list and from galaxy's 5 wins alike, quietly
    EXPECT_TRUE(c.is_machine_unlocked("galaxy_super"));
    EXPECT_TRUE(c.take_adv_news().empty());
}

TEST_F(ProgressTest, LegacyEntriesSurviveLoadsAndSavesUnchangedAndFirst) {
    install("legacy.cfg");
    ConfigFile original;
    ASSERT_TRUE(original.load(file));
    const ConfigValue old = original.get_value("stuffies", "old_plush");
    ASSERT_TRUE(old.is_map());

    // Each round loads what the round before saved, so an entry altered a little by every load or
    // save would show by the third. The mirror is new each time, so that nothing carries over
    // except through the file.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        FakeStorage mirror;
        Collection c = loaded(&mirror);
        ASSERT_EQ(c.legacy.count("old_plush"), 1u);
        EXPECT_EQ(c.legacy.at("old_plush"), old);
        EXPECT_FALSE(c.has("old_plush"));
        EXPECT_EQ(c.total(), 4);  // bear 1 + dino 2 + whale 1; legacy is not counted
        EXPECT_EQ(c.legacy.count("broken"), 0u);
        EXPECT_EQ(c.save_file(), 0);
        // not mirrored
        ojson doc = ojson::parse(mirror.text, nullptr, false);
        // Parsing with exceptions off gives a discarded value on bad text, which is not an object,
        // so a broken mirror fails here instead of throwing.
        ASSERT_TRUE(doc.is_object());
        EXPECT_FALSE(doc["stuffies"].contains("old_plush"));

        ConfigFile saved;
        ASSERT_TRUE(saved.load(file));
        const auto keys = saved.keys("stuffies");
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), "old_plush");
        EXPECT_EQ(saved.get_value("stuffies", "old_plush"), old);
        EXPECT_FALSE(saved.has_key("stuffies", "broken"));  // a number, not a record: gone
    }
}

// Values out of range or of the wrong kind, row by row from legacy.cfg.
struct FixCase {
    // The stuffie to look up; the remaining fields are what the load must give for it, not what
    // the fixture contains.
    const char* id;
    int64_t count;
    double x, y;
    int64_t order;
    const char* machine;
};
class ValueFixTest : public ProgressTest, public ::testing::WithParamInterface<FixCase> {};

TEST_P(ValueFixTest, LoadsWithinRange) {
    install("legacy.cfg");
    Collection c = loaded();
    const FixCase& f = GetParam();
    // Must stay an ASSERT: items.at below throws when the id is missing.
    ASSERT_TRUE(c.has(f.id));
    const CollectionItem& it = c.items.at(f.id);
    EXPECT_EQ(it.count, f.count);
    // Exact comparison works because the expected coordinates (0, 0.25, 0.5, 0.75, 1) are exact in
    // binary, in float as well as double.
    EXPECT_DOUBLE_EQ(it.x, f.x);
    EXPECT_DOUBLE_EQ(it.y, f.y);
    EXPECT_EQ(it.order, f.order);
    EXPECT_EQ(it.machine, f.machine);
}

// Counts below 1 load as 1, x 1.7 is clamped to 1.0, and a coordinate that is missing or not a
// number falls back to the middle, 0.5. Dino, without an order, gets the one after bear's 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValueFixTest,
    ::testing::Values(FixCase{"bear", 1, 1.0, 0.5, 3, "classic"},   // count 0, x 1.7, no y
                      FixCase{"dino", 2, 0.0, 0.25, 4, "classic"},  // no order: running order
                      FixCase{"whale", 1, 0.5, 0.75, 9, "ocean"}),  // count -4, x a string
    [](const auto& info) { return std::string(info.param.id); });

TEST_F(ProgressTest, LegacyFixtureMetaIsRecountedAndOrderContinues) {
    install("legacy.cfg");
    Collection c = loaded();
    EXPECT_EQ(c.wins, 4);  // file says 3, the counts say 4
    // The highest order loaded is whale's 9, so the next item brought in or moved to the front
    // continues from 10 and cannot tie with it.
    EXPECT_EQ(c._order, 10);
    // Bear's 1 and dino's 2 make classic's 3; whale's 1 is ocean's.
    EXPECT_EQ(c.wins_in("classic"), 3);
    EXPECT_EQ(c.wins_in("ocean"), 1);
    // The recount leaves an entry for each machine, those without wins included.
    EXPECT_EQ(c.machine_wins.size(), machines::all().size());
    EXPECT_EQ(c.items.at("bear").first, 1650000000);
    EXPECT_EQ(c.items.at("dino").first, 0);
}

TEST_F(ProgressTest, LowStoredWinsAreRaisedToTheCountsWithoutNews) {
    install("low_wins.cfg");
    Collection c = loaded();
    // The unlock follows from the raised counter, but the player earned it in an earlier session,
    // so it must not be announced again.
    EXPECT_EQ(c.wins, 5);
    EXPECT_TRUE(c.unlocked);
    EXPECT_TRUE(c.is_machine_unlocked("spooky"));
    EXPECT_FALSE(c.take_unlock_news());
}

TEST_F(ProgressTest, TheRecountOpensSpookySuperWithoutNews) {
    install("spooky_recount.cfg");
    Collection c = loaded();
    EXPECT_EQ(c.wins_in("spooky"), 3);
    // Spooky's own three wins open its advanced machine; heroes' stays shut.
    EXPECT_TRUE(c.is_machine_unlocked("spooky_super"));
    EXPECT_FALSE(c.is_machine_unlocked("heroes_super"));
    EXPECT_TRUE(c.take_adv_news().empty());
    EXPECT_FALSE(c.take_unlock_news());
}

TEST_F(ProgressTest, AdvancedListKeepsOnlyAdvancedMachinesAndWinsAreNotNegative) {
    install("adv_list.cfg");
    Collection c = loaded();
    EXPECT_EQ(c.adv_unlocked, std::vector<std::string>{"galaxy_super"});
    EXPECT_EQ(c.wins, 12);
    // A negative count becomes 0, and the entry itself stays, as the next line checks.
    EXPECT_EQ(c.wins_in("heroes"), 0);
    EXPECT_EQ(c.machine_wins.count("heroes"), 1u);
    EXPECT_EQ(c.wins_in("retro"), 2);  // kept as the file had it
    EXPECT_TRUE(c.unlocked);           // 12 wins
    EXPECT_FALSE(c.take_unlock_news());
}

TEST_F(ProgressTest, EverySaveWritesVersionThreeAndTypedMeta) {
    install("legacy.cfg");  // version 2
    Collection c = loaded();
    ASSERT_EQ(c.save_file(), 0);
    ConfigFile saved;
    ASSERT_TRUE(saved.load(file));
    // The fixture says 2, so this shows the version is written anew and not copied from the loaded
    // file.
    EXPECT_EQ(saved.get_value("meta", "version"), ConfigValue(3));
    EXPECT_TRUE(saved.get_value("meta", "wins").is_int());
    EXPECT_TRUE(saved.get_value("meta", "unlocked").is_bool());
    EXPECT_TRUE(saved.get_value("meta", "secret_used").is_bool());
    EXPECT_TRUE(saved.get_value("meta", "machine_wins").is_map());
    EXPECT_TRUE(saved.get_value("meta", "adv_unlocked").is_list());
    const ConfigValue& bear = saved.get_value("stuffies", "bear");
    // Kinds are checked, not just values: a coordinate written as a whole number would come back
    // as an int.
    EXPECT_TRUE(bear.get("count").is_int());
    EXPECT_TRUE(bear.get("x").is_real());
    EXPECT_TRUE(bear.get("y").is_real());
    EXPECT_TRUE(bear.get("first").is_int());
    EXPECT_TRUE(bear.get("order").is_int());
    EXPECT_EQ(bear.get("machine"), ConfigValue("classic"));
}

TEST_F(ProgressTest, AnEmptyCollectionSavesNoStuffiesSection) {
    // Saved without any load before it, so the file holds only the defaults of a new collection.
    Collection c(file);
    ASSERT_EQ(c.save_file(), 0);
    ConfigFile saved;
    ASSERT_TRUE(saved.load(file));
    EXPECT_FALSE(saved.has_section("stuffies"));
    EXPECT_TRUE(saved.has_section("meta"));
}

TEST_F(ProgressTest, SaveThenLoadGivesEverythingBack) {
    // Passing false keeps add and set_pos from saving, so the one save below writes the whole
    // state at once.
    Collection c(file);
    for (const char* id : {"bear", "bear", "web_slinger", "web_slinger", "armor_flyer", "moon"})
        c.add(id, false);
    // Many digits, so that rounding in the text form would show in the comparison of the items.
    c.set_pos("moon", {0.123456789f, 0.987654321f}, false);
    // Makes the draw order differ from the order of adding; otherwise a load that renumbered the
    // items would pass unnoticed.
    c.bring_to_front("bear");
    c.secret_used = true;
    // More than the six stuffies added in all, so a recount from the items could not produce it:
    // the stored counter itself must survive.
    c.machine_wins["retro"] = 11;
    ASSERT_EQ(c.save_file(), 0);

    Collection back = loaded();
    EXPECT_EQ(back.items, c.items);
    EXPECT_EQ(back.wins, c.wins);
    EXPECT_EQ(back.unlocked, c.unlocked);
    EXPECT_EQ(back.secret_used, c.secret_used);
    EXPECT_EQ(back.adv_unlocked, c.adv_unlocked);
    EXPECT_EQ(back._order, c._order);
    EXPECT_EQ(back.draw_order(), c.draw_order());
    // Compared from the saved side because a load adds entries for machines that had none.
    for (const auto& [id, n] : c.machine_wins) EXPECT_EQ(back.wins_in(id), n) << id;
    EXPECT_FALSE(back.take_unlock_news());
    EXPECT_TRUE(back.take_adv_news().empty());
}

// Saves keep writing the bytes they always wrote: entries the catalogue lacks
// (of every kind of value and key) first in id order, then the owned items,
// then the meta section; with no items left, the kept entries alone.
TEST_F(ProgressTest, ASaveWritesTheSameBytesAsEver) {
    install("to_save.cfg");
    Collection c = loaded();
    ASSERT_EQ(c.legacy.size(), 4u);
    ASSERT_EQ(c.unique(), 2);
    ASSERT_EQ(c.save_file(), 0);
    // Comparing bytes also covers key order, quoting, spacing and number format, so a change to
    // the writer fails here even if the file would still load the same.
    EXPECT_EQ(slurp(file), slurp(fixture("saved.cfg")));
    // Removes the owned items but leaves the kept entries, which the next save must still write.
    c.clear(false);
    ASSERT_EQ(c.save_file(), 0);
    EXPECT_EQ(slurp(file), slurp(fixture("saved_cleared.cfg")));
    // A fresh load of the saved file writes the same again, one save on.
    Collection back = loaded();
    ASSERT_EQ(back.save_file(), 0);
    EXPECT_EQ(slurp(file), slurp(fixture("saved_cleared_again.cfg")));
}

// The kept entries' lines are rendered once; a change after a save shows in
// the next one, and an id both kept and owned is written once, as the item.
TEST_F(ProgressTest, KeptEntriesChangedAfterASaveAreWrittenAsChanged) {
    install("to_save.cfg");
    Collection c = loaded();
    ASSERT_EQ(c.save_file(), 0);
    // This entry was already written once by the save above. If set did not drop its rendered
    // line, the second save would repeat the old text.
    c.legacy.set("aa_first", ConfigValue(ConfigMap{{"count", ConfigValue(9)}}));
    ASSERT_EQ(c.save_file(), 0);
    ConfigFile saved;
    ASSERT_TRUE(saved.load(file));
    EXPECT_EQ(saved.get_value("stuffies", "aa_first").get("count").as_int(), 9);

    // Bear is owned as well, with count 2. The two counts differ so that the file shows which one
    // was written.
    c.legacy.set("bear", ConfigValue(ConfigMap{{"count", ConfigValue(7)}}));
    ASSERT_EQ(c.save_file(), 0);
    ASSERT_TRUE(saved.load(file));
    EXPECT_EQ(saved.get_value("stuffies", "bear").get("count").as_int(), 2);
    const auto keys = saved.keys("stuffies");
    // Bear takes its place in id order among the kept entries but with the owned item's values,
    // and is not repeated among the owned items, where only dino is left.
    EXPECT_EQ(keys, (std::vector<std::string>{"aa_first", "bear", "lit", "odd key!", "zz_last", "dino"}));
}

TEST_F(ProgressTest, AnUnreadableFileIsMovedAsideOnceBeforeTheFirstSave) {
    install("garbage.cfg");
    const std::string bytes = slurp(file);
    std::vector<std::string> warnings;
    // The sink writes into a local vector, which is why TearDown has to remove it.
    set_log_sink([&](bool warn, const std::string& line) {
        if (warn) warnings.push_back(line);
    });
    Collection c = loaded();
    EXPECT_TRUE(c.items.empty());
    EXPECT_TRUE(warnings.empty());  // loading reports nothing
    EXPECT_EQ(slurp(file), bytes);  // and writes nothing

    // add saves by default. This first save moves the damaged file aside, warns, and then writes a
    // good file in its place.
    c.add("bear");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(".unreadable"), std::string::npos);
    EXPECT_EQ(slurp(file + ".unreadable"), bytes);
    // By now the file on disk is the collection's own. Moving it aside again would overwrite the
    // only copy of the player's original bytes.
    c.add("dino");
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(slurp(file + ".unreadable"), bytes);

    Collection back = loaded();
    EXPECT_EQ(back.unique(), 2);
}

// Damaged files are refused before the parser sees them; text in strings and
// comments may be any UTF-8.
struct DamageCase {
    const char* name;
    const char* text;
    bool readable;
};
class DamagedFileTest : public ProgressTest, public ::testing::WithParamInterface<DamageCase> {};

// Every row sets wins to 4 and has an entry the catalogue lacks, which lands in legacy. A file
// must give both or neither, so one refused halfway through cannot leave its [meta] values behind.
TEST_P(DamagedFileTest, IsReadOrRefusedWhole) {
    std::ofstream(file, std::ios::binary) << GetParam().text;
    Collection c = loaded();
    EXPECT_EQ(c.wins, GetParam().readable ? 4 : 0);
    EXPECT_EQ(c.legacy.count("old"), GetParam().readable ? 1u : 0u);
}

// The first row has UTF-8 in a comment, in both kinds of quotes and in a quoted key, and is the
// only readable one. When adding rows, mind that a \x escape swallows all hex digits after it, so
// text going on with a digit or a letter from a to f needs a split literal.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamageCase{"utf8_in_strings_and_comments",
                   "# carnet de prix \xc3\xa9t\xc3\xa9\n[meta]\nwins = 4\n[stuffies]\n"
                   "old = { note = \"h\xc3\xa9llo\", n = 'w\xc3\xb6rld', \"cl\xc3\xa9\" = 1 }\n",
                   true},
        DamageCase{"utf8_outside_strings", "[meta]\nwins = 4 \xd0\x9c\n[stuffies]\nold = {}\n",
                   false},
        DamageCase{"utf8_bare_key", "[meta]\nwins = 4\n[stuffies]\nold = { \xc3\xa9 = 1 }\n",
                   false},
        DamageCase{"utf8_multiline_string",
                   "[meta]\nwins = 4\nnote = \"\"\"\xc3\xa9\"\"\"\n[stuffies]\nold = {}\n", false},
        DamageCase{"backslash_before_utf8",
                   "[meta]\nwins = 4\n[stuffies]\nold = { note = \"a\\\xc3\xa9\" }\n", false},
        DamageCase{"control_character_in_comment",
                   "# note\x01\n[meta]\nwins = 4\n[stuffies]\nold = {}\n", false},
        DamageCase{"delete_in_string", "[meta]\nwins = 4\n[stuffies]\nold = { n = \"a\x7f\" }\n",
                   false},
        DamageCase{"control_character", "[meta]\nwins = 4\x01\n[stuffies]\nold = {}\n", false},
        DamageCase{"truncated", "[meta]\nwins = 4\n[stuffies]\nold = { count = ", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file and an unreadable one both load as an empty collection, but only the unreadable
// one has something to move aside and warn about.
TEST_F(ProgressTest, AMissingFileIsNotReportedAtSave) {
    std::vector<std::string> warnings;
    set_log_sink([&](bool warn, const std::string& line) {
        if (warn) warnings.push_back(line);
    });
    Collection c = loaded();
    c.add("bear");
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(exists(file + ".unreadable"));
}

TEST_F(ProgressTest, SavesWriteTheMirrorWithCountsButNoPositions) {
    FakeStorage mirror;
    Collection c = loaded(&mirror);
    c.add("bear");
    c.add("bear");
    c.add("whale");
    // One mirror write per add, since each add saves.
    EXPECT_EQ(mirror.sets, 3);
    ojson doc = ojson::parse(mirror.text, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc, c.progress_dict());
    EXPECT_EQ(doc["v"], 3);
    EXPECT_EQ(doc["wins"], 3);
    EXPECT_EQ(doc["unlocked"], true);
    EXPECT_EQ(doc["stuffies"], (ojson{{"bear", 2}, {"whale", 1}}));
    EXPECT_EQ(doc["machine_wins"], (ojson{{"classic", 2}, {"ocean", 1}}));
    EXPECT_TRUE(doc["adv_unlocked"].is_array());
    EXPECT_EQ(doc["saves"], 3);
    // Catches a key added or dropped that the checks above do not name.
    EXPECT_EQ(doc.size(), 8u);
}

// On the web the mirror is written at once and the file reaches storage a
// moment later; a reload in between finds a file one save behind the mirror.
TEST_F(ProgressTest, AMirrorNewerThanTheFileDecidesTheCounts) {
    FakeStorage mirror;
    {
        Collection c = loaded(&mirror);
        c.add("bear");
        // Saves too, so the file is now at save 2 with one bear.
        c.set_pos("bear", {0.25f, 0.75f});
        ASSERT_EQ(slurp(file).find("saves = 2") != std::string::npos, true);
        const std::string stale = slurp(file);
        // These two adds bring the mirror to save 4 with two bears and an octopus. Writing the
        // stale text back below leaves the file at save 2.
        c.add("bear");
        c.add("octopus");  // in the mirror only, as after a reload right after the win
        std::ofstream(file, std::ios::binary) << stale;
    }
    Collection back = loaded(&mirror);
    EXPECT_EQ(back.count("bear"), 2);
    EXPECT_EQ(back.count("octopus"), 1);
    EXPECT_NEAR(back.get_pos("bear").x, 0.25, 1e-6);  // positions still from the file
    EXPECT_EQ(back.wins, 3);
    // The higher of the two counters is taken over, so the next save becomes 5 and is newer than
    // both.
    EXPECT_EQ(back.saves(), 4);
    back.add("dino");  // and the next save writes it all, counter on top
    // Loaded without the mirror, to prove that the file has caught up.
    Collection again = loaded();
    EXPECT_EQ(again.count("octopus"), 1);
    EXPECT_EQ(again.count("bear"), 2);
    EXPECT_EQ(again.saves(), 5);
}

// Files and mirrors from before the counter count as save 0: the mirror only
// raises counters, as it always did, and a file of ours is never overruled by
// an older mirror.
TEST_F(ProgressTest, WithoutANewerMirrorTheFileAloneDecidesTheKinds) {
    // The file is at save 1. The first mirror has no counter and counts as 0, the second is level
    // at 1; a mirror must be strictly newer to decide the items. Its 9 wins still raise the file's
    // 1.
    for (const char* mirror_text :
         {R"({"v":3,"wins":9,"stuffies":{"bear":5,"octopus":1}})",
          R"({"v":3,"saves":1,"wins":9,"stuffies":{"bear":5,"octopus":1}})"}) {
        std::ofstream(file, std::ios::binary)
            << "[meta]\nwins = 1\nsaves = 1\n[stuffies]\nbear = { count = 1 }\n";
        FakeStorage mirror;
        mirror.text = mirror_text;
        Collection c = loaded(&mirror);
        EXPECT_EQ(c.count("bear"), 1) << mirror_text;
        EXPECT_FALSE(c.has("octopus")) << mirror_text;
        EXPECT_EQ(c.wins, 9) << mirror_text;
    }
}

TEST_F(ProgressTest, AFailedFileWriteStillWritesTheMirror) {
    FakeStorage mirror;
    Collection c(dir);  // a directory: the rename over it fails
    mirror.attach(c);
    c.add("bear", false);
    // The error is returned to the caller, yet the mirror gets the win and the collection in
    // memory keeps it.
    EXPECT_NE(c.save_file(), 0);
    EXPECT_EQ(mirror.sets, 1);
    EXPECT_EQ(c.count("bear"), 1);
}

TEST_F(ProgressTest, OffTheWebTheMirrorIsNeitherReadNorWritten) {
    FakeStorage mirror{slurp(fixture("mirror_restore.json"))};
    Collection c(file);
    ASSERT_FALSE(c.mirror().enabled());
    mirror.attach(c);
    // Has to come after attach, since attaching alone is enough to make the mirror be used, as
    // loaded() relies on.
    c.mirror().set_enabled(false);  // as off the web, with a storage that would answer
    c.load_file();
    c.add("bear");
    EXPECT_EQ(mirror.gets, 0);
    EXPECT_EQ(mirror.sets, 0);
    EXPECT_EQ(c.count("bear"), 1);
}

// Mirror texts that must be ignored, or merged only where they make sense.
class BadMirrorTest : public ProgressTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadMirrorTest, LeavesTheCollectionEmptyAndLocked) {
    FakeStorage mirror{GetParam()};
    Collection c = loaded(&mirror);
    EXPECT_TRUE(c.items.empty());
    EXPECT_EQ(c.wins, 0);
    EXPECT_FALSE(c.unlocked);
    EXPECT_FALSE(c.secret_used);
    EXPECT_TRUE(c.adv_unlocked.empty());
    // Entries may exist, as for the text giving heroes -2 wins, but none may be below 0.
    for (const auto& [id, n] : c.machine_wins) EXPECT_GE(n, 0) << id;
}

// First texts that are no JSON or no object, then objects whose values have the wrong type, then
// values that fit the type but not the game: negative wins, a machine that is not advanced, and
// stuffie ids the catalogue lacks.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadMirrorTest,
    ::testing::Values(
        "", "not json", "[1, 2, 3]", "\"a string\"", "42", "null", "{",
        R"({"wins": "many", "unlocked": 1, "secret_used": "yes"})",
        R"({"machine_wins": [1, 2], "adv_unlocked": {"heroes_super": true}})",
        R"({"wins": -5, "machine_wins": {"heroes": -2}, "adv_unlocked": ["heroes", 3]})",
        R"({"stuffies": ["bear"]})", R"({"stuffies": {"nope": 3, "holiday": 1}})"));

TEST_F(ProgressTest, MergeNeverLowersAndDropsFractions) {
    Collection c(file);
    // Four wins unlock the machines and open heroes_super, giving the merge something it could
    // wrongly lower or take away.
    for (int i = 0; i < 4; ++i) c.add("cape_flyer", false);
    c.take_unlock_news();
    c.take_adv_news();
    c.merge_progress(ojson::parse(R"({"wins": 1, "unlocked": false, "secret_used": false,
        "machine_wins": {"heroes": 2, "space": 2.9}, "adv_unlocked": []})"),
                     false);
    EXPECT_EQ(c.wins, 4);
    EXPECT_TRUE(c.unlocked);
    EXPECT_EQ(c.wins_in("heroes"), 4);
    // 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(c.wins_in("space"), 2);
    EXPECT_EQ(c.adv_unlocked, std::vector<std::string>{"heroes_super"});

    c.merge_progress(ojson::parse(R"({"wins": 6.99, "stuffies": {"bear": 2.5, "cape_flyer": 9}})"),
                     true);
    // 6.99 is cut to 6, which still raises the 4 wins from before.
    EXPECT_EQ(c.wins, 6);
    EXPECT_EQ(c.count("bear"), 2);
    EXPECT_EQ(c.count("cape_flyer"), 4);  // owned already: left alone
    EXPECT_EQ(c.items.at("bear").first, 0);

    // numbers far outside the integer range saturate instead of overflowing
    c.merge_progress(
        ojson::parse(R"({"wins": 1e300, "machine_wins": {"ocean": 18446744073709551615}})"), false);
    // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 in a plain
    // cast to int64_t; casting 1e300 to an integer is undefined.
    EXPECT_EQ(c.wins, INT64_MAX);
    EXPECT_EQ(c.wins_in("ocean"), INT64_MAX);
    c.add("bear", false);  // and further wins do not wrap
    EXPECT_EQ(c.wins, INT64_MAX);
}

TEST_F(ProgressTest, AnOversizedMirrorIsIgnored) {
    // The text is valid JSON and its padding alone fills the limit, so only the size check can
    // keep the 5 wins out.
    std::string big =
        R"({"wins": 5, "pad": ")" + std::string(ProgressMirror::MIRROR_MAX_BYTES, 'x') + "\"}";
    FakeStorage mirror{big};
    Collection c = loaded(&mirror);
    EXPECT_EQ(c.wins, 0);
}

// The two browser scripts, run by node against a fake localStorage when node
// is installed: the text comes back byte for byte, and storage errors stay
// inside the script.
class BrowserScriptTest : public ProgressTest {
protected:
    // Runs `prelude` then `script` (as the page would, by indirect eval, in
    // the global scope) and returns what node printed for its value.
    bool run_node(const std::string& prelude, const std::string& script, std::string& out) {
        // False means node could not be run, so the caller can skip the test rather than fail it.
        if (std::system("command -v node >/dev/null 2>&1") != 0) return false;
        const std::string js = dir + "/run.js";
        // The script goes in as a quoted string, so even a syntax error in it is caught and
        // reported as THREW. An undefined result becomes null because JSON.stringify would drop
        // the key, and typeof lets the prelude leave out `stored`.
        std::ofstream(js)
            << prelude << "\nvar __v;\ntry { __v = (0, eval)(" << json_string_literal(script)
            << "); } catch (e) { __v = 'THREW: ' + e; }\n"
            << "process.stdout.write(JSON.stringify({v: __v === undefined ? null : __v,"
            << " s: typeof stored === 'undefined' ? null : stored}));\n";
        // Error output is merged in, so that a failure inside node shows up in the test's message.
        FILE* p = popen(("node '" + js + "' 2>&1").c_str(), "r");
        if (!p) return false;
        char buf[4096];
        size_t n;
        out.clear();
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
        return true;
    }
    // Answers to the game's own key only; a script using another key would leave `stored` null.
    const std::string working =
        "globalThis.stored = null; globalThis.localStorage = {setItem: function (k, v) { if (k "
        "=== 'grabbleton_progress') stored = v; }, getItem: function (k) { return k === "
        "'grabbleton_progress' ? stored : null; }};";
    const std::string failing =
        "globalThis.stored = null; globalThis.localStorage = {setItem: function () { throw new "
        "Error('QuotaExceededError'); }, getItem: function () { throw new Error('SecurityError'); "
        "}};";
};

TEST_F(BrowserScriptTest, SetStoresTheTextExactlyAndGetReadsItBack) {
    const std::string tricky =
        R"({"stuffies":{"a\"b'c\\d</script>\u2028":1},"x":"line\nbreak ${x} `tick`"})";
    std::string out;
    if (!run_node(working, ProgressMirror::set_script(tricky), out))
        GTEST_SKIP() << "node not installed";
    ojson r = ojson::parse(out, nullptr, false);
    ASSERT_TRUE(r.is_object()) << out;
    EXPECT_EQ(r["s"], tricky);

    // Seeds the storage directly, so reading is tested apart from the writing script.
    ASSERT_TRUE(run_node(working + " stored = " + json_string_literal(tricky) + ";",
                         ProgressMirror::get_script(), out));
    r = ojson::parse(out, nullptr, false);
    ASSERT_TRUE(r.is_object()) << out;
    EXPECT_EQ(r["v"], tricky);

    // getItem returns null for a missing key; the script must turn that into the empty text the
    // load takes as no mirror.
    ASSERT_TRUE(run_node(working, ProgressMirror::get_script(), out));
    r = ojson::parse(out, nullptr, false);
    EXPECT_EQ(r["v"], "");  // nothing stored
}

TEST_F(BrowserScriptTest, StorageErrorsAreSwallowedInTheBrowser) {
    std::string out;
    if (!run_node(failing, ProgressMirror::set_script("{}"), out))
        GTEST_SKIP() << "node not installed";
    // The harness prints THREW when an exception leaves the script, so its absence shows that the
    // script caught the error itself.
    EXPECT_EQ(out.find("THREW"), std::string::npos) << out;
    ASSERT_TRUE(run_node(failing, ProgressMirror::get_script(), out));
    EXPECT_EQ(out.find("THREW"), std::string::npos) << out;
    ojson r = ojson::parse(out, nullptr, false);
    // A storage that refuses to be read looks the same as an empty one.
    EXPECT_EQ(r["v"], "");
    // no localStorage at all (storage disabled)
    ASSERT_TRUE(run_node("", ProgressMirror::set_script("{}"), out));
    EXPECT_EQ(out.find("THREW"), std::string::npos) << out;
}

}  // namespace
