// FileWriter: saves that leave the frame. Results and order are what count;
// the writes go through write_file_atomic, whose atomicity has its own tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/config_file.h"
#include "engine/file_writer.h"

namespace fs = std::filesystem;

namespace {

struct Dir {
    fs::path path;
    Dir() {
        std::string tmpl = (fs::temp_directory_path() / "grabbleton-writer-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a buffer it may change;
        // a string literal would not do.
        path = mkdtemp(tmpl.data());
    }
    ~Dir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Gives a marker for a file that cannot be read, so a missing file and an empty one do not look
// alike in the checks.
std::string contents(const std::string& path) {
    std::string s;
    return read_file(path, s) ? s : "<missing>";
}

class Modes : public ::testing::TestWithParam<FileWriter::Mode> {};

TEST_P(Modes, WritesEveryFileWithItsLastContentAndReportsEach) {
    // Declared before the writer, so it is destroyed after it and the folder outlives the writer
    // in every test here.
    Dir d;
    FileWriter w;
    w.set_mode(GetParam());
    std::vector<std::string> reports;
    auto note = [&](const std::string& what) {
        // The label is copied because the returned callback can run long after note has returned;
        // reports is held by reference and lives as long as the test.
        return [&, what](int st) { reports.push_back(what + "=" + std::to_string(st)); };
    };
    w.write(d.file("a.cfg"), "a = 1\n", note("a1"));
    w.write(d.file("b.cfg"), "b = 1\n", note("b1"));
    w.write(d.file("a.cfg"), "a = 2\n", note("a2"));
    // A folder of that name: the write fails and says so.
    fs::create_directories(d.path / "taken.cfg");
    w.write(d.file("taken.cfg"), "x\n", note("taken"));
    // Nothing may be checked before this. In background mode the writes may still be running, and
    // in after-frame mode no end_of_frame is called here, so flush itself has to carry out what is
    // waiting.
    w.flush();
    EXPECT_EQ(contents(d.file("a.cfg")), "a = 2\n");
    EXPECT_EQ(contents(d.file("b.cfg")), "b = 1\n");
    ASSERT_EQ(reports.size(), 4u);
    // Looked up by content and not by position, so the test does not fix the order of reports.
    // Both writes to a.cfg must report success, though only the second content has to remain.
    EXPECT_NE(std::find(reports.begin(), reports.end(), "a1=0"), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "a2=0"), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "b1=0"), reports.end());
    // Accepts any status but 0, since the exact error number is not part of what is promised.
    EXPECT_EQ(std::count_if(
                  reports.begin(), reports.end(),
                  [](const std::string& r) { return r.rfind("taken=", 0) == 0 && r != "taken=0"; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(All, Modes,
                         ::testing::Values(FileWriter::Mode::IMMEDIATE,
                                           FileWriter::Mode::BACKGROUND,
                                           FileWriter::Mode::AFTER_FRAME),
                         [](const auto& info) {
                             switch (info.param) {
                                 case FileWriter::Mode::IMMEDIATE:
                                     return std::string("immediate");
                                 case FileWriter::Mode::BACKGROUND:
                                     return std::string("background");
                                 default:
                                     return std::string("after_frame");
                             }
                         });

TEST(FileWriter, AfterFrameWritesWaitForTheEndOfTheFrame) {
    Dir d;
    FileWriter w;
    w.set_mode(FileWriter::Mode::AFTER_FRAME);
    // Starts at a value that differs from success, so the check before end_of_frame proves that
    // the callback has not run yet.
    int status = -1;
    w.write(d.file("p.cfg"), "v = 3\n", [&](int st) { status = st; });
    EXPECT_EQ(contents(d.file("p.cfg")), "<missing>") << "not during the frame";
    EXPECT_EQ(status, -1);
    w.end_of_frame();
    EXPECT_EQ(contents(d.file("p.cfg")), "v = 3\n");
    EXPECT_EQ(status, 0);
}

TEST(FileWriter, BackgroundResultsComeBackOnTheCallersThread) {
    Dir d;
    FileWriter w;
    w.set_mode(FileWriter::Mode::BACKGROUND);
    const auto me = std::this_thread::get_id();
    // A default id belongs to no thread, so the comparison below also fails if the callback never
    // runs.
    std::thread::id reported;
    w.write(d.file("p.cfg"), "v = 4\n", [&](int) { reported = std::this_thread::get_id(); });
    // Called on the test's own thread, and the callback has to run there, so callers can touch
    // their own state in it without a lock.
    w.flush();
    EXPECT_EQ(reported, me);
    EXPECT_EQ(contents(d.file("p.cfg")), "v = 4\n");
}

}  // namespace
