// One game on one machine: the turn state machine that carries a drop from
// aiming (READY) to the score (RESULT), the pile, the claw and its steering,
// scoring and the turn's result. It knows nothing of widgets or drawing; what
// others must hear of (sounds, messages, confetti, the results) goes to its
// Host the moment it happens.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/rng.h"
#include "engine/types.h"
#include "scripts/machines.h"

class Collection;

// The round's state as one record: read through Round's getters, written
// only by Round (and by tests through RoundTestHook).
struct RoundData {
    enum class State { READY, DROPPING, CLOSING, LIFTING, RETURNING, RELEASING, RESULT, GAME_OVER };
    // A point on the machine floor: x 0 left .. 1 right, z 0 front .. 1 back.
    struct FloorPos {
        double x = 0, z = 0;
        constexpr bool operator==(const FloorPos&) const = default;
    };
    // One stuffie of the current game, on the pile or in the claw.
    struct PileStuffie {
        const StuffieType* type = &machines::empty_type();  // shared with the catalogue
        double x = 0, z = 0;                                 // floor position
        int uid = 0;                                         // serial from 1, never reused
        double wob = 0;  // idle wobble clock, runs only on the pile
    };
    // What one turn did; reset by start_drop, sent with turn_finished.
    struct TurnResult {
        int grabbed = 0, slipped = 0, won = 0, points = 0;
        bool two_in_one = false;
        double centered = 0;
    };

    const Machine* machine = &machines::empty_machine();  // never null
    State state = State::READY;
    double state_t = 0;
    int tokens = 10;
    int score = 0;
    int wins = 0;
    std::vector<std::string> prizes;    // names won this game, in order
    std::vector<PileStuffie> stuffies;  // the pile, in insertion order
    std::vector<PileStuffie> carried;   // in the claw, in pick-up order
    std::map<int, double> slip_at;      // uid -> lift progress at which it slips
    FloorPos claw{0.5, 0.5};
    double claw_h = 0;     // 0 up at rest .. 1 fully lowered
    double claw_open = 1;  // 1 open .. 0 closed
    double grab_centered = 0;
    double swing = 0;
    double time = 0;  // play clock, advanced only by tick
    double turn_time = 20.0;
    double turn_timer = 20.0;
    int last_tick = -1;
    int uid = 0;
    bool goal_announced = false;
    TurnResult last_result;
    std::vector<std::string> last_won;  // type ids scored by the last award
    std::vector<std::string> last_new;  // those new to the collection
    bool unlock_news = false;
    std::vector<std::string> adv_news_menu;
    // The results panel's text at the game's end, and what it is made of,
    // so the panel can shorten it to fit the view.
    struct ResultsParts {
        std::string head;  // "Out of tokens!" and the two counts
        std::vector<std::string> prizes;
        std::string goal_line;
        std::vector<std::string> news;  // the unlock lines
    };
    ResultsParts results_parts;
    std::string results_text;
    bool force_win = false, force_lose = false;
    // Steering: held arrows of the on-screen pad ("left", "right", "back",
    // "front") and mouse-drag aiming.
    std::map<std::string, bool> hold{{"left", false}, {"right", false}, {"back", false},
                                     {"front", false}};
    bool drag_active = false;
    FloorPos drag_target{-1, -1};  // x < 0: none
};

class Round {
public:
    using State = RoundData::State;
    using FloorPos = RoundData::FloorPos;
    using PileStuffie = RoundData::PileStuffie;
    using TurnResult = RoundData::TurnResult;

    static constexpr int START_TOKENS = 10;
    static constexpr int GOAL_POINTS = 10;
    static constexpr double TURN_TIME = 20.0;
    static constexpr double DROP_SPEED = 1.3;     // claw height per second, lowering
    static constexpr double LIFT_SPEED = 0.75;    // claw height per second, lifting
    static constexpr double RETURN_SPEED = 0.75;  // floor units per second to the chute
    static constexpr double MOVE_SPEED = 0.5;     // steering, floor units per second
    static constexpr int PILE_SIZE = 15;
    static constexpr int MIN_PILE = 7;
    static constexpr FloorPos CHUTE{0.12, 0.12};
    static constexpr FloorPos CHUTE_HALF{0.11, 0.11};
    static constexpr double CLAW_RATE = 3.0;    // claw_open per second, closing and opening
    static constexpr double RESULT_HOLD = 1.6;  // seconds in RESULT
    static const std::vector<std::string> WIN_WORDS, MISS_WORDS, SLIP_WORDS;

    // The floor in perspective: where floor points sit in the view.
    static constexpr float CENTER_X = 620;
    static constexpr float FLOOR_FRONT_Y = 655;
    static constexpr float FLOOR_BACK_Y = 395;
    static constexpr float FLOOR_FRONT_W = 900;
    static constexpr float FLOOR_BACK_W = 640;
    static constexpr Rect GLASS{80, 60, 980, 640};
    static constexpr float CLAW_REST_Y = 78;
    static constexpr float RAIL_Y = 56;
    static constexpr float CLAW_PX = 235;
    static double depth_scale(double z);
    static Vec2 floor_to_screen(double x, double z);
    static FloorPos screen_to_floor(Vec2 p);
    static bool in_chute_zone(FloorPos p, double margin);
    static FloorPos away_from_chute(FloorPos p);

    // What the round reports, each at the moment it happens.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void sound(const std::string& name) = 0;
        virtual void say(const std::string& text, const std::string& sub, Color col) = 0;
        virtual void burst(Vec2 at, int count) = 0;
        virtual void unlock_banner(const std::string& machine_id) = 0;
        virtual void turn_finished(const TurnResult& r) = 0;
        // The game is over and results_text is set; then game_over follows.
        virtual void show_results() = 0;
        virtual void game_over(int score) = 0;
        // Where wins are kept; may be null.
        virtual Collection* progress() = 0;
        // Whether a drop may start at all (not paused, on the play screen).
        virtual bool may_drop() const = 0;
    };

    explicit Round(Host& host) : host_(host) {}

    // ---- operations -------------------------------------------------------
    // Every random choice of play and of the effects comes from here.
    Rng& rng() { return rng_; }
    void set_machine(const Machine& m) { d_.machine = &m; }
    // A fresh game on the current machine ("classic" when none): tokens,
    // score and prizes reset, the claw home, a new pile, the first turn.
    void reset();
    // Drops the claw from READY, spending a token; false when it cannot.
    bool start_drop();
    // Advances the play clock and the turn by delta seconds.
    void tick(double delta);
    // The turn length; a running countdown moves by the difference.
    void set_turn_time(double secs);
    // The turn length with the countdown started over at it.
    void reset_turn_time(double secs) { d_.turn_time = d_.turn_timer = secs; }
    // Steering from the on-screen pad and from mouse-drag aiming.
    void set_held(const std::string& dir, bool on);
    void aim_at(FloorPos target);  // starts or moves a drag
    void end_drag() { d_.drag_active = false; }
    void release_controls();  // lets go of every arrow and the drag
    // The screenshot runs' levers: a grab that always holds or never does,
    // and the counters set outright.
    void set_force_win(bool on) { d_.force_win = on; }
    void set_force_lose(bool on) { d_.force_lose = on; }
    void set_tokens(int n) { d_.tokens = n; }
    void set_score(int n) { d_.score = n; }
    // The news of opened machines, as the menu announces them.
    void set_unlock_news(bool on) { d_.unlock_news = on; }
    void clear_adv_news() { d_.adv_news_menu.clear(); }

    // ---- reads -------------------------------------------------------------
    const Machine& machine() const { return *d_.machine; }
    State state() const { return d_.state; }
    double state_t() const { return d_.state_t; }
    int tokens() const { return d_.tokens; }
    int score() const { return d_.score; }
    int wins() const { return d_.wins; }
    const std::vector<std::string>& prizes() const { return d_.prizes; }
    const std::vector<PileStuffie>& stuffies() const { return d_.stuffies; }
    const std::vector<PileStuffie>& carried() const { return d_.carried; }
    FloorPos claw() const { return d_.claw; }
    double claw_h() const { return d_.claw_h; }
    double claw_open() const { return d_.claw_open; }
    double grab_centered() const { return d_.grab_centered; }
    double swing() const { return d_.swing; }
    double time() const { return d_.time; }
    double turn_time() const { return d_.turn_time; }
    double turn_timer() const { return d_.turn_timer; }
    const TurnResult& last_result() const { return d_.last_result; }
    const std::vector<std::string>& last_won() const { return d_.last_won; }
    const std::vector<std::string>& last_new() const { return d_.last_new; }
    bool unlock_news() const { return d_.unlock_news; }
    const std::vector<std::string>& adv_news_menu() const { return d_.adv_news_menu; }
    const std::string& results_text() const { return d_.results_text; }
    const RoundData::ResultsParts& results_parts() const { return d_.results_parts; }
    // The results text from its parts: every prize (or prize_line instead
    // when given); compact 1: no blank lines between the unlock lines, 2: no
    // blank lines at all.
    static std::string results_text(const RoundData::ResultsParts& p, int compact,
                                    const std::string& prize_line = "");
    static std::string join(const std::vector<std::string>& parts, const std::string& sep);
    bool force_win() const { return d_.force_win; }
    bool drag_active() const { return d_.drag_active; }
    // The claw's hub in the view, from its floor point and height.
    Vec2 claw_screen() const;
    double claw_extra_weight() const { return d_.machine->claw_extra_weight; }

private:
    friend struct RoundTestHook;

    void start_turn();
    void steer(double delta);
    void resolve_grab();
    void award();
    void end_game();
    // Moves the pile stuffie with s's uid into the claw; may give it a slip point.
    void pick_up(RoundData::PileStuffie s, double centered);
    // Puts the carried stuffie with s's uid back onto the pile.
    void drop_back(RoundData::PileStuffie s);
    double roll();
    void fill_pile(int n);

    Host& host_;
    Rng rng_;
    RoundData d_;
};
