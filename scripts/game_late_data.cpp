// The web build's pictures that arrive after the first frame. Textures asked
// for before then are placeholders that wait (see load_pending_textures);
// once the data is in they fill in over a few frames, so the tap screen
// stays responsive, and a tap that came early goes on. Elsewhere everything
// is there from the start and this finishes on the first frame.
#include "engine/image.h"
#include "engine/log.h"
#include "engine/web.h"
#include "scripts/game.h"

void Game::load_late_data() {
    // Most of a frame's time per frame; more while a tap waits on them.
    if (!web_late_data_ready() || !load_pending_textures(tap_waiting_ ? 40.0 : 12.0)) return;
    late_data_loaded_ = true;
    if (is_web()) log_line("DATA late pictures loaded");
    if (!tap_waiting_) return;
    tap_waiting_ = false;
    web_show_loading_cue(false);
    start_from_tap();
}
