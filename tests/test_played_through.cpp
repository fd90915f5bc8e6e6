// The game played through its platform events as a person would: from the
// menu by arrows and Enter, a whole game by the drop key, back to the menu
// from the results and from the pause overlay, then the collection room by
// pointer (drag, tidy, shelf) and back, with the progress file checked last.
#include <gtest/gtest.h>

#include "engine/config_file.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/menu_screen.h"
#include "support/game_harness.h"

namespace {

constexpr double FRAME = 1.0 / 30;

void tap(GameHarness& h, Key k) {
    h.press(k);
    h.release(k);
    h.step(FRAME, 2);
}

TEST(PlayedThrough, MenuGameResultsPauseAndRoom) {
    GameHarness h;
    Game& g = h.game();
    h.step(FRAME, 5);
    ASSERT_EQ(g.screen(), Game::Screen::MENU);
    ASSERT_TRUE(g.menu()->card_for("classic")->has_focus());

    // Right, then Enter: the holiday machine.
    tap(h, Key::RIGHT);
    tap(h, Key::ENTER);
    ASSERT_EQ(g.screen(), Game::Screen::PLAY);
    ASSERT_EQ(play_of(g).machine->id, "holiday");

    // A whole game: one drop per token, each when the claw is ready.
    for (int drop = 0; drop < Round::START_TOKENS; ++drop) {
        ASSERT_TRUE(h.step_until([&] { return play_of(g).state == Game::State::READY; }, FRAME, 2000))
            << "drop " << drop;
        const int tokens = play_of(g).tokens;
        tap(h, Key::SPACE);
        EXPECT_EQ(play_of(g).tokens, tokens - 1);
    }
    ASSERT_TRUE(h.step_until([&] { return play_of(g).state == Game::State::GAME_OVER; }, FRAME, 2000));
    h.step(FRAME, 5);
    ASSERT_TRUE(g.widgets().results_menu_btn && g.widgets().results_menu_btn->is_visible_in_tree());
    EXPECT_EQ(h.game_overs.size(), 1u);
    const int64_t won = g.collection()->total();

    // Results: "Machines" leads back to the menu, which shows what was won.
    h.click(g.widgets().results_menu_btn->global_rect().center());
    h.step(FRAME, 2);
    ASSERT_EQ(g.screen(), Game::Screen::MENU);
    EXPECT_EQ(g.menu()->collection_btn->text(), "My Collection (" + std::to_string(won) + ")");
    EXPECT_TRUE(g.menu()->card_for("holiday")->has_focus());

    // Pause overlay: Enter starts the focused machine, Escape pauses, and
    // "Machines" leaves the game for the menu.
    tap(h, Key::ENTER);
    ASSERT_EQ(g.screen(), Game::Screen::PLAY);
    tap(h, Key::ESCAPE);
    ASSERT_TRUE(g.paused());
    ASSERT_TRUE(g.widgets().pause_menu_btn->is_visible_in_tree());
    h.click(g.widgets().pause_menu_btn->global_rect().center());
    h.step(FRAME, 2);
    ASSERT_EQ(g.screen(), Game::Screen::MENU);

    // The room, by the menu's "My Collection" button. Make sure it has two
    // items to work with, whatever the game above won.
    g.collection()->add("bear", false);
    g.collection()->add("jack", false);
    h.click(g.menu()->collection_btn->global_rect().center());
    h.step(FRAME, 2);
    ASSERT_EQ(g.screen(), Game::Screen::COLLECTION);
    CollectionScreen& room = *g.coll_screen();

    // Drag the topmost item by the pointer, as a finger or mouse would.
    const std::string id = room.selected;
    ASSERT_FALSE(id.empty());
    const Vec2 from = room.item_rect(id).center();
    const Vec2 to = CollectionScreen::_room_center({0.8f, 0.7f});
    h.mouse_down(from);
    for (int i = 1; i <= 10; ++i) {
        h.send(InputEvent::mouse_motion(from + (to - from) * (float(i) / 10)));
        h.step(FRAME);
    }
    h.mouse_up(to);
    h.step(FRAME);
    const Vec2 dragged = g.collection()->get_pos(id);
    EXPECT_NEAR(dragged.x, 0.8f, 1e-3);
    EXPECT_NEAR(dragged.y, 0.7f, 1e-3);
    ConfigFile f;
    ASSERT_TRUE(f.load(g.collection()->path()));
    EXPECT_NEAR(f.get_value("stuffies", id).get("x").as_real(), dragged.x, 1e-6);

    // Tidy up lays the room out again and saves; a tab changes the shelf.
    h.click(room.tidy_btn->global_rect().center());
    h.step(FRAME);
    const Vec2 tidied = g.collection()->get_pos(id);
    EXPECT_GT(std::abs(tidied.x - dragged.x) + std::abs(tidied.y - dragged.y), 1e-3);
    h.click(room.tabs[6].btn->global_rect().center());
    h.step(FRAME);
    EXPECT_EQ(room.shelf_machine, room.tabs[6].id);

    // Back to the menu by the back button.
    h.click(room.back_btn->global_rect().center());
    h.step(FRAME, 2);
    ASSERT_EQ(g.screen(), Game::Screen::MENU);

    // The progress file holds every item at its tidied place.
    ASSERT_TRUE(f.load(g.collection()->path()));
    for (const auto& [type, item] : g.collection()->items) {
        const ConfigValue& rec = f.get_value("stuffies", type);
        EXPECT_NEAR(rec.get("x").as_real(), item.x, 1e-6) << type;
        EXPECT_NEAR(rec.get("y").as_real(), item.y, 1e-6) << type;
    }
    EXPECT_NEAR(f.get_value("stuffies", id).get("x").as_real(), tidied.x, 1e-6);
}

}  // namespace
