// The game root on a headless app for benchmarks: a fresh per-user folder
// (removed again at the end), resources from the source tree, log lines
// silenced, started as the platform would with --no-intro.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/log.h"
#include "scripts/game.h"

struct HeadlessGame {
    std::string dir;
    std::unique_ptr<HeadlessApp> app;
    Game* game = nullptr;

    HeadlessGame() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "grabbleton-bench-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) dir = std::string(made) + "/";
        setenv("GRABBLETON_USER_DIR", dir.c_str(), 1);
        setenv("GRABBLETON_ROOT", GRABBLETON_SOURCE_DIR, 0);
        set_log_sink([](bool, const std::string&) {});
        app = std::make_unique<HeadlessApp>(std::vector<std::string>{"--no-intro"});
        game = static_cast<Game*>(&app->start([](App& a) { return std::make_unique<Game>(a); }));
    }
    ~HeadlessGame() {
        app.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;
};
