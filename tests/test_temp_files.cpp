// The temporary files of atomic saves: made afresh, so that nothing planted
// at their name is written through; those of runs that ended mid-save are
// removed when the next run takes the user folder; and a damaged progress
// file goes aside under a free name however many are taken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config_file.h"
#include "engine/instance_lock.h"
#include "engine/log.h"
#include "scripts/collection.h"
#include "support/file_text.h"
#include "support/scratch_user_dir.h"

namespace {

namespace fs = std::filesystem;

// A process id that has just ended (its child exited and was reaped).
pid_t ended_pid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

class TempFiles : public ScratchUserDirTest {
protected:
    void SetUp() override {
        ScratchUserDirTest::SetUp();
        set_log_sink([this](bool warn, const std::string& line) {
            if (warn) warnings.push_back(line);
        });
    }
    void TearDown() override {
        set_log_sink(nullptr);
        ScratchUserDirTest::TearDown();
    }
    std::string ours() const { return file + ".tmp" + std::to_string(getpid()); }
    std::vector<std::string> warnings;
};

// Something already at the temporary name (a link planted to another file,
// a file left by an earlier run of the same pid): the save takes a fresh
// name, leaves it alone and still replaces the target.
struct Planted {
    const char* name;
    bool link;
};
void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }
class PlantedAtTheTempName : public TempFiles, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedAtTheTempName, IsNeverWrittenThrough) {
    const std::string victim = dir + "/victim.txt";
    write(victim, "keep me");
    if (GetParam().link)
        fs::create_symlink(victim, ours());
    else
        write(ours(), "left behind");
    ASSERT_EQ(write_file_atomic(file, "a = 1\n"), 0);
    EXPECT_EQ(slurp(file), "a = 1\n");
    EXPECT_EQ(slurp(victim), "keep me");
    EXPECT_EQ(fs::is_symlink(ours()), GetParam().link);
    EXPECT_EQ(slurp(ours()), GetParam().link ? "keep me" : "left behind");
    // The fresh name was ours alone and is gone after the rename.
    EXPECT_FALSE(fs::exists(ours() + ".1"));
}
INSTANTIATE_TEST_SUITE_P(Things, PlantedAtTheTempName,
                         ::testing::Values(Planted{"link_to_another_file", true},
                                           Planted{"earlier_file", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempFiles, ThoseOfEndedRunsGoWhenTheFolderIsTaken) {
    const std::string dead = std::to_string(ended_pid()), alive = std::to_string(getppid());
    const std::vector<std::string> stale = {"collection.cfg.tmp" + dead,
                                            "settings.cfg.tmp" + dead + ".2"};
    const std::vector<std::string> kept = {
        "collection.cfg.tmp" + alive,           // a run still going (mid-save)
        "collection.cfg.tmp" + std::to_string(getpid()),  // this one's own
        "notes.tmp", "photo.tmpx" + dead, "collection.cfg"};
    for (const auto& n : stale) write(dir + "/" + n, "half a save");
    for (const auto& n : kept) write(dir + "/" + n, "mine");
    {
        InstanceLock lock(dir + "/");
        ASSERT_EQ(lock.state(), InstanceLock::State::HELD);
    }
    for (const auto& n : stale) EXPECT_FALSE(fs::exists(dir + "/" + n)) << n;
    for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir + "/" + n)) << n;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("removed 2 temporary files"), std::string::npos) << warnings[0];
}

// The damaged file goes to the first free aside name (the first one is a
// folder with things in it), the log names where it went, and the save
// after it writes a whole new file.
TEST_F(TempFiles, ADamagedFileGoesAsideUnderAFreeName) {
    fs::create_directories(file + ".unreadable/inside");
    write(file + ".unreadable/inside/x", "other");
    write(file, "[meta]\nwins = [}\n");
    Collection c(file);
    c.load_file();
    ASSERT_EQ(c.add("bear"), 1);
    EXPECT_EQ(slurp(file + ".unreadable/inside/x"), "other");
    EXPECT_EQ(slurp(file + ".unreadable.1"), "[meta]\nwins = [}\n");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("kept as " + file + ".unreadable.1"), std::string::npos)
        << warnings[0];
    Collection back(file);
    back.load_file();
    EXPECT_EQ(back.count("bear"), 1);
    EXPECT_EQ(c.add("bear"), 2) << "later saves go on";
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
