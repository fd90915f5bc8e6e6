// A test fixture with a fresh per-user directory (GRABBLETON_USER_DIR) and the
// progress file path inside it; the directory is removed after each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class ScratchUserDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "grabbleton_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        setenv("GRABBLETON_USER_DIR", dir.c_str(), 1);
        file = dir + "/collection.cfg";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, file;
};
