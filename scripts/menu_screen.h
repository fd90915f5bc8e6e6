// The machine menu, the game's home screen: one card per machine with its
// picture, three stuffies, name, tagline and progress, a padlock on locked
// machines, the "My Collection" button, the turn-timer row and the music
// toggle. It keeps no game state beyond its cards' animation and their lock
// state at the last refresh; everything shown comes from the catalogue, the
// collection and the game root.
#pragma once

#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/thumbnails.h"
#include "ui/ui.h"

class Game;
struct Machine;

class MenuScreen : public ui::Widget {
public:
    static constexpr Vec2 VIEW{1280, 720};
    static constexpr Vec2 CARD{194, 196};
    static constexpr float CARD_Y = 146.0f;
    static constexpr int COLS = 6;
    static constexpr Vec2 THUMB{84, 124};
    // A card's stuffie icon, and the icons' order among the machine's types.
    static constexpr Vec2 ICON{34, 42};
    static constexpr size_t ICON_ORDER[3] = {0, 2, 1};
    // Card pictures are kept at twice their view size: sharp up to a window
    // twice the view's size.
    static constexpr int thumb_px(float view_units) { return int(view_units * 2); }
    // What a card asks the texture cache for, in the order it shows them:
    // its backdrop (only the part that shows), then its three icons (the
    // asset tools make these copies).
    static std::vector<ThumbRequest> card_pictures(const Machine& m);
    static constexpr float TEXT_X = 94.0f;
    static constexpr float ROW_GAP = 12.0f;

    struct Card {
        ui::Button* btn = nullptr;
        std::string id;
        ui::Label* name = nullptr;
        ui::Label* prog = nullptr;
        ui::Label* play = nullptr;
        ui::Widget* lock = nullptr;
        std::vector<ui::ImageWidget*> icons;
        ui::Label* badge = nullptr;
        bool locked = false;
        double shake = 0;
        Vec2 home;
    };

    Game* game = nullptr;
    std::vector<Card> cards;
    ui::Button* collection_btn = nullptr;
    ui::Button* music_btn = nullptr;
    ui::Widget* timer_row = nullptr;
    double t = 0;
    TexturePtr bg_tex;

    // ---- the secret code box ----
    // A grown-up's dialog over the menu: a masked field, a message line and
    // "Close", "Keyboard" (web on touch only) and "OK" ("See them!" once a
    // code was accepted). While it is open nothing of the menu beneath it
    // reacts, and keyboard and gamepad focus stay inside it.
    static constexpr Color CODE_HINT{0.75f, 0.9f, 1.0f};
    static constexpr Color CODE_SUCCESS{0.6f, 1.0f, 0.55f};
    static constexpr Color CODE_RETRY{1.0f, 0.75f, 0.4f};
    ui::Button* code_btn = nullptr;
    ui::Widget* code_panel = nullptr;
    ui::TextField* code_edit = nullptr;
    ui::Button* code_close = nullptr;
    ui::Button* code_phone = nullptr;
    ui::Button* code_ok = nullptr;
    ui::Label* code_msg = nullptr;
    bool code_done = false;  // a code was accepted since the box opened

    void open_code_box();
    void close_code_box();
    bool is_code_box_open() const;
    // Tries the field's text; after an accepted code, leaves for the room.
    bool submit_code();
    // Asks for the code through the browser's own prompt (web only).
    void _web_prompt();
    static bool _web_touch();
    // A centred label that lets pointers through.
    static ui::Label* _label(ui::Widget* parent, const Rect& r, const std::string& text, float size,
                             Color col, Color outline, bool wrap);

    void setup(Game& g);
    void refresh();
    void focus_machine(const std::string& id);
    ui::Button* card_for(const std::string& id) const;
    bool is_locked(const std::string& id) const;
    void _on_card(const std::string& id);
    const Card* card_record(const std::string& id) const;

    // The name's font size by its length in characters.
    static int name_font_size(const std::string& name);
    // The subtitle's text and fill colour for the game root's news and `t`.
    std::string subtitle_text() const;
    Color subtitle_color() const;

    void update(double delta) override;
    void draw_self(Canvas& c) override;

private:
    void build_card(size_t i);
    void _build_music_toggle();
    void set_focus_neighbours();
    void draw_padlock(const Card& card, Canvas& c) const;
    void draw_music_icon(ui::Widget& b, Canvas& c) const;
    ui::Panel* code_frame_ = nullptr;  // the box's panel inside code_panel
    void _build_code_box();
    ui::Button* _code_button(const std::string& text, Color col, Vec2 pos, Vec2 sz);
    void set_code_focus_neighbours();
    void _draw_key(ui::Widget& b, Canvas& c) const;
};
