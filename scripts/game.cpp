// Start-up in its fixed order, and the frame step.
#include "scripts/game.h"

#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/user_dir.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/music.h"
#include "scripts/sfx.h"
#include "ui/ui.h"

Game::Game(App& a) : app(a) {
    // 1. The display font.
    font = Font::load(resource_path("assets/fonts/LilitaOne-Regular.ttf"));
    // 2. Every image: backgrounds, claw parts, stuffie sprites.
    _load_textures();
    // 3. Play's random generator, fresh for every run.
    rng.randomize();
    // 4. Settings file.
    load_settings();
    // 5. The input actions (an action the platform already defines keeps its bindings).
    _setup_input();
    // 6. Sound effects, all synthesised now.
    sfx = std::make_unique<Sfx>();
    // 7. Music, switched on or off by the settings (step 4 found no player).
    music = std::make_unique<Music>();
    music->set_enabled(music_on);

    // 8. The collection on its progress file, with the web mirror merged in.
    collection_path = Collection::DEFAULT_PATH();
    collection = std::make_unique<Collection>(collection_path);
    collection->load_file();
    // Until it is known that no other window has the user folder, nothing saves.
    instance_lock = std::make_unique<InstanceLock>(user_dir());
    collection->may_save = _may_save();

    // 9. The first machine.
    machine = &machines::get_machine("classic");
    // 10. User interface, built once.
    _build_ui();
    // 11. A game is ready behind whatever screen comes first.
    new_game();
    // 12. Launch choice: demo run, menu, tap screen or intro.
    _launch();
}

Game::~Game() = default;

void Game::input(const InputEvent& e) {
    // The music player watches first, then the widgets; what they leave goes to
    // play's routing and, while it shows, to the collection room.
    if (music) music->on_input(e);  // sees every event, consumes none
    if (e.handled) return;
    if (_swallow(e)) {
        e.handled = true;
        return;
    }
    const int phase = _intro_phase();
    if (ui) ui->handle_input(e);
    // Behind the "already open" message nothing else is played.
    const bool blocked = instance_overlay && instance_overlay->visible();
    if (!e.handled && !blocked) _route_input(e);
    if (!e.handled && !blocked && coll_screen && screen == Screen::COLLECTION) coll_screen->unhandled_input(e);
    if (phase != 0 && _is_press(e) && _intro_phase() != phase) _begin_swallow(e);
}

void Game::frame(double delta) {
    frames += 1;
    if (!late_data_loaded) _load_late_data();
    if (frames == 60) log_line("Grabbleton running: 60 frames rendered");
    if (screen == Screen::PLAY && !paused && !cutscene_active) tick(delta);
    if (pause_btn) pause_btn->set_visible(can_pause());
    if (intro_fallback) _tick_intro_fallback(delta);
    _poll_instance(delta);
    if (ui) ui->update(delta);
}

void Game::draw(Canvas& canvas) {
    // Only the play screen draws a field of its own (still drawn while
    // paused); the widgets lie above it.
    if (screen == Screen::PLAY) _draw_play_field(canvas);
    if (ui) ui->draw(canvas);
}

void Game::size_changed() {
    if (drop_btn) _layout_touch_controls();
}
void Game::app_paused() { pause_game(); }
