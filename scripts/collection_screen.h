// The collection room: every owned stuffie type stands in a room where the
// player last put it, with a count badge; below it a shelf lists one
// machine's types, owned or not. Items are dragged with the pointer or
// selected and walked with the claw's actions. Positions and draw order live
// in the collection, which the room saves when a move ends, never per frame.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/image.h"
#include "ui/ui.h"

class Game;

class CollectionScreen : public ui::Widget {
public:
    static constexpr Rect ROOM{40, 104, 1200, 404};
    static constexpr Rect SHELF{40, 574, 1200, 136};
    static constexpr float ITEM_H = 90.0f;
    static constexpr double MOVE_SPEED = 0.55;
    // The span an item's centre ranges over inside the room's inset.
    static constexpr float ROOM_W = 1200 - 96;
    static constexpr float ROOM_H = 404 - 100;

    struct Tab {
        ui::Button* btn = nullptr;
        std::string id;
    };

    Game* game = nullptr;
    ui::Button* back_btn = nullptr;
    ui::Button* tidy_btn = nullptr;
    std::vector<Tab> tabs;
    std::string shelf_machine = "classic";
    std::string dragging;
    Vec2 drag_off{0, 0};
    std::string selected;
    std::string hover;
    double t = 0;
    std::map<std::string, TexturePtr> _tex;
    bool _dirty = false;

    void setup(Game& g);
    void set_shelf(const std::string& id);
    void open();
    // The room as its first frame will draw it, while it is still hidden.
    void draw_ahead(Canvas& c);
    TexturePtr tex_for(const std::string& id);
    // The pictures of every stuffie in the room.
    std::vector<std::string> pictures() const;
    Rect item_rect(const std::string& id);
    static Vec2 _room_center(Vec2 room_pos);
    static Vec2 _room_pos_from_center(Vec2 c);
    std::string item_at(Vec2 p);
    bool press_at(Vec2 p);
    void drag_to(Vec2 p);
    void release();
    // Saves a move not saved yet: a drag still held, a key walk not come to
    // rest (which goes on from there).
    void save_unsaved_move();
    // Back to the menu, saving a move not saved yet.
    void leave();
    void cycle_selection(int step);
    // Input no widget consumed, while the room shows; true when consumed.
    bool unhandled_input(const InputEvent& e);
    // The shelf's lock line, "" when its machine is open; and its size.
    std::string lock_line() const;
    int lock_line_size(const std::string& text) const;

    bool gui_input(const InputEvent& e, Vec2 local) override;
    void update(double delta) override;
    void draw_self(Canvas& c) override;

private:
    void _draw_room(Canvas& c);
    // The room without its stars: the backdrop, the glow, the wall and the floor.
    static void _draw_backdrop(Canvas& c);
    void _draw_item(Canvas& c, const std::string& id);
    void _draw_shelf(Canvas& c);
};
