#include "scripts/demos.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "engine/log.h"
#include "engine/user_dir.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/game.h"
#include "scripts/menu_screen.h"
#include "ui/text_field.h"
#include "ui/ui.h"

bool Game::shot(const std::string& dir, const std::string& name) {
    std::string path = (std::filesystem::path(dir) / name).string();
    // Only a picture on disk is logged; a run with one missing fails at its end.
    if (!app.save_screenshot(path)) {
        app.set_exit_code(1);
        return false;
    }
    log_line("SCREENSHOT " + path);
    return true;
}

bool Game::run_demo(const LaunchChoice& c) {
    using Run = Task (*)(Game&, std::string);
    static constexpr std::pair<Launch, Run> RUNS[] = {
        {Launch::SHOTS, demos::play_shots},         {Launch::PAUSE_SHOT, demos::pause_shot},
        {Launch::CUTSCENE_TEST, demos::cutscene_test}, {Launch::TOUR_SHOTS, demos::tour_shots},
        {Launch::SUPER_SHOTS, demos::super_shots},   {Launch::UNLOCK_SHOTS, demos::unlock_shots},
        {Launch::CODE_SHOTS, demos::secret_code_shots}, {Launch::LOCKED_SHOTS, demos::locked_shots},
    };
    for (const auto& [row, run] : RUNS) {
        if (row != c.row) continue;
        run(*this, c.value);
        return true;
    }
    return false;
}

namespace demos {

namespace {

// Re-schedules itself every 0.05 s until the state comes or time runs out.
// The waited time is counted in whole steps so that 15 s means 300 waits,
// not one more or less from rounding.
struct StatePoll {
    Game* g;
    Round::State want;
    double max_sec;
    int steps;
    PendingResume resume;
    void operator()() {
        if (g->round().state() != want && double(steps) * 0.05 < max_sec - 1e-9) {
            StatePoll next = *this;
            next.steps += 1;
            main_scheduler().after(0.05, next);
            return;
        }
        if (g->round().state() != want)
            log_warning("screenshot demo: gave up waiting for state " + std::to_string(int(want)));
        resume();
    }
};

}  // namespace

bool StateAwaiter::await_ready() const noexcept { return game->round().state() == want; }

void StateAwaiter::await_suspend(std::coroutine_handle<> h) const {
    main_scheduler().after(0.05, StatePoll{game, want, max_sec, 1, PendingResume(h)});
}

StateAwaiter wait_state(Game& g, Round::State s, double max_sec) { return {&g, s, max_sec}; }

int best_target(const Round& round) {
    const auto& stuffies = round.stuffies();
    int best = -1;
    for (int i = 0; i < int(stuffies.size()); ++i) {
        const Round::PileStuffie& s = stuffies[size_t(i)];
        if (best < 0) {
            best = i;
            continue;
        }
        const Round::PileStuffie& b = stuffies[size_t(best)];
        if (s.type->points > b.type->points || (s.type->points == b.type->points && s.z < b.z))
            best = i;
    }
    return best;
}

// ---- aiming -----------------------------------------------------------------

int clamp_target(const Round& round, int target_idx) {
    if (round.stuffies().empty()) return -1;
    return std::clamp(target_idx, 0, int(round.stuffies().size()) - 1);
}

void AimAwaiter::await_suspend(std::coroutine_handle<> h) const {
    Game* g = game;
    if (int i = clamp_target(g->round(), target_idx); i >= 0) {
        const Round::PileStuffie& s = g->round().stuffies()[size_t(i)];
        g->round().aim_at({s.x, s.z});
    }
    main_scheduler().after(sec, [g, drop = drop, resume = PendingResume(h)] {
        g->round().end_drag();
        if (drop) {
            g->round().set_force_win(true);
            g->start_drop();
        }
        resume();
    });
}

AimAwaiter aim_at(Game& g, int target_idx, double sec) { return {&g, target_idx, sec, false}; }

// 1.6 s lets the claw cross the whole floor at the drag-following speed.
AimAwaiter force_win_on(Game& g, int target_idx) { return {&g, target_idx, 1.6, true}; }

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
    auto c = std::make_unique<Collection>(user_path(file));
    c->mirror().set_enabled(false);
    g.use_collection(std::move(c));
}

// The start of the runs that begin from nothing: an emptied demo file with
// its wins reset, and no intro in the way.
void begin_demo(Game& g, const std::string& dir, const char* file) {
    make_dirs(dir);
    use_demo_collection(g, file);
    g.collection()->clear(true, true);
    g.end_cutscene();
}

void end_demo(Game& g) {
    g.collection()->clear(true, true);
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
    g.collection()->unlock_all(false);
    g.round().clear_adv_news();
}

// The pieces take their arguments by value, so they live in the piece's frame.
Step menu_shot(Game& g, std::string dir, std::string name, double sec = 0.8) {
    g.show_menu();
    co_await wait(sec);
    g.shot(dir, name);
}

// One forced win: aim at the pile stuffie `target` for aim_sec, drop, shoot
// `mid` (unless empty) mid_sec after the drop or after reaching mid_from,
// then shoot `win` result_sec into RESULT.
Step forced_win(Game& g, std::string dir, int target, double aim_sec, double result_sec,
                std::string win, std::string mid = "", Round::State mid_from = Round::State::READY,
                double mid_sec = 0.85) {
    co_await AimAwaiter{&g, target, aim_sec, true};
    if (!mid.empty()) {
        if (mid_from != Round::State::READY) co_await wait_state(g, mid_from);
        co_await wait(mid_sec);
        g.shot(dir, mid);
    }
    co_await wait_state(g, Round::State::RESULT);
    co_await wait(result_sec);
    g.shot(dir, win);
    g.round().set_force_win(false);
}

Step play_every_machine(Game& g, std::string dir, std::string prefix) {
    for (const Machine& m : machines::all()) {
        g.start_machine(m.id, 7);
        co_await wait(2.2);
        g.shot(dir, prefix + "_play_" + m.id + ".png");
    }
}

// The room after a tidy, one picture per shelf.
Step room_shots(Game& g, std::string dir, std::string prefix, std::vector<std::string> shelves) {
    g.collection()->tidy();
    g.show_collection();
    g.coll_screen()->hover.clear();
    for (const std::string& id : shelves) {
        g.coll_screen()->set_shelf(id);
        co_await wait(0.4);
        g.shot(dir, prefix + "_collection_" + id + ".png");
    }
}

}  // namespace

// ---- the runs ---------------------------------------------------------------

Task pause_shot(Game& g, std::string path) {
    std::filesystem::path p(path);
    make_dirs(p.parent_path().empty() ? std::string(".") : p.parent_path().string());
    g.new_game(7);
    co_await wait(0.6);
    g.tick(4.3);
    g.pause_game();
    co_await wait(0.4);
    g.shot(p.parent_path().string(), p.filename().string());
    g.app.quit();
}

Task play_shots(Game& g, std::string dir) {
    // Its wins go to a demo file, never into the player's progress.
    begin_demo(g, dir, "demo_collection_shots.cfg");
    g.new_game(7);
    co_await wait(0.8);
    g.shot(dir, "01_ready.png");

    // Aim at the most valuable stuffie and make sure the grab holds.
    co_await aim_at(g, best_target(g.round()), 2.5);
    g.round().set_force_win(true);
    g.start_drop();

    co_await wait(0.85);
    g.shot(dir, "02_claw_down.png");
    co_await wait(1.3);
    g.shot(dir, "03_lifting.png");

    co_await wait_state(g, Round::State::RESULT);
    co_await wait(0.25);
    g.shot(dir, "04_win_confetti.png");

    g.round().set_force_win(false);
    g.round().set_force_lose(true);
    co_await wait_state(g, Round::State::READY);
    g.start_drop();
    co_await wait_state(g, Round::State::RESULT);
    co_await wait(0.1);
    g.shot(dir, "05_miss_encouragement.png");

    g.round().set_force_lose(false);
    g.round().set_tokens(0);
    g.round().set_score(std::max(g.round().score(), 3));
    co_await wait_state(g, Round::State::GAME_OVER);
    co_await wait(0.5);
    g.shot(dir, "06_results.png");
    end_demo(g);
}

Task cutscene_test(Game& g, std::string dir) {
    make_dirs(dir);
    const bool started = g.play_cutscene("intro");
    log_line(std::string("CUTSCENE intro started: ") + (started ? "true" : "false"));
    co_await wait(3.0);
    g.shot(dir, "cutscene_intro.png");
    g.end_cutscene();
    co_await wait(0.5);
    g.shot(dir, "cutscene_after_skip.png");
    g.app.quit();
}

Task tour_shots(Game& g, std::string dir) {
    make_dirs(dir);
    const Vec2 win = g.app.window_size();
    const std::string tag = win.y > win.x ? "portrait" : "landscape";
    auto name = [&tag](const std::string& base) { return base + "_" + tag + ".png"; };

    use_demo_collection(g, "demo_collection.cfg");
    g.collection()->clear();

    if (!g.play_intro()) g.show_menu();
    co_await wait(2.6);
    g.shot(dir, name("v3_intro"));

    g.end_cutscene();
    co_await wait(0.6);
    g.shot(dir, name("v3_menu"));
    if (g.menu()) g.menu()->focus_machine("holiday");
    co_await wait(0.5);
    g.shot(dir, name("v3_menu_holiday_focus"));

    g.start_machine("holiday", 11);
    co_await wait(2.0);
    g.shot(dir, name("v3_holiday_ready"));
    co_await forced_win(g, dir, best_target(g.round()), 2.0, 0.25, name("v3_holiday_win"),
                        name("v3_holiday_claw_down"));

    add_all(*g.collection(),
            {"jack", "dino", "dino", "bear", "santa_dino", "reindeer", "snowman", "snowman",
             "snowman", "penguin", "trex", "dino_egg", "narwhal", "crab", "astro_bear", "rocket"});
    g.collection()->tidy();

    g.show_collection();
    g.coll_screen()->set_shelf("holiday");
    co_await wait(0.4);
    const Vec2 at = g.coll_screen()->item_rect("santa_dino").center();
    g.coll_screen()->press_at(at);
    g.coll_screen()->drag_to(at + Vec2{260, 150});
    co_await wait(0.3);
    g.shot(dir, name("v3_collection_drag"));

    g.coll_screen()->release();
    g.coll_screen()->hover.clear();
    co_await wait(0.3);
    g.shot(dir, name("v3_collection"));

    g.collection()->clear();
    g.app.quit();
}

Task unlock_shots(Game& g, std::string dir) {
    begin_demo(g, dir, "demo_collection_v37.cfg");

    open_three_then_add(*g.collection(), {"cape_flyer", "space_trooper"});
    co_await menu_shot(g, dir, "v37_menu_counters.png");

    g.start_machine("heroes", 31);
    co_await wait(0.6);
    co_await forced_win(g, dir, 0, 1.6, 0.2, "v37_unlocked_moment_heroes.png");
    co_await menu_shot(g, dir, "v37_menu_after_unlock.png");

    open_everything(g);
    co_await play_every_machine(g, dir, "v37");
    co_await menu_shot(g, dir, "v37_menu_all_open.png");

    const std::vector<std::string> shelves{"heroes", "spooky", "galaxy", "heroes_super",
                                           "galaxy_super"};
    co_await room_shots(g, dir, "v37", shelves);

    end_demo(g);
}

Task super_shots(Game& g, std::string dir) {
    begin_demo(g, dir, "demo_collection_v38.cfg");

    open_three_then_add(*g.collection(), {"spooky_jack", "little_witch", "web_slinger", "laser_knight",
                                      "space_trooper"});
    co_await menu_shot(g, dir, "v38_menu_counters.png");

    g.start_machine("spooky", 31);
    co_await wait(0.6);
    co_await force_win_on(g, 0);
    co_await wait_state(g, Round::State::RESULT);
    co_await wait(0.25);
    g.shot(dir, "v38_unlocked_banner_spooky_super.png");
    g.round().set_force_win(false);
    co_await menu_shot(g, dir, "v38_menu_after_spooky_unlock.png");

    open_everything(g);
    for (const std::string& id : std::vector<std::string>{"spooky_super", "heroes_super"}) {
        g.show_menu();
        co_await wait(0.5);
        g.start_machine(id, 12);
        co_await wait(0.6);
        co_await forced_win(g, dir, 0, 1.6, 0.3, "v38_win_popup_" + id + ".png",
                            "v38_claw_carry_" + id + ".png", Round::State::LIFTING, 0.9);
    }

    open_everything(g);
    co_await play_every_machine(g, dir, "v38");
    co_await menu_shot(g, dir, "v38_menu_all_open.png");

    for (const char* id : {"heroes_super", "spooky_super", "galaxy_super"})
        for (const StuffieType& t : machines::get_machine(id).types) g.collection()->add(t.id, false);
    const std::vector<std::string> shelves{"heroes",       "spooky",       "galaxy",
                                           "heroes_super", "spooky_super", "galaxy_super"};
    co_await room_shots(g, dir, "v38", shelves);

    end_demo(g);
}

Task locked_shots(Game& g, std::string dir) {
    begin_demo(g, dir, "demo_collection_v32.cfg");
    co_await menu_shot(g, dir, "v32_menu_locked.png");

    // Refused twice: by the game, then by the card, which shakes.
    g.start_machine("galaxy");
    if (g.menu()) g.menu()->_on_card("galaxy");
    co_await wait(0.15);
    g.shot(dir, "v32_menu_locked_tap.png");

    add_all(*g.collection(), {"jack", "bear"});
    g.start_machine("classic", 21);
    co_await wait(0.6);
    co_await forced_win(g, dir, 0, 2.0, 0.3, "v32_unlock_win.png");
    co_await menu_shot(g, dir, "v32_menu_unlocked.png");

    for (const std::string& id : std::vector<std::string>{"heroes", "spooky", "galaxy"}) {
        g.start_machine(id, 7);
        co_await wait(2.5);
        g.shot(dir, "v32_" + id + "_play.png");
    }
    co_await forced_win(g, dir, best_target(g.round()), 2.0, 0.25, "v32_galaxy_win.png",
                        "v32_galaxy_claw_down.png");

    add_all(*g.collection(),
            {"web_slinger",   "armor_flyer",  "dark_knight",   "cape_flyer",   "lightning_girl",
             "shield_kid",    "spooky_jack",  "pumpkin_ghost", "little_witch", "howly_werewolf",
             "vamp_bat",      "boo_ghost",    "frankie",       "mummy_teddy",  "zombie",
             "space_trooper", "laser_knight", "beep_bot",      "furry_pilot",  "star_hopper",
             "santa_dino",    "trex",         "narwhal"});
    g.collection()->tidy();

    g.show_collection();
    g.coll_screen()->set_shelf("galaxy");
    g.coll_screen()->hover.clear();
    co_await wait(0.5);
    g.shot(dir, "v32_collection_galaxy.png");
    g.coll_screen()->set_shelf("heroes");
    co_await wait(0.3);
    g.shot(dir, "v32_collection_heroes.png");
    g.coll_screen()->set_shelf("spooky");
    co_await wait(0.3);
    g.shot(dir, "v32_collection_spooky.png");

    end_demo(g);
}

Task secret_code_shots(Game& g, std::string dir) {
    const std::string code = Game::arg_value(g.app.user_args(), "--code=");
    begin_demo(g, dir, "demo_collection_v33.cfg");
    g.collection()->add("jack", false);
    co_await menu_shot(g, dir, "v33_menu_key_button.png", 0.6);

    if (g.menu()) g.menu()->open_code_box();
    co_await wait(0.3);
    g.shot(dir, "v33_code_box.png");

    if (g.menu() && g.menu()->code_edit) g.menu()->code_edit->set_text("4321");
    if (g.menu()) g.menu()->submit_code();
    co_await wait(0.3);
    g.shot(dir, "v33_code_wrong.png");

    // The field always types at its end, so the caret sits after the code.
    if (g.menu() && g.menu()->code_edit) g.menu()->code_edit->set_text(code);
    co_await wait(0.3);
    g.shot(dir, "v33_code_typed.png");

    if (g.menu()) g.menu()->submit_code();
    co_await wait(0.4);
    g.shot(dir, "v33_code_success.png");

    // After a success the same button leaves for the collection room.
    if (g.menu()) g.menu()->submit_code();
    g.coll_screen()->set_shelf("spooky");
    g.coll_screen()->hover.clear();
    g.coll_screen()->selected.clear();
    co_await wait(0.5);
    g.shot(dir, "v33_collection_full.png");
    co_await menu_shot(g, dir, "v33_menu_all_unlocked.png", 0.5);

    end_demo(g);
}

}  // namespace demos
