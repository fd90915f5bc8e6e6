// The secret code: the digest check with its normalisation, and the code box
// on the menu played with clicks, typed text and keys, from a wrong code to
// the collection room.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sha256.h"
#include "scripts/collection.h"
#include "scripts/machines.h"
#include "scripts/menu_screen.h"
#include "support/game_harness.h"

namespace {

// ---- the check --------------------------------------------------------------

struct CodeCase {
    // Becomes part of the test's name through the generator below, so it may hold only letters,
    // digits and underscores and must differ from the other rows.
    const char* name;
    std::string typed;
    bool matches;
};

class SecretDigest : public ::testing::TestWithParam<CodeCase> {};

// The digest is made here from the plain word, so these cases hold in a build with its own code
// too. Blanks around and capitals are evened out before the comparison, blanks inside are not: "
// teddybear \t" matches, "teddy bear" does not.
TEST_P(SecretDigest, NormalisesBeforeComparing) {
    const std::string digest = sha256_hex("teddybear");
    EXPECT_EQ(Game::secret_code_matches(GetParam().typed, digest), GetParam().matches)
        << '"' << GetParam().typed << '"';
}

// A hex escape takes in all hex digits that follow it. "\x01teddybear" works because t is not one;
// a word starting with a to f would need the string split after the escape.
INSTANTIATE_TEST_SUITE_P(
    Typed, SecretDigest,
    ::testing::Values(CodeCase{"exact", "teddybear", true}, CodeCase{"capitals", "TEDDYBEAR", true},
                      CodeCase{"mixed_case", "TeddyBear", true},
                      CodeCase{"blanks_around", "  teddybear \t", true},
                      CodeCase{"line_break_after", "teddybear\r\n", true},
                      CodeCase{"control_chars_around", std::string("\x01teddybear\x1f"), true},
                      CodeCase{"space_inside", "teddy bear", false},
                      CodeCase{"extra_space_inside", "teddy  bear", false},
                      CodeCase{"delete_char_is_not_blank", "teddybear\x7f", false},
                      CodeCase{"empty", "", false}, CodeCase{"only_blanks", " \t ", false},
                      CodeCase{"prefix", "teddy", false}, CodeCase{"longer", "teddybears", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the setting itself: a digest entered with a character too few or too many, or in
// capitals, is caught here and not by a code that mysteriously never works.
TEST(SecretDigestSetting, IsSixtyFourLowercaseHexCharacters) {
    const std::string d = Game::SECRET_CODE_SHA256;
    EXPECT_EQ(d.size(), 64u);
    EXPECT_TRUE(std::all_of(d.begin(), d.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
    })) << d;
}

// The digest has to be taken from the normalised form, in small letters and without blanks around
// it. " Rocket 7 " is reduced to "rocket 7" before it is hashed, so a digest of "Rocket 7" would
// match nothing that can be typed. The blank inside is part of the code.
TEST(SecretDigestSetting, AParentsOwnCodeWorksTheSameWay) {
    const std::string mine = sha256_hex("rocket 7");
    EXPECT_TRUE(Game::secret_code_matches(" Rocket 7 ", mine));
    EXPECT_FALSE(Game::secret_code_matches("rocket7", mine));
    EXPECT_FALSE(Game::secret_code_matches("teddybear", mine));
}

// The code this build accepts: the default, unless the build set its own
// digest, which no test can know the code of.
std::string build_code() {
    // An empty result stands for "not known"; NEED_BUILD_CODE turns it into a skipped test.
    return Game::SECRET_CODE_SHA256 == sha256_hex("teddybear") ? "teddybear" : "";
}

// Has to be a macro, because GTEST_SKIP leaves the function it is written in. Inside a helper
// function it would end just the helper, and the test would go on without a code to type.
#define NEED_BUILD_CODE()     \
    if (build_code().empty()) \
    GTEST_SKIP() << "this build has its own secret code (GRABBLETON_SECRET_SHA256)"

// ---- the box ----------------------------------------------------------------

class CodeBox : public ::testing::Test {
protected:
    void SetUp() override {
        // Frames run before any test clicks, because the clicks are aimed at the rectangles the
        // widgets have after layout. If the assertion fails here, GoogleTest does not run the test
        // body.
        h.step(1.0 / 60, 2);
        ASSERT_EQ(g().screen(), Game::Screen::MENU);
    }
    Game& g() { return h.game(); }
    MenuScreen& menu() { return *g().menu(); }
    // Reads the rectangle as it is at the time of the call, so it should be called for each click
    // and not kept across a change of layout.
    static Vec2 centre(const ui::Widget* w) { return w->global_rect().center(); }

    // The key button, as a grown-up would press it.
    void open_by_click() {
        h.click(centre(menu().code_btn));
        h.step();
        ASSERT_TRUE(menu().is_code_box_open());
    }
    // Sends one event per byte, which suits the plain ASCII typed in these tests; a character of
    // several bytes would arrive in pieces. No frame is needed before the field's text can be
    // read.
    void type(const std::string& text) {
        for (char ch : text) h.send(InputEvent::text_event(std::string(1, ch)));
    }
    // The key is released as well, so that a later Enter counts as a new press. The step then lets
    // the menu show the outcome before the caller looks at it.
    void type_and_enter(const std::string& text) {
        type(text);
        h.press(Key::ENTER);
        h.release(Key::ENTER);
        h.step();
    }
    // Looks for a whole line anywhere in the log since it was last cleared. A test that expects
    // the same line twice has to clear the log in between.
    bool logged(const std::string& line) const {
        return std::find(h.log.begin(), h.log.end(), line) != h.log.end();
    }
    ui::Widget* focused() { return g().ui()->focus_owner(); }
    bool every_machine_open() {
        for (const auto& c : menu().cards)
            if (menu().is_locked(c.id)) return false;
        return true;
    }

    GameHarness h;
};

TEST_F(CodeBox, OpensFreshWithTheHint) {
    open_by_click();
    EXPECT_EQ(menu().code_edit->text(), "");
    EXPECT_EQ(menu().code_edit->placeholder, "Type the secret code");
    EXPECT_EQ(menu().code_msg->text(), "Ask a grown-up for the secret code!");
    EXPECT_EQ(menu().code_msg->look.color, MenuScreen::CODE_HINT);
    EXPECT_EQ(menu().code_ok->text(), "OK");
    EXPECT_EQ(menu().code_close->text(), "Close");
    EXPECT_FALSE(menu().code_phone->visible()) << "\"Keyboard\" is for the web on touch only";
    EXPECT_EQ(focused(), menu().code_edit);

    // What was typed is kept but never shown, and stops at 24 characters.
    type("abcdefghijklmnopqrstuvwxyz0123");
    // Thirty characters were sent, 26 letters and 4 digits. The first 24 stay, so the text ends at
    // x, the 24th letter.
    EXPECT_EQ(menu().code_edit->text(), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(menu().code_edit->shown_text().find_first_of("abcdefghijklmnopqrstuvwxyz"),
              std::string::npos);

    // Closed and opened again, the field is empty and the hint is back.
    menu().close_code_box();
    menu().open_code_box();
    EXPECT_EQ(menu().code_edit->text(), "");
    EXPECT_FALSE(menu().code_done);
}

TEST_F(CodeBox, AWrongCodeAsksAgainWithTheFocusInTheField) {
    open_by_click();
    h.sounds.clear();
    type_and_enter("fluffy");
    EXPECT_TRUE(logged("SECRET code: not accepted"));
    EXPECT_EQ(h.sounds, std::vector<std::string>{"miss"});
    EXPECT_EQ(menu().code_msg->text(), "Oops, try again!");
    EXPECT_EQ(menu().code_msg->look.color, MenuScreen::CODE_RETRY);
    EXPECT_EQ(menu().code_ok->text(), "OK");
    EXPECT_EQ(menu().code_edit->text(), "") << "emptied whatever the answer";
    EXPECT_TRUE(menu().is_code_box_open());
    EXPECT_EQ(focused(), menu().code_edit);
    // Checked after the refusal to show that a wrong code changes neither the locks nor the news,
    // whatever the message says.
    EXPECT_TRUE(menu().is_locked("heroes")) << "nothing opened";
    EXPECT_FALSE(play_of(g()).unlock_news);

    // An empty field is refused the same way, and typing goes on at once.
    h.log.clear();
    h.click(centre(menu().code_ok));
    EXPECT_TRUE(logged("SECRET code: not accepted"));
    EXPECT_EQ(menu().code_msg->text(), "Oops, try again!");
    EXPECT_EQ(focused(), menu().code_edit);
    type("x");
    EXPECT_EQ(menu().code_edit->text(), "x");
}

TEST_F(CodeBox, TheRightCodeOpensEverythingAndLeadsToTheRoom) {
    NEED_BUILD_CODE();
    Collection& coll = *g().collection();
    coll.add("bear", false);
    // The bear added above is already owned, so the accepted line has to count one kind fewer than
    // there are: with 40 kinds it would say 39.
    const int missing = int(machines::all_types().size()) - 1;
    open_by_click();
    h.sounds.clear();
    type_and_enter("  TeddyBear ");

    EXPECT_TRUE(logged("SECRET code: accepted (" + std::to_string(missing) + " new kinds)"));
    EXPECT_EQ(h.sounds, std::vector<std::string>{"goal"});
    EXPECT_EQ(coll.items.size(), machines::all_types().size());
    EXPECT_TRUE(every_machine_open()) << "the menu shows it at once, under the box";
    EXPECT_TRUE(play_of(g()).unlock_news);
    EXPECT_EQ(menu().subtitle_text(), "3 NEW MACHINES UNLOCKED!");
    // The file is looked for while the box is still open, so the save cannot have come from
    // leaving the menu.
    EXPECT_TRUE(std::filesystem::exists(h.user_dir() + "collection.cfg")) << "saved at once";

    EXPECT_TRUE(menu().code_done);
    EXPECT_EQ(menu().code_msg->text(), "Secret code accepted! All stuffies unlocked!");
    EXPECT_EQ(menu().code_msg->look.color, MenuScreen::CODE_SUCCESS);
    EXPECT_EQ(menu().code_ok->text(), "See them!");
    // Asserted, not just expected, because the Enter sent next goes to whichever widget has the
    // focus.
    ASSERT_EQ(focused(), menu().code_ok);

    // The next confirming press is on "See them!".
    h.press(Key::ENTER);
    h.release(Key::ENTER);
    h.step();
    EXPECT_FALSE(menu().is_code_box_open());
    EXPECT_EQ(g().screen(), Game::Screen::COLLECTION);
}

TEST_F(CodeBox, TheCodeAgainAddsNothingAndMovesNothing) {
    NEED_BUILD_CODE();
    // Calls the check directly, past the box, so that the box further down is used for the first
    // time with everything already unlocked.
    ASSERT_TRUE(g().try_secret_code("teddybear"));
    // A copy, so that it keeps the old state if the second code changes the collection. Comparing
    // the items would reveal a raised count as well as a new kind.
    const auto before = g().collection()->items;
    h.log.clear();

    open_by_click();
    type_and_enter("teddybear");
    EXPECT_TRUE(logged("SECRET code: accepted (0 new kinds)"));
    EXPECT_EQ(g().collection()->items, before);
    EXPECT_EQ(menu().code_ok->text(), "See them!");
}

TEST_F(CodeBox, CloseAfterSuccessStaysOnTheMenuOnClassic) {
    NEED_BUILD_CODE();
    // Coming from another machine puts the menu's focus on that card, as asserted two lines on.
    // The focus on classic at the end is then the work of the accepted code and not just where the
    // menu starts.
    g().start_machine("holiday");
    g().show_menu();
    ASSERT_EQ(focused(), menu().card_for("holiday"));
    open_by_click();
    type_and_enter("teddybear");
    ASSERT_TRUE(menu().code_done);

    h.click(centre(menu().code_close));
    h.step();
    EXPECT_FALSE(menu().is_code_box_open());
    EXPECT_EQ(g().screen(), Game::Screen::MENU);
    EXPECT_EQ(focused(), menu().card_for("classic"));
    EXPECT_TRUE(every_machine_open());
    EXPECT_EQ(menu().code_edit->text(), "");
}

TEST_F(CodeBox, AnySubmitAfterSuccessLeavesForTheRoom) {
    NEED_BUILD_CODE();
    open_by_click();
    type_and_enter("teddybear");
    // Back in the field, Enter on whatever is typed there submits as well.
    h.click(centre(menu().code_edit));
    ASSERT_EQ(focused(), menu().code_edit);
    h.log.clear();
    // Once code_done is set, a submit leads to the room without the text being checked. The log
    // was cleared just before, so a refusal could only come from this entry.
    type_and_enter("wrong");
    EXPECT_EQ(g().screen(), Game::Screen::COLLECTION);
    EXPECT_FALSE(logged("SECRET code: not accepted")) << "the text plays no part";
}

TEST_F(CodeBox, NothingBeneathTheOpenBoxReacts) {
    open_by_click();
    h.log.clear();
    h.sounds.clear();
    const MenuScreen::Card* classic = menu().card_record("classic");
    const MenuScreen::Card* locked = menu().card_record("galaxy_super");
    // Both kinds of card are tried because each would react in its own way: an open one would
    // start a game, a locked one would shake and play its sound.
    for (const auto* card : {classic, locked}) {
        h.click(centre(card->btn));
        h.step();
    }
    h.click(centre(menu().collection_btn));
    h.step();
    EXPECT_EQ(g().screen(), Game::Screen::MENU);
    // The message is built only when the check fails, which means the log holds a line, so front()
    // is not called on an empty list.
    EXPECT_TRUE(h.log.empty()) << h.log.front();
    EXPECT_TRUE(h.sounds.empty());
    EXPECT_EQ(locked->shake, 0.0);
    EXPECT_TRUE(menu().is_code_box_open());
    EXPECT_EQ(focused(), menu().code_edit) << "a click on the dimming keeps the focus";
    EXPECT_FALSE(classic->btn->is_hovered());

    // The music toggle lies above the dimming and still works.
    const bool music = g().music_on();
    h.click(centre(menu().music_btn));
    EXPECT_EQ(g().music_on(), !music);
}

TEST_F(CodeBox, KeysAndPadStayInsideAndDoNotCloseIt) {
    open_by_click();
    auto key = [&](Key k) {
        h.press(k);
        h.release(k);
    };
    // Each entry is a key and the widget that must have the focus after it, starting from the
    // field and carrying on from the entry before. The focus stops at the edges and does not wrap:
    // RIGHT on OK stays on OK, LEFT on Close stays on Close.
    const std::vector<std::pair<Key, ui::Widget*>> walk = {
        {Key::UP, menu().code_edit},    {Key::DOWN, menu().code_ok},
        {Key::RIGHT, menu().code_ok},   {Key::DOWN, menu().code_ok},
        {Key::LEFT, menu().code_close}, {Key::LEFT, menu().code_close},
        {Key::DOWN, menu().code_close}, {Key::RIGHT, menu().code_ok},
        {Key::UP, menu().code_edit},    {Key::LEFT, menu().code_edit},
    };
    for (size_t i = 0; i < walk.size(); ++i) {
        key(walk[i].first);
        EXPECT_EQ(focused(), walk[i].second) << "step " << i;
    }
    // The pause keys and the pad's B leave it open, on the field or a button.
    for (ui::Widget* at : {static_cast<ui::Widget*>(menu().code_edit),
                           static_cast<ui::Widget*>(menu().code_close)}) {
        // The keys are tried from the field and from a button, since each may handle a key itself
        // before the menu sees it.
        at->grab_focus();
        key(Key::ESCAPE);
        key(Key::P);
        h.send(InputEvent::pad_button_event(PadButton::B, true));
        h.send(InputEvent::pad_button_event(PadButton::B, false));
        h.send(InputEvent::pad_button_event(PadButton::START, true));
        h.send(InputEvent::pad_button_event(PadButton::START, false));
        h.step();
        EXPECT_TRUE(menu().is_code_box_open());
        EXPECT_EQ(g().screen(), Game::Screen::MENU);
    }
    // Whatever takes the focus away, the next frame gives it back to the box.
    menu().focus_machine("classic");
    // The focus is taken back during a frame, so it is checked after this step and not straight
    // after focus_machine.
    h.step();
    EXPECT_EQ(focused(), menu().code_edit);
}

TEST_F(CodeBox, OffTheWebThePromptDoesNothing) {
    open_by_click();
    type("abc");
    h.log.clear();
    // Called directly, since its button is hidden off the web. The typed text has to survive the
    // call.
    menu()._web_prompt();
    EXPECT_EQ(menu().code_edit->text(), "abc");
    EXPECT_TRUE(h.log.empty());
    EXPECT_FALSE(MenuScreen::_web_touch());
}

TEST_F(CodeBox, WithoutACollectionTheCodeStillAnswers) {
    NEED_BUILD_CODE();
    // The menu's cards read the collection, so it goes away only for the check.
    auto keep = std::move(game_of(g()).collection());
    h.sounds.clear();
    // The answer is stored and the collection handed back before anything is checked, and no frame
    // runs in between, as drawing the menu's cards needs it. With nothing to add to, the count
    // logged is 0, yet the code is still accepted.
    const bool ok = g().try_secret_code("teddybear");
    g().use_collection(std::move(keep));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(logged("SECRET code: accepted (0 new kinds)"));
    EXPECT_TRUE(play_of(g()).unlock_news);
    EXPECT_EQ(h.sounds, std::vector<std::string>{"goal"});
}

}  // namespace
