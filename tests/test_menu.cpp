// The machine menu: card texts by progress, the focus graph, refused cards,
// and the menu played with keys and clicks from start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "scripts/collection.h"
#include "scripts/machines.h"
#include "scripts/menu_screen.h"
#include "support/game_harness.h"

namespace {

// Each test gets a new fixture object and with it a new GameHarness, so collection, focus and news
// flags set by one test do not reach the next. Tests either call the menu's own methods after
// changing the collection, or send keys and clicks through the harness and step the game.
class Menu : public ::testing::Test {
protected:
    Game& g() { return h.game(); }
    MenuScreen& menu() { return *g().menu(); }
    // The id must name an existing card, since callers get a reference to its record. A failed
    // lookup is reported with the id, which tells the cards of a loop apart.
    const MenuScreen::Card& card(const std::string& id) {
        const MenuScreen::Card* c = menu().card_record(id);
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    GameHarness h;
};

// The first picture shows every card's picture and icons (small copies,
// decoded on the loader threads meanwhile); the full-size backdrop may follow.
TEST_F(Menu, TheFirstPictureHasEveryCardPicture) {
    h.step(1.0 / 60, 1);
    // A texture counts as shown only when it exists, has finished loading and has a real width; a
    // pointer alone would also pass for one still being decoded.
    auto shown = [](const TexturePtr& t) { return t && t->loaded() && t->width() > 0; };
    ASSERT_EQ(menu().cards.size(), machines::all().size());
    for (const MenuScreen::Card& c : menu().cards) {
        int pictures = 0;
        // Only direct children are looked at, and the cast passes over those that are not image
        // widgets.
        for (const auto& child : c.btn->children())
            if (auto* pic = dynamic_cast<const ui::ImageWidget*>(child.get())) {
                EXPECT_TRUE(shown(pic->texture)) << c.id;
                ++pictures;
            }
        // Without this count, a card with no image widgets would pass the loop above unchecked.
        EXPECT_EQ(pictures, 4) << c.id << ": the backdrop and three icons";
    }
    // The tap screen, not shown, has asked for nothing.
    EXPECT_FALSE(h->widgets().tap_backdrop->texture);
    EXPECT_FALSE(h->widgets().tap_icon->texture);
}

// With an empty collection two kinds of lock text appear: the further machines ask for three wins
// of whatever kind, the super ones for three wins from their own family. The open machines show
// kinds collected instead.
TEST_F(Menu, NoProgressLocksTheLaterMachines) {
    menu().refresh();
    struct Want {
        const char* id;
        const char* prog;
        const char* play;
    } wants[] = {
        {"classic", "Collected 0 / 8", "PLAY"},
        {"holiday", "Collected 0 / 6", "PLAY"},
        {"heroes", "Win 3 more to unlock!", "LOCKED"},
        {"spooky", "Win 3 more to unlock!", "LOCKED"},
        {"galaxy", "Win 3 more to unlock!", "LOCKED"},
        {"heroes_super", "0/3 superheroes won", "LOCKED"},
        {"spooky_super", "0/3 spooky stuffies won", "LOCKED"},
        {"galaxy_super", "0/3 space stuffies won", "LOCKED"},
    };
    for (const Want& w : wants) {
        EXPECT_EQ(card(w.id).prog->text(), w.prog) << w.id;
        EXPECT_EQ(card(w.id).play->text(), w.play) << w.id;
    }
    for (const auto& c : menu().cards) EXPECT_FALSE(c.badge->visible()) << c.id;
    EXPECT_EQ(menu().collection_btn->text(), "My Collection (0)");
    EXPECT_TRUE(menu().is_locked("heroes"));
    EXPECT_FALSE(menu().is_locked("classic"));
    // An unknown id counts as not locked.
    EXPECT_FALSE(menu().is_locked("no_such_machine"));
}

// The card texts are rebuilt by refresh(), so every change to the collection is followed by it
// before a text is read.
TEST_F(Menu, ProgressLinesFollowTheCollection) {
    Collection& c = *g().collection();
    c.add("bear", false);
    c.add("bunny", false);
    menu().refresh();
    // Two wins are in, so 3 - 2 = 1 is left.
    EXPECT_EQ(card("heroes").prog->text(), "Win 1 more to unlock!");
    EXPECT_EQ(card("classic").prog->text(), "Collected 2 / 8");

    // This bear is a duplicate: it counts as a win towards the unlock and in the collection
    // button's 3, though only two different kinds are held.
    c.add("bear", false);  // the third win opens the further machines
    menu().refresh();
    for (const char* id : {"heroes", "spooky", "galaxy"}) {
        EXPECT_EQ(card(id).play->text(), "PLAY") << id;
        EXPECT_TRUE(card(id).badge->visible()) << id;
    }
    EXPECT_EQ(card("heroes").prog->text(), "Collected 0 / 6");
    EXPECT_EQ(card("spooky").prog->text(), "Collected 0 / 9");
    EXPECT_EQ(menu().collection_btn->text(), "My Collection (3)");

    // Five spooky wins still show the advanced machine at 3 of 3 at most.
    const auto& spooky = machines::get_machine("spooky").types;
    for (int i = 0; i < 2; ++i) c.add(spooky[size_t(i)].id, false);
    menu().refresh();
    EXPECT_EQ(card("spooky_super").prog->text(), "2/3 spooky stuffies won");
    // The badge was visible right after the unlock; with spooky stuffies won it is gone.
    EXPECT_FALSE(card("spooky").badge->visible());
    for (int i = 2; i < 5; ++i) c.add(spooky[size_t(i)].id, false);
    menu().refresh();
    EXPECT_EQ(card("spooky_super").play->text(), "PLAY");
    // After the clear one bear must give 1 of 8, so no count from the earlier wins may linger.
    c.clear(false, false);
    c.add("bear", false);
    menu().refresh();
    EXPECT_EQ(card("classic").prog->text(), "Collected 1 / 8");
}

TEST_F(Menu, AdvancedCountIsCappedAtThree) {
    Collection& c = *g().collection();
    // The three bears open the further machines but add nothing to the superhero count, which
    // stands at 2 after the two heroes below.
    for (int i = 0; i < 3; ++i) c.add("bear", false);
    const auto& heroes = machines::get_machine("heroes").types;
    c.add(heroes[0].id, false);
    c.add(heroes[1].id, false);
    menu().refresh();
    EXPECT_EQ(card("heroes_super").prog->text(), "2/3 superheroes won");
    // Five more wins make 2 + 5 = 7. The first two kinds come up again, so duplicates count here
    // too.
    for (size_t i = 0; i < 5; ++i) c.add(heroes[i % heroes.size()].id, false);
    EXPECT_EQ(c.advanced_progress("heroes_super"), 3) << "seven wins count as three";
    menu().refresh();
    EXPECT_EQ(card("heroes_super").play->text(), "PLAY");
}

struct FocusCase {
    const char* from;  // card id or "collection"
    ui::Side side;
    const char* to;
};
// Menu is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MenuFocus : public Menu, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(MenuFocus, NeighboursFollowTheGrid) {
    // The collection button is not a card and has no card id, so it gets a name of its own here.
    auto widget = [&](const std::string& id) -> ui::Widget* {
        return id == "collection" ? static_cast<ui::Widget*>(menu().collection_btn)
                                  : menu().card_for(id);
    };
    ui::Widget* from = widget(GetParam().from);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->focus_neighbor(GetParam().side), widget(GetParam().to));
}
// Left and right wrap round between the first and last card, while up from the top row and down
// from the collection button stay put. Down and up need not mirror each other: heroes and galaxy
// lead down to the collection button, but up from it always lands on spooky.
INSTANTIATE_TEST_SUITE_P(Grid, MenuFocus,
                         ::testing::Values(FocusCase{"classic", ui::Side::LEFT, "galaxy_super"},
                                           FocusCase{"galaxy_super", ui::Side::RIGHT, "classic"},
                                           FocusCase{"holiday", ui::Side::TOP, "holiday"},
                                           FocusCase{"classic", ui::Side::BOTTOM, "spooky"},
                                           FocusCase{"heroes", ui::Side::BOTTOM, "collection"},
                                           FocusCase{"galaxy", ui::Side::BOTTOM, "collection"},
                                           FocusCase{"spooky", ui::Side::TOP, "classic"},
                                           FocusCase{"collection", ui::Side::TOP, "spooky"},
                                           FocusCase{"collection", ui::Side::BOTTOM,
                                                     "collection"}));

TEST_F(Menu, LockedCardShakesAndIsRefused) {
    g().show_menu();
    // Emptied after the menu is shown, so that the log and the exact sound list below hold only
    // what the refusal caused.
    h.log.clear();
    h.sounds.clear();
    menu()._on_card("galaxy");
    EXPECT_EQ(g().screen(), Game::Screen::MENU);
    EXPECT_DOUBLE_EQ(card("galaxy").shake, 0.45);
    EXPECT_NE(std::find(h.log.begin(), h.log.end(), "MACHINE locked: galaxy"), h.log.end());
    EXPECT_EQ(h.sounds, std::vector<std::string>{"miss"});

    h.step(0.2, 1);
    // The shake is a countdown in seconds: 0.45 - 0.2 = 0.25. The subtraction rounds, hence the
    // tolerance.
    EXPECT_NEAR(card("galaxy").shake, 0.25, 1e-9);
    // A second refusal sets the countdown back to 0.45 instead of adding to the 0.25 left.
    menu()._on_card("galaxy");
    EXPECT_DOUBLE_EQ(card("galaxy").shake, 0.45);
    // Two steps of 0.25 overshoot the 0.45: 0.20 is left after the first, and the second must stop
    // at exactly 0, not at -0.05. The card then sits exactly at its home position.
    h.step(0.25, 2);
    EXPECT_EQ(card("galaxy").shake, 0);
    EXPECT_EQ(menu().card_for("galaxy")->position(), card("galaxy").home);
}

// Names of up to ten characters here keep size 19, and eleven already drop to 17. The length is
// counted in characters, not bytes, so the accented name stays at 19. Its literal is split because
// the letter a after \xb1 would be read as another hex digit.
TEST_F(Menu, NameSizesByLength) {
    EXPECT_EQ(MenuScreen::name_font_size("Spooky"), 19);
    EXPECT_EQ(MenuScreen::name_font_size("Dino Dig"), 19);
    EXPECT_EQ(MenuScreen::name_font_size("Superheroes"), 17);
    EXPECT_EQ(MenuScreen::name_font_size("Galaxy Wars"), 17);
    EXPECT_EQ(MenuScreen::name_font_size("Holiday Wonderland"), 16);
    // Ten characters, twelve bytes.
    EXPECT_EQ(MenuScreen::name_font_size("Pi\xc3\xb1"
                                         "ata F\xc3\xbc"
                                         "n"),
              19);
    EXPECT_EQ(card("spooky").name->font_size, 19);
}

TEST_F(Menu, SubtitleAnnouncesNews) {
    EXPECT_EQ(menu().subtitle_text(), "Pick a claw machine!");
    play_of(g()).unlock_news = true;
    EXPECT_EQ(menu().subtitle_text(), "3 NEW MACHINES UNLOCKED!");
    // unlock_news is still set, so this also shows that news of an advanced machine goes before
    // the general line.
    play_of(g()).adv_news_menu = {"spooky_super"};
    EXPECT_EQ(menu().subtitle_text(),
              "UNLOCKED: " + machines::get_machine("spooky_super").name + "!");
}

TEST_F(Menu, PlayedWithKeysFromStartUp) {
    // The harness starts with --no-intro: the menu, with the classic card focused.
    h.step(1.0 / 60, 5);
    ASSERT_EQ(g().screen(), Game::Screen::MENU);
    EXPECT_TRUE(menu().card_for("classic")->has_focus());
    h.press(Key::RIGHT);
    h.release(Key::RIGHT);
    h.step(1.0 / 60, 2);
    EXPECT_TRUE(menu().card_for("holiday")->has_focus());
    // Holiday is open without any wins, so Enter starts play at once instead of shaking the card.
    h.press(Key::ENTER);
    h.release(Key::ENTER);
    h.step(1.0 / 60, 2);
    EXPECT_EQ(g().screen(), Game::Screen::PLAY);
    EXPECT_EQ(play_of(g()).machine->id, "holiday");
    EXPECT_FALSE(menu().visible());
}

TEST_F(Menu, ClickOnALockedCardShakesIt) {
    h.step(1.0 / 60, 5);
    ui::Button* b = menu().card_for("galaxy");
    h.click(b->global_rect().center());
    h.step(1.0 / 60, 1);
    // One step has already run off the countdown: 0.45 - 1/60 is about 0.433, so the bound lies
    // just below that.
    EXPECT_GT(card("galaxy").shake, 0.4);
    EXPECT_EQ(g().screen(), Game::Screen::MENU);
}

TEST_F(Menu, MusicToggleSwitchesAndSavesTheSetting) {
    h.step(1.0 / 60, 5);
    ASSERT_TRUE(g().music_on());
    h.click(menu().music_btn->global_rect().center());
    h.step(1.0 / 60, 1);
    EXPECT_FALSE(g().music_on());
    // The file is read while the game is still running, so the setting must be written when it is
    // switched, not on exit.
    std::ifstream f(h.user_dir() + "settings.cfg");
    ASSERT_TRUE(f.good());
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_NE(ss.str().find("music = false"), std::string::npos) << ss.str();
    // No step follows this click: the flag must have changed by the time the click returns.
    h.click(menu().music_btn->global_rect().center());
    EXPECT_TRUE(g().music_on());
}

// A focused card lays its focus look over the state's look: held down, the
// darker pressed fill must still show through it.
TEST_F(Menu, FocusedCardStillShowsThePressedFill) {
    g().show_menu();
    h.step();
    ui::Button* b = card("classic").btn;
    b->grab_focus();
    h.step();
    // The starting point: while the button is not pressed, the focus look carries the normal fill.
    EXPECT_EQ(b->style_focus.box.bg, b->style_normal.box.bg);
    h.mouse_down(b->global_rect().center());
    h.step();
    // Focus and press must hold together, or the comparison of fills below would say nothing about
    // a focused card held down.
    ASSERT_TRUE(b->has_focus());
    ASSERT_EQ(b->current_look(), ui::Button::Look::PRESSED);
    EXPECT_EQ(b->style_focus.box.bg, b->style_pressed.box.bg);
    // If both fills were the same colour, the check above would pass even with the focus look left
    // unchanged.
    EXPECT_NE(b->style_pressed.box.bg, b->style_normal.box.bg);
    // Only the fill follows the press; the focus border and shadow stay, so the card still reads
    // as focused.
    EXPECT_EQ(b->style_focus.box.border_width, 6);
    EXPECT_EQ(b->style_focus.box.shadow_size, 26);
}

}  // namespace
