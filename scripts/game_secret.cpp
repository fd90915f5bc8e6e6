// The grown-up's secret code: the check against the stored digest and what an
// accepted code opens.
#include "engine/format.h"
#include "engine/log.h"
#include "engine/sha256.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/menu_screen.h"

#ifndef GRABBLETON_SECRET_SHA256
#error "GRABBLETON_SECRET_SHA256 comes from the build (CMakeLists.txt)"
#endif

const char* const Game::SECRET_CODE_SHA256 = GRABBLETON_SECRET_SHA256;

std::string Game::normalise_code(const std::string& text) {
    // Blanks and control characters (code 32 and below) at either end are
    // not part of the code; bytes of UTF-8 letters are all above 127.
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    std::string out = text.substr(b, e - b);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return out;
}

bool Game::secret_code_matches(const std::string& text, const std::string& digest) {
    return sha256_hex(normalise_code(text)) == digest;
}

bool Game::secret_code_matches(const std::string& text) {
    return secret_code_matches(text, SECRET_CODE_SHA256);
}

bool Game::try_secret_code(const std::string& text) {
    if (!secret_code_matches(text)) {
        log_line("SECRET code: not accepted");
        play_sound("miss");
        return false;
    }
    const int added = collection_ ? collection_->unlock_all(true) : 0;
    log_line(format("SECRET code: accepted (%d new kinds)", added));
    // The menu's subtitle announces the opened machines until one starts.
    round_.set_unlock_news(true);
    play_sound("goal");
    if (menu_) menu_->refresh();
    return true;
}
