// The game root's sound: the effect player and the music player it owns.
#include "scripts/game.h"
#include "scripts/music.h"
#include "scripts/sfx.h"

void Game::_sfx(const std::string& name) {
    if (sfx) sfx->play(name);
}
