#include "scripts/menu_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/machines.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

std::string fmt(const char* f, int a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}
std::string fmt2(const char* f, int a, int b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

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

int MenuScreen::name_font_size(const std::string& name) {
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    const auto chars = std::count_if(name.begin(), name.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    });
    if (chars <= 10) return 19;
    if (chars <= 12) return 17;
    return 16;
}

void MenuScreen::setup(Game& g) {
    game = &g;
    set_rect({0, 0, VIEW.x, VIEW.y});
    mouse_filter = ui::MouseFilter::STOP;
    name = "menu";
    bg_tex = load_texture("assets/intro_frames/f20.jpg");
    if (!bg_tex->loaded()) bg_tex = nullptr;

    for (size_t i = 0; i < machines::all().size(); ++i) _build_card(i);

    collection_btn = add_new<ui::Button>("My Collection", 34);
    collection_btn->name = "my_collection";
    collection_btn->set_rect({470, 572, 340, 74});
    collection_btn->focus_mode = ui::FocusMode::ALL;
    Game::_style_button(collection_btn, Color(1.0f, 0.65f, 0.15f), 37, 0.95f);
    collection_btn->pressed.connect([this] { game->show_collection(); });

    auto* col = add_new<ui::Column>(2);
    col->name = "menu_timer_row";
    col->set_rect({830, 566, 420, 90});
    col->scale = {0.8f, 0.8f};
    timer_row = col;
    game->_build_timer_row(col);

    // The secret-code key button and its box go here, between the timer row
    // and the music toggle, so the toggle stays above the box's dimming.

    _build_music_toggle();
    _set_focus_neighbours();
}

void MenuScreen::_build_card(size_t i) {
    const Machine& m = machines::all()[i];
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
    b->pivot = CARD / 2;
    style_card(b, m.neon);
    const std::string id = m.id;
    b->pressed.connect([this, id] { _on_card(id); });
    card.btn = b;

    auto* pic = b->add_new<ui::ImageWidget>(load_texture(m.bg), ui::Stretch::COVER);
    pic->set_rect({8, 10, THUMB.x, THUMB.y});

    static const size_t ICON_ORDER[3] = {0, 2, 1};
    for (int k = 0; k < 3; ++k) {
        TexturePtr tex;
        if (!m.types.empty()) tex = load_texture(m.types[ICON_ORDER[k] % m.types.size()].tex);
        auto* icon = b->add_new<ui::ImageWidget>(tex, ui::Stretch::FIT);
        icon->set_rect({4 + 27.0f * float(k), 92, 34, 42});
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
    const size_t index = cards.size();
    lock->on_draw = [this, index](ui::Widget&, Canvas& c) { _draw_padlock(cards[index], c); };
    card.lock = lock;

    card.badge =
        card_label(b, {12, 8, 70, 28}, "NEW!", 22, Color(1, 1, 0.6f), Color(1, 0.3f, 0.6f), false);
    card.badge->pivot = {35, 14};
    card.badge->hide();

    cards.push_back(card);
}

void MenuScreen::_build_music_toggle() {
    music_btn = add_new<ui::Button>("", 24);
    music_btn->name = "music_toggle";
    music_btn->set_rect({1118, 18, 66, 66});
    music_btn->focus_mode = ui::FocusMode::NONE;
    music_btn->tooltip = "Music on / off";
    Game::_style_button(music_btn, Color(0.35f, 0.8f, 1.0f), 33, 0.9f);
    music_btn->on_draw = [this](ui::Widget& w, Canvas& c) { _draw_music_icon(w, c); };
    music_btn->pressed.connect([this] { game->set_music_on(!game->music_on); });
}

void MenuScreen::_set_focus_neighbours() {
    const int n = int(cards.size());
    if (n == 0) return;
    for (int i = 0; i < n; ++i) {
        ui::Button* b = cards[size_t(i)].btn;
        b->set_focus_neighbor(ui::Side::LEFT, cards[size_t((i - 1 + n) % n)].btn);
        b->set_focus_neighbor(ui::Side::RIGHT, cards[size_t((i + 1) % n)].btn);
        b->set_focus_neighbor(ui::Side::BOTTOM,
                              i + COLS < n ? cards[size_t(i + COLS)].btn : collection_btn);
        b->set_focus_neighbor(ui::Side::TOP, i >= COLS ? cards[size_t(i - COLS)].btn : b);
    }
    collection_btn->set_focus_neighbor(ui::Side::TOP, cards[size_t(std::min(COLS, n - 1))].btn);
    collection_btn->set_focus_neighbor(ui::Side::BOTTOM, collection_btn);
}

void MenuScreen::refresh() {
    const Collection* coll = game ? game->collection.get() : nullptr;
    for (Card& card : cards) {
        const Machine& m = machines::get_machine(card.id);
        card.locked = coll ? !coll->is_machine_unlocked(card.id) : false;
        const int owned = coll ? coll->machine_progress(card.id) : 0;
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
                fmt("Win %d more to unlock!", coll ? int(coll->wins_to_unlock()) : 0));
            card.play->set_text("LOCKED");
        } else {
            card.prog->set_text(fmt2("Collected %d / %d", owned, int(m.types.size())));
            card.play->set_text("PLAY");
        }
        card.badge->set_visible(!card.locked && machines::is_unlockable(card.id) && owned == 0);
        const Color tint = card.locked ? Color(0.05f, 0.02f, 0.1f, 0.9f) : Color::white();
        for (ui::ImageWidget* icon : card.icons) icon->tint = tint;
    }
    collection_btn->set_text(fmt("My Collection (%d)", coll ? int(coll->total()) : 0));
}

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

bool MenuScreen::is_locked(const std::string& id) const {
    const Card* c = card_record(id);
    return c && c->locked;
}

void MenuScreen::_on_card(const std::string& id) {
    if (game->start_machine(id)) return;
    for (Card& c : cards)
        if (c.id == id) c.shake = 0.45;
}

void MenuScreen::update(double delta) {
    t += delta;
    const float step = float(std::min(1.0, delta * 10));
    for (Card& c : cards) {
        ui::Button* b = c.btn;
        const float target = (b->has_focus() || b->is_hovered()) ? 1.04f : 1.0f;
        b->scale.x += (target - b->scale.x) * step;
        b->scale.y = b->scale.x;
        b->style_focus.box.bg = b->current_look() == ui::Button::Look::PRESSED
                                    ? b->style_pressed.box.bg
                                    : b->style_normal.box.bg;
        c.shake = std::max(0.0, c.shake - delta);
        b->set_position(c.home + Vec2{float(std::sin(60 * t) * 10 * c.shake / 0.45), 0});
        const float pulse = 1 + 0.08f * float(std::sin(5 * t));
        c.badge->scale = {pulse, pulse};
    }
}

std::string MenuScreen::subtitle_text() const {
    if (game && !game->adv_news_menu.empty()) {
        const Machine& m = machines::get_machine(game->adv_news_menu.front());
        return "UNLOCKED: " + m.name + "!";
    }
    if (game && game->unlock_news) return "3 NEW MACHINES UNLOCKED!";
    return "Pick a claw machine!";
}

Color MenuScreen::subtitle_color() const {
    const float pulse = 0.5f + 0.5f * float(std::sin(2 * t));
    if (game && !game->adv_news_menu.empty())
        return Color(1, 0.9f, 0.3f).lerp(Color(1, 1, 0.8f), pulse);
    if (game && game->unlock_news) return Color(1, 0.95f, 0.4f).lerp(Color(1, 0.6f, 0.9f), pulse);
    return {0.6f, 0.95f, 1.0f};
}

void MenuScreen::draw_self(Canvas& c) {
    if (bg_tex) c.draw_texture_rect(bg_tex, {0, 0, VIEW.x, VIEW.y}, Color(0.45f, 0.35f, 0.55f));
    c.draw_rect({0, 0, VIEW.x, VIEW.y}, Color(0.1f, 0.03f, 0.16f, 0.55f));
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

void MenuScreen::_draw_padlock(const Card& card, Canvas& c) const {
    if (!card.locked) return;
    BoxStyle veil;
    veil.bg = Color(0.05f, 0.0f, 0.1f, 0.6f);
    veil.radius = 18;
    c.draw_style_box({6, 6, 182, 130}, veil);
    const Color brown(0.35f, 0.18f, 0.02f);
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

void MenuScreen::_draw_music_icon(ui::Widget& b, Canvas& c) const {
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
    if (game && !game->music_on)
        c.draw_line(ctr + Vec2{-22, -22}, ctr + Vec2{22, 22}, Color(0.95f, 0.15f, 0.2f), 6);
}
