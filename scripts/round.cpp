// The turns of a game: tokens, score and prizes, the state machine that
// carries one drop from aiming to result, steering, scoring what reaches the
// chute and the end of a game; and the floor in perspective.
#include "scripts/round.h"

#include <algorithm>
#include <cmath>

#include "engine/format.h"
#include "engine/input.h"
#include "engine/log.h"
#include "scripts/collection.h"

// Plays a game as a cycle of states that tick advances: READY, DROPPING, CLOSING, LIFTING,
// RETURNING, RELEASING and RESULT, then READY again, or GAME_OVER once the tokens are gone. The
// state is kept in d_, with the claw in floor coordinates that floor_to_screen maps to the view.
// Stuffies in d_.carried may slip out during the lift, and award turns those left at the chute
// into points and prizes. Sounds, messages and the collection are reached through host_. reset
// begins a game and start_turn each turn within it.
const std::vector<std::string> Round::WIN_WORDS = {"Great grab!", "Awesome!", "You got it!",
                                                   "Super claw!", "Hooray!"};
const std::vector<std::string> Round::MISS_WORDS = {
    "So close! Try again!", "Almost! You can do it!", "Nice try! Next one!", "Ooh, so close!"};
const std::vector<std::string> Round::SLIP_WORDS = {"Oops, it slipped!", "Wiggly one! Try again!",
                                                    "Almost had it!"};

namespace {

// View width of the floor at depth z.
double floor_width(double z) {
    // Linear from FLOOR_FRONT_W at z = 0 to FLOOR_BACK_W at z = 1. Both directions of the screen
    // mapping use it, so they stay inverse to each other.
    return double(Round::FLOOR_FRONT_W) + (double(Round::FLOOR_BACK_W) - Round::FLOOR_FRONT_W) * z;
}

}  // namespace

// ---- the floor in perspective -------------------------------------------------

double Round::depth_scale(double z) { return 1.0 + (double(FLOOR_BACK_W) / FLOOR_FRONT_W - 1.0) * z; }

Vec2 Round::floor_to_screen(double x, double z) {
    return {float(CENTER_X + (x - 0.5) * floor_width(z)),
            float(FLOOR_FRONT_Y + (FLOOR_BACK_Y - FLOOR_FRONT_Y) * z)};
}

Round::FloorPos Round::screen_to_floor(Vec2 p) {
    // Depth comes first because the width that converts x depends on it. It is held to 0..1 here,
    // so a point beyond the floor's front or back edge is measured against the width at that edge.
    // The tighter 0.05..0.95 margin on the result matches the limits in steer, so a returned
    // target can be reached.
    double z = std::clamp((double(p.y) - FLOOR_FRONT_Y) / (FLOOR_BACK_Y - FLOOR_FRONT_Y), 0.0, 1.0);
    double x = (double(p.x) - CENTER_X) / floor_width(z) + 0.5;
    return {std::clamp(x, 0.05, 0.95), std::clamp(z, 0.05, 0.95)};
}

Vec2 Round::claw_screen() const {
    Vec2 f = floor_to_screen(d_.claw.x, d_.claw.z);
    // The claw shrinks with depth, so its lowest position is set by its scaled height above the
    // floor point. claw_h then blends from CLAW_REST_Y at 0 to that position at 1; at 0.5 it is
    // halfway between.
    double h = CLAW_PX * depth_scale(d_.claw.z);
    double lowest = f.y - 0.92 * h;
    return {f.x, float(CLAW_REST_Y + (lowest - CLAW_REST_Y) * d_.claw_h)};
}

// ---- steering -------------------------------------------------------------------

void Round::set_held(const std::string& dir, bool on) { d_.hold[dir] = on; }

void Round::aim_at(FloorPos target) {
    d_.drag_active = true;
    d_.drag_target = target;
}

void Round::release_controls() {
    d_.drag_active = false;
    for (auto& [k, v] : d_.hold) v = false;
}

// Moves the claw for one step of aiming. Input actions and held buttons add up, and opposite
// directions cancel. A drag target is followed only when that sum is next to nothing, so direct
// steering wins over a drag without ending it.
void Round::steer(double delta) {
    const InputMap& map = input_map();
    double dx = map.strength("claw_right") - map.strength("claw_left");
    double dz = map.strength("claw_back") - map.strength("claw_front");
    auto held = [this](const char* k) {
        auto it = d_.hold.find(k);
        return it != d_.hold.end() && it->second;
    };
    if (held("left")) dx -= 1;
    if (held("right")) dx += 1;
    if (held("front")) dz -= 1;
    if (held("back")) dz += 1;

    double before_x = d_.claw.x;
    double len = std::hypot(dx, dz);
    if (len > 0.05) {
        // Only longer vectors are scaled down, so a diagonal is no faster than a straight move:
        // (1, 1) has length 1.41 and becomes about (0.71, 0.71). A half-pressed stick keeps its
        // lower speed.
        if (len > 1) {
            dx /= len;
            dz /= len;
        }
        d_.claw.x += dx * MOVE_SPEED * delta;
        d_.claw.z += dz * MOVE_SPEED * delta;
    } else if (d_.drag_active && d_.drag_target.x >= 0) {
        double tx = d_.drag_target.x - d_.claw.x, tz = d_.drag_target.z - d_.claw.z;
        double dist = std::hypot(tx, tz);
        double step = MOVE_SPEED * 1.6 * delta;
        // Landing on the target when it is within one step prevents overshoot, and also keeps a
        // distance of zero out of the division below.
        if (dist <= step) {
            d_.claw = d_.drag_target;
        } else {
            d_.claw.x += tx / dist * step;
            d_.claw.z += tz / dist * step;
        }
    }
    d_.claw.x = std::clamp(d_.claw.x, 0.05, 0.95);
    d_.claw.z = std::clamp(d_.claw.z, 0.05, 0.95);
    // Measured after the clamp, so pushing against the edge adds no swing. A move of 0.01 to the
    // right adds -0.4, making the claw lag behind its motion.
    d_.swing += (d_.claw.x - before_x) * -40.0;
}

// ---- the turn -------------------------------------------------------------------

void Round::set_turn_time(double secs) {
    // The old length is needed for the difference: going from 20 to 30 seconds with 8 left gives
    // 18, while going from 30 to 10 gives -12, raised to 1. In READY, secs must be at least 1,
    // because std::clamp needs its bounds in order.
    double old = d_.turn_time;
    d_.turn_time = secs;
    if (d_.state == State::READY) {
        // The running countdown moves by the difference, and the last seconds
        // tick again when it reaches them.
        d_.turn_timer = std::clamp(d_.turn_timer + (d_.turn_time - old), 1.0, d_.turn_time);
        d_.last_tick = -1;
    }
}

void Round::reset() {
    // d_.machine must already point at a machine; one with an empty id stands for no choice yet
    // and becomes the classic one.
    if (d_.machine->id.empty()) d_.machine = &machines::get_machine("classic");
    d_.tokens = START_TOKENS;
    d_.score = 0;
    d_.wins = 0;
    d_.prizes.clear();
    d_.stuffies.clear();
    d_.carried.clear();
    d_.goal_announced = false;
    d_.claw = {0.5, 0.5};
    d_.claw_h = 0;
    d_.claw_open = 1;
    fill_pile(PILE_SIZE);
    start_turn();
}

// Leaves the claw where it is: in the middle after reset, on the chute after a finished turn. Old
// slip points are dropped with the load they belonged to.
void Round::start_turn() {
    d_.state = State::READY;
    d_.turn_timer = d_.turn_time;
    d_.last_tick = -1;
    d_.carried.clear();
    d_.slip_at.clear();
}

bool Round::start_drop() {
    // A refusal changes nothing, so no token is lost on a second press during a drop.
    if (!host_.may_drop() || d_.state != State::READY || d_.tokens <= 0) return false;
    d_.tokens -= 1;
    d_.drag_active = false;
    d_.state = State::DROPPING;
    d_.state_t = 0;
    d_.last_result = TurnResult{};
    host_.sound("coin");
    host_.sound("drop");
    return true;
}

void Round::tick(double delta) {
    d_.time += delta;
    d_.state_t += delta;
    // The swing fades in proportion to its size: a delta of 0.016 keeps 96.8% of it. Steering and
    // the return trip add to it afterwards.
    d_.swing *= 1.0 - 2.0 * delta;
    for (PileStuffie& s : d_.stuffies) s.wob += delta;

    // One case runs per call, so even a long delta passes through at most one state change of the
    // drop, and each phase gets at least one tick.
    switch (d_.state) {
        case State::READY: {
            steer(delta);
            d_.turn_timer -= delta;
            // Rounding up makes 4.2 seconds left count as 5. last_tick remembers the number
            // already sounded, giving one tick for each of the last five seconds however many
            // calls fall within it.
            int s = int(std::ceil(d_.turn_timer));
            if (s <= 5 && s > 0 && s != d_.last_tick) {
                d_.last_tick = s;
                host_.sound("tick");
            }
            if (d_.turn_timer <= 0) {
                d_.turn_timer = 0;
                host_.say("Time's up!", "Auto drop!", Color(1, 0.9f, 0.4f));
                start_drop();
            }
            break;
        }
        case State::DROPPING:
            d_.claw_h = std::min(1.0, d_.claw_h + DROP_SPEED * delta);
            if (d_.claw_h >= 1) {
                d_.state = State::CLOSING;
                d_.state_t = 0;
            }
            break;
        case State::CLOSING:
            d_.claw_open = std::max(0.0, d_.claw_open - CLAW_RATE * delta);
            if (d_.claw_open <= 0) {
                d_.state = State::LIFTING;
                d_.state_t = 0;
                resolve_grab();
                host_.sound("grab");
                host_.sound("lift");
            }
            break;
        case State::LIFTING: {
            d_.claw_h = std::max(0.0, d_.claw_h - LIFT_SPEED * delta);
            double progress = 1.0 - d_.claw_h;
            // The loop walks a copy, so drop_back is free to change d_.carried. A slip point is a
            // share of the lift: 0.4 lets go once claw_h is down to 0.6. The check comes before
            // the state change, so slip points up to 1 are still honoured at the top.
            std::vector<PileStuffie> load = d_.carried;
            for (const PileStuffie& s : load) {
                auto it = d_.slip_at.find(s.uid);
                if (it != d_.slip_at.end() && progress >= it->second) drop_back(s);
            }
            if (d_.claw_h <= 0) {
                d_.state = State::RETURNING;
                d_.state_t = 0;
            }
            break;
        }
        case State::RETURNING: {
            double old_x = d_.claw.x;
            double dx = CHUTE.x - d_.claw.x, dz = CHUTE.z - d_.claw.z;
            double dist = std::hypot(dx, dz);
            double step = RETURN_SPEED * delta;
            if (dist <= step) {
                d_.claw = CHUTE;
            } else {
                d_.claw.x += dx / dist * step;
                d_.claw.z += dz / dist * step;
            }
            // Close enough ends the trip; the claw then sits exactly on the
            // chute, where every later turn starts.
            const bool arrived = std::hypot(CHUTE.x - d_.claw.x, CHUTE.z - d_.claw.z) < 0.002;
            if (arrived) d_.claw = CHUTE;
            d_.swing += (d_.claw.x - old_x) * -40.0;
            if (arrived) {
                d_.state = State::RELEASING;
                d_.state_t = 0;
            }
            break;
        }
        case State::RELEASING:
            d_.claw_open = std::min(1.0, d_.claw_open + CLAW_RATE * delta);
            if (d_.claw_open >= 1) {
                d_.state = State::RESULT;
                d_.state_t = 0;
                // Runs once per drop, on entering RESULT; the hold that follows leaves its message
                // time to be read.
                award();
            }
            break;
        case State::RESULT:
            if (d_.state_t >= RESULT_HOLD) {
                TurnResult r = d_.last_result;
                host_.turn_finished(r);
                // Checked only after the result has been held, so the drop paid for with the last
                // token is played out and scored before the game ends.
                if (d_.tokens <= 0) {
                    end_game();
                } else {
                    // The pile is left to shrink below MIN_PILE before it is topped up to
                    // PILE_SIZE, rather than refilled after each win.
                    if (int(d_.stuffies.size()) < MIN_PILE)
                        fill_pile(PILE_SIZE - int(d_.stuffies.size()));
                    start_turn();
                }
            }
            break;
        case State::GAME_OVER:
            break;
    }
}

void Round::award() {
    if (d_.carried.empty()) {
        d_.last_won.clear();
        // A turn that lost a stuffie on the way up gets no miss line or sound here.
        if (d_.last_result.slipped == 0) {
            host_.say(MISS_WORDS[rng_.randi() % MISS_WORDS.size()], "", Color(0.75f, 0.9f, 1.0f));
            host_.sound("miss");
        }
        return;
    }
    // May be null; points, prizes and the win message still work then, and only the collection and
    // unlock steps are skipped.
    Collection* collection = host_.progress();
    d_.last_new.clear();
    d_.last_won.clear();
    int points = 0;
    std::vector<std::string> names;
    for (const PileStuffie& s : d_.carried) {
        d_.last_won.push_back(s.type->id);
        points += s.type->points;
        names.push_back(s.type->name);
        d_.prizes.push_back(s.type->name);
        // A result of 1 from add marks the first of its type, which earns the NEW note below.
        if (collection && collection->add(s.type->id) == 1) d_.last_new.push_back(s.type->id);
    }
    int n = int(d_.carried.size());
    bool two = n >= 2;
    d_.score += points;
    d_.wins += n;
    d_.last_result.won = n;
    d_.last_result.points = points;
    d_.last_result.two_in_one = two;
    d_.carried.clear();

    // The message is said once, when its second line is final.
    std::string title, sub;
    Color col;
    host_.burst(floor_to_screen(CHUTE.x, CHUTE.z) + Vec2(0, -40), two ? 90 : 55);
    if (two) {
        title = "TWO IN ONE!";
        sub = format("+%d points!  ", points) + join(names, " & ");
        col = Color(1, 0.85f, 0.1f);
        host_.sound("bonus");
    } else {
        title = WIN_WORDS[rng_.randi() % WIN_WORDS.size()];
        sub = format("+%d  ", points) + names[0];
        col = Color(0.5f, 1, 0.5f);
        host_.sound("win");
    }
    if (!d_.last_new.empty()) sub += "   NEW for your collection!";

    // From here each piece of news replaces the second line, so the last one that applies is
    // shown: the goal over an advanced machine, and that over the three new machines. Bursts and
    // sounds of the replaced ones still play, and the unlocks are kept in d_ for the results
    // screen.
    if (collection && collection->take_unlock_news()) {
        d_.unlock_news = true;
        sub = "3 NEW MACHINES UNLOCKED! Play them next game!";
        host_.burst({640, 260}, 120);
        host_.sound("goal");
    }
    if (collection) {
        std::vector<std::string> adv = collection->take_adv_news();
        if (!adv.empty()) {
            // Ids are gathered without duplicates because end_game prints one line for each. The
            // banner and message name just the first of them.
            for (const std::string& id : adv)
                if (std::find(d_.adv_news_menu.begin(), d_.adv_news_menu.end(), id) ==
                    d_.adv_news_menu.end())
                    d_.adv_news_menu.push_back(id);
            host_.unlock_banner(adv.front());
            sub = "UNLOCKED: " + machines::get_machine(adv.front()).name + "!";
            log_line("ADVANCED unlocked: " + join(adv, ", "));
            host_.burst({640, 380}, 160);
            host_.sound("goal");
        }
    }
    // The flag keeps later wins above GOAL_POINTS from announcing it again; reset clears it for
    // the next game.
    if (d_.score >= GOAL_POINTS && !d_.goal_announced) {
        d_.goal_announced = true;
        sub = "GOAL REACHED! You did it, Tavvin!";
        host_.burst({620, 300}, 140);
        host_.sound("goal");
    }
    host_.say(title, sub, col);
}

void Round::end_game() {
    d_.state = State::GAME_OVER;
    std::string goal_line = d_.score >= GOAL_POINTS
                                ? std::string("You reached the goal!")
                                : format("Goal was %d points - great effort!", GOAL_POINTS);
    // The parts are stored beside the finished text, so results_text can lay them out again more
    // tightly. Both are filled before show_results is called.
    RoundData::ResultsParts& p = d_.results_parts;
    p = {format("Out of tokens!\n\nTotal points: %d\nPrizes won: %d\n", d_.score, d_.wins),
         d_.prizes, goal_line, {}};
    if (d_.unlock_news) p.news.push_back("NEW MACHINES UNLOCKED: Superheroes, Spooky & Galaxy Wars!");
    for (const std::string& id : d_.adv_news_menu)
        p.news.push_back("UNLOCKED: " + machines::get_machine(id).name + "!");
    d_.results_text = results_text(p, 0);
    host_.show_results();
    if (d_.score >= GOAL_POINTS) host_.burst({640, 360}, 160);
    host_.game_over(d_.score);
}

// Builds the results from their parts; a non-empty prize_line stands in for the joined prize
// names. At compact 0 each news line follows a blank line, at 1 the news share one block, and from
// 2 on blank lines are removed throughout.
std::string Round::results_text(const RoundData::ResultsParts& p, int compact,
                                const std::string& prize_line) {
    std::string text =
        p.head + (!prize_line.empty()  ? prize_line
                  : p.prizes.empty()   ? std::string("No prizes this time")
                                       : join(p.prizes, ", ")) +
        "\n\n" + p.goal_line;
    if (compact > 0 && !p.news.empty())
        text += "\n\n" + join(p.news, "\n");
    else
        for (const std::string& n : p.news) text += "\n\n" + n;
    if (compact > 1)
        for (size_t at; (at = text.find("\n\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

std::string Round::join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}
