// Program entry: the platform runs the game root as its main scene.
#include "engine/app.h"
#include "scripts/game.h"

int main(int argc, char** argv) {
    return run_app(argc, argv, [](App& app) { return std::make_unique<Game>(app); });
}
