// A test fixture with a fresh per-user directory (GRABBLETON_USER_DIR) and the
// progress file path inside it; the directory is removed after each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "support/temp_dir.h"

class ScratchUserDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = std::make_unique<TempDir>("grabbleton_test");
        ASSERT_FALSE(tmp->path().empty());
        dir = tmp->path();
        setenv("GRABBLETON_USER_DIR", dir.c_str(), 1);
        file = tmp->file("collection.cfg");
    }
    void TearDown() override { tmp.reset(); }
    std::unique_ptr<TempDir> tmp;
    std::string dir, file;
};
