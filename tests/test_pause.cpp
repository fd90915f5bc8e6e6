// Pause, the two settings and their file, the timer rows and the results
// panel, played headless from start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/config_file.h"
#include "engine/image.h"
#include "engine/log.h"
#include "support/game_harness.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives the same empty text as an empty file, so a check on the result
// can't tell the two apart.
std::string read_all(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A game started on a user folder that already holds a settings file.
struct StartedWith {
    // The order of the members matters: dir is initialised from tmp, so tmp has to be declared
    // before it.
    TempDir tmp{"grabbleton-pause"};
    std::string dir = tmp.slashed();
    std::unique_ptr<HeadlessApp> app;
    // Borrowed from app, which owns the game; it dangles once app is reset.
    Game *g = nullptr;

    // The environment and the file must be in place before the app is built, because the game
    // reads its settings while it starts. With an empty text no file is written at all.
    explicit StartedWith(const std::string &settings_text) {
        // The last argument makes setenv replace a value left by an earlier test. Nothing here
        // puts the old value back, so each fixture has to set its own folder.
        setenv("GRABBLETON_USER_DIR", dir.c_str(), 1);
        setenv("GRABBLETON_ROOT", GRABBLETON_SOURCE_DIR, 1);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the game looks for it.
        if (!settings_text.empty()) std::ofstream(dir + "settings.cfg") << settings_text;
        input_map().release_all();
        app = std::make_unique<HeadlessApp>(std::vector<std::string>{"--no-intro"});
        g = static_cast<Game *>(&app->start([](App &a) { return std::make_unique<Game>(a); }));
    }
    // The app goes in the destructor's body, so it is gone before the members, the folder among
    // them, are torn down.
    ~StartedWith() { app.reset(); }
    std::string settings() const { return dir + "settings.cfg"; }
};

// A choice is recognised only by the button's normal background colour, so a change to the
// highlight in the game has to be repeated here.
bool selected(const Game::TimerButton &tb) {
    return tb.btn->style_normal.box.bg == Color(1.0f, 0.8f, 0.2f, 1.0f);
}

Vec2 centre(ui::Widget *w) { return w->global_rect().center(); }

// Where a screenshot goes: GRABBLETON_SHOT_DIR when set (to look at it), else
// the test's own user folder.
std::string shot_path(const GameHarness &h, const std::string &name) {
    // An unset and an empty variable both fall back to the user folder. A slash is added only to
    // the variable's value, since user_dir() already ends in one.
    const char *d = std::getenv("GRABBLETON_SHOT_DIR");
    std::string dir = d && *d ? std::string(d) + "/" : h.user_dir();
    return dir + name;
}

// The weights add up to 1, so white gives about 1 and black 0. Only comparisons between two
// pictures rest on it.
float luminance(const Image &img, int x, int y) {
    Color c = img.get_pixel(x, y);
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace

// ---- settings file
// ------------------------------------------------------------

TEST(Settings, NoFileGivesDefaultsAndWritesNothingAtStartUp) {
    GameHarness h;
    // A few frames run before the checks, so a write made by the first updates would show as well
    // as one made by the constructor.
    h.step(1.0 / 60, 5);
    EXPECT_EQ(h->round().turn_time(), 20);
    EXPECT_EQ(h->round().turn_timer(), 20);
    EXPECT_TRUE(h->music_on());
    EXPECT_EQ(h->settings().path(), h.user_dir() + "settings.cfg");
    EXPECT_FALSE(fs::exists(h->settings().path()));
    // The first choice creates it.
    ASSERT_TRUE(h->set_turn_time(15));
    // Read through a separate ConfigFile, so the checks see what reached the disk and not what the
    // game holds in memory. Both settings are expected there although only one was changed.
    ConfigFile cf;
    ASSERT_TRUE(cf.load(h->settings().path()));
    EXPECT_EQ(cf.get_value("game", "turn_time").as_int(), 15);
    EXPECT_EQ(cf.get_value("audio", "music").as_bool(true), true);
}

TEST(Settings, MusicToggleAloneCreatesTheFile) {
    GameHarness h;
    h->set_music_on(false);
    ConfigFile cf;
    ASSERT_TRUE(cf.load(h->settings().path()));
    // True is handed in on purpose, the opposite of the expected result, so the false has to come
    // from the file.
    EXPECT_FALSE(cf.get_value("audio", "music").as_bool(true));
    EXPECT_EQ(cf.get_value("game", "turn_time").as_int(), 20);
}

TEST(Settings, OnlyMusicOffKeepsOtherKeysWhenSaving) {
    // There is no turn_time here, so that setting falls back to 20 while music comes from the
    // file. The [extra] section is nothing these settings use; it must survive a save.
    StartedWith s("[audio]\nmusic = false\n\n[extra]\nnote = \"keep me\"\ncount = 3\n");
    EXPECT_EQ(s.g->round().turn_time(), 20);
    EXPECT_FALSE(s.g->music_on());
    // Taken after start-up, so the search for the note shows that starting kept the file, and the
    // later comparison shows that a frame leaves it alone too.
    std::string before = read_all(s.settings());
    EXPECT_NE(before.find("keep me"), std::string::npos);
    s.app->step(1.0 / 60);
    EXPECT_EQ(read_all(s.settings()), before) << "loading never writes";

    // A save has to merge the new value into what was loaded. Writing just the two known settings
    // would lose the note and the count.
    ASSERT_TRUE(s.g->set_turn_time(25));
    ConfigFile cf;
    ASSERT_TRUE(cf.load(s.settings()));
    EXPECT_EQ(cf.get_value("game", "turn_time").as_int(), 25);
    EXPECT_FALSE(cf.get_value("audio", "music").as_bool(true));
    EXPECT_EQ(cf.get_value("extra", "note").as_string(), "keep me");
    EXPECT_EQ(cf.get_value("extra", "count").as_int(), 3);
}

TEST(Settings, StoredValuesThatAreNoOption) {
    {
        // 12 is a proper number but not one of the offered lengths. Both the length and the
        // countdown already set up for the first turn must use the default. Each block closes
        // before the next, so only one game is alive at a time.
        StartedWith s("[game]\nturn_time = 12\n");
        EXPECT_EQ(s.g->round().turn_time(), 20);
        EXPECT_EQ(play_of(*s.g).turn_timer, 20);
        EXPECT_NE(read_all(s.settings()).find("12"), std::string::npos)
            << "the odd value stays until the next save";
    }
    {
        // Both values have the wrong type, and each setting falls back by itself to its default.
        StartedWith s("[game]\nturn_time = \"loud\"\n[audio]\nmusic = \"maybe\"\n");
        EXPECT_EQ(s.g->round().turn_time(), 20);
        EXPECT_TRUE(s.g->music_on());
    }
    {
        StartedWith s("[game]\nturn_time = 25.0\n");
        EXPECT_EQ(s.g->round().turn_time(), 25) << "a whole real reads as its seconds";
    }
    {
        // A valid stored length has to reach three places at start-up: the setting, the countdown
        // and the highlight in each row of timer buttons.
        StartedWith s("[game]\nturn_time = 10\n");
        EXPECT_EQ(s.g->round().turn_time(), 10);
        EXPECT_EQ(play_of(*s.g).turn_timer, 10);
        for (auto &tb : s.g->timer_buttons()) EXPECT_EQ(selected(tb), tb.secs == 10);
    }
    {
        // Text that can't be parsed must not stop the game from starting; it counts as having no
        // stored values.
        StartedWith s("this is [not toml = \n");
        EXPECT_EQ(s.g->round().turn_time(), 20);
        EXPECT_TRUE(s.g->music_on());
    }
}

TEST(Settings, TurnLengthOutsideTheOptionsIsRefused) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic"));
    // A value that no reset would produce, so any touch of the countdown by the refused calls
    // shows up in the exact comparison below.
    h.play().turn_timer = 11.5;
    EXPECT_FALSE(h->set_turn_time(12));
    EXPECT_FALSE(h->set_turn_time(0));
    EXPECT_EQ(h->round().turn_time(), 20);
    EXPECT_EQ(h->round().turn_timer(), 11.5);
    // A refusal leaves everything as it was: length, countdown, highlight, and no settings file is
    // created.
    EXPECT_FALSE(fs::exists(h->settings().path()));
    for (auto &tb : h->timer_buttons()) EXPECT_EQ(selected(tb), tb.secs == 20);
}

TEST(Settings, ChangingTheLengthMovesTheRunningCountdown) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic"));
    ASSERT_EQ(h->round().state(), Game::State::READY);
    h.play().turn_timer = 7.3;
    // The countdown moves by the difference between the lengths: 7.3 + (10 - 20) = -2.7, which is
    // raised to the floor of 1 so that the turn doesn't end at once.
    ASSERT_TRUE(h->set_turn_time(10, false));
    EXPECT_DOUBLE_EQ(h->round().turn_timer(), 1.0) << "7.3 - 10 is clamped to 1";

    // Back to 20 first, because the shift is counted from the length in force. The countdown is
    // then set again, and 20 to 30 gives 7.3 + 10 = 17.3.
    h->set_turn_time(20, false);
    h.play().turn_timer = 7.3;
    h->set_turn_time(30, false);
    EXPECT_NEAR(h->round().turn_timer(), 17.3, 1e-9);

    h->set_turn_time(20, false);
    h.play().turn_timer = 4.2;
    // Marks second 5 as already sounded. Going from 20 to 25 lifts the countdown from 4.2 to 9.2,
    // so that second lies ahead again and the mark must be dropped, to -1.
    h.play().last_tick = 5;
    h->set_turn_time(25, false);
    EXPECT_NEAR(h->round().turn_timer(), 9.2, 1e-9);
    EXPECT_EQ(h.play().last_tick, -1);
    // Earlier sounds are dropped so that the count covers only the 45 ticks that follow. They take
    // 4.5 s off 9.2, which passes 5 once and stops short of 4.
    h.sounds.clear();
    h.tick(0.1, 45);  // down to 4.7 s
    EXPECT_EQ(std::count(h.sounds.begin(), h.sounds.end(), "tick"), 1)
        << "the tick for second 5 sounds again";
}

TEST(Settings, ChangingTheLengthOutsideReadyWaitsForTheNextTurn) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 7));
    ASSERT_TRUE(h->start_drop());
    // Taken once the drop has begun and the round has left READY. Nothing may alter the countdown
    // now, so the comparison after the change is exact.
    double left = h.play().turn_timer;
    h->set_turn_time(10, false);
    EXPECT_EQ(h->round().turn_timer(), left);
    // The new length is taken up on the return to READY, where the countdown starts from the full
    // 10 and not from a shifted rest.
    ASSERT_TRUE(h.tick_until([&] { return h->round().state() == Game::State::READY; }));
    EXPECT_EQ(h->round().turn_timer(), 10);
}

TEST(Settings, AllTimerRowsShowOneSelection) {
    GameHarness h;
    ASSERT_GE(h->timer_buttons().size(), 10u);
    // Press the 15 s button of the last row through the widget.
    ui::Button *b15 = nullptr;
    // The loop runs on without a break, so the last match wins and the press comes from the last
    // row, not the first.
    for (auto &tb : h->timer_buttons())
        if (tb.secs == 15) b15 = tb.btn;
    ASSERT_NE(b15, nullptr);
    // Goes through the button and not set_turn_time(), so its wiring is tested along with the
    // setting.
    b15->press();
    EXPECT_EQ(h->round().turn_time(), 15);
    for (auto &tb : h->timer_buttons()) {
        // Comparing the two truth values checks both directions: each 15 s button is lit,
        // whichever row it is in, and no other button is.
        EXPECT_EQ(selected(tb), tb.secs == 15) << tb.secs;
        EXPECT_EQ(tb.btn->text(), std::to_string(tb.secs) + "s");
    }
}

// ---- pause
// ------------------------------------------------------------------------

TEST(Pause, RefusedOffThePlayScreenAtTheResultsInACutsceneAndWhenPaused) {
    GameHarness h;
    EXPECT_FALSE(h->pause_game()) << "on the menu";
    EXPECT_FALSE(h->paused());
    ASSERT_TRUE(h->start_machine("classic"));
    // cutscene_active() hands out a reference, so the flag can be set directly without playing a
    // cutscene.
    game_of(h.game()).cutscene_active() = true;
    EXPECT_FALSE(h->pause_game());
    game_of(h.game()).cutscene_active() = false;
    EXPECT_TRUE(h->pause_game());
    EXPECT_FALSE(h->pause_game()) << "already paused";
    // The pause has to end first. Otherwise the refusal at the results could come from the game
    // being paused already.
    h->resume_game();
    h.play().tokens = 0;
    // The hook ends the game directly, so no drop has to be played out to reach the results.
    RoundTestHook::end_game(h->round());
    EXPECT_FALSE(h->can_pause());
    EXPECT_FALSE(h->pause_game()) << "at the results";
    EXPECT_FALSE(h->paused());
    EXPECT_FALSE(h->widgets().pause_overlay->visible());
    // The pause button's visibility is checked only after a frame has run, while the overlay above
    // is checked right after the refusal.
    h.step();
    EXPECT_FALSE(h->touch().pause_button()->visible());
}

TEST(Pause, PauseActionPausesAndResumesAndDropIsHeldBack) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 3));
    h.step();
    h.press(Key::P);
    h.release(Key::P);
    EXPECT_TRUE(h->paused());
    EXPECT_TRUE(h->widgets().pause_overlay->visible());
    // Focus on "Resume" is what lets the gamepad's button close the pause further down.
    EXPECT_TRUE(h->widgets().resume_btn->has_focus());
    EXPECT_TRUE(h->touch().pause_button()->visible()) << "still shown beneath the overlay";

    double timer = h.play().turn_timer;
    h.step(1.0 / 60, 30);
    // 30 frames are half a second, which a running countdown would have lost. Standing still means
    // no change at all, hence the exact comparison.
    EXPECT_EQ(h->round().turn_timer(), timer) << "the round stands still";
    // Clicking where DROP is reaches only the overlay.
    EXPECT_TRUE(h.click(centre(h->touch().drop_button())));
    // The gamepad's drop button activates the focused "Resume" instead of
    // dropping.
    h.send(InputEvent::pad_button_event(PadButton::A, true));
    h.send(InputEvent::pad_button_event(PadButton::A, false));
    // A full token count shows that neither the click on DROP nor the gamepad button reached the
    // round, although the latter did end the pause.
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
    EXPECT_EQ(h->round().state(), Game::State::READY);
    EXPECT_FALSE(h->paused());

    // Pausing with Escape and resuming with P shows that both keys work the same toggle.
    h.press(Key::ESCAPE);
    h.release(Key::ESCAPE);
    EXPECT_TRUE(h->paused());
    h.press(Key::P);
    EXPECT_FALSE(h->paused());
    EXPECT_FALSE(h->widgets().pause_overlay->visible());
    // The hidden button must give up the focus, or it would stay the target for later key and
    // gamepad presses.
    EXPECT_FALSE(h->widgets().resume_btn->has_focus());
    // Running again, a drop goes through.
    h.release(Key::P);
    h.press(Key::SPACE);
    // The token is spent on the key press itself; no frame runs in between.
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS - 1);
}

TEST(Pause, PauseButtonAndResumeButtonByPointer) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic"));
    h.step();
    ASSERT_TRUE(h->touch().pause_button()->visible());
    // Stands for a control held down at the moment of pausing. The pause must let go of it, or the
    // movement would go on after resuming even if the key had been released meanwhile.
    h.play().hold["back"] = true;
    EXPECT_TRUE(h.click(centre(h->touch().pause_button())));
    EXPECT_TRUE(h->paused());
    EXPECT_FALSE(h.play().hold["back"]);
    // One frame with the overlay open, so that "Resume" has its place before its centre is used as
    // the click target.
    h.step();
    EXPECT_TRUE(h.click(centre(h->widgets().resume_btn)));
    EXPECT_FALSE(h->paused());
}

TEST(Pause, MachinesLeavesForTheMenuWithThePauseEnded) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("dino"));
    h.step();
    ASSERT_TRUE(h->pause_game());
    h.step();
    EXPECT_TRUE(h.click(centre(h->widgets().pause_menu_btn)));
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_FALSE(h->paused());
    EXPECT_FALSE(h->widgets().pause_overlay->visible());
    h.step();
    EXPECT_FALSE(h->touch().pause_button()->visible());
    // Any machine started from here begins a new game.
    h.play().tokens = 4;
    ASSERT_TRUE(h->start_machine("dino"));
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
}

// ---- results
// ---------------------------------------------------------------------

TEST(Results, PlayAgainStartsANewGameOnTheSameMachine) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("ocean", 5));
    // With a single token left, the drop spends the last one and the game ends by its own rules,
    // not through the test hook.
    h.play().tokens = 1;
    ASSERT_TRUE(h->start_drop());
    ASSERT_TRUE(h.step_until([&] { return h->round().state() == Game::State::GAME_OVER; }));
    // One more frame after GAME_OVER, so that the panel is shown and laid out before it is read
    // and clicked.
    h.step();
    ASSERT_TRUE(h->widgets().results_panel->visible());
    EXPECT_NE(h->widgets().results_label->text().find("Out of tokens!"), std::string::npos);
    EXPECT_TRUE(h->widgets().play_again_btn->has_focus());
    EXPECT_FALSE(h->touch().pause_button()->visible());

    EXPECT_TRUE(h.click(centre(h->widgets().play_again_btn)));
    EXPECT_EQ(h->round().machine().id, "ocean");
    EXPECT_EQ(h->round().state(), Game::State::READY);
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
    EXPECT_FALSE(h->widgets().results_panel->visible());
    EXPECT_EQ(h->screen(), Game::Screen::PLAY);
}

TEST(Results, MachinesLeavesForTheMenu) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic"));
    h.play().tokens = 0;
    RoundTestHook::end_game(h->round());
    h->ui()->layout();  // only to know where the button is; no frame runs before the click
    EXPECT_TRUE(h.click(centre(h->widgets().results_menu_btn)));
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_FALSE(h->widgets().results_panel->visible());
}

// The panel stays inside the view with both buttons whole, however much it
// has to say; the prize list gives way first ("and N more").
struct ResultsCase {
    // Becomes part of both the test's name and the screenshot's file name, so it has to be unique
    // and made of letters, digits and underscores.
    const char* name;
    // How many names are taken from the catalogue; it must not exceed the number of types there.
    int prizes;
    int score;
    bool unlock_news;
    // Ids of machines, not the names shown; the test looks the names up with get_machine().
    std::vector<std::string> adv;
};
// Google Test finds this overload through the argument's namespace and prints a failing case by
// its name instead of its raw bytes.
void PrintTo(const ResultsCase &c, std::ostream *os) { *os << c.name; }

// The longest names of the catalogue, for the widest prize list.
std::vector<std::string> long_prize_names(int n) {
    std::vector<std::string> names;
    for (const auto &t : machines::all_types()) names.push_back(t.name);
    // The stable sort keeps names of equal length in catalogue order, so the list planted in the
    // game and the one built again for the checks are the same.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    // Asking for more names than there are would pad the list with empty ones, which are found in
    // any text and would count as shown.
    names.resize(size_t(n));
    return names;
}

// Every name the panel shows stands whole on one of its wrapped lines.
void expect_names_whole(const ui::Label &label, const std::vector<std::string> &names) {
    const std::vector<std::string> lines = label.lines();
    std::string joined;
    // Joining the lines with spaces finds a name even if it was split. "Dino" at the end of one
    // line and "Plush" on the next is found here but on no single line, and that is the failure
    // wanted.
    for (const std::string &l : lines) joined += l + " ";
    for (const std::string &n : names) {
        if (joined.find(n) == std::string::npos) continue;  // counted in "and N more"
        const bool whole = std::any_of(lines.begin(), lines.end(), [&](const std::string &l) {
            return l.find(n) != std::string::npos;
        });
        EXPECT_TRUE(whole) << "\"" << n << "\" is broken across lines";
    }
}

// Touching the edge still counts as inside: a right side at exactly VIEW_W passes.
bool inside_view(const Rect &r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= VIEW_W && r.y + r.h <= VIEW_H;
}

// The values must be planted before end_game(), since the results are made from them. The frame
// after it lays the panel out, so callers can read positions at once.
void end_game_with(GameHarness &h, const ResultsCase &c) {
    h.play().tokens = 0;
    h.play().score = c.score;
    h.play().prizes = long_prize_names(c.prizes);
    // Kept equal to the number of names, so the count and the list on the panel agree.
    h.play().wins = c.prizes;
    h.play().unlock_news = c.unlock_news;
    h.play().adv_news_menu = c.adv;
    RoundTestHook::end_game(h->round());
    h.step();
}

class ResultsFit : public ::testing::TestWithParam<ResultsCase> {};

TEST_P(ResultsFit, ThePanelAndItsButtonsStayInsideTheView) {
    const ResultsCase &c = GetParam();
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 3));
    end_game_with(h, c);
    ASSERT_TRUE(h->widgets().results_panel->visible());
    EXPECT_TRUE(h.app().save_screenshot(shot_path(h, std::string("results_") + c.name + ".png")));
    const Rect panel = h->widgets().results_panel->global_rect();
    EXPECT_TRUE(inside_view(panel)) << panel.x << "," << panel.y << " " << panel.w << "x" << panel.h;
    for (ui::Button *b : {h->widgets().play_again_btn, h->widgets().results_menu_btn}) {
        const Rect r = b->global_rect();
        // A button has to end above the panel's lower edge as well as lie in the view; a tall text
        // could otherwise push it out of the panel.
        EXPECT_TRUE(inside_view(r) && r.y + r.h <= panel.y + panel.h) << b->name << " at y " << r.y;
    }
    // Everything but the prize list is said in full; the prizes are named or counted.
    const std::string &text = h->widgets().results_label->text();
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // text begins with the phrase.
    EXPECT_EQ(text.rfind("Out of tokens!\n", 0), 0u);
    // The 14 is fixed in the expected text, so each case in the list below has to win exactly 14
    // prizes.
    EXPECT_NE(text.find("\nTotal points: " + std::to_string(c.score) + "\nPrizes won: 14\n"),
              std::string::npos);
    EXPECT_NE(text.find(c.score >= Round::GOAL_POINTS ? "You reached the goal!" : "Goal was 10"),
              std::string::npos);
    if (c.unlock_news) {
        EXPECT_NE(text.find("NEW MACHINES UNLOCKED: "), std::string::npos);
    }
    for (const std::string &id : c.adv)
        EXPECT_NE(text.find("UNLOCKED: " + machines::get_machine(id).name + "!"), std::string::npos);
    int named = 0, more = 0;
    for (const std::string &n : long_prize_names(c.prizes)) named += text.find(n) != std::string::npos;
    // Looks back from " more" to the nearest " and " and skips its five characters to reach the
    // number. With " and 5 more" this gives 5, so nine names must be shown. Without such an ending
    // more stays 0 and all the names must be there.
    if (size_t at = text.find(" more"); at != std::string::npos)
        more = std::atoi(text.c_str() + text.rfind(" and ", at) + 5);
    EXPECT_EQ(named + more, c.prizes);
    expect_names_whole(*h->widgets().results_label, long_prize_names(c.prizes));
    // The button can be reached by a click.
    EXPECT_TRUE(h.click(centre(h->widgets().play_again_btn)));
    EXPECT_EQ(h->round().state(), Game::State::READY);
}

// Each case has the longest prize list and differs in the lines around it. A score of 8 misses the
// goal, while 24 and 40 reach it.
INSTANTIATE_TEST_SUITE_P(
    WorstCases, ResultsFit,
    ::testing::Values(ResultsCase{"FourteenPrizesAndAnAdvancedUnlock", 14, 8, false, {"spooky_super"}},
                      ResultsCase{"GoalAndThreeNewMachines", 14, 24, true, {}},
                      ResultsCase{"GoalThreeNewMachinesAndAdvanced", 14, 24, true, {"galaxy_super"}},
                      ResultsCase{"EveryUnlockAtOnce", 14, 40, true,
                                  {"heroes_super", "spooky_super", "galaxy_super"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain test can share the suite's name because the parameterised one is registered with the
// prefix "WorstCases/".
TEST(ResultsFit, AShortResultKeepsItsPlaceAndThePanelShrinksBackToIt) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 3));
    const ResultsCase small{"small", 3, 4, false, {}};
    end_game_with(h, small);
    const Rect first = h->widgets().results_panel->global_rect();
    // With 620 of width from x 330 the panel is centred on 640, the middle of a 1280 wide window.
    EXPECT_EQ(first.position(), Vec2(330, 92));
    EXPECT_EQ(first.w, 620);
    for (const std::string &n : long_prize_names(3))
        EXPECT_NE(h->widgets().results_label->text().find(n), std::string::npos) << n;
    // A long result, then the short one again: the same panel as at first.
    h->play_again();
    end_game_with(h, {"long", 14, 30, true, {"spooky_super"}});
    EXPECT_GT(h->widgets().results_panel->size().y, first.h);
    h->play_again();
    end_game_with(h, small);
    // Equal in position and size, so the height must follow the present text and not keep the
    // largest one reached.
    EXPECT_EQ(h->widgets().results_panel->global_rect(), first);
}

// ---- pictures
// ---------------------------------------------------------------------

TEST(PausePictures, OverlayAndResultsPanel) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 11));
    h.step(1.0 / 60, 20);
    std::string plain = shot_path(h, "play.png");
    ASSERT_TRUE(h.app().save_screenshot(plain));

    ASSERT_TRUE(h->pause_game());
    h.step();
    std::string paused = shot_path(h, "pause_overlay.png");
    ASSERT_TRUE(h.app().save_screenshot(paused));
    Image a = load_image(plain), b = load_image(paused);
    ASSERT_TRUE(a.valid() && b.valid());
    // The field is dimmed away from the panel.
    EXPECT_LT(luminance(b, 200, 650), luminance(a, 200, 650));
    // The panel's border is the light cyan of its look.
    Rect pr = h->widgets().pause_panel->global_rect();
    // Halfway along the top edge and two pixels down, which lands in the border itself. View
    // positions serve as pixel positions here, which holds at the 1280 by 720 window size.
    Color edge = b.get_pixel(int(pr.x + pr.w / 2), int(pr.y + 2));
    EXPECT_GT(edge.b, 0.7f);
    EXPECT_GT(edge.g, 0.6f);
    EXPECT_LT(edge.r, 0.6f);

    // A larger window: the same picture, text drawn at its real size, and the
    // right-edge controls closer to the edge.
    h.app().set_window_size({1920, 1080});
    h->size_changed();
    h.step();
    std::string big = shot_path(h, "pause_overlay_1080.png");
    ASSERT_TRUE(h.app().save_screenshot(big));
    Image d = load_image(big);
    ASSERT_EQ(d.w, 1920);
    EXPECT_GT(h->touch().drop_button()->position().x, 1068);
    // Back to the first size, or the pixel positions taken from the results panel below would no
    // longer match the screenshot.
    h.app().set_window_size({1280, 720});
    h->size_changed();

    h->resume_game();
    h.play().tokens = 0;
    h.play().score = 12;
    h.play().wins = 3;
    h.play().prizes = {"Jack the Reaper", "Bat Buddy", "Pumpkin Pal"};
    RoundTestHook::end_game(h->round());
    h.step();
    std::string results = shot_path(h, "results_panel.png");
    ASSERT_TRUE(h.app().save_screenshot(results));
    Image c = load_image(results);
    ASSERT_TRUE(c.valid());
    Rect rr = h->widgets().results_panel->global_rect();
    EXPECT_EQ(rr.x, 330);
    EXPECT_EQ(rr.y, 92);
    // Two pixels in from the left edge, halfway down, to hit the border and not the panel's
    // filling.
    Color pink = c.get_pixel(int(rr.x + 2), int(rr.y + rr.h / 2));
    EXPECT_GT(pink.r, 0.8f);
    EXPECT_LT(pink.g, 0.6f);
}

TEST(ResultsNames, LongNamesWrapBetweenNamesNeverInsideOne) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic", 3));
    // Names whose words a plain word wrap parts at the panel's width.
    h.play().tokens = 0;
    // "Ringed Planet" comes three times on purpose: repeated prizes must each be listed and not
    // merged into one.
    h.play().prizes = {"Bunny", "Squishy", "Ringed Planet", "Glowing Trooper Buddy", "Dino Plush",
                       "Ringed Planet", "Hatching Egg", "Glowing Trooper", "Ringed Planet"};
    h.play().wins = int(h.play().prizes.size());
    RoundTestHook::end_game(h->round());
    h.step();
    const ui::Label &label = *h->widgets().results_label;
    // At this width a plain word wrap gives "... Glowing Trooper / Buddy, ...".
    expect_names_whole(label, {"Ringed Planet", "Glowing Trooper Buddy", "Dino Plush",
                                           "Hatching Egg", "Glowing Trooper"});
    // The names are all there, in order, with commas between them.
    std::string flat = label.text();
    // Line breaks in the label's own text become spaces, so the list can be compared as one run
    // wherever the panel chose to break it.
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    EXPECT_NE(flat.find("Bunny, Squishy, Ringed Planet, Glowing Trooper Buddy, Dino Plush, "
                        "Ringed Planet, Hatching Egg, Glowing Trooper, Ringed Planet"),
              std::string::npos)
        << label.text();
}
