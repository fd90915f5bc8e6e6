// The game and its turns: tokens, score and prizes, the state machine that
// carries one drop from aiming to result, scoring what reaches the chute, the
// end of a game and the pop-up messages of play.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/log.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/text_fit.h"
#include "ui/ui.h"

// _award picks from this list and from MISS_WORDS with a random number modulo the list's size, so
// neither may ever be empty.
const std::vector<std::string> Game::WIN_WORDS = {"Great grab!", "Awesome!", "You got it!",
                                                  "Super claw!", "Hooray!"};
const std::vector<std::string> Game::MISS_WORDS = {"So close! Try again!", "Almost! You can do it!",
                                                   "Nice try! Next one!", "Ooh, so close!"};
const std::vector<std::string> Game::SLIP_WORDS = {"Oops, it slipped!", "Wiggly one! Try again!",
                                                   "Almost had it!"};

namespace {

// The fixed long long parameter widens a caller's int to what %lld expects, so fmt needs exactly
// one such conversion. Results over 255 characters are cut, not overrun.
std::string format_int(const char* fmt, long long v) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

// An empty std::function throws when called, so it is dropped here and the loops that call
// listeners need no check. The other two registration methods do the same.
void Game::on_turn_finished(std::function<void(const TurnResult&)> fn) {
    if (fn) _turn_finished_listeners.push_back(std::move(fn));
}

void Game::on_game_over(std::function<void(int)> fn) {
    if (fn) _game_over_listeners.push_back(std::move(fn));
}

void Game::on_sound(std::function<void(const std::string&)> fn) {
    if (fn) _sound_listeners.push_back(std::move(fn));
}

void Game::_sound(const std::string& name) {
    for (auto& fn : _sound_listeners) fn(name);
    _sfx(name);
}

// Replaces whatever message was showing and restarts its age, which tick then advances. Code that
// wants to alter msg_sub has to do so after this call, as _award does.
void Game::_say(const std::string& text, const std::string& sub, Color col) {
    msg = text;
    msg_sub = sub;
    msg_color = col;
    msg_t = 0;
}

void Game::_load_textures() {
    // Pictures never change once loaded, so a second game root in the same
    // process (the tests make many) shares the first one's.
    static std::map<std::string, TexturePtr> loaded;
    // The lookup creates an empty entry for a new path, so a load that gave no texture is tried
    // again the next time that path is asked for.
    auto load = [](const std::string& path) {
        TexturePtr& t = loaded[path];
        if (!t) t = load_texture(path);
        return t;
    };
    tex["bg"] = load("assets/bg_machine.jpg");
    for (const char* key : {"claw", "claw_hub", "claw_left", "claw_right"})
        tex[key] = load(std::string("assets/sprites/") + key + ".png");
    for (const StuffieType& t : machines::all_types()) tex[t.id] = load(t.tex);
    for (const Machine& m : machines::all()) tex["bg_" + m.id] = load(m.bg);
}

// Resets the whole game and opens its first turn. A negative seed leaves the random generator
// running from where it is, while 0 or more restarts it for a repeatable game. The chosen machine
// carries over from the last game, with "classic" standing in when there is none.
void Game::new_game(int64_t seed_value) {
    if (seed_value >= 0) rng.set_seed(uint64_t(seed_value));
    if (!machine || machine->id.empty()) machine = &machines::get_machine("classic");
    _set_screen(Screen::PLAY);
    fx.clear();
    tokens = START_TOKENS;
    score = 0;
    wins = 0;
    prizes.clear();
    stuffies.clear();
    carried.clear();
    confetti.clear();
    goal_announced = false;
    // tick returns at once while paused, so a game restarted from the pause would otherwise stand
    // still.
    if (paused) resume_game();
    claw = {0.5, 0.5};
    claw_h = 0;
    claw_open = 1;
    _fill_pile(PILE_SIZE);
    _start_turn();
    _hide_results();
    _say(machine->name + "!", "Steer the claw, then DROP!", Color(1, 1, 1));
}

void Game::play_again() { new_game(); }

// Readies the claw for aiming with a full timer. Resetting _last_tick lets the countdown sound
// again from 5, and clearing slip_at keeps the last turn's slips from touching this one's toys.
void Game::_start_turn() {
    state = State::READY;
    turn_timer = turn_time;
    _last_tick = -1;
    carried.clear();
    slip_at.clear();
}

// Starts a drop for the player or for the run-out timer, and returns false with nothing changed
// when one isn't allowed. The READY check keeps a second press during a drop from costing another
// token. The token is paid at the start, so the last one takes tokens from 1 to 0 and its turn
// still plays through to RESULT before the game ends.
bool Game::start_drop() {
    if (paused || screen != Screen::PLAY || state != State::READY || tokens <= 0) return false;
    tokens -= 1;
    drag_active = false;
    state = State::DROPPING;
    state_t = 0;
    // A fresh result, so that slips and winnings of the turn before don't count in this one.
    last_result = TurnResult{};
    _sound("coin");
    _sound("drop");
    return true;
}

// Advances the clocks and then the one state the game is in: READY, DROPPING, CLOSING, LIFTING,
// RETURNING, RELEASING, RESULT, then READY again or GAME_OVER. A state that finishes hands over to
// the next tick, and time left over in the step is not passed on. Confetti and effects are updated
// after the switch, so they keep moving in GAME_OVER too, but not while paused.
void Game::tick(double delta) {
    if (paused) return;
    time += delta;
    state_t += delta;
    msg_t += delta;
    adv_banner_t += delta;
    // Damps the claw's swing a little each step: at 60 steps a second about 97% of it is left
    // after one.
    swing *= 1.0 - 2.0 * delta;
    for (PileStuffie& s : stuffies) s.wob += delta;

    switch (state) {
        case State::READY: {
            _steer(delta);
            turn_timer -= delta;
            // Rounding up makes a timer of 4.2 count as 5 and one of 4.0 as 4. Comparing with
            // _last_tick gives one sound per whole second, from 5 down to 1, however many frames
            // fall within it.
            int s = int(std::ceil(turn_timer));
            if (s <= 5 && s > 0 && s != _last_tick) {
                _last_tick = s;
                _sound("tick");
            }
            if (turn_timer <= 0) {
                turn_timer = 0;
                _say("Time's up!", "Auto drop!", Color(1, 0.9f, 0.4f));
                start_drop();
            }
            break;
        }
        case State::DROPPING:
            // claw_h runs from 0 at the top to 1 at the floor, and the clamp makes the test below
            // meet exactly 1.
            claw_h = std::min(1.0, claw_h + DROP_SPEED * delta);
            if (claw_h >= 1) {
                state = State::CLOSING;
                state_t = 0;
            }
            break;
        case State::CLOSING:
            claw_open = std::max(0.0, claw_open - CLAW_RATE * delta);
            if (claw_open <= 0) {
                state = State::LIFTING;
                state_t = 0;
                // Runs once a turn, when the claw has fully shut, because the state has already
                // moved on. It has to come before the first LIFTING step, which reads carried and
                // slip_at.
                _resolve_grab();
                _sound("grab");
                _sound("lift");
            }
            break;
        case State::LIFTING: {
            claw_h = std::max(0.0, claw_h - LIFT_SPEED * delta);
            double progress = 1.0 - claw_h;
            // A copy, so the loop doesn't depend on carried staying unchanged while _drop_back
            // runs.
            std::vector<PileStuffie> load = carried;
            for (const PileStuffie& s : load) {
                // slip_at holds, by uid, how far up the lift a toy lets go. An entry of 0.4 drops
                // the toy once claw_h has come down to 0.6; a toy with no entry stays in the claw.
                auto it = slip_at.find(s.uid);
                if (it != slip_at.end() && progress >= it->second) _drop_back(s);
            }
            if (claw_h <= 0) {
                state = State::RETURNING;
                state_t = 0;
            }
            break;
        }
        case State::RETURNING: {
            double old_x = claw.x;
            double dx = CHUTE.x - claw.x, dz = CHUTE.z - claw.z;
            double dist = std::hypot(dx, dz);
            double step = RETURN_SPEED * delta;
            // A step that would reach or pass the chute lands on it. This also covers a claw
            // already there, where dividing by a dist of 0 would go wrong. With 0.5 to go and a
            // step of 0.05, the claw covers a tenth of both dx and dz.
            if (dist <= step) {
                claw = CHUTE;
            } else {
                claw.x += dx / dist * step;
                claw.z += dz / dist * step;
            }
            // Close enough ends the trip; the claw then sits exactly on the
            // chute, where every later turn starts.
            const bool arrived = std::hypot(CHUTE.x - claw.x, CHUTE.z - claw.z) < 0.002;
            if (arrived) claw = CHUTE;
            // The swing goes against the sideways travel: moving 0.01 to greater x adds -0.4. It
            // is taken after the snap to the chute, so that last jump counts as well.
            swing += (claw.x - old_x) * -40.0;
            if (arrived) {
                state = State::RELEASING;
                state_t = 0;
            }
            break;
        }
        case State::RELEASING:
            claw_open = std::min(1.0, claw_open + CLAW_RATE * delta);
            if (claw_open >= 1) {
                state = State::RESULT;
                state_t = 0;
                _award();
            }
            break;
        case State::RESULT:
            if (state_t >= RESULT_HOLD) {
                TurnResult r = last_result;
                // Walks a copy of the list, so a listener may register another one without
                // upsetting the loop.
                for (auto& fn : std::vector(_turn_finished_listeners)) fn(r);
                if (tokens <= 0) {
                    _end_game();
                } else {
                    // The pile is left to thin out over several turns, and is topped up to
                    // PILE_SIZE once it falls below MIN_PILE.
                    if (int(stuffies.size()) < MIN_PILE)
                        _fill_pile(PILE_SIZE - int(stuffies.size()));
                    _start_turn();
                }
            }
            break;
        case State::GAME_OVER:
            break;
    }

    _update_confetti(delta);
    _update_fx(delta);
}

// Turns what the claw still holds into points, prizes and collection entries, then picks the
// message. Called once a turn, when the claw is fully open over the chute.
void Game::_award() {
    fallen = carried;  // drawn falling into the chute
    if (carried.empty()) {
        last_won.clear();
        // After a slip, neither the miss message nor its sound is given here.
        if (last_result.slipped == 0) {
            _say(MISS_WORDS[rng.randi() % MISS_WORDS.size()], "", Color(0.75f, 0.9f, 1.0f));
            _sound("miss");
        }
        return;
    }
    last_new.clear();
    last_won.clear();
    int points = 0;
    std::vector<std::string> names;
    for (const PileStuffie& s : carried) {
        last_won.push_back(s.type->id);
        points += s.type->points;
        names.push_back(s.type->name);
        prizes.push_back(s.type->name);
        // A count of 1 back from add marks the first toy of its kind, which is what makes it new.
        if (collection && collection->add(s.type->id) == 1) last_new.push_back(s.type->id);
    }
    int n = int(carried.size());
    bool two = n >= 2;
    score += points;
    wins += n;
    last_result.won = n;
    last_result.points = points;
    last_result.two_in_one = two;
    carried.clear();

    _burst(_floor_to_screen(CHUTE.x, CHUTE.z) + Vec2(0, -40), two ? 90 : 55);
    // Two toys worth 10 and 25 give "+35 points!" followed by both names joined with "&".
    if (two) {
        _say("TWO IN ONE!", format_int("+%lld points!  ", points) + join(names, " & "),
             Color(1, 0.85f, 0.1f));
        _sound("bonus");
    } else {
        _say(WIN_WORDS[rng.randi() % WIN_WORDS.size()], format_int("+%lld  ", points) + names[0],
             Color(0.5f, 1, 0.5f));
        _sound("win");
    }
    if (!last_new.empty()) msg_sub += "   NEW for your collection!";

    // From here on each piece of news overwrites msg_sub, so when several fall in one turn the
    // last one wins: the goal over an advanced machine, that over the three new machines, and that
    // over the new toy. Their bursts and sounds all still happen.
    if (collection && collection->take_unlock_news()) {
        unlock_news = true;
        msg_sub = "3 NEW MACHINES UNLOCKED! Play them next game!";
        _burst({640, 260}, 120);
        _sound("goal");
    }
    if (collection) {
        std::vector<std::string> adv = collection->take_adv_news();
        if (!adv.empty()) {
            // The menu's list gathers ids over several turns, so one it already has is not added
            // twice.
            for (const std::string& id : adv)
                if (std::find(adv_news_menu.begin(), adv_news_menu.end(), id) ==
                    adv_news_menu.end())
                    adv_news_menu.push_back(id);
            adv_banner_id = adv.front();
            adv_banner_t = 0;
            msg_sub = "UNLOCKED: " + machines::get_machine(adv.front()).name + "!";
            log_line("ADVANCED unlocked: " + join(adv, ", "));
            _burst({640, 380}, 160);
            _sound("goal");
        }
    }
    // goal_announced is cleared by new_game, so the goal is celebrated once a game, however far
    // the score climbs.
    if (score >= GOAL_POINTS && !goal_announced) {
        goal_announced = true;
        msg_sub = "GOAL REACHED! You did it, Tavvin!";
        _burst({620, 300}, 140);
        _sound("goal");
    }
}

void Game::_end_game() {
    state = State::GAME_OVER;
    std::string goal_line = score >= GOAL_POINTS
                                ? std::string("You reached the goal!")
                                : format_int("Goal was %lld points - great effort!", GOAL_POINTS);
    char head[128];
    std::snprintf(head, sizeof head, "Out of tokens!\n\nTotal points: %d\nPrizes won: %d\n", score,
                  wins);
    // The pieces are kept apart, not just as one text, so that _fit_results can put them together
    // again in shorter forms.
    results_parts = {head, prizes, goal_line, {}};
    if (unlock_news)
        results_parts.news.push_back("NEW MACHINES UNLOCKED: Superheroes, Spooky & Galaxy Wars!");
    for (const std::string& id : adv_news_menu)
        results_parts.news.push_back("UNLOCKED: " + machines::get_machine(id).name + "!");
    results_text = _results_text(0, false);
    _show_results();
    if (score >= GOAL_POINTS) _burst({640, 360}, 160);
    for (auto& fn : std::vector(_game_over_listeners)) fn(score);
}

// The results panel is built with the rest of the user interface; play only
// fills it, shows it and hides it.
void Game::_show_results() {
    // The panel must be shown before the fitting, since _fit_results does nothing for a hidden
    // one.
    if (results_label) results_label->set_text(results_text);
    if (results_panel) results_panel->show();
    _fit_results();
    if (play_again_btn) play_again_btn->grab_focus();
}

// Builds the results text from its stored pieces. A prize_lines of 0 sets no limit on the prize
// list. A compact of 0 gives each news item its own paragraph, 1 puts them on successive lines,
// and 2 also removes all blank lines. Without a label there is nothing to measure with, so the
// names are simply joined.
std::string Game::_results_text(int prize_lines, int compact) const {
    const ResultsParts& p = results_parts;
    std::string prize_line = p.prizes.empty() ? std::string("No prizes this time") : join(p.prizes, ", ");
    if (!p.prizes.empty() && results_label) {
        const Font* font = results_label->get_font().get();
        const float size = results_label->font_size;
        const float width = results_label->custom_min_size.x;
        auto fits = [&](const std::string& t) { return ui::text_width(font, t, size) <= width; };
        // The first k names, each kept whole on its line.
        auto names = [&](size_t k) {
            return text_fit::join_whole(std::vector(p.prizes.begin(), p.prizes.begin() + long(k)),
                                        ", ", fits);
        };
        auto lines = [&](const std::string& t) {
            return int(ui::wrap_text(font, t, size, width).size());
        };
        prize_line = names(p.prizes.size());
        // As many names as fit, the rest counted; at least the first name.
        for (size_t k = p.prizes.size(); prize_lines > 0 && lines(prize_line) > prize_lines && k > 1;) {
            --k;
            // The ending is measured along with the names on the next check. Five prizes of which
            // three fit read as three names "and 2 more".
            prize_line = names(k) + format_int(" and %lld more", (long long)(p.prizes.size() - k));
        }
    }
    std::string text = p.head + prize_line + "\n\n" + p.goal_line;
    if (compact > 0 && !p.news.empty())
        text += "\n\n" + join(p.news, "\n");
    else
        for (const std::string& n : p.news) text += "\n\n" + n;
    if (compact > 1)
        for (size_t at; (at = text.find("\n\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// Tries the levels in order and stops at the first whose laid-out panel fits the view's height. If
// none does, the shortest text stays.
void Game::_fit_results() {
    if (!results_panel || !results_label || !results_panel->visible()) return;
    constexpr float EDGE = 8;  // kept clear of the view's edges
    constexpr Vec2 HOME{330, 92};
    // Fullest first: every prize, then fewer prize lines, then the news
    // without blank lines between them, then no blank lines at all.
    constexpr std::pair<int, int> LEVELS[] = {{0, 0}, {3, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}};
    Vec2 size;
    for (auto [prize_lines, compact] : LEVELS) {
        results_text = _results_text(prize_lines, compact);
        results_label->set_text(results_text);
        // A widget's size only grows by itself: start from nothing so that the
        // panel fits this text, not the longest one it ever held.
        results_panel->set_size({0, 0});
        results_panel->layout_tree();
        results_panel->layout_tree();  // the wrapped label's height follows its width
        size = results_panel->size();
        if (size.y <= VIEW_H - 2 * EDGE) break;
    }
    Vec2 at = HOME;
    // The panel keeps its usual top unless its foot would pass the lower edge, and is then
    // centred. In a view 720 high, a 600 panel stays at 92, while a 660 one would end at 752 and
    // moves up to 30.
    if (at.y + size.y > VIEW_H - EDGE) at.y = std::max(EDGE, (VIEW_H - size.y) / 2);
    at.x = std::max(EDGE, (VIEW_W - size.x) / 2);
    results_panel->set_position(at);
}
void Game::_hide_results() {
    if (results_panel) results_panel->hide();
}
bool Game::_results_visible() const { return results_panel && results_panel->is_visible_in_tree(); }

