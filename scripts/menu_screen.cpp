/*
 * Builds and runs the main menu: a grid of machine cards, a collection button, a timer row, a
 * music toggle and a code box that dims the rest. setup() creates the widgets once, in drawing
 * order; refresh() fills in what depends on the player's progress, and update() eases, shakes and
 * pulses the cards frame by frame. A card press goes through _on_card() to Game, and a refused
 * start shakes the card. The code box carries one bit of state, code_done, which turns its OK
 * button from checking the code into leaving for the collection.
 */
#include "scripts/menu_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/format.h"
#include "engine/texture_cache.h"
#include "engine/web.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/look.h"
#include "scripts/machines.h"

namespace {

// A centred label that lets pointers through to the card beneath it.
ui::Label* card_label(ui::Widget* parent, const Rect& r, const std::string& text, float size,
                      Color col, Color outline, bool wrap) {
    auto* l = parent->add_new<ui::Label>(text, size);
    l->set_rect(r);
    l->mouse_filter = ui::MouseFilter::IGNORE;
    l->h_align = ui::HAlign::CENTER;
    l->v_align = ui::VAlign::CENTER;
    l->autowrap = wrap;
    l->look.color = col;
    if (outline.a > 0) {
        l->look.outline_size = 8;
        l->look.outline = outline;
    }
    return l;
}

// The four looks of a card in its machine's colour.
void style_card(ui::Button* b, Color col) {
    const Color base(0.14f, 0.05f, 0.24f, 0.92f);
    const Color fill = base.lerp(col.darkened(0.6f), 0.35f);
    // `lit` marks focus or hover: a white rim of 6 in place of the machine's colour at 4, and a
    // wider, stronger glow.
    auto look = [&](Color bg, bool lit, bool draw_fill) {
        ui::StyleBox s;
        s.box.bg = bg;
        s.box.draw_center = draw_fill;
        s.box.radius = 24;
        s.box.border_width = lit ? 6.0f : 4.0f;
        s.box.border = lit ? Color::white() : col;
        s.box.shadow = col.with_alpha(lit ? 0.75f : 0.4f);
        s.box.shadow_size = lit ? 26.0f : 12.0f;
        return s;
    };
    b->style_normal = look(fill, false, true);
    b->style_hover = look(fill, true, true);
    b->style_pressed = look(fill.darkened(0.2f), false, true);
    // The focus look lies over the state's look. The canvas draws a glow as
    // the whole box's shape, so a fill-less focus look would wash the card in
    // its colour; it repeats the state's fill instead (kept in step by
    // update), which looks the same as border and glow alone.
    b->style_focus = look(fill, true, true);
}

}  // namespace

// Steps the size down as names grow: "Dino Dig" has 8 characters and gets 19, "Superheroes" has 11
// and gets 17, "Holiday Wonderland" has 18 and gets 16.
int MenuScreen::name_font_size(const std::string& name) {
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    const auto chars = std::count_if(name.begin(), name.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    });
    if (chars <= 10) return 19;
    if (chars <= 12) return 17;
    return 16;
}

// Has to come before any other use of the menu, because the button handlers use `game` without a
// test. Children added later lie over earlier ones, so the order of the calls counts. The cards
// come out without progress texts or locks until refresh() runs.
void MenuScreen::setup(Game& g) {
    game = &g;
    set_rect({0, 0, VIEW.x, VIEW.y});
    mouse_filter = ui::MouseFilter::STOP;
    name = "menu";
    // The backdrop and every card's pictures decode side by side on the
    // loader threads and come in a few frames after the menu first shows
    // (on the web they may still be on their way); each is kept only at the
    // size the menu shows it.
    bg_tex = TextureCache::shared().get_later("assets/intro_frames/f20.jpg");

    for (size_t i = 0; i < machines::all().size(); ++i) build_card(i);

    collection_btn = add_new<ui::Button>("My Collection", 34);
    collection_btn->name = "my_collection";
    collection_btn->set_rect({470, 572, 340, 74});
    collection_btn->focus_mode = ui::FocusMode::ALL;
    look::style_button(collection_btn, Color(1.0f, 0.65f, 0.15f), 37, 0.95f);
    collection_btn->pressed.connect([this] { game->show_collection(); });

    auto* col = add_new<ui::Column>(2);
    col->name = "menu_timer_row";
    col->set_rect({830, 566, 420, 90});
    col->scale = {0.8f, 0.8f};
    timer_row = col;
    game->build_timer_row(col);

    // Before the music toggle, so the toggle stays usable above the dimming.
    _build_code_box();

    _build_music_toggle();
    // Last, because the links need every card and collection_btn to exist.
    set_focus_neighbours();
}

// Entry 0 is the backdrop and entries 1 to 3 are the icons; build_card() picks them by that
// position.
std::vector<ThumbRequest> MenuScreen::card_pictures(const Machine& m) {
    // The backdrop, then the three icons (none for a machine without types).
    std::vector<ThumbRequest> out{{m.bg, thumb_px(THUMB.x), thumb_px(THUMB.y), true}};
    // The remainder wraps the wanted position for a short list: with 3 types, position 4 would
    // show type 1. Testing for empty types first keeps the remainder from dividing by zero.
    for (int k = 0; k < 3 && !m.types.empty(); ++k)
        out.push_back({m.types[ICON_ORDER[k] % m.types.size()].tex, thumb_px(ICON.x),
                       thumb_px(ICON.y)});
    return out;
}

// Children go in from back to front: pictures, texts, the padlock's veil, then the badge, so the
// veil covers what came before it and the badge stays on top.
void MenuScreen::build_card(size_t i) {
    const Machine& m = machines::all()[i];
    // The width left between two margins of 30 is shared by the COLS - 1 gaps, so COLS must be at
    // least 2. Card i sits in column i % COLS and row i / COLS.
    const float gap = (VIEW.x - 60 - CARD.x * COLS) / (COLS - 1);
    const Vec2 home{30 + float(i % COLS) * (CARD.x + gap),
                    CARD_Y + float(i / COLS) * (CARD.y + ROW_GAP)};

    Card card;
    card.id = m.id;
    card.home = home;
    auto* b = add_new<ui::Button>("", 24);
    b->name = "card_" + m.id;
    b->set_rect({home, CARD});
    b->focus_mode = ui::FocusMode::ALL;
    b->clip_contents = true;
    // Lets update() grow the card from its middle instead of its top left corner.
    b->pivot = CARD / 2;
    style_card(b, m.neon);
    const std::string id = m.id;
    b->pressed.connect([this, id] { _on_card(id); });
    card.btn = b;

    TextureCache& pictures = TextureCache::shared();
    const std::vector<ThumbRequest> wanted = card_pictures(m);
    // Gives null past the end of the list, so a machine without types gets three empty icon
    // widgets and no read out of range.
    auto later = [&](size_t k) {
        return k < wanted.size() ? pictures.get_later(wanted[k]) : nullptr;
    };
    auto* pic = b->add_new<ui::ImageWidget>(later(0), ui::Stretch::COVER);
    pic->set_rect({8, 10, THUMB.x, THUMB.y});

    for (int k = 0; k < 3; ++k) {
        auto* icon = b->add_new<ui::ImageWidget>(later(size_t(k) + 1), ui::Stretch::FIT);
        icon->set_rect({4 + 27.0f * float(k), 92, ICON.x, ICON.y});
        card.icons.push_back(icon);
    }

    card.name = card_label(b, {TEXT_X, 4, 94, 76}, m.name, float(name_font_size(m.name)), m.accent,
                           m.neon.darkened(0.55f), true);
    card_label(b, {TEXT_X, 80, 94, 54}, m.tagline, 12, Color(1, 1, 1, 0.9f), Color::transparent(),
               true);
    card.prog = card_label(b, {6, 136, 182, 24}, "", 16, Color(1, 0.9f, 0.55f),
                           Color(0.25f, 0.05f, 0.3f), false);
    card.play =
        card_label(b, {10, 158, 174, 32}, "PLAY", 24, Color::white(), m.neon.darkened(0.5f), false);

    auto* lock = b->add_new<ui::Widget>();
    lock->set_rect({0, 0, CARD.x, CARD.y});
    lock->mouse_filter = ui::MouseFilter::IGNORE;
    // The drawing handler keeps an index, not a reference, because push_back() may move the
    // records while later cards are built. The present size is this card's future index, as the
    // record is appended at the end.
    const size_t index = cards.size();
    lock->on_draw = [this, index](ui::Widget&, Canvas& c) { draw_padlock(cards[index], c); };
    card.lock = lock;

    card.badge =
        card_label(b, {12, 8, 70, 28}, "NEW!", 22, Color(1, 1, 0.6f), Color(1, 0.3f, 0.6f), false);
    card.badge->pivot = {35, 14};
    card.badge->hide();

    cards.push_back(card);
}

// draw_music_icon() asks the game for the state at every draw, so the press only flips the setting
// and no flag is kept here. Without a focus mode the arrow keys pass the button by.
void MenuScreen::_build_music_toggle() {
    music_btn = add_new<ui::Button>("", 24);
    music_btn->name = "music_toggle";
    music_btn->set_rect({1118, 18, 66, 66});
    music_btn->focus_mode = ui::FocusMode::NONE;
    music_btn->tooltip = "Music on / off";
    look::style_button(music_btn, Color(0.35f, 0.8f, 1.0f), 33, 0.9f);
    music_btn->on_draw = [this](ui::Widget& w, Canvas& c) { draw_music_icon(w, c); };
    music_btn->pressed.connect([this] { game->set_music_on(!game->music_on()); });
}

// Left and right run through all cards as one ring, across the rows: with eleven cards, left of
// card 0 is card 10. Down from a card with none beneath it leads to the collection button, and up
// from the top row stays put.
void MenuScreen::set_focus_neighbours() {
    const int n = int(cards.size());
    // Without cards, min(COLS, n - 1) below would give the index -1.
    if (n == 0) return;
    for (int i = 0; i < n; ++i) {
        ui::Button* b = cards[size_t(i)].btn;
        // Adding n first matters because % keeps the sign in C++: -1 % 11 is -1, but (-1 + 11) %
        // 11 is 10.
        b->set_focus_neighbor(ui::Side::LEFT, cards[size_t((i - 1 + n) % n)].btn);
        b->set_focus_neighbor(ui::Side::RIGHT, cards[size_t((i + 1) % n)].btn);
        b->set_focus_neighbor(ui::Side::BOTTOM,
                              i + COLS < n ? cards[size_t(i + COLS)].btn : collection_btn);
        b->set_focus_neighbor(ui::Side::TOP, i >= COLS ? cards[size_t(i - COLS)].btn : b);
    }
    collection_btn->set_focus_neighbor(ui::Side::TOP, cards[size_t(std::min(COLS, n - 1))].btn);
    collection_btn->set_focus_neighbor(ui::Side::BOTTOM, collection_btn);
}

// The labels keep the text last set, so this has to run again after progress changes. Without a
// collection every card counts as open, with nothing collected.
void MenuScreen::refresh() {
    const Collection* coll = game ? game->collection() : nullptr;
    for (Card& card : cards) {
        const Machine& m = machines::get_machine(card.id);
        card.locked = coll ? !coll->is_machine_unlocked(card.id) : false;
        const int owned = coll ? coll->machine_progress(card.id) : 0;
        // An advanced card counts up, as in "1/3 superheroes won"; the other locked ones count
        // down the total wins still missing.
        if (card.locked && machines::is_advanced(card.id)) {
            const std::string label =
                m.unlock_label.empty() ? std::string("stuffies") : m.unlock_label;
            char buf[256];
            std::snprintf(buf, sizeof buf, "%d/%d %s won",
                          int(coll ? coll->advanced_progress(card.id) : 0), machines::ADVANCED_WINS,
                          label.c_str());
            card.prog->set_text(buf);
            card.play->set_text("LOCKED");
        } else if (card.locked) {
            card.prog->set_text(
                format("Win %d more to unlock!", coll ? int(coll->wins_to_unlock()) : 0));
            card.play->set_text("LOCKED");
        } else {
            card.prog->set_text(format("Collected %d / %d", owned, int(m.types.size())));
            card.play->set_text("PLAY");
        }
        // For a machine that can start out locked, is open now and has given nothing yet; classic,
        // open from the start, never shows it.
        card.badge->set_visible(!card.locked && machines::is_unlockable(card.id) && owned == 0);
        const Color tint = card.locked ? Color(0.05f, 0.02f, 0.1f, 0.9f) : Color::white();
        for (ui::ImageWidget* icon : card.icons) icon->tint = tint;
    }
    collection_btn->set_text(
        format("My Collection (%lld)", coll ? static_cast<long long>(coll->total()) : 0LL));
}

// An id without a card falls back to the first card, so keys and pads still have a starting point.
void MenuScreen::focus_machine(const std::string& id) {
    if (ui::Button* b = card_for(id)) {
        b->grab_focus();
    } else if (!cards.empty()) {
        cards.front().btn->grab_focus();
    }
}

ui::Button* MenuScreen::card_for(const std::string& id) const {
    const Card* c = card_record(id);
    return c ? c->btn : nullptr;
}

const MenuScreen::Card* MenuScreen::card_record(const std::string& id) const {
    for (const Card& c : cards)
        if (c.id == id) return &c;
    return nullptr;
}

// Tells what the last refresh() found, not the collection's present state; an unknown id counts as
// not locked.
bool MenuScreen::is_locked(const std::string& id) const {
    const Card* c = card_record(id);
    return c && c->locked;
}

// Game decides, not card.locked, so an outdated flag cannot block a start. On refusal the shake is
// set to 0.45, which update() runs down to zero.
void MenuScreen::_on_card(const std::string& id) {
    if (game->start_machine(id)) return;
    for (Card& c : cards)
        if (c.id == id) c.shake = 0.45;
}

void MenuScreen::update(double delta) {
    t += delta;
    // Whatever took the focus, keys and pads keep working inside the open box.
    if (is_code_box_open() && layer() && !ui::is_ancestor_of(code_panel, layer()->focus_owner()))
        (code_done ? static_cast<ui::Widget*>(code_ok) : code_edit)->grab_focus();
    // Share of the remaining way covered in this frame. A delta of 0.016 gives 0.16, taking a
    // scale of 1.0 on its way to 1.04 to 1.0064; the cap at 1 keeps a long frame from
    // overshooting.
    const float step = float(std::min(1.0, delta * 10));
    for (Card& c : cards) {
        ui::Button* b = c.btn;
        const float target = (b->has_focus() || b->is_hovered()) ? 1.04f : 1.0f;
        b->scale.x += (target - b->scale.x) * step;
        // Settled within a fifth of a pixel: it stops, so its box is a kept picture again.
        if (std::fabs(target - b->scale.x) < 1e-3f) b->scale.x = target;
        b->scale.y = b->scale.x;
        b->style_focus.box.bg = b->current_look() == ui::Button::Look::PRESSED
                                    ? b->style_pressed.box.bg
                                    : b->style_normal.box.bg;
        c.shake = std::max(0.0, c.shake - delta);
        // Reckoned from home each time, so offsets never add up. The swing shrinks with the time
        // left: up to 10 at shake 0.45, up to 5 at 0.225, and exactly home at 0.
        b->set_position(c.home + Vec2{float(std::sin(60 * t) * 10 * c.shake / 0.45), 0});
        const float pulse = 1 + 0.08f * float(std::sin(5 * t));
        c.badge->scale = {pulse, pulse};
    }
}

// News goes before the standing prompt, and an opened advanced machine before the three further
// ones; only the first entry of the list is named. subtitle_color() tests in the same order and
// has to be kept in step.
std::string MenuScreen::subtitle_text() const {
    if (game && !game->round().adv_news_menu().empty()) {
        const Machine& m = machines::get_machine(game->round().adv_news_menu().front());
        return "UNLOCKED: " + m.name + "!";
    }
    if (game && game->round().unlock_news()) return "3 NEW MACHINES UNLOCKED!";
    return "Pick a claw machine!";
}

Color MenuScreen::subtitle_color() const {
    const float pulse = 0.5f + 0.5f * float(std::sin(2 * t));
    if (game && !game->round().adv_news_menu().empty())
        return Color(1, 0.9f, 0.3f).lerp(Color(1, 1, 0.8f), pulse);
    if (game && game->round().unlock_news()) return Color(1, 0.95f, 0.4f).lerp(Color(1, 0.6f, 0.9f), pulse);
    return {0.6f, 0.95f, 1.0f};
}

void MenuScreen::draw_self(Canvas& c) {
    // Darkened and washed violet, kept as one picture by the canvas.
    const Color wash(0.1f, 0.03f, 0.16f, 0.55f);
    // (A picture still decoding has no pixels yet.)
    if (bg_tex && bg_tex->loaded() && bg_tex->width() > 0)
        c.draw_texture_washed(bg_tex, {0, 0, VIEW.x, VIEW.y}, wash, Color(0.45f, 0.35f, 0.55f));
    else  // over nothing but black: the wash's own colour, with nothing to blend
        c.draw_rect({0, 0, VIEW.x, VIEW.y},
                    Color(wash.r * wash.a, wash.g * wash.a, wash.b * wash.a));
    const FontPtr& f = get_font();
    if (!f) return;
    auto centred = [&](const std::string& text, float baseline, float size, Color fill,
                       float outline, Color outline_col) {
        const float w = f->measure(text, size).x;
        c.draw_text(*f, {(VIEW.x - w) / 2, baseline}, text, size, fill, outline, outline_col);
    };
    const float pulse = 0.5f + 0.5f * float(std::sin(2 * t));
    centred("Grabbleton", 82, 68, Color(1, 0.95f, 0.6f).lerp(Color::white(), 0.3f * pulse), 18,
            Color(0.75f, 0.1f, 0.5f));
    centred(subtitle_text(), 126, 32, subtitle_color(), 10, Color(0.1f, 0.3f, 0.6f));
}

// Coordinates are the card's own, since the lock widget spans the whole card. Unlocked cards draw
// nothing, so refresh() only has to set card.locked.
void MenuScreen::draw_padlock(const Card& card, Canvas& c) const {
    if (!card.locked) return;
    BoxStyle veil;
    veil.bg = Color(0.05f, 0.0f, 0.1f, 0.6f);
    veil.radius = 18;
    // Ends at y 136, where the progress label begins, so the win count and "LOCKED" are not
    // dimmed.
    c.draw_style_box({6, 6, 182, 130}, veil);
    const Color brown(0.35f, 0.18f, 0.02f);
    // With y pointing down, PI to 2 PI is the upper half circle. Its ends at y 56 vanish behind
    // the body, which starts at 54.
    c.draw_arc({58, 56}, 17, PI, 2 * PI, 24, Color(0.78f, 0.8f, 0.85f), 7);
    BoxStyle body;
    body.bg = Color(1.0f, 0.78f, 0.2f);
    body.radius = 8;
    body.border_width = 3;
    body.border = brown;
    c.draw_style_box({32, 54, 52, 42}, body);
    c.draw_circle({58, 71}, 6, brown);
    c.draw_rect({55.5f, 71, 5, 12}, brown);
}

void MenuScreen::draw_music_icon(ui::Widget& b, Canvas& c) const {
    const Vec2 ctr = b.size() / 2;
    const Color ink(0.05f, 0.15f, 0.4f);
    const Vec2 h1 = ctr + Vec2{-9, 10}, h2 = ctr + Vec2{9, 7};
    c.draw_circle(h1, 7, ink);
    c.draw_circle(h2, 7, ink);
    const Vec2 s1{h1.x + 5, h1.y}, s2{h2.x + 5, h2.y};
    const float top1 = h1.y - 24, top2 = h2.y - 24;
    c.draw_line(s1, {s1.x, top1}, ink, 4);
    c.draw_line(s2, {s2.x, top2}, ink, 4);
    c.draw_line({s1.x - 2, top1 + 1}, {s2.x + 2, top2 + 1}, ink, 6);
    if (game && !game->music_on())
        c.draw_line(ctr + Vec2{-22, -22}, ctr + Vec2{22, 22}, Color(0.95f, 0.15f, 0.2f), 6);
}

// ---- the secret code box ----------------------------------------------------

namespace {

// The code field shows its masked text centred; the toolkit's field keeps
// text at the left.
class CodeField : public ui::TextField {
public:
    // Typing restarts the blink, so the caret shows right after each change.
    explicit CodeField(float size) : ui::TextField(size) {
        text_changed.connect([this](const std::string&) { caret_t_ = 0; });
    }
    void update(double delta) override {
        caret_t_ += delta;
        ui::TextField::update(delta);
    }
    void on_focus_changed(bool focused) override {
        caret_t_ = 0;
        ui::TextField::on_focus_changed(focused);
    }
    // Replaces the base drawing without calling it, so frame, text, placeholder and caret all have
    // to be painted here.
    void draw_self(Canvas& c) override {
        const Rect r({0, 0}, size());
        const bool focused = has_focus();
        const ui::StyleBox& st = focused ? style_focus : style_normal;
        st.draw(c, r);
        const Font* f = get_font().get();
        if (!f) return;
        const Rect content = st.content_rect(r);
        const std::string shown = shown_text();
        c.push_clip(global_rect());
        float caret_x = 0;
        if (shown.empty()) {
            ui::TextLook ph;
            ph.color = placeholder_color;
            draw_text_block(c, f, {placeholder}, content, font_size, ph, ui::HAlign::CENTER,
                            ui::VAlign::CENTER);
            // Before the placeholder, where the first character will appear.
            const float pw = placeholder.empty() ? 0 : f->measure(placeholder, font_size).x;
            caret_x = content.x + (content.w - pw) / 2 - 6;
        } else {
            draw_text_block(c, f, {shown}, content, font_size, look, ui::HAlign::CENTER,
                            ui::VAlign::CENTER);
            // With content starting at x 20 and 100 wide and text 40 wide, the text ends at 90 and
            // the caret stands at 93.
            caret_x = content.x + (content.w + f->measure(shown, font_size).x) / 2 + 3;
        }
        // On for 0.6 of every 1.0 and off for the rest; a reset of caret_t_ to 0 therefore starts
        // with the caret visible.
        if (focused && std::fmod(caret_t_, 1.0) < 0.6) {
            const float lh = f->line_height(font_size);
            const float y = content.y + (content.h - lh) / 2;
            c.draw_rect({caret_x, y + lh * 0.1f, 3, lh * 0.8f}, caret_color);
        }
        c.pop_clip();
    }

private:
    double caret_t_ = 0;
};

constexpr Color KEY_GOLD{1.0f, 0.75f, 0.2f};
constexpr Color CODE_VIOLET{0.2f, 0.05f, 0.3f};
constexpr Vec2 CODE_PANEL_POS{330, 150};
constexpr Vec2 CODE_PANEL_SIZE{620, 350};

}  // namespace

ui::Label* MenuScreen::_label(ui::Widget* parent, const Rect& r, const std::string& text,
                              float size, Color col, Color outline, bool wrap) {
    return card_label(parent, r, text, size, col, outline, wrap);
}

// Runs once from setup(); opening and closing only reset and show or hide the box. Everything in
// it hangs under code_panel, so hiding that one widget hides it all.
void MenuScreen::_build_code_box() {
    code_btn = add_new<ui::Button>("", 24);
    code_btn->name = "secret_code";
    code_btn->set_rect({1196, 18, 66, 66});
    code_btn->focus_mode = ui::FocusMode::NONE;  // a grown-up reaches it by pointer
    code_btn->tooltip = "Secret code";
    look::style_button(code_btn, KEY_GOLD, 33, 0.9f);
    code_btn->on_draw = [this](ui::Widget& w, Canvas& c) { _draw_key(w, c); };
    code_btn->pressed.connect([this] { open_code_box(); });

    // Over the whole view and catching every pointer, so no card beneath it
    // can be pressed while it is open.
    code_panel = add_new<ui::Widget>();
    code_panel->name = "code_box";
    code_panel->set_rect({0, 0, VIEW.x, VIEW.y});
    code_panel->mouse_filter = ui::MouseFilter::STOP;
    auto* dim = code_panel->add_new<ui::ColorRect>(Color(0.05f, 0.0f, 0.1f, 0.7f));
    dim->set_rect({0, 0, VIEW.x, VIEW.y});
    dim->mouse_filter = ui::MouseFilter::STOP;

    ui::StyleBox look;
    look.box.bg = Color(0.2f, 0.07f, 0.32f, 0.97f);
    look.box.radius = 30;
    look.box.border_width = 6;
    look.box.border = KEY_GOLD;
    look.box.shadow = Color(1.0f, 0.55f, 0.15f, 0.5f);
    look.box.shadow_size = 24;
    auto* panel = code_panel->add_new<ui::Panel>(look);
    // Must be set before the first _code_button(), which adds its button to this frame.
    code_frame_ = panel;
    panel->name = "code_panel";
    panel->set_rect({CODE_PANEL_POS, CODE_PANEL_SIZE});

    auto* title = _label(panel, {0, 18, CODE_PANEL_SIZE.x, 56}, "Secret Code", 44,
                         Color(1, 0.92f, 0.5f), Color(0.6f, 0.1f, 0.45f), false);
    title->font = game->font();

    auto* edit = panel->add_new<CodeField>(38);
    code_edit = edit;
    edit->name = "code_edit";
    edit->set_rect({50, 90, 520, 76});
    edit->font = game->font();
    edit->placeholder = "Type the secret code";
    edit->max_length = 24;
    edit->secret = true;
    // The bullet masks the text only if the font can draw it; otherwise the field's default mask
    // stays.
    if (game->font() && game->font()->has_glyphs("\u2022")) edit->mask_char = "\u2022";
    edit->look.color = CODE_VIOLET;
    edit->placeholder_color = Color(0.45f, 0.35f, 0.55f, 0.6f);
    edit->caret_color = CODE_VIOLET;
    ui::StyleBox field = ui::StyleBox::flat(Color::white(), 18);
    field.box.border_width = 4;
    field.box.border = Color(0.4f, 0.8f, 1.0f);
    field.margin_left = field.margin_right = 16;
    edit->style_normal = edit->style_focus = field;
    edit->text_submitted.connect([this](const std::string&) { submit_code(); });

    code_close = _code_button("Close", Color(0.2f, 0.7f, 1.0f), {50, 190}, {160, 70});
    code_close->name = "code_close";
    code_close->pressed.connect([this] { close_code_box(); });
    code_phone = _code_button("Keyboard", Color(0.75f, 0.45f, 1.0f), {230, 190}, {160, 70});
    code_phone->name = "code_keyboard";
    code_phone->pressed.connect([this] { _web_prompt(); });
    code_phone->set_visible(_web_touch());
    code_ok = _code_button("OK", Color(0.3f, 0.85f, 0.35f), {410, 190}, {160, 70});
    code_ok->name = "code_ok";
    code_ok->pressed.connect([this] { submit_code(); });

    code_msg =
        _label(panel, {10, 276, 600, 56}, "", 28, Color::white(), Color(0.3f, 0.05f, 0.35f), true);
    code_msg->name = "code_msg";
    code_msg->font = game->font();

    set_code_focus_neighbours();
    code_panel->hide();
}

ui::Button* MenuScreen::_code_button(const std::string& text, Color col, Vec2 pos, Vec2 sz) {
    auto* b = code_frame_->add_new<ui::Button>(text, 30);
    b->set_rect({pos, sz});
    b->focus_mode = ui::FocusMode::ALL;
    b->font = game->font();
    look::style_button(b, col, 26, 0.95f);
    return b;
}

// Runs again at each opening because the keyboard button may be shown or hidden. The row skips a
// hidden one, so Close then links straight to OK, and a button at either end links to itself so
// the focus stays.
void MenuScreen::set_code_focus_neighbours() {
    // Explicit on every side, so no arrow ever finds a card beneath the box.
    const bool phone = code_phone->visible();
    code_edit->set_focus_neighbor(ui::Side::TOP, code_edit);
    code_edit->set_focus_neighbor(ui::Side::BOTTOM, code_ok);
    code_edit->set_focus_neighbor(ui::Side::LEFT, code_edit);
    code_edit->set_focus_neighbor(ui::Side::RIGHT, code_edit);
    ui::Button* row[3] = {code_close, phone ? code_phone : nullptr, code_ok};
    for (int i = 0; i < 3; ++i) {
        ui::Button* b = row[i];
        if (!b) continue;
        ui::Button* left = b;
        for (int j = i - 1; j >= 0; --j)
            if (row[j]) {
                left = row[j];
                break;
            }
        ui::Button* right = b;
        for (int j = i + 1; j < 3; ++j)
            if (row[j]) {
                right = row[j];
                break;
            }
        b->set_focus_neighbor(ui::Side::LEFT, left);
        b->set_focus_neighbor(ui::Side::RIGHT, right);
        b->set_focus_neighbor(ui::Side::TOP, code_edit);
        b->set_focus_neighbor(ui::Side::BOTTOM, b);
    }
}

bool MenuScreen::_web_touch() { return is_web() && web_has_touchscreen(); }

bool MenuScreen::is_code_box_open() const { return code_panel && code_panel->visible(); }

// Forgets an earlier success and empties the field before showing. The links are rebuilt after the
// keyboard button's visibility is settled, because they depend on it.
void MenuScreen::open_code_box() {
    if (!code_panel) return;
    code_done = false;
    code_edit->clear();
    code_msg->set_text("Ask a grown-up for the secret code!");
    code_msg->look.color = CODE_HINT;
    code_ok->set_text("OK");
    code_phone->set_visible(_web_touch());
    set_code_focus_neighbours();
    code_panel->show();
    // Focusing the field turns text input on, and with it an on-screen
    // keyboard where there is one.
    code_edit->grab_focus();
}

// refresh() is needed because an accepted code may have unlocked cards, and the focus moves to a
// card since the hidden box can no longer hold it.
void MenuScreen::close_code_box() {
    if (!code_panel) return;
    code_edit->release_focus();  // also hides an on-screen keyboard
    code_panel->hide();
    code_edit->clear();
    refresh();
    focus_machine("classic");
}

// Serves Enter in the field, the OK button and the browser prompt. After a success the same call
// checks nothing more: it closes the box, opens the collection and returns true.
bool MenuScreen::submit_code() {
    if (!code_panel || !game) return false;
    if (code_done) {
        close_code_box();
        game->show_collection();
        return true;
    }
    const bool ok = game->try_secret_code(code_edit->text());
    // Emptied whatever the outcome, so a retry starts blank and the code does not stay in the
    // field.
    code_edit->clear();
    if (ok) {
        // From here update() sends stray focus to the OK button instead of the field.
        code_done = true;
        code_msg->set_text("Secret code accepted! All stuffies unlocked!");
        code_msg->look.color = CODE_SUCCESS;
        code_ok->set_text("See them!");
        code_edit->release_focus();
        code_ok->grab_focus();  // the next confirming press leaves for the room
    } else {
        code_msg->set_text("Oops, try again!");
        code_msg->look.color = CODE_RETRY;
        code_edit->grab_focus();
    }
    return ok;
}

// normalise_code() serves only to see whether anything was typed; the answer itself goes through
// the field to submit_code(), just like typed text.
void MenuScreen::_web_prompt() {
    if (!is_web() || !code_edit) return;
    const std::string answer = web_prompt("Type the secret code:");
    // A cancelled or blank answer changes nothing.
    if (Game::normalise_code(answer).empty()) return;
    code_edit->set_text(answer);
    submit_code();
}

void MenuScreen::_draw_key(ui::Widget& b, Canvas& c) const {
    // A key lying on its diagonal: the ring up left, the shaft to the lower
    // right with two teeth hanging off it.
    const Vec2 ctr = b.size() / 2;
    const Color ink(0.35f, 0.18f, 0.02f);
    const Vec2 ring = ctr + Vec2{-9, -9};
    // Unit vectors at right angles, 0.7071 being 1 / sqrt(2), so the factors below are plain
    // distances.
    const Vec2 along{0.7071f, 0.7071f}, side{-0.7071f, 0.7071f};
    c.draw_arc(ring, 10, 0, 2 * PI, 32, ink, 5);
    const Vec2 start = ring + along * 12.0f, tip = ctr + Vec2{17, 17};
    c.draw_line(start, tip, ink, 6);
    // Teeth of two lengths, well apart, so it reads as a key and not a lens.
    const struct { float at, len; } teeth[2] = {{0.45f, 8}, {0.9f, 11}};
    for (const auto& tooth : teeth) {
        // `at` is a share of the shaft: 0.45 sets the short tooth just before the middle, 0.9 the
        // longer one near the tip.
        const Vec2 base = start + (tip - start) * tooth.at;
        c.draw_line(base, base + side * tooth.len, ink, 5);
    }
}
