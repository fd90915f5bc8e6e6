/*
 * Runs the room where won stuffies are shown, moved and selected, with a shelf below for one
 * machine's types. Positions, counts and draw order live in the Collection; the screen itself
 * holds the selection, hover, drag, shelf and walk state. setup must come first, since the other
 * methods reach the collection through the game pointer it stores. Mouse events go through
 * gui_input to the press, drag and release methods, while keys and gamepad go through
 * unhandled_input and, for walking, update. Moves change the collection at once but unsaved; the
 * save follows when the move ends or the room is left.
 */
#include "scripts/collection_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input.h"
#include "engine/texture_cache.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/look.h"
#include "scripts/machines.h"

namespace {

const Color GOLD(1.0f, 0.85f, 0.25f);

}  // namespace

void CollectionScreen::setup(Game& g) {
    game = &g;
    name = "collection_room";
    // Covers the whole view from its origin; gui_input relies on this when it uses event positions
    // unconverted.
    set_rect({0, 0, VIEW.x, VIEW.y});
    mouse_filter = ui::MouseFilter::STOP;

    back_btn = add_new<ui::Button>("< Machines", 30);
    back_btn->name = "room_back";
    back_btn->set_rect({30, 18, 230, 66});
    // Keys and gamepad belong to the room (selection, walking, shelves):
    // none of its buttons takes focus.
    back_btn->focus_mode = ui::FocusMode::NONE;
    look::style_button(back_btn, Color(0.2f, 0.75f, 1.0f), 33, 0.95f);
    back_btn->pressed.connect([this] { leave(); });

    tidy_btn = add_new<ui::Button>("Tidy up", 30);
    tidy_btn->name = "room_tidy";
    tidy_btn->set_rect({1060, 18, 190, 66});
    tidy_btn->focus_mode = ui::FocusMode::NONE;
    look::style_button(tidy_btn, Color(0.75f, 0.45f, 1.0f), 33, 0.95f);
    tidy_btn->pressed.connect([this] {
        if (game->collection()) game->collection()->tidy();
    });

    const auto& all = machines::all();
    for (size_t i = 0; i < all.size(); ++i) {
        const Machine& m = all[i];
        auto* b = add_new<ui::Button>(m.short_.empty() ? m.name : m.short_, 15);
        b->name = "tab_" + m.id;
        // Tabs are 105 wide at a pitch of 109.5, which leaves a gap of 4.5: the eleventh (i = 10)
        // runs from 1135 to 1240.
        b->set_rect({40 + 109.5f * float(i), 520, 105, 46});
        b->focus_mode = ui::FocusMode::NONE;
        // The handler outlives this loop, so it captures its own copy of the id.
        const std::string id = m.id;
        b->pressed.connect([this, id] { set_shelf(id); });
        tabs.push_back({b, m.id});
    }
    // Has to follow the loop: set_shelf gives the tabs their style and reaches only those already
    // in the list.
    set_shelf(shelf_machine);
}

// Switches the shelf and restyles every tab, so the previously lit one dims again. setup passes
// shelf_machine itself as the id; the assignment then changes nothing and the comparison below
// still holds.
void CollectionScreen::set_shelf(const std::string& id) {
    shelf_machine = id;
    for (Tab& tab : tabs) {
        const Machine& m = machines::get_machine(tab.id);
        look::style_button(tab.btn, m.neon, 20, tab.id == id ? 1.0f : 0.45f);
    }
}

// Resets what a former visit left behind and selects the stuffie drawn on top, the last in draw
// order. With nothing owned the selection stays empty and the shelf keeps its machine.
void CollectionScreen::open() {
    dragging.clear();
    hover.clear();
    selected.clear();
    if (game->collection()) {
        auto order = game->collection()->draw_order();
        if (!order.empty()) selected = order.back();
    }
    // They decode side by side on the loader threads, not one after another
    // in the first frame.
    TextureCache::shared().prefetch(pictures());
    if (!selected.empty()) set_shelf(machines::machine_of(selected));
}

#ifndef __EMSCRIPTEN__  // (see GeometryCanvas::draw_ahead)
void CollectionScreen::draw_ahead(Canvas& c) {
    // Shown for this drawing only, behind the layer's back: nothing that
    // watches what is visible (focus, hover, input) may take it as shown.
    const bool was = visible_;
    visible_ = true;
    draw_tree(c);
    // Puts back the earlier value, not plain false, so a room already on show stays on show.
    visible_ = was;
}
#endif

// Lists pictures of owned types only. Shelf pictures of types not yet won are fetched by tex_for
// when first drawn.
std::vector<std::string> CollectionScreen::pictures() const {
    std::vector<std::string> paths;
    if (game->collection())
        for (const std::string& id : game->collection()->draw_order())
            if (const StuffieType& type = machines::find_type(id); !type.tex.empty())
                paths.push_back(type.tex);
    return paths;
}

// Remembers the answer per type id, a null one included, so a type without a picture is looked up
// once and not again in each frame.
TexturePtr CollectionScreen::tex_for(const std::string& id) {
    auto it = _tex.find(id);
    if (it != _tex.end()) return it->second;
    const StuffieType& type = machines::find_type(id);
    TexturePtr t = type.tex.empty() ? nullptr : TextureCache::shared().get(type.tex);
    _tex[id] = t;
    return t;
}

// Maps room coordinates to the view point of a stuffie's centre: (0, 0) gives (88, 154) and (1, 1)
// lies ROOM_W and ROOM_H further on. _room_pos_from_center is the inverse, so the two must change
// together.
Vec2 CollectionScreen::_room_center(Vec2 room_pos) {
    return {88 + room_pos.x * ROOM_W, 154 + room_pos.y * ROOM_H};
}

// The clamp stops a drag at the edge of the range: a centre at x = 0 would give a negative
// fraction and becomes 0.
Vec2 CollectionScreen::_room_pos_from_center(Vec2 c) {
    return {clampf((c.x - 88) / ROOM_W, 0, 1), clampf((c.y - 154) / ROOM_H, 0, 1)};
}

// The height comes from the type's size, a size of zero or less counting as 1, and the width
// follows the picture's proportions: a 200 x 100 picture is drawn twice as wide as high. Without a
// picture the rectangle is square. Both drawing and hit testing use it, so they agree on where a
// stuffie is.
Rect CollectionScreen::item_rect(const std::string& id) {
    const StuffieType& type = machines::find_type(id);
    const float h = ITEM_H * (type.size > 0 ? float(type.size) : 1.0f);
    TexturePtr t = tex_for(id);
    const float w = (t && t->height() > 0) ? h * float(t->width()) / float(t->height()) : h;
    Vec2 pos = game->collection() ? game->collection()->get_pos(id) : Vec2{0.5f, 0.5f};
    Vec2 c = _room_center(pos);
    return {c.x - w / 2, c.y - h / 2, w, h};
}

// Searches from the top of the draw order down, so where stuffies overlap the one seen in front is
// taken. Each rectangle is first shrunk by 6 per side, so its outermost rim does not respond.
// Returns an empty string for a miss.
std::string CollectionScreen::item_at(Vec2 p) {
    if (!game->collection()) return "";
    auto order = game->collection()->draw_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (item_rect(*it).grown(-6).contains(p)) return *it;
    return "";
}

// Starts a drag and selects the stuffie under the point. A miss returns false and leaves the
// selection as it was.
bool CollectionScreen::press_at(Vec2 p) {
    std::string id = item_at(p);
    if (id.empty()) return false;
    dragging = selected = id;
    // Keeps the grabbed spot under the pointer: with the centre at 300 and the press at 280 the
    // offset is 20, so a pointer at 400 puts the centre at 420. Without it the stuffie would jump
    // to centre itself on the pointer.
    drag_off = item_rect(id).center() - p;
    // A non-empty id implies a collection, since item_at finds nothing without one.
    game->collection()->bring_to_front(id);
    game->play_sound("grab");
    return true;
}

// Without a drag, motion only updates the hover. During one it moves the stuffie with saving off,
// as motion events come in quick succession; release does the one save.
void CollectionScreen::drag_to(Vec2 p) {
    if (dragging.empty()) {
        hover = item_at(p);
        return;
    }
    if (game->collection())
        game->collection()->set_pos(dragging, _room_pos_from_center(p + drag_off), false);
}

void CollectionScreen::release() {
    // A release after a press that hit nothing ends here, without a save or a sound.
    if (dragging.empty()) return;
    if (game->collection()) game->collection()->save_soon();
    game->play_sound("drop");
    dragging.clear();
}

// Covers both kinds of unsaved move, a drag still held and a walk marked by _dirty. The collection
// already has the new position, so writing it out is enough. With neither pending, nothing is
// written.
void CollectionScreen::save_unsaved_move() {
    // Written at once: the room is being left or the app sent away, and a
    // write still waiting could be lost with it.
    if (game->collection() && (!dragging.empty() || _dirty)) game->collection()->save_file();
    _dirty = false;
}

void CollectionScreen::leave() {
    // A drag still held (its release would reach a hidden room) or a key
    // walk not come to rest has not been saved yet.
    save_unsaved_move();
    // Cleared only after the save, which reads it to tell that a drag was held.
    dragging.clear();
    game->show_menu();
}

// Steps through the owned types in catalogue order, not draw order, because bringing each choice
// to the front reshuffles the draw order. A selection that is not owned leads to the first owned
// type, whichever way the step goes.
void CollectionScreen::cycle_selection(int step) {
    std::vector<std::string> owned;
    if (game->collection())
        for (const StuffieType& t : machines::all_types())
            if (game->collection()->has(t.id)) owned.push_back(t.id);
    if (owned.empty()) {
        selected.clear();
        return;
    }
    const int n = int(owned.size());
    auto it = std::find(owned.begin(), owned.end(), selected);
    if (it == owned.end()) {
        selected = owned.front();
    } else {
        int i = int(it - owned.begin());
        // The remainder of a negative number is negative in C++, hence the added n: with n = 5, i
        // = 0 and step = -1 it gives (-1 + 5) % 5 = 4, the last type.
        selected = owned[size_t(((i + step) % n + n) % n)];
    }
    game->collection()->bring_to_front(selected);
    set_shelf(machines::machine_of(selected));
}

bool CollectionScreen::gui_input(const InputEvent& e, Vec2 local) {
    (void)local;
    // The screen lies at the view's origin, so view and local points agree.
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MouseButton::LEFT) {
        if (e.pressed)
            press_at(e.pos);
        else
            release();
        // Consumed even when the press hit no stuffie; other mouse buttons fall through to the
        // false below.
        return true;
    }
    if (e.type == InputEvent::Type::MOUSE_MOTION) {
        drag_to(e.pos);
        return true;
    }
    return false;
}

bool CollectionScreen::unhandled_input(const InputEvent& e) {
    if (!is_visible_in_tree()) return false;
    const InputMap& map = input_map();
    auto consume = [&e] {
        e.handled = true;
        return true;
    };
    const bool pad_down = e.type == InputEvent::Type::PAD_BUTTON && e.pressed;
    // Leaving is tested before all else, so an event that also matches another action still closes
    // the room.
    if (map.is_action_press(e, "game_pause") || (pad_down && e.pad_button == PadButton::B)) {
        leave();
        return consume();
    }
    // Auto-repeat is left out, so holding E or Q moves the selection a single step.
    const bool key_down = e.type == InputEvent::Type::KEY && e.pressed && !e.repeat;
    int step = 0;
    if ((key_down && e.key == Key::E) || (pad_down && e.pad_button == PadButton::RIGHT_SHOULDER))
        step = 1;
    if ((key_down && e.key == Key::Q) || (pad_down && e.pad_button == PadButton::LEFT_SHOULDER))
        step = -1;
    // Only counts when no step is set yet, so a key bound to claw_drop as well cannot turn a step
    // back into a step forward.
    if (step == 0 && map.is_action_press(e, "claw_drop")) step = 1;
    if (step != 0) {
        cycle_selection(step);
        return consume();
    }
    if (key_down) {
        const auto& all = machines::all();
        int index = -1;
        // Keys 1 to 9 give indices 0 to 8, then 0 gives 9 and minus gives 10, following the tabs
        // from left to right. The subtraction needs the NUM_1 to NUM_9 values to be consecutive. A
        // key past the last machine is left unconsumed.
        if (e.key >= Key::NUM_1 && e.key <= Key::NUM_9) index = int(e.key) - int(Key::NUM_1);
        if (e.key == Key::NUM_0) index = 9;
        if (e.key == Key::MINUS) index = 10;
        if (index >= 0 && index < int(all.size())) {
            set_shelf(all[size_t(index)].id);
            return consume();
        }
    }
    return false;
}

void CollectionScreen::update(double delta) {
    // Advanced before the early return, so the stars go on twinkling during a drag or with nothing
    // selected.
    t += delta;
    Collection* coll = game->collection();
    // Walking pauses during a drag, so keys and mouse do not move stuffies at the same time.
    if (!coll || selected.empty() || !dragging.empty() || !coll->has(selected)) return;
    const InputMap& map = input_map();
    double dx = map.strength("claw_right") - map.strength("claw_left");
    double dy = map.strength("claw_front") - map.strength("claw_back");
    const double len = std::hypot(dx, dy);
    if (len > 0.1) {
        // Only lengths above 1 are scaled down: two full directions (1, 1) become about (0.71,
        // 0.71), so diagonals are no faster, while a stick tilted halfway keeps half speed.
        if (len > 1) {
            dx /= len;
            dy /= len;
        }
        Vec2 p = coll->get_pos(selected);
        p += Vec2{float(dx * MOVE_SPEED * delta), float(dy * MOVE_SPEED * delta)};
        coll->set_pos(selected, p, false);
        _dirty = true;
    } else if (_dirty) {
        // The first frame at rest after a walk queues one save for the whole walk; clearing the
        // flag keeps later idle frames from saving again.
        _dirty = false;
        coll->save_soon();
    }
}

// Paints from back to front: room, texts, stuffies, then the shelf, which thus covers any stuffie
// that reaches down over it. Without a collection the counts are 0 and the hint for an empty room
// appears.
void CollectionScreen::draw_self(Canvas& c) {
    _draw_room(c);
    const Collection* coll = game->collection();
    // The cast makes the argument match %lld on platforms where int64_t is long.
    const long long total = coll ? static_cast<long long>(coll->total()) : 0;
    const int unique = coll ? coll->unique() : 0;
    look::text(c, game->font(), {0, 66}, "My Stuffie Collection", 52, Color(1, 0.92f, 0.55f), VIEW.x,
                Color(0.75f, 0.1f, 0.5f), 12);
    char line[160];
    std::snprintf(line, sizeof line, "%lld stuffies won  -  %d of %d kinds", total, unique,
                  int(machines::all_types().size()));
    look::text(c, game->font(), {0, 96}, line, 22, Color(0.75f, 0.95f, 1.0f), VIEW.x);
    if (unique == 0) {
        look::text(c, game->font(), {ROOM.x, 306}, "Win stuffies at the claw machines and they live here!", 34,
                    Color::white(), ROOM.w, Color(0.35f, 0.05f, 0.45f), 10);
    } else {
        look::text(c, game->font(), {ROOM.x, ROOM.y + ROOM.h - 10}, "Drag your stuffies anywhere!", 20,
                    Color(1, 1, 1, 0.55f), ROOM.w);
    }
    if (coll)
        for (const std::string& id : coll->draw_order()) _draw_item(c, id);
    _draw_shelf(c);
}

void CollectionScreen::_draw_room(Canvas& c) {
    // Everything but the stars stays put: the canvas may keep it as one
    // picture, which covers the view and is copied rather than blended.
    c.draw_kept(
        0x700e0bac4d509ull, {0, 0, VIEW.x, VIEW.y}, [](Canvas& kept) { _draw_backdrop(kept); },
        true);
    c.push_clip(ROOM);
    // Twinkling stars on the wall.
    for (int i = 0; i < 9; ++i) {
        const Vec2 p{ROOM.x + 70 + float(i) * 132, ROOM.y + 40 + float((i * 37) % 90)};
        // b swings between 0 and 0.9, so the star's alpha runs from 0.25 to 0.79. The 1.3 added
        // per star shifts the phase so that they do not pulse together.
        const float b = 0.45f + 0.45f * float(std::sin(2.0 * t + i * 1.3));
        std::vector<Vec2> star;
        // Ten corners 36 degrees apart, starting straight up and alternating between radius 9 and
        // 4, outline a five-pointed star.
        for (int k = 0; k < 10; ++k) {
            const float ang = -PI / 2 + float(k) * PI / 5;
            const float r = k % 2 == 0 ? 9.0f : 4.0f;
            star.push_back(p + Vec2{std::cos(ang), std::sin(ang)} * r);
        }
        c.draw_polygon(star, Color(1, 0.95f, 0.6f, 0.25f + 0.6f * b));
    }
    c.pop_clip();
}

// The result may be kept as one picture, so only things that never change belong here; anything
// animated goes into _draw_room after the kept part.
void CollectionScreen::_draw_backdrop(Canvas& c) {
    c.draw_rect({0, 0, VIEW.x, VIEW.y}, Color(0.12f, 0.04f, 0.2f));
    // Glowing pink border just outside the room.
    BoxStyle glow;
    glow.draw_center = false;
    // Hugging the room, so the counts line above it stays clear of the glow.
    glow.radius = 18;
    glow.border_width = 4;
    glow.border = Color(1.0f, 0.45f, 0.8f);
    glow.shadow_size = 14;
    glow.shadow = Color(1.0f, 0.35f, 0.75f, 0.55f);
    c.draw_style_box(ROOM.grown(4), glow);

    c.push_clip(ROOM);
    const float wall_h = ROOM.h * 0.55f;
    // Wall: violet, lighter toward the floor.
    const Vec2 w0{ROOM.x, ROOM.y}, w1{ROOM.x + ROOM.w, ROOM.y},
        w2{ROOM.x + ROOM.w, ROOM.y + wall_h}, w3{ROOM.x, ROOM.y + wall_h};
    const Color wall_top(0.32f, 0.16f, 0.52f), wall_low(0.46f, 0.26f, 0.66f);
    c.draw_polygon_colors({w0, w1, w2, w3}, {wall_top, wall_top, wall_low, wall_low});
    // Wallpaper dots.
    for (int i = 0; i < 40; ++i) {
        // The second row is shifted by 30, half the spacing of 60, so its dots fall between those
        // of the first.
        const float x = ROOM.x + 15 + float(i % 20) * 60 + (i / 20 % 2) * 30;
        const float y = ROOM.y + 36 + float(i / 20) * 88;
        c.draw_circle({x, y}, 3, Color(1, 1, 1, 0.08f));
    }
    // Floor: brown boards, slanted toward the middle for depth.
    const float fy = ROOM.y + wall_h, fb = ROOM.y + ROOM.h;
    c.draw_polygon_colors(
        {{ROOM.x, fy}, {ROOM.x + ROOM.w, fy}, {ROOM.x + ROOM.w, fb}, {ROOM.x, fb}},
        {Color(0.42f, 0.26f, 0.16f), Color(0.42f, 0.26f, 0.16f), Color(0.55f, 0.35f, 0.2f),
         Color(0.55f, 0.35f, 0.2f)});
    const float cx = ROOM.x + ROOM.w / 2;
    for (int i = 0; i <= 12; ++i) {
        const float bx = ROOM.x + ROOM.w * float(i) / 12;
        // The wall end lies at 0.7 of the floor end's distance from the middle: a board edge 100
        // to the right in front starts 70 to the right at the wall.
        c.draw_line({cx + (bx - cx) * 0.7f, fy}, {bx, fb}, Color(0.25f, 0.14f, 0.08f, 0.6f), 2);
    }
    c.draw_line({ROOM.x, fy}, {ROOM.x + ROOM.w, fy}, Color(0.9f, 0.7f, 0.45f, 0.5f), 3);
    c.pop_clip();
}

// Needs a collection, which draw_self checks before calling. An id without an entry draws nothing.
void CollectionScreen::_draw_item(Canvas& c, const std::string& id) {
    const Collection* coll = game->collection();
    const auto found = coll->items.find(id);
    if (found == coll->items.end()) return;
    const CollectionItem& item = found->second;
    const Machine& m = machines::get_machine(item.machine);
    Rect r = item_rect(id);
    // Lifts the held stuffie by 10 in the drawing only; shadow, badge and label rise with it,
    // while hit testing and the stored position do not.
    if (id == dragging) r.y -= 10;
    look::soft_ellipse(c, {r.center().x, r.y + r.h - 4}, 0.42f * r.w, 10,
                        Color(0.1f, 0.02f, 0.1f, 0.5f));
    const bool lit = id == selected || id == hover || id == dragging;
    if (lit) {
        BoxStyle hl;
        hl.bg = m.neon.with_alpha(0.22f);
        hl.radius = 20;
        hl.border_width = 3;
        hl.border = id == selected ? Color(1, 1, 1, 0.8f) : m.neon;
        c.draw_style_box(r.grown(6), hl);
    }
    if (TexturePtr tex = tex_for(id)) c.draw_texture_rect(tex, r);
    BoxStyle badge;
    badge.bg = m.neon.darkened(0.15f);
    badge.radius = 14;
    badge.border_width = 2;
    badge.border = Color::white();
    // Sits on the lower right corner, reaching 8 past the right edge and 2 below the bottom.
    const Rect br{r.x + r.w - 40, r.y + r.h - 30, 48, 32};
    c.draw_style_box(br, badge);
    look::text(c, game->font(), {br.x, br.y + 24}, "x" + std::to_string(item.count), 22, Color::white(), br.w);
    if (lit) {
        const std::string label = machines::find_type(id).name + "  (" + m.name + ")";
        const FontPtr& f = game->font() ? game->font() : get_font();
        const float tw = f ? f->measure(label, 20).x : 0;
        // Keeps the label 12 from the view's edges. The inner max matters for a label wider than
        // the view: std::clamp needs its upper bound not below the lower one, and such a label
        // then starts at 12.
        const float x = std::clamp(r.center().x - tw / 2, 12.0f, std::max(12.0f, VIEW.x - tw - 12));
        look::text(c, game->font(), {x, r.y - 8}, label, 20, Color::white(), -1, Color(0.3f, 0.05f, 0.4f), 8);
    }
}

// Returns an empty string when the shelf's machine is open or there is no collection. Advanced
// machines count wins in the machine they unlock from; the others count down the wins still
// needed.
std::string CollectionScreen::lock_line() const {
    const Collection* coll = game->collection();
    if (!coll || coll->is_machine_unlocked(shelf_machine)) return "";
    const Machine& m = machines::get_machine(shelf_machine);
    char buf[256];
    if (machines::is_advanced(shelf_machine)) {
        const std::string label = m.unlock_label.empty() ? std::string("stuffies") : m.unlock_label;
        const Machine& base = machines::get_machine(m.unlock_from);
        std::snprintf(buf, sizeof buf, "LOCKED - %d/%d %s won in %s",
                      int(coll->advanced_progress(shelf_machine)), machines::ADVANCED_WINS,
                      label.c_str(), base.name.c_str());
    } else {
        const int n = int(coll->wins_to_unlock());
        std::snprintf(buf, sizeof buf, "LOCKED - win %d more stuff%s to open %s!", n,
                      n == 1 ? "y" : "ies", m.name.c_str());
    }
    return buf;
}

// Tries 30, 28 and so on until the text fits the shelf with 20 to spare, but stops at 18 even if
// it is still too wide. Without a font it stays at 30.
int CollectionScreen::lock_line_size(const std::string& text) const {
    const FontPtr& f = game->font() ? game->font() : get_font();
    int size = 30;
    while (size > 18 && f && f->measure(text, float(size)).x > SHELF.w - 20) size -= 2;
    return size;
}

void CollectionScreen::_draw_shelf(Canvas& c) {
    const Machine& m = machines::get_machine(shelf_machine);
    BoxStyle box;
    box.bg = Color(0.07f, 0.02f, 0.12f, 0.94f);
    box.radius = 18;
    box.border_width = 4;
    box.border = m.neon;
    box.shadow_size = 10;
    box.shadow = m.neon.with_alpha(0.35f);
    c.draw_style_box(SHELF, box);
    const Collection* coll = game->collection();
    const size_t n = m.types.size();
    if (n > 0) {
        // Shares 1180 units evenly, starting at x = 50: five types get slots of 236 with centres
        // from 168 to 1112. The check above avoids dividing by zero for a machine without types.
        const float s = (1200.0f - 20) / float(n);
        for (size_t i = 0; i < n; ++i) {
            const StuffieType& type = m.types[i];
            const float cx = 50 + s * (float(i) + 0.5f);
            const int64_t count = coll ? coll->count(type.id) : 0;
            if (TexturePtr tex = tex_for(type.id); tex && tex->height() > 0) {
                const float aspect = float(tex->width()) / float(tex->height());
                // Pictures are 88 high unless that makes them wider than the slot less 16; then
                // the height shrinks along. With ten types (slot 118) a picture twice as wide as
                // high becomes 102 x 51.
                const float w = std::min(88 * aspect, s - 16), h = w / aspect;
                const Color tint = count > 0 ? Color::white() : Color(0.05f, 0.02f, 0.1f, 0.85f);
                c.draw_texture_rect(tex, {cx - w / 2, 628 - h / 2, w, h}, tint);
            }
            const float slot_x = cx - s / 2;
            if (count > 0) {
                std::string cap = type.name;
                if (count > 1) cap += " x" + std::to_string(count);
                look::text(c, game->font(), {slot_x, 698}, cap, n <= 6 ? 18.0f : 14.0f, Color(1, 0.95f, 0.6f), s,
                            Color(0.15f, 0.03f, 0.2f), 6);
            } else {
                look::text(c, game->font(), {slot_x, 698}, "???", 22, Color(1, 1, 1, 0.5f), s);
            }
        }
    }
    // Drawn after the pictures, so the lock text lies over them.
    const std::string lock = lock_line();
    if (!lock.empty())
        look::text(c, game->font(), {SHELF.x, SHELF.y + 62}, lock, float(lock_line_size(lock)), GOLD, SHELF.w,
                    Color(0.2f, 0.05f, 0.0f), 10);
}
