// Whole turns and games played headless through Game::tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scripts/collection.h"
#include "support/game_harness.h"
#include "ui/ui.h"

namespace {

using State = Game::State;
using Strings = std::vector<std::string>;

::Round::PileStuffie plush(const char* type, double x, double z, int uid) {
    ::Round::PileStuffie s;
    // The entry stores the address of the type, so find_type must return a reference to something
    // that outlives the pile entry.
    s.type = &machines::find_type(type);
    s.x = x;
    s.z = z;
    // Tests pick their own uids, such as 9001, so a stuffie can be recognised after it has left
    // the pile and come back.
    s.uid = uid;
    return s;
}

// Result messages are picked from word lists, so a test checks that the shown line is one of the
// list rather than an exact text.
bool contains(const Strings& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Straight-line distance on the floor, a second measure beside in_chute_zone, which tests a zone
// with a margin.
double dist_to_chute(double x, double z) {
    return std::hypot(x - ::Round::CHUTE.x, z - ::Round::CHUTE.z);
}

// The fixture hides the game's own Round inside this namespace, which is why the tests write
// ::Round for the game class. GoogleTest builds a new fixture, and so a new harness, for each
// test.
class Round : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed 11 gives each test the same start. The sounds of dealing a game are then
        // cleared, so the expected lists begin with the turn's own coin.
        h.new_game(11);
        h.sounds.clear();
    }
    // Drops now and plays on until `s`.
    void drop_until(State s) {
        // start_drop is refused outside a running turn, so a call made before READY fails here
        // instead of waiting for a state that cannot come.
        ASSERT_TRUE(h->start_drop());
        ASSERT_TRUE(h.tick_until([&] { return h->round().state() == s; }));
    }
    // Plays the rest of the turn: until the next READY or the end of the game.
    void finish_turn() {
        // Both ends are needed: a turn paid with the last token goes to GAME_OVER and never
        // returns to READY.
        ASSERT_TRUE(
            h.tick_until([&] { return h.play().state == State::READY || h.play().state == State::GAME_OVER; }));
    }
    GameHarness h;
};

TEST_F(Round, NewGameDealsAFullPileAndGreets) {
    EXPECT_EQ(h->round().machine().id, "classic");
    EXPECT_EQ(h->screen(), Game::Screen::PLAY);
    EXPECT_EQ(h->round().state(), State::READY);
    EXPECT_EQ(h->round().tokens(), ::Round::START_TOKENS);
    EXPECT_EQ(h->round().stuffies().size(), size_t(::Round::PILE_SIZE));
    // Only the first turn starts in the middle of the floor; later ones start over the chute, so
    // tests that drop again set the claw themselves.
    EXPECT_EQ(h->round().claw(), (::Round::FloorPos{0.5, 0.5}));
    EXPECT_DOUBLE_EQ(h->round().turn_timer(), h->round().turn_time());
    EXPECT_EQ(h->view().msg(), "Tavvin's Classic!");
    EXPECT_EQ(h->view().msg_sub(), "Steer the claw, then DROP!");
    // No tick has run since the deal, so the message clock still stands at zero and the turn timer
    // is still full.
    EXPECT_DOUBLE_EQ(h->view().msg_t(), 0);
}

TEST_F(Round, MissPlaysItsSoundsAndSaysSo) {
    // The bear lies 0.06 beside the claw at 0.5, near enough to be measured but off centre, which
    // gives the 0.5 checked below.
    h.play().stuffies = {plush("bear", 0.56, 0.5, 9001)};
    h.play().force_lose = true;
    drop_until(State::RESULT);
    EXPECT_EQ(h.sounds, (Strings{"coin", "drop", "grab", "lift", "miss"}));
    EXPECT_TRUE(contains(::Round::MISS_WORDS, h->view().msg())) << h->view().msg();
    EXPECT_EQ(h->view().msg_sub(), "");
    EXPECT_EQ(h->view().msg_color(), Color(0.75f, 0.9f, 1.0f));
    EXPECT_EQ(h->round().last_result().grabbed, 0);
    EXPECT_EQ(h->round().last_result().won, 0);
    EXPECT_TRUE(h->round().last_won().empty());
    // A forced miss still records how well the claw was centred.
    EXPECT_NEAR(h->round().grab_centered(), 0.5, 1e-9);
    // The same measure is carried into the turn's result, although nothing was grabbed.
    EXPECT_NEAR(h->round().last_result().centered, 0.5, 1e-9);
    // A miss leaves the pile alone, and the refill has not run yet in RESULT.
    EXPECT_EQ(h->round().stuffies().size(), 1u);
}

TEST_F(Round, ASlipFallsBackAndResultStaysQuiet) {
    h.play().stuffies = {plush("bear", 0.5, 0.5, 9001)};
    h.play().force_win = true;
    // Stops right after the grab: the bear is already carried, and a slip point can still be put
    // in before the lift plays out.
    drop_until(State::LIFTING);
    ASSERT_EQ(h->round().carried().size(), 1u);
    EXPECT_TRUE(h.play().slip_at.empty()) << "force_win gives no slip point";
    // Slip points are keyed by uid. Adding one by hand turns the forced win into a slip without
    // depending on chance.
    h.play().slip_at[9001] = 0.5;
    ASSERT_TRUE(h.tick_until([&] { return h->round().state() == State::RESULT; }));
    // A slip has its own sound, and RESULT adds no miss to it even though nothing was won.
    EXPECT_EQ(h.sounds, (Strings{"coin", "drop", "grab", "lift", "slip"}));
    EXPECT_TRUE(contains(::Round::SLIP_WORDS, h->view().msg())) << h->view().msg();
    EXPECT_EQ(h->view().msg_color(), Color(1, 0.75f, 0.3f));
    EXPECT_EQ(h->round().last_result().grabbed, 1);
    EXPECT_EQ(h->round().last_result().slipped, 1);
    EXPECT_EQ(h->round().last_result().won, 0);
    EXPECT_TRUE(h->round().carried().empty());
    ASSERT_EQ(h->round().stuffies().size(), 1u);
    EXPECT_EQ(h->round().stuffies()[0].uid, 9001);
    // The bear lands within 0.06 of the claw on each axis, so from 0.5 it ends between 0.44 and
    // 0.56. The 1e-9 only allows for rounding.
    EXPECT_LE(std::abs(h->round().stuffies()[0].x - 0.5), 0.06 + 1e-9);
    EXPECT_LE(std::abs(h->round().stuffies()[0].z - 0.5), 0.06 + 1e-9);
    EXPECT_EQ(h->round().score(), 0);
    finish_turn();
    EXPECT_EQ(h.sounds.size(), 5u) << "nothing sounds at the end of the slip turn";
}

TEST_F(Round, TwoInOne) {
    // The bunny is about 0.054 from the claw, close enough to come along with the bear; the dino
    // is about 0.42 away and has to stay.
    h.play().stuffies = {plush("bear", 0.5, 0.5, 9001), plush("bunny", 0.55, 0.52, 9002),
                   plush("dino", 0.8, 0.8, 9003)};
    h.play().force_win = true;
    drop_until(State::RESULT);
    EXPECT_EQ(h.sounds, (Strings{"coin", "drop", "grab", "lift", "bonus"}));
    EXPECT_EQ(h->view().msg(), "TWO IN ONE!");
    EXPECT_EQ(h->view().msg_sub(), "+3 points!  Teddy Bear & Bunny   NEW for your collection!");
    EXPECT_EQ(h->view().msg_color(), Color(1, 0.85f, 0.1f));
    EXPECT_TRUE(h->round().last_result().two_in_one);
    EXPECT_EQ(h->round().last_result().grabbed, 2);
    EXPECT_EQ(h->round().last_result().won, 2);
    // The bear is worth 2 and the bunny 1, as the single wins in the other tests show, so the pair
    // adds no points of its own.
    EXPECT_EQ(h->round().last_result().points, 3);
    EXPECT_EQ(h->round().score(), 3);
    EXPECT_EQ(h->round().wins(), 2);
    // Prizes hold the display names for the results text, while last_won and last_new hold the
    // type ids that the collection counts by.
    EXPECT_EQ(h->round().prizes(), (Strings{"Teddy Bear", "Bunny"}));
    EXPECT_EQ(h->round().last_won(), (Strings{"bear", "bunny"}));
    EXPECT_EQ(h->round().last_new(), (Strings{"bear", "bunny"}));
    ASSERT_EQ(h->round().stuffies().size(), 1u);
    EXPECT_EQ(h->round().stuffies()[0].uid, 9003);
    ASSERT_TRUE(h->collection());
    EXPECT_EQ(h->collection()->count("bear"), 1);
}

TEST_F(Round, SingleWinAndTheGoalLineOnce) {
    // The bear's 2 points lift 8 to exactly 10, so this also shows that reaching the goal is
    // enough and passing it is not needed.
    h.play().score = 8;
    h.play().stuffies = {plush("bear", 0.5, 0.5, 9001), plush("dino", 0.9, 0.9, 9002)};
    h.play().force_win = true;
    drop_until(State::RESULT);
    EXPECT_TRUE(contains(::Round::WIN_WORDS, h->view().msg())) << h->view().msg();
    EXPECT_EQ(h->view().msg_color(), Color(0.5f, 1, 0.5f));
    EXPECT_EQ(h->view().msg_sub(), "GOAL REACHED! You did it, Tavvin!");
    EXPECT_EQ(h.sounds, (Strings{"coin", "drop", "grab", "lift", "win", "goal"}));
    // This flag outlives the turn; it is what lets the second win below show its points instead of
    // the goal line again.
    EXPECT_TRUE(h.play().goal_announced);
    finish_turn();
    // A second win in the same game keeps the points line.
    h.play().stuffies = {plush("bunny", 0.3, 0.6, 9010)};
    // The new turn began over the chute, so the claw has to be moved onto the bunny. The pile is
    // replaced as well, because the finished turn refilled it.
    h.play().claw = {0.3, 0.6};
    h.sounds.clear();
    drop_until(State::RESULT);
    EXPECT_EQ(h->view().msg_sub(), "+1  Bunny   NEW for your collection!");
    EXPECT_EQ(h.sounds, (Strings{"coin", "drop", "grab", "lift", "win"}));
    // 8 + 2 for the bear + 1 for the bunny.
    EXPECT_EQ(h->round().score(), 11);
}

TEST_F(Round, ThirdWinOpensTheFurtherMachines) {
    h.play().force_win = true;
    const char* types[] = {"bear", "bunny", "star"};
    // Pile and claw are set anew each round, since the turn before ended with a refill and a claw
    // over the chute.
    for (int i = 0; i < 3; ++i) {
        h.play().stuffies = {plush(types[i], 0.4, 0.6, 9100 + i)};
        h.play().claw = {0.4, 0.6};
        h.sounds.clear();
        drop_until(State::RESULT);
        // The third turn is left in RESULT, where the unlock message is still on view to be
        // checked.
        if (i < 2) finish_turn();
    }
    EXPECT_TRUE(h->round().unlock_news());
    EXPECT_EQ(h->view().msg_sub(), "3 NEW MACHINES UNLOCKED! Play them next game!");
    // The unlock news uses the same sound as the goal line.
    EXPECT_EQ(h.sounds.back(), "goal");
    // The news stands in the results of the game.
    h.play().tokens = 0;
    // With no tokens left the turn ends in GAME_OVER instead of READY, and that is when the
    // results text is complete.
    finish_turn();
    EXPECT_NE(h->results_text().find("\n\nNEW MACHINES UNLOCKED: Superheroes, Spooky & Galaxy Wars!"),
              std::string::npos)
        << h->results_text();
}

TEST_F(Round, EmptyPileGrabsNothing) {
    h.play().stuffies.clear();
    // A value no grab would leave by accident. With no stuffie to measure against, the round keeps
    // this old 0.42, but the turn's result must report 0 and not the stale number.
    h.play().grab_centered = 0.42;
    drop_until(State::RESULT);
    EXPECT_DOUBLE_EQ(h->round().grab_centered(), 0.42);
    EXPECT_DOUBLE_EQ(h->round().last_result().centered, 0.0);
    EXPECT_EQ(h.sounds.back(), "miss");
}

TEST_F(Round, ForceWinStillNeedsTheGrabRadius) {
    // The squishy lies 0.12 from the claw, out of its reach. Forcing a win decides the luck of a
    // grab, not its range.
    h.play().stuffies = {plush("squishy", 0.5 + 0.12, 0.5, 9001)};
    h.play().force_win = true;
    drop_until(State::RESULT);
    EXPECT_EQ(h->round().last_result().grabbed, 0);
    EXPECT_EQ(h.sounds.back(), "miss");
}

TEST_F(Round, TurnThatRunsOutTicksFiveTimesThenDropsItself) {
    std::vector<int> ticked_at;
    h->on_sound([&](const std::string& s) {
        // The timer has already been lowered when the sound fires, so rounding up names the second
        // being counted: 4.99 left gives 5.
        if (s == "tick") ticked_at.push_back(int(std::ceil(h.play().turn_timer)));
    });
    // At most 25 seconds of frames, a little more than the 20 second turn, so a timer that never
    // runs out fails instead of hanging.
    ASSERT_TRUE(h.tick_until([&] { return h->round().state() != State::READY; }, 1.0 / 60, 60 * 25));
    EXPECT_EQ(ticked_at, (std::vector<int>{5, 4, 3, 2, 1}));
    // An automatic drop goes through the same coin and drop sounds as a pressed one, and it costs
    // a token too.
    EXPECT_EQ(h.sounds, (Strings{"tick", "tick", "tick", "tick", "tick", "coin", "drop"}));
    EXPECT_EQ(h->round().state(), State::DROPPING);
    EXPECT_EQ(h->view().msg(), "Time's up!");
    EXPECT_EQ(h->view().msg_sub(), "Auto drop!");
    EXPECT_EQ(h->view().msg_color(), Color(1, 0.9f, 0.4f));
    EXPECT_DOUBLE_EQ(h->round().turn_timer(), 0);
    EXPECT_EQ(h->round().tokens(), ::Round::START_TOKENS - 1);
}

TEST_F(Round, EarlyDropSoundsNoTick) {
    // Ten seconds remain, well above the last five in which ticks sound.
    h.tick(0.1, 100);  // 10 s of the 20
    drop_until(State::RESULT);
    EXPECT_FALSE(contains(h.sounds, "tick"));
}

TEST_F(Round, LaterTurnsStartOverTheChuteAndAutoDropsThereMiss) {
    // Nothing is forced here, so the seeds vary the luck. The miss rests on stuffies being kept
    // clear of the chute both when dealt and when they slip.
    for (int seed = 0; seed < 40; ++seed) {
        h.new_game(seed);
        drop_until(State::RESULT);
        finish_turn();
        ASSERT_EQ(h->round().state(), State::READY);
        EXPECT_EQ(h->round().claw(), ::Round::CHUTE) << "seed " << seed;
        EXPECT_DOUBLE_EQ(h->round().claw_open(), 1);
        EXPECT_DOUBLE_EQ(h->round().claw_h(), 0);
        drop_until(State::RESULT);
        EXPECT_EQ(h->round().last_result().grabbed, 0) << "seed " << seed;
    }
}

// Wherever the claw lifts from, RETURNING ends with it exactly on the chute,
// at any frame rate (the last step used to stop up to 0.002 short).
class ReturnAtFrameRate : public ::testing::TestWithParam<int> {};

TEST_P(ReturnAtFrameRate, EndsExactlyOnTheChute) {
    GameHarness h;
    h.new_game(3);
    const double dt = 1.0 / GetParam();
    for (double x = 0.05; x <= 0.95; x += 0.1) {
        for (double z = 0.05; z <= 0.95; z += 0.1) {
            // Enters RETURNING directly, so each start point is tested without playing the drop
            // and lift before it.
            h.play().state = State::RETURNING;
            h.play().claw = {x, z};
            // The limit is four seconds of frames at any rate. At 0.75 floor units a second the
            // claw covers 3 units in that time, more than twice the floor's diagonal.
            ASSERT_TRUE(h.tick_until([&] { return h->round().state() != State::RETURNING; }, dt, 4 * GetParam()));
            EXPECT_EQ(h->round().state(), State::RELEASING);
            EXPECT_EQ(h->round().claw(), ::Round::CHUTE) << "from " << x << ", " << z;
        }
    }
}

// The length of the last step differs with the frame rate, so slow and fast rates both have to end
// on the chute.
INSTANTIATE_TEST_SUITE_P(Hz, ReturnAtFrameRate, ::testing::Values(30, 60, 144, 240));

// Stuffies left in the pile, tokens before the drop, and the pile size wanted once the turn is
// over.
struct Refill {
    int left, tokens, want;
};
// Takes only the parameter interface, because Round already brings the test base class and
// TestWithParam would add a second one.
class RefillRule : public Round, public ::testing::WithParamInterface<Refill> {};

TEST_P(RefillRule, AfterTheTurn) {
    const Refill& r = GetParam();
    // Cuts the dealt pile of 15 down to the size under test; the forced miss below keeps the turn
    // from changing it again.
    h.play().stuffies.resize(size_t(r.left));
    h.play().tokens = r.tokens;
    h.play().force_lose = true;
    drop_until(State::RESULT);
    finish_turn();
    EXPECT_EQ(h->round().stuffies().size(), size_t(r.want));
    // The drop spends one token, so a turn begun with 1 ends the game.
    EXPECT_EQ(h->round().state(), r.tokens == 1 ? State::GAME_OVER : State::READY);
}

// Six left is refilled to 15 and seven is not, which fixes the threshold. The last case has six
// left but no token for another turn, so the pile stays as it is.
INSTANTIATE_TEST_SUITE_P(Pile, RefillRule,
                         ::testing::Values(Refill{6, 10, 15}, Refill{7, 10, 7}, Refill{0, 5, 15},
                                           Refill{6, 1, 6}));

TEST_F(Round, TenthTurnFinishesThenEndsTheGame) {
    Strings order;
    // Both callbacks write to one list, because the separate harness records could not show which
    // came first.
    h->on_turn_finished([&](const Game::TurnResult&) { order.push_back("turn"); });
    h->on_game_over([&](int score) { order.push_back("over " + std::to_string(score)); });
    h.play().force_lose = true;
    for (int turn = 1; turn <= 10; ++turn) {
        // Set before the last drop, so the game-over call has a score other than zero to pass on.
        if (turn == 10) h.play().score = 4;
        drop_until(State::RESULT);
        finish_turn();
        ASSERT_EQ(h->round().state(), turn < 10 ? State::READY : State::GAME_OVER) << "turn " << turn;
    }
    Strings want(10, "turn");
    want.push_back("over 4");
    EXPECT_EQ(order, want);
    EXPECT_EQ(h.turns.size(), 10u);
    EXPECT_EQ(h.game_overs, (std::vector<int>{4}));
    EXPECT_EQ(h->round().tokens(), 0);
    EXPECT_EQ(h->results_text(),
              "Out of tokens!\n\nTotal points: 4\nPrizes won: 0\nNo prizes this time\n\n"
              "Goal was 10 points - great effort!");
    EXPECT_FALSE(h->start_drop()) << "an ended game takes no drop";
    // The game stands still until a new one starts.
    h.tick(0.1, 50);
    EXPECT_EQ(h->round().state(), State::GAME_OVER);
    h->play_again();
    EXPECT_EQ(h->round().state(), State::READY);
    EXPECT_EQ(h->round().tokens(), ::Round::START_TOKENS);
    EXPECT_EQ(h->round().score(), 0);
}

// A whole game as a player plays it: a press of the drop key each turn,
// whole frames through the platform, the results panel at the end.
TEST_F(Round, WholeGameThroughTheApp) {
    for (int turn = 1; turn <= 10; ++turn) {
        // Steps whole frames rather than bare ticks, so input, screen and panel take part as in
        // the real app.
        ASSERT_TRUE(h.step_until([&] { return h->round().state() == State::READY; }));
        EXPECT_TRUE(h.press(Key::SPACE));
        // Each press is paired with a release, so the next turn's press is a new one and not a
        // held key.
        h.release(Key::SPACE);
        // The token is paid at the press, not when the turn ends: after the first press 9 are
        // left.
        EXPECT_EQ(h->round().tokens(), 10 - turn);
        ASSERT_TRUE(h.step_until([&] { return h->round().state() != State::DROPPING; }));
    }
    ASSERT_TRUE(h.step_until([&] { return h->round().state() == State::GAME_OVER; }));
    EXPECT_EQ(h.turns.size(), 10u);
    EXPECT_EQ(h.game_overs, (std::vector<int>{h->round().score()}));
    EXPECT_TRUE(h->results_visible());
    ASSERT_TRUE(h->widgets().results_label);
    EXPECT_EQ(h->widgets().results_label->text(), h->results_text());
    EXPECT_EQ(std::count(h.sounds.begin(), h.sounds.end(), "coin"), 10);
    // "Play again" by the drop key.
    EXPECT_TRUE(h.press(Key::SPACE));
    h.release(Key::SPACE);
    EXPECT_EQ(h->round().state(), State::READY);
    EXPECT_FALSE(h->results_visible());
}

TEST_F(Round, ResultsListPrizesAndTheGoal) {
    // The 9 points and two prizes stand for earlier turns. The bear adds 2 points and its name
    // goes to the end of the list.
    h.play().score = 9;
    h.play().prizes = {"Dolphin", "Bunny"};
    h.play().wins = 2;
    h.play().tokens = 1;
    h.play().stuffies = {plush("bear", 0.5, 0.5, 9001)};
    h.play().force_win = true;
    drop_until(State::RESULT);
    finish_turn();
    EXPECT_EQ(h->results_text(),
              "Out of tokens!\n\nTotal points: 11\nPrizes won: 3\nDolphin, Bunny, Teddy Bear\n\n"
              "You reached the goal!");
}

TEST_F(Round, Seed7DealsTheSamePileTwice) {
    auto deal = [&] {
        h.new_game(7);
        // Returns a copy, since the next deal replaces the pile this one would otherwise refer to.
        return h.play().stuffies;
    };
    auto a = deal();
    auto b = deal();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].type->id, b[i].type->id);
        EXPECT_DOUBLE_EQ(a[i].x, b[i].x);
        EXPECT_DOUBLE_EQ(a[i].z, b[i].z);
        EXPECT_DOUBLE_EQ(a[i].wob, b[i].wob);
        // Uids run on across games, so each one in the second pile has to be above the last of the
        // first pile, even though all else matches.
        EXPECT_GT(b[i].uid, a.back().uid) << "uids are never reused";
    }
}

TEST_F(Round, DealtStuffiesKeepOffTheChute) {
    for (int seed = 0; seed < 300; ++seed) {
        h.new_game(seed);
        ASSERT_EQ(h->round().stuffies().size(), 15u);
        // Tests every stuffie against the chute and the floor edges, then against those dealt
        // before it, so each pair is compared once.
        for (size_t i = 0; i < h.play().stuffies.size(); ++i) {
            const auto& s = h.play().stuffies[i];
            EXPECT_FALSE(::Round::in_chute_zone({s.x, s.z}, 0.06)) << s.x << ", " << s.z;
            EXPECT_GE(dist_to_chute(s.x, s.z), 0.12);
            EXPECT_TRUE(s.x >= 0.08 && s.x < 0.92 && s.z >= 0.12 && s.z < 0.93);
            EXPECT_TRUE(s.wob >= 0 && s.wob < 6);
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(std::hypot(s.x - h->round().stuffies()[j].x, s.z - h->round().stuffies()[j].z), 0.085);
        }
    }
}

TEST_F(Round, CrowdedFloorStopsAfter500Tries) {
    // Asks for 400 on top of the 15 already dealt. The bounds below say that many fit but not all;
    // the exact number is left open.
    RoundTestHook::fill_pile(h->round(), 400);
    // Far more than fit at 0.085 apart; the call gives up, but still never
    // deals into the chute's corner.
    EXPECT_GT(h->round().stuffies().size(), 15u + 20u);
    EXPECT_LT(h->round().stuffies().size(), 15u + 400u);
    for (const auto& s : h.play().stuffies) EXPECT_FALSE(::Round::in_chute_zone({s.x, s.z}, 0.06));
}

TEST_F(Round, SlippedStuffiesLandOffTheChute) {
    for (double x = 0.0; x <= 1.0; x += 0.05) {
        for (double z = 0.0; z <= 1.0; z += 0.05) {
            // The landing spot is worked out from the claw, so the claw is swept over the whole
            // floor, edges and chute included.
            h.play().claw = {x, z};
            h.play().carried = {plush("bear", x, z, 7777)};
            RoundTestHook::drop_back(h->round(), h.play().carried[0]);
            ASSERT_TRUE(h->round().carried().empty());
            const auto& s = h.play().stuffies.back();
            ASSERT_EQ(s.uid, 7777);
            // The margin here is 0.04, narrower than the 0.06 for dealt stuffies, so a slipped one
            // may lie a little nearer the chute.
            EXPECT_FALSE(::Round::in_chute_zone({s.x, s.z}, 0.04)) << s.x << ", " << s.z;
            EXPECT_GE(dist_to_chute(s.x, s.z), 0.12);
            EXPECT_TRUE(s.x >= 0.07 && s.x <= 0.93 && s.z >= 0.1 && s.z <= 0.95);
            // Takes the landed bear out again, so 441 drops do not pile up and the next one is
            // again the last entry.
            h.play().stuffies.pop_back();
        }
    }
    // Over the chute it moves right to x 0.29 and keeps its z.
    h.play().claw = ::Round::CHUTE;
    // The bear's own 0, 0 has no say in where it lands; the claw over the chute decides.
    h.play().carried = {plush("bear", 0, 0, 7778)};
    RoundTestHook::drop_back(h->round(), h.play().carried[0]);
    EXPECT_DOUBLE_EQ(h->round().stuffies().back().x, 0.29);
    EXPECT_GE(h->round().stuffies().back().z, 0.1);
    EXPECT_LE(h->round().stuffies().back().z, 0.18);
}

TEST_F(Round, AwayFromChute) {
    // Only a point inside on both axes is moved, and only in x. At 0.27 on either axis it is
    // already outside and comes back unchanged.
    EXPECT_EQ(::Round::away_from_chute({0.2, 0.26}), (::Round::FloorPos{0.29, 0.26}));
    EXPECT_EQ(::Round::away_from_chute({0.27, 0.2}), (::Round::FloorPos{0.27, 0.2}));
    EXPECT_EQ(::Round::away_from_chute({0.2, 0.27}), (::Round::FloorPos{0.2, 0.27}));
    // With a margin of 0.06 the edge is at 0.29 and is itself outside: z 0.289 is still in, x 0.29
    // is not.
    EXPECT_TRUE(::Round::in_chute_zone({-0.049, 0.289}, 0.06));
    EXPECT_FALSE(::Round::in_chute_zone({0.29, 0.1}, 0.06));
}

TEST_F(Round, PauseFreezesTheClawOnItsWay) {
    h.play().force_lose = true;
    drop_until(State::RETURNING);
    h.tick(1.0 / 60, 10);
    auto claw = h.play().claw;
    double t = h.play().time;
    game_of(h.game()).paused() = true;
    // The pause has to hold for whole frames and for direct ticks alike, so both are run.
    h.step(1.0 / 60, 30);
    h.tick(1.0 / 60, 30);
    EXPECT_EQ(h->round().claw(), claw);
    EXPECT_DOUBLE_EQ(h->round().time(), t);
    EXPECT_EQ(h->round().state(), State::RETURNING);
    game_of(h.game()).paused() = false;
    h.step(1.0 / 60, 1);
    EXPECT_NE(h->round().claw(), claw);
    // One frame moves the claw 0.75 / 60 = 0.0125. A larger jump would mean the paused time had
    // been saved up and spent at once.
    EXPECT_NEAR(std::hypot(h->round().claw().x - claw.x, h->round().claw().z - claw.z), 0.75 / 60, 1e-9);
}

TEST_F(Round, PlayStandsStillOffThePlayScreen) {
    game_of(h.game()).screen() = Game::Screen::MENU;
    double timer = h.play().turn_timer;
    h.step(1.0 / 60, 30);
    // Off the play screen the turn clock must stand still, or a player reading the menu would lose
    // the turn.
    EXPECT_DOUBLE_EQ(h->round().turn_timer(), timer);
    EXPECT_FALSE(h->start_drop());
    game_of(h.game()).screen() = Game::Screen::PLAY;
    h.step(1.0 / 60, 30);
    EXPECT_LT(h->round().turn_timer(), timer);
}

TEST_F(Round, StateRatesAndTiming) {
    h.play().force_lose = true;
    // Set before the drop, as the way back to the chute alone decides how long RETURNING takes.
    h.play().claw = {0.12, 0.62};  // half a floor unit from the chute
    int n = 0;
    ASSERT_TRUE(h->start_drop());
    // Counts 10 ms ticks until a state begins. The calls have to follow the order of the states,
    // since each count starts where the last one stopped; the cap of 10000 ends a wait for a state
    // that never comes.
    auto count_to = [&](State s) {
        int k = 0;
        while (h.play().state != s && k < 10000) {
            h.tick(0.01);
            ++k;
        }
        return k;
    };
    n = count_to(State::CLOSING);
    // 1 / 1.3 is 0.769 s, or 76.9 ticks, and the state changes only on a whole tick, hence 77. The
    // counts below round up in the same way.
    EXPECT_EQ(n, 77);  // 1 / 1.3 s
    n = count_to(State::LIFTING);
    EXPECT_EQ(n, 34);  // 1 / 3 s
    n = count_to(State::RETURNING);
    EXPECT_EQ(n, 134);  // 1 / 0.75 s
    n = count_to(State::RELEASING);
    // One tick of slack, because the 0.5 distance and the summed steps are not exact in floating
    // point.
    EXPECT_NEAR(n, 67, 1);  // 0.5 / 0.75 s
    n = count_to(State::RESULT);
    EXPECT_EQ(n, 34);
    n = count_to(State::READY);
    EXPECT_NEAR(n, 160, 1);
}

TEST_F(Round, SwingDecaysAndWobbleRunsOnThePile) {
    h.play().swing = 1.0;
    double wob = h.play().stuffies[0].wob;
    h.tick(0.1);
    // A tenth of a second takes the swing from 1 to 0.8, while the wobble simply grows by the time
    // passed.
    EXPECT_NEAR(h->round().swing(), 0.8, 1e-9);
    EXPECT_NEAR(h->round().stuffies()[0].wob, wob + 0.1, 1e-9);
}

}  // namespace
