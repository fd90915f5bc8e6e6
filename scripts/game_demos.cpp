// Scripted screenshot runs: they drive the game through its ordinary
// operations, save PNGs of chosen moments and quit. Each step resumes on the
// main loop, so the round animates between shots exactly as in play.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "platform/capture.h"
#include "platform/log.h"
#include "platform/user_dir.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/game.h"
#include "scripts/menu_screen.h"
#include "ui/text_field.h"

bool Game::_shot(const std::string& dir, const std::string& name) {
    std::string path = (std::filesystem::path(dir) / name).string();
    // Only a picture on disk is logged; a run with one missing fails at its end.
    if (!app.save_screenshot(path)) {
        app.set_exit_code(1);
        return false;
    }
    log_line("SCREENSHOT " + path);
    return true;
}

WaitAwaiter Game::_wait(double sec) { return wait(sec); }

namespace {

// Re-schedules itself every 0.05 s until the state comes or time runs out.
// The waited time is counted in whole steps so that 15 s means 300 waits,
// not one more or less from rounding.
struct StatePoll {
    Game* g;
    Game::State want;
    double max_sec;
    int steps;
    PendingResume resume;
    void operator()() {
        if (g->state != want && double(steps) * 0.05 < max_sec - 1e-9) {
            StatePoll next = *this;
            next.steps += 1;
            main_scheduler().after(0.05, next);
            return;
        }
        if (g->state != want)
            log_warning("screenshot demo: gave up waiting for state " + std::to_string(int(want)));
        resume();
    }
};

}  // namespace

void Game::StateAwaiter::await_suspend(std::coroutine_handle<> h) const {
    main_scheduler().after(0.05, StatePoll{game, want, max_sec, 1, PendingResume(h)});
}

Game::StateAwaiter Game::_wait_state(State s, double max_sec) { return {this, s, max_sec}; }

int Game::_best_target() const {
    int best = -1;
    for (int i = 0; i < int(stuffies.size()); ++i) {
        const PileStuffie& s = stuffies[size_t(i)];
        if (best < 0) {
            best = i;
            continue;
        }
        const PileStuffie& b = stuffies[size_t(best)];
        if (s.type->points > b.type->points || (s.type->points == b.type->points && s.z < b.z))
            best = i;
    }
    return best;
}

Task Game::_run_pause_shot(std::string path) {
    std::filesystem::path p(path);
    make_dirs(p.parent_path().empty() ? std::string(".") : p.parent_path().string());
    new_game(7);
    co_await _wait(0.6);
    tick(4.3);
    pause_game();
    co_await _wait(0.4);
    _shot(p.parent_path().string(), p.filename().string());
    app.quit();
}

Task Game::_run_screenshot_demo(std::string dir) {
    make_dirs(dir);
    new_game(7);
    co_await _wait(0.8);
    _shot(dir, "01_ready.png");

    // Aim at the most valuable stuffie and make sure the grab holds.
    co_await _aim_at(_best_target(), 2.5);
    force_win = true;
    start_drop();

    co_await _wait(0.85);
    _shot(dir, "02_claw_down.png");
    co_await _wait(1.3);
    _shot(dir, "03_lifting.png");

    co_await _wait_state(State::RESULT);
    co_await _wait(0.25);
    _shot(dir, "04_win_confetti.png");

    force_win = false;
    force_lose = true;
    co_await _wait_state(State::READY);
    start_drop();
    co_await _wait_state(State::RESULT);
    co_await _wait(0.1);
    _shot(dir, "05_miss_encouragement.png");

    force_lose = false;
    tokens = 0;
    score = std::max(score, 3);
    co_await _wait_state(State::GAME_OVER);
    co_await _wait(0.5);
    _shot(dir, "06_results.png");
    app.quit();
}

// ---- aiming -----------------------------------------------------------------

int Game::_clamp_target(int target_idx) const {
    if (stuffies.empty()) return -1;
    return std::clamp(target_idx, 0, int(stuffies.size()) - 1);
}

void Game::AimAwaiter::await_suspend(std::coroutine_handle<> h) const {
    Game* g = game;
    if (int i = g->_clamp_target(target_idx); i >= 0) {
        g->drag_active = true;
        g->drag_target = {g->stuffies[size_t(i)].x, g->stuffies[size_t(i)].z};
    }
    main_scheduler().after(sec, [g, drop = drop, resume = PendingResume(h)] {
        g->drag_active = false;
        if (drop) {
            g->force_win = true;
            g->start_drop();
        }
        resume();
    });
}

Game::AimAwaiter Game::_aim_at(int target_idx, double sec) {
    return {this, target_idx, sec, false};
}

// 1.6 s lets the claw cross the whole floor at the drag-following speed.
Game::AimAwaiter Game::_force_win_on(int target_idx) { return {this, target_idx, 1.6, true}; }

// ---- pieces the runs share --------------------------------------------------

namespace {

// Resumes the coroutine, then leaves a mark: with a store after it, the
// resume is not the last thing before the suspension, which the compiler
// would otherwise turn into a forced tail call (the web build cannot emit one).
volatile int resumes = 0;
void resume_now(std::coroutine_handle<> h) {
    h.resume();
    resumes = resumes + 1;
}

// A piece of a run that a run can await: it starts when awaited and resumes
// its caller when it ends. When its timer is dropped unrun, freeing it frees
// the waiting caller as well, so nothing leaks and nothing resumes late.
class Step {
public:
    struct promise_type {
        std::coroutine_handle<> caller;
        Step get_return_object() {
            return Step(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Finish {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                std::coroutine_handle<> c = std::exchange(h.promise().caller, {});
                h.destroy();
                if (c) resume_now(c);
            }
            void await_resume() noexcept {}
        };
        Finish final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        ~promise_type() {
            if (caller) caller.destroy();
        }
    };
    explicit Step(std::coroutine_handle<promise_type> h) : h_(h) {}
    Step(Step&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Step(const Step&) = delete;
    ~Step() {
        if (h_) h_.destroy();
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) noexcept {
        std::coroutine_handle<promise_type> h = std::exchange(h_, {});
        h.promise().caller = caller;
        resume_now(h);
    }
    void await_resume() const noexcept {}

private:
    std::coroutine_handle<promise_type> h_;
};

// A fresh, unloaded collection on a demo progress file, so the player's own
// progress (and, on the web, its browser mirror) is never touched.
void use_demo_collection(Game& g, const char* file) {
    g.collection = std::make_unique<Collection>(user_path(file));
    g.collection->use_local_storage = false;
}

// The start of the runs that begin from nothing: an emptied demo file with
// its wins reset, and no intro in the way.
void begin_demo(Game& g, const std::string& dir, const char* file) {
    make_dirs(dir);
    use_demo_collection(g, file);
    g.collection->clear(true, true);
    g._end_cutscene();
}

void end_demo(Game& g) {
    g.collection->clear(true, true);
    g.app.quit();
}

void add_all(Collection& c, std::initializer_list<const char*> ids) {
    for (const char* id : ids) c.add(id, false);
}

// The 3 wins that open the three further machines, their news dropped, then
// a few more stuffies.
void open_three_then_add(Collection& c, std::initializer_list<const char*> more) {
    add_all(c, {"bear", "bear", "bear"});
    c.take_unlock_news();
    add_all(c, more);
}

// Machines opened by a demo should not fill the menu with news.
void open_everything(Game& g) {
    g.collection->unlock_all(false);
    g.adv_news_menu.clear();
}

// The pieces take their arguments by value, so they live in the piece's frame.
Step menu_shot(Game& g, std::string dir, std::string name, double sec = 0.8) {
    g.show_menu();
    co_await g._wait(sec);
    g._shot(dir, name);
}

// One forced win: aim at the pile stuffie `target` for aim_sec, drop, shoot
// `mid` (unless empty) mid_sec after the drop or after reaching mid_from,
// then shoot `win` result_sec into RESULT.
Step forced_win(Game& g, std::string dir, int target, double aim_sec, double result_sec,
                std::string win, std::string mid = "", Game::State mid_from = Game::State::READY,
                double mid_sec = 0.85) {
    co_await Game::AimAwaiter{&g, target, aim_sec, true};
    if (!mid.empty()) {
        if (mid_from != Game::State::READY) co_await g._wait_state(mid_from);
        co_await g._wait(mid_sec);
        g._shot(dir, mid);
    }
    co_await g._wait_state(Game::State::RESULT);
    co_await g._wait(result_sec);
    g._shot(dir, win);
    g.force_win = false;
}

Step play_every_machine(Game& g, std::string dir, std::string prefix) {
    for (const Machine& m : machines::all()) {
        g.start_machine(m.id, 7);
        co_await g._wait(2.2);
        g._shot(dir, prefix + "_play_" + m.id + ".png");
    }
}

// The room after a tidy, one picture per shelf.
Step room_shots(Game& g, std::string dir, std::string prefix, std::vector<std::string> shelves) {
    g.collection->tidy();
    g.show_collection();
    g.coll_screen->hover.clear();
    for (const std::string& id : shelves) {
        g.coll_screen->set_shelf(id);
        co_await g._wait(0.4);
        g._shot(dir, prefix + "_collection_" + id + ".png");
    }
}

}  // namespace

// ---- the runs ---------------------------------------------------------------

Task Game::_run_cutscene_test(std::string dir) {
    make_dirs(dir);
    const bool started = play_cutscene("intro");
    log_line(std::string("CUTSCENE intro started: ") + (started ? "true" : "false"));
    co_await _wait(3.0);
    _shot(dir, "cutscene_intro.png");
    _end_cutscene();
    co_await _wait(0.5);
    _shot(dir, "cutscene_after_skip.png");
    app.quit();
}

Task Game::_run_v3_shots(std::string dir) {
    make_dirs(dir);
    const Vec2 win = app.window_size();
    const std::string tag = win.y > win.x ? "portrait" : "landscape";
    auto name = [&tag](const std::string& base) { return base + "_" + tag + ".png"; };

    use_demo_collection(*this, "demo_collection.cfg");
    collection->clear();

    if (!play_intro()) show_menu();
    co_await _wait(2.6);
    _shot(dir, name("v3_intro"));

    _end_cutscene();
    co_await _wait(0.6);
    _shot(dir, name("v3_menu"));
    if (menu) menu->focus_machine("holiday");
    co_await _wait(0.5);
    _shot(dir, name("v3_menu_holiday_focus"));

    start_machine("holiday", 11);
    co_await _wait(2.0);
    _shot(dir, name("v3_holiday_ready"));
    co_await forced_win(*this, dir, _best_target(), 2.0, 0.25, name("v3_holiday_win"),
                        name("v3_holiday_claw_down"));

    add_all(*collection,
            {"jack", "dino", "dino", "bear", "santa_dino", "reindeer", "snowman", "snowman",
             "snowman", "penguin", "trex", "dino_egg", "narwhal", "crab", "astro_bear", "rocket"});
    collection->tidy();

    show_collection();
    coll_screen->set_shelf("holiday");
    co_await _wait(0.4);
    const Vec2 at = coll_screen->item_rect("santa_dino").center();
    coll_screen->press_at(at);
    coll_screen->drag_to(at + Vec2{260, 150});
    co_await _wait(0.3);
    _shot(dir, name("v3_collection_drag"));

    coll_screen->release();
    coll_screen->hover.clear();
    co_await _wait(0.3);
    _shot(dir, name("v3_collection"));

    collection->clear();
    app.quit();
}

Task Game::_run_v37_shots(std::string dir) {
    begin_demo(*this, dir, "demo_collection_v37.cfg");

    open_three_then_add(*collection, {"cape_flyer", "space_trooper"});
    co_await menu_shot(*this, dir, "v37_menu_counters.png");

    start_machine("heroes", 31);
    co_await _wait(0.6);
    co_await forced_win(*this, dir, 0, 1.6, 0.2, "v37_unlocked_moment_heroes.png");
    co_await menu_shot(*this, dir, "v37_menu_after_unlock.png");

    open_everything(*this);
    co_await play_every_machine(*this, dir, "v37");
    co_await menu_shot(*this, dir, "v37_menu_all_open.png");

    const std::vector<std::string> shelves{"heroes", "spooky", "galaxy", "heroes_super",
                                           "galaxy_super"};
    co_await room_shots(*this, dir, "v37", shelves);

    end_demo(*this);
}

Task Game::_run_v38_shots(std::string dir) {
    begin_demo(*this, dir, "demo_collection_v38.cfg");

    open_three_then_add(*collection, {"spooky_jack", "little_witch", "web_slinger", "laser_knight",
                                      "space_trooper"});
    co_await menu_shot(*this, dir, "v38_menu_counters.png");

    start_machine("spooky", 31);
    co_await _wait(0.6);
    co_await _force_win_on(0);
    co_await _wait_state(State::RESULT);
    co_await _wait(0.25);
    _shot(dir, "v38_unlocked_banner_spooky_super.png");
    force_win = false;
    co_await menu_shot(*this, dir, "v38_menu_after_spooky_unlock.png");

    open_everything(*this);
    for (const std::string& id : std::vector<std::string>{"spooky_super", "heroes_super"}) {
        show_menu();
        co_await _wait(0.5);
        start_machine(id, 12);
        co_await _wait(0.6);
        co_await forced_win(*this, dir, 0, 1.6, 0.3, "v38_win_popup_" + id + ".png",
                            "v38_claw_carry_" + id + ".png", State::LIFTING, 0.9);
    }

    open_everything(*this);
    co_await play_every_machine(*this, dir, "v38");
    co_await menu_shot(*this, dir, "v38_menu_all_open.png");

    for (const char* id : {"heroes_super", "spooky_super", "galaxy_super"})
        for (const StuffieType& t : machines::get_machine(id).types) collection->add(t.id, false);
    const std::vector<std::string> shelves{"heroes",       "spooky",       "galaxy",
                                           "heroes_super", "spooky_super", "galaxy_super"};
    co_await room_shots(*this, dir, "v38", shelves);

    end_demo(*this);
}

Task Game::_run_v32_shots(std::string dir) {
    begin_demo(*this, dir, "demo_collection_v32.cfg");
    co_await menu_shot(*this, dir, "v32_menu_locked.png");

    // Refused twice: by the game, then by the card, which shakes.
    start_machine("galaxy");
    if (menu) menu->_on_card("galaxy");
    co_await _wait(0.15);
    _shot(dir, "v32_menu_locked_tap.png");

    add_all(*collection, {"jack", "bear"});
    start_machine("classic", 21);
    co_await _wait(0.6);
    co_await forced_win(*this, dir, 0, 2.0, 0.3, "v32_unlock_win.png");
    co_await menu_shot(*this, dir, "v32_menu_unlocked.png");

    for (const std::string& id : std::vector<std::string>{"heroes", "spooky", "galaxy"}) {
        start_machine(id, 7);
        co_await _wait(2.5);
        _shot(dir, "v32_" + id + "_play.png");
    }
    co_await forced_win(*this, dir, _best_target(), 2.0, 0.25, "v32_galaxy_win.png",
                        "v32_galaxy_claw_down.png");

    add_all(*collection,
            {"web_slinger",   "armor_flyer",  "dark_knight",   "cape_flyer",   "lightning_girl",
             "shield_kid",    "spooky_jack",  "pumpkin_ghost", "little_witch", "howly_werewolf",
             "vamp_bat",      "boo_ghost",    "frankie",       "mummy_teddy",  "zombie",
             "space_trooper", "laser_knight", "beep_bot",      "furry_pilot",  "star_hopper",
             "santa_dino",    "trex",         "narwhal"});
    collection->tidy();

    show_collection();
    coll_screen->set_shelf("galaxy");
    coll_screen->hover.clear();
    co_await _wait(0.5);
    _shot(dir, "v32_collection_galaxy.png");
    coll_screen->set_shelf("heroes");
    co_await _wait(0.3);
    _shot(dir, "v32_collection_heroes.png");
    coll_screen->set_shelf("spooky");
    co_await _wait(0.3);
    _shot(dir, "v32_collection_spooky.png");

    end_demo(*this);
}

Task Game::_run_v33_shots(std::string dir) {
    const std::string code = _arg_value(app.user_args(), "--code=");
    begin_demo(*this, dir, "demo_collection_v33.cfg");
    collection->add("jack", false);
    co_await menu_shot(*this, dir, "v33_menu_key_button.png", 0.6);

    if (menu) menu->open_code_box();
    co_await _wait(0.3);
    _shot(dir, "v33_code_box.png");

    if (menu && menu->code_edit) menu->code_edit->set_text("4321");
    if (menu) menu->submit_code();
    co_await _wait(0.3);
    _shot(dir, "v33_code_wrong.png");

    // The field always types at its end, so the caret sits after the code.
    if (menu && menu->code_edit) menu->code_edit->set_text(code);
    co_await _wait(0.3);
    _shot(dir, "v33_code_typed.png");

    if (menu) menu->submit_code();
    co_await _wait(0.4);
    _shot(dir, "v33_code_success.png");

    // After a success the same button leaves for the collection room.
    if (menu) menu->submit_code();
    coll_screen->set_shelf("spooky");
    coll_screen->hover.clear();
    coll_screen->selected.clear();
    co_await _wait(0.5);
    _shot(dir, "v33_collection_full.png");
    co_await menu_shot(*this, dir, "v33_menu_all_unlocked.png", 0.5);

    end_demo(*this);
}
