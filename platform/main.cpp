// Program entry: the platform runs the game root as its main scene.
#include "engine/app.h"
#include "engine/texture_cache.h"
#include "scripts/game.h"

int main(int argc, char** argv) {
    // The menu cards' pictures decode while the window opens.
    return run_app(
        argc, argv, [](App& app) { return std::make_unique<Game>(app); },
        [] { TextureCache::shared().prefetch(Game::menu_pictures()); });
}
