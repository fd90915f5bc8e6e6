/*
 * Runs a tree of widgets under one root: layout, drawing, hit testing, focus, hover and tooltips.
 * Layer::handle_input sends mouse and touch events to pointer_event, which prefers the widget that
 * captured the pointer and otherwise uses hit_test; other events go to key_event and the focused
 * widget. Layer::update and Layer::draw both run layout before they walk the children. The layer
 * keeps plain pointers into the tree (focus_, hover_, capture_), and hiding a widget through
 * set_visible clears those that point into its subtree.
 */
#include "ui/widget.h"

#include <cmath>
#include <limits>

namespace ui {

namespace {
// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialisation.
FontPtr& font_slot() {
    static FontPtr f;
    return f;
}

// Inverts the 2x2 part, then the origin. Scale 2 with origin (10, 0) gives axes of 0.5 and origin
// (-5, 0), so view x 30 becomes local x 10. A scale of zero has no inverse, so just the
// translation is undone and nothing is divided by zero.
Transform2D inverse(const Transform2D& t) {
    float a = t.x_axis.x, b = t.x_axis.y, c = t.y_axis.x, d = t.y_axis.y;
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return Transform2D::translation(-t.origin);
    Transform2D r;
    r.x_axis = {d / det, -b / det};
    r.y_axis = {-c / det, a / det};
    // Uses the axes set just above, so it has to come after them.
    r.origin = -r.apply_vector(t.origin);
    return r;
}
}  // namespace

void set_default_font(FontPtr f) { font_slot() = std::move(f); }
const FontPtr& default_font() { return font_slot(); }

bool is_ancestor_of(const Widget* ancestor, const Widget* w) {
    for (; w; w = w->parent())
        if (w == ancestor) return true;
    return false;
}

// ---- Widget ---------------------------------------------------------------

Widget::Widget() = default;
Widget::~Widget() = default;

void Widget::add_child(std::unique_ptr<Widget> child) {
    if (!child) return;
    child->parent_ = this;
    children_.push_back(std::move(child));
}

Widget* Widget::child(int i) const {
    if (i < 0 || i >= int(children_.size())) return nullptr;
    return children_[size_t(i)].get();
}

// Climbs to the topmost widget and checks that it is a Layer. In a tree not yet attached to one
// the cast gives null, which callers have to expect.
Layer* Widget::layer() const {
    const Widget* w = this;
    while (w->parent_) w = w->parent_;
    return dynamic_cast<Layer*>(const_cast<Widget*>(w));
}

Widget* Widget::find(const std::string& n) {
    if (name == n) return this;
    // When names repeat, the first match in child order wins.
    for (auto& c : children_)
        if (Widget* r = c->find(n)) return r;
    return nullptr;
}

Vec2 Widget::combined_min_size() const {
    Vec2 m = get_minimum_size();
    return {std::max(m.x, custom_min_size.x), std::max(m.y, custom_min_size.y)};
}

// The origin is chosen so that the pivot stays put under scaling. With pos_.x 100, pivot.x 50 and
// scale 2 the origin is 50, and the pivot lands on 50 + 50 * 2 = 150, the same as unscaled.
Transform2D Widget::local_transform() const {
    Transform2D t;
    t.x_axis = {scale.x, 0};
    t.y_axis = {0, scale.y};
    t.origin = {pos_.x + pivot.x - pivot.x * scale.x, pos_.y + pivot.y - pivot.y * scale.y};
    return t;
}

Transform2D Widget::global_transform() const {
    if (!parent_) return local_transform();
    return parent_->global_transform() * local_transform();
}

Vec2 Widget::to_local(Vec2 view_point) const {
    return inverse(global_transform()).apply(view_point);
}

// Two opposite corners are enough, because the transforms here scale and move but do not rotate.
// The min and fabs keep the size positive when a negative scale swaps the corners.
Rect Widget::global_rect() const {
    Transform2D t = global_transform();
    Vec2 a = t.apply({0, 0}), b = t.apply(size_);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void Widget::set_visible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    // Runs after visible_ is set, since the layer reads it, and before the signal, so listeners
    // find focus, hover and captures already dropped.
    if (Layer* l = layer()) l->widget_visibility_changed(this);
    visibility_changed.emit(v);
}

bool Widget::is_visible_in_tree() const {
    for (const Widget* w = this; w; w = w->parent_)
        if (!w->visible_) return false;
    return true;
}

void Widget::grab_focus() {
    if (focus_mode == FocusMode::NONE) return;
    if (Layer* l = layer()) l->set_focus(this);
}

void Widget::release_focus() {
    // The owner check keeps a widget from clearing a focus that has moved elsewhere.
    if (Layer* l = layer())
        if (l->focus_owner() == this) l->set_focus(nullptr);
}

bool Widget::has_focus() const {
    Layer* l = layer();
    return l && l->focus_owner() == this;
}

bool Widget::gui_input(const InputEvent&, Vec2) { return false; }

void Widget::update(double delta) {
    if (on_update) on_update(*this, delta);
}

// Pushes transform, tint and clip in that order and pops them in reverse. Every push needs its pop
// on the same path, or the siblings drawn next would inherit the state.
void Widget::draw_tree(Canvas& c) {
    if (!visible_) return;
    c.push_transform(local_transform());
    bool tinted = !(modulate == Color::white());
    if (tinted) c.push_modulate(modulate);
    draw_self(c);
    if (on_draw) on_draw(*this, c);
    if (!children_.empty()) {
        if (clip_contents) {
            // The clip is given in view units, so the corners go through the canvas's current
            // transform first.
            Transform2D t = c.current_transform();
            Vec2 a = t.apply({0, 0}), b = t.apply(size_);
            c.push_clip({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                         std::fabs(b.y - a.y)});
        }
        for (auto& ch : children_) ch->draw_tree(c);
        if (clip_contents) c.pop_clip();
    }
    if (tinted) c.pop_modulate();
    c.pop_transform();
}

void Widget::move_to(Vec2 p) {
    // NaN compares unequal, so it always counts as a change.
    if (p.x == pos_.x && p.y == pos_.y) return;
    pos_ = p;
    ++geometry_changes_;
}

void Widget::resize_to(Vec2 s) {
    if (s.x == size_.x && s.y == size_.y) return;
    size_ = s;
    ++geometry_changes_;
}

// Works from the parent down: a widget settles its own size, places its children, and then each
// child does the same with the size it was given. It grows a widget that is below its minimum but
// does not shrink one itself.
void Widget::layout_tree() {
    Vec2 m = combined_min_size();
    if (size_.x < m.x || size_.y < m.y) resize_to({std::max(size_.x, m.x), std::max(size_.y, m.y)});
    layout_children();
    // Hidden children wait: they are laid out again before they are drawn.
    for (auto& ch : children_)
        if (ch->visible_) ch->layout_tree();
}

void Widget::update_tree(double delta) {
    if (!visible_) return;
    update(delta);
    // Index loop: an update may add widgets.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->update_tree(delta);
}

// Asks children from last to first, the reverse of drawing, so the one on top wins. With
// clip_contents a point outside the box rules out all children; without it a child that sticks out
// can still be hit.
Widget* Widget::hit_test(Vec2 view_point) {
    if (!visible_) return nullptr;
    Vec2 local = to_local(view_point);
    bool inside = has_point(local);
    if (!clip_contents || inside) {
        for (auto it = children_.rbegin(); it != children_.rend(); ++it)
            if (Widget* r = (*it)->hit_test(view_point)) return r;
    }
    // Comes after the children, which are drawn above this widget.
    if (mouse_filter != MouseFilter::IGNORE && inside) return this;
    return nullptr;
}

// ---- Layer ----------------------------------------------------------------

Layer::Layer() {
    name = "ui";
    // Empty space then hits nothing, instead of the layer itself.
    mouse_filter = MouseFilter::IGNORE;
    size_ = {VIEW_W, VIEW_H};
}

Layer::~Layer() {
    // The children are destroyed after this body, by the base class, so the pointers to them are
    // dropped first.
    focus_ = nullptr;
    hover_ = nullptr;
    capture_.clear();
}

// Drops the focus of a widget that is no longer visible before answering. Even a query such as
// has_focus can therefore trigger on_focus_changed(false).
Widget* Layer::focus_owner() {
    if (focus_ && !focus_->is_visible_in_tree()) set_focus(nullptr);
    return focus_;
}

void Layer::set_focus(Widget* w) {
    // A refused widget leaves the present focus as it is; passing null clears it.
    if (w && (w->focus_mode == FocusMode::NONE || w->layer() != this)) return;
    if (w == focus_) return;
    Widget* old = focus_;
    // Set before the callbacks, so has_focus already gives the new answer inside them.
    focus_ = w;
    if (old) old->on_focus_changed(false);
    if (w) w->on_focus_changed(true);
}

void Layer::set_hover(Widget* w) {
    if (w == hover_) return;
    Widget* old = hover_;
    hover_ = w;
    // Reached when the hovered widget changes, so each widget starts its tooltip delay from zero.
    hover_time_ = 0;
    if (old) {
        old->hovered_ = false;
        old->on_hover_changed(false);
    }
    if (w) {
        w->hovered_ = true;
        w->on_hover_changed(true);
    }
}

void Layer::cancel_pointers() {
    // Walks a copy with capture_ already empty, because a cancel handler may hide widgets, and
    // that changes capture_ too.
    auto caps = capture_;
    capture_.clear();
    for (auto& [p, w] : caps) w->on_pointer_cancel(p);
    set_hover(nullptr);
}

void Layer::widget_visibility_changed(Widget* w) {
    if (w->visible()) return;
    for (auto it = capture_.begin(); it != capture_.end();) {
        if (is_ancestor_of(w, it->second)) {
            // Widget and pointer id are read out first, since erase invalidates the iterator. The
            // cancel callback then runs with the capture already gone.
            Widget* cw = it->second;
            int p = it->first;
            it = capture_.erase(it);
            cw->on_pointer_cancel(p);
        } else {
            ++it;
        }
    }
    if (hover_ && is_ancestor_of(w, hover_)) set_hover(nullptr);
    if (focus_ && is_ancestor_of(w, focus_)) set_focus(nullptr);
}

void Layer::layout() {
    // Comes before the counter is read, so a resize of the root alone does not call for a second
    // pass.
    resize_to({VIEW_W, VIEW_H});
    // Twice: a wrapped label's height depends on the width its container
    // gave it in the first pass. A pass is a function of the positions and
    // sizes it finds (and of what it does not touch), and it changes only
    // those; so a first pass that changed nothing would be repeated exactly
    // by the second, which is then left out.
    const uint64_t before = geometry_changes_;
    layout_tree();
    ++layout_passes_;
    // The counter is shared by all widgets, so a single move or resize anywhere during the pass
    // brings on the second one.
    if (geometry_changes_ == before) return;
    layout_tree();
    ++layout_passes_;
}

void Layer::update(double delta) {
    if (focus_ && !focus_->is_visible_in_tree()) set_focus(nullptr);
    if (hover_ && !hover_->is_visible_in_tree()) set_hover(nullptr);
    if (hover_ && !hover_->tooltip.empty())
        hover_time_ += delta;
    else
        hover_time_ = 0;
    layout();
    // Starts at the children, so the layer's own on_update hook is not run. The index loop allows
    // for updates that add widgets.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->update_tree(delta);
}

void Layer::draw(Canvas& c) {
    layout();
    for (auto& ch : children_) ch->draw_tree(c);
    draw_tooltip(c);
}

// Called after the whole tree is drawn, so the box lies above every widget.
void Layer::draw_tooltip(Canvas& c) {
    if (!hover_ || hover_->tooltip.empty() || hover_time_ < tooltip_delay) return;
    const FontPtr& f = hover_->get_font();
    if (!f) return;
    float fs = tooltip_font_size;
    Vec2 ts = f->measure(hover_->tooltip, fs);
    Rect box{mouse_pos_.x + 14, mouse_pos_.y + 22, ts.x + 20, f->line_height(fs) + 12};
    if (box.x + box.w > VIEW_W - 4) box.x = VIEW_W - 4 - box.w;
    // Near the bottom the box flips above the pointer rather than sliding under it. With a line
    // height of 30 the box is 42 high; at mouse y VIEW_H - 40 it would start at VIEW_H - 18, so it
    // moves to VIEW_H - 90.
    if (box.y + box.h > VIEW_H - 4) box.y = mouse_pos_.y - box.h - 8;
    // Applied last, so a box too large for the view keeps its left and top edges in sight.
    box.x = std::max(4.0f, box.x);
    box.y = std::max(4.0f, box.y);
    BoxStyle st;
    st.bg = {0.1f, 0.04f, 0.18f, 0.94f};
    st.radius = 10;
    st.border_width = 2;
    st.border = {1, 1, 1, 0.7f};
    st.shadow_size = 6;
    st.shadow = {0, 0, 0, 0.4f};
    c.draw_style_box(box, st);
    // The 10 and 6 are half of the 20 and 12 added to the box size, which centres the text in it.
    c.draw_text(*f, {box.x + 10, box.y + 6 + f->ascent(fs)}, hover_->tooltip, fs, Color::white());
}

// Offers the event to target and, with bubble set, to its parents, stopping short of the layer.
// The on_gui_input hook goes first, and gui_input runs if the hook did not use the event. A STOP
// widget ends the walk with true even when it used nothing; a null target gives false.
bool Layer::deliver(Widget* target, const InputEvent& e, Vec2 view_pos, bool bubble) {
    for (Widget* w = target; w && w != this; w = w->parent()) {
        if (w->mouse_filter == MouseFilter::IGNORE) {
            if (!bubble) return false;
            continue;
        }
        Vec2 local = w->to_local(view_pos);
        bool used = w->on_gui_input && w->on_gui_input(*w, e, local);
        if (!used) used = w->gui_input(e, local);
        if (used || w->mouse_filter == MouseFilter::STOP) return true;
        if (!bubble) return false;
    }
    return false;
}

bool Layer::pointer_event(const InputEvent& e, int pointer, bool is_down, bool is_up, Vec2 pos) {
    if (pointer == MOUSE) mouse_pos_ = pos;
    auto cap = capture_.find(pointer);
    Widget* captured = cap != capture_.end() ? cap->second : nullptr;
    // The captured widget may have become invisible since the press. It is told of the cancel, and
    // the event carries on as if nothing were captured.
    if (captured && !captured->is_visible_in_tree()) {
        capture_.erase(cap);
        captured->on_pointer_cancel(pointer);
        captured = nullptr;
    }

    if (!is_down && !is_up) {  // motion
        Widget* hit = hit_test(pos);
        if (pointer == MOUSE) {
            // Each mouse motion restarts the delay, so a tooltip needs a resting pointer.
            hover_time_ = 0;
            // During a press no other widget lights up: the captured one is hovered while the
            // pointer is over it, and otherwise none is.
            set_hover(captured ? (hit == captured ? captured : nullptr) : hit);
        }
        if (captured) {
            // The captured widget follows the drag even outside its box, and its parents are not
            // asked.
            deliver(captured, e, pos, false);
            return true;
        }
        return deliver(hit, e, pos, true);
    }

    if (is_up) {
        // A lifted finger leaves nothing hovered (no lit-up button after a tap).
        bool lifted = e.type == InputEvent::Type::MOUSE_BUTTON && e.from_touch;
        if (captured) {
            // Erased before the release is delivered, so a handler that hides its own widget does
            // not get a cancel as well.
            capture_.erase(pointer);
            deliver(captured, e, pos, false);
            // Tested again after delivery, because the release may have changed what lies under
            // the pointer.
            if (pointer == MOUSE) set_hover(lifted ? nullptr : hit_test(pos));
            return true;
        }
        bool used = deliver(hit_test(pos), e, pos, true);
        if (lifted) set_hover(nullptr);
        return used;
    }

    // Pointer down: the topmost widget under it, then up its parents while
    // they let it pass.
    Widget* hit = hit_test(pos);
    if (pointer == MOUSE) set_hover(hit);
    // Wheel steps arrive as button presses. They take neither capture nor focus, so scrolling does
    // not tie later motion to a widget.
    bool wheel = e.type == InputEvent::Type::MOUSE_BUTTON &&
                 (e.button == MouseButton::WHEEL_UP || e.button == MouseButton::WHEEL_DOWN);
    // Walks like deliver, but has to know which widget took the press. If a PASS widget declines
    // and its STOP parent takes over, the parent gets the capture and so the later motion and
    // release.
    for (Widget* w = hit; w && w != this; w = w->parent()) {
        if (w->mouse_filter == MouseFilter::IGNORE) continue;
        Vec2 local = w->to_local(pos);
        bool used = w->on_gui_input && w->on_gui_input(*w, e, local);
        if (!used) used = w->gui_input(e, local);
        if (used || w->mouse_filter == MouseFilter::STOP) {
            if (!wheel) {
                capture_[pointer] = w;
                bool primary = e.type == InputEvent::Type::TOUCH || e.button == MouseButton::LEFT;
                // Follows gui_input, so the widget handles the press before it gains focus. Other
                // mouse buttons capture without moving the focus.
                if (primary && w->focus_mode != FocusMode::NONE) set_focus(w);
            }
            return true;
        }
    }
    return false;
}

bool Layer::key_event(const InputEvent& e) {
    Widget* f = focus_owner();
    int stick_new_x = stick_x_, stick_new_y = stick_y_;
    if (e.type == InputEvent::Type::PAD_AXIS) {
        // Turns the axis into -1, 0 or 1 with a dead band, so a stick trembling near the threshold
        // does not step twice. The values 0.6, 0.4, 0.55, 0.2, 0.5 give 1, 1, 1, 0, 1: two steps,
        // not three.
        auto step = [](float v, int old) {
            if (v >= 0.5f) return 1;
            if (v <= -0.5f) return -1;
            if (std::fabs(v) < 0.3f) return 0;
            return old;
        };
        if (e.pad_axis == PadAxis::LEFT_X) stick_new_x = step(e.axis_value, stick_x_);
        if (e.pad_axis == PadAxis::LEFT_Y) stick_new_y = step(e.axis_value, stick_y_);
    }
    int old_x = stick_x_, old_y = stick_y_;
    // Stored even when nothing has focus, so a stick already held over when a widget gains focus
    // does not count as a new push.
    stick_x_ = stick_new_x;
    stick_y_ = stick_new_y;
    if (!f) return false;

    // The focused widget sees the event first (a text field takes typing).
    bool used = f->on_gui_input && f->on_gui_input(*f, e, {});
    if (!used) used = f->gui_input(e, {});
    if (used) return true;

    switch (e.type) {
        case InputEvent::Type::KEY: {
            if (!e.pressed) return false;
            switch (e.key) {
                case Key::LEFT:
                    // The result of move_focus is ignored here: an arrow key counts as used even
                    // when there is nowhere to go.
                    move_focus(Side::LEFT);
                    return true;
                case Key::RIGHT:
                    move_focus(Side::RIGHT);
                    return true;
                case Key::UP:
                    move_focus(Side::TOP);
                    return true;
                case Key::DOWN:
                    move_focus(Side::BOTTOM);
                    return true;
                case Key::ENTER:
                case Key::KP_ENTER:
                case Key::SPACE:
                    // A held key is swallowed without activating the widget again.
                    if (e.repeat) return true;
                    return f->accept(true);
                default:
                    return false;
            }
        }
        case InputEvent::Type::PAD_BUTTON: {
            if (!e.pressed) return false;
            switch (e.pad_button) {
                case PadButton::DPAD_LEFT:
                    move_focus(Side::LEFT);
                    return true;
                case PadButton::DPAD_RIGHT:
                    move_focus(Side::RIGHT);
                    return true;
                case PadButton::DPAD_UP:
                    move_focus(Side::TOP);
                    return true;
                case PadButton::DPAD_DOWN:
                    move_focus(Side::BOTTOM);
                    return true;
                case PadButton::A:
                    return f->accept(true);
                default:
                    return false;
            }
        }
        case InputEvent::Type::PAD_AXIS: {
            // Moves when the step changes to a new non-zero value, so holding the stick over gives
            // one move until it returns to the middle or flips.
            if (e.pad_axis == PadAxis::LEFT_X && stick_x_ != 0 && stick_x_ != old_x) {
                move_focus(stick_x_ < 0 ? Side::LEFT : Side::RIGHT);
                return true;
            }
            if (e.pad_axis == PadAxis::LEFT_Y && stick_y_ != 0 && stick_y_ != old_y) {
                move_focus(stick_y_ < 0 ? Side::TOP : Side::BOTTOM);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

bool Layer::handle_input(const InputEvent& e) {
    if (e.handled) return true;
    // Something shown since the last frame is placed before it is hit.
    if (e.type == InputEvent::Type::MOUSE_BUTTON || e.type == InputEvent::Type::TOUCH) layout();
    bool used = false;
    switch (e.type) {
        case InputEvent::Type::MOUSE_BUTTON:
            used = pointer_event(e, MOUSE, e.pressed, !e.pressed, e.pos);
            break;
        case InputEvent::Type::MOUSE_MOTION:
            used = pointer_event(e, MOUSE, false, false, e.pos);
            break;
        case InputEvent::Type::TOUCH:
            used = pointer_event(e, e.finger, e.pressed, !e.pressed, e.pos);
            break;
        case InputEvent::Type::TOUCH_DRAG:
            used = pointer_event(e, e.finger, false, false, e.pos);
            break;
        default:
            // Text, keys and gamepad input have no position and go by focus instead.
            used = key_event(e);
            break;
    }
    if (used) e.handled = true;
    return e.handled;
}

bool Layer::is_navigable(Widget* w) const {
    return w && w->focus_mode == FocusMode::ALL && w->layer() == this && w->is_visible_in_tree();
}

// Skips a hidden widget with its whole subtree. The layer itself is left out even if its focus
// mode allows navigation.
void Layer::collect_navigable(Widget* w, std::vector<Widget*>& out) const {
    if (!w->visible()) return;
    if (w != this && w->focus_mode == FocusMode::ALL) out.push_back(w);
    for (auto& c : w->children()) collect_navigable(c.get(), out);
}

Widget* Layer::find_neighbor(Widget* from, Side side) {
    if (!from) return nullptr;
    // An explicit neighbour settles the matter: if it cannot take focus now, the answer is null
    // and no search follows.
    if (Widget* n = from->focus_neighbor(side)) return is_navigable(n) ? n : nullptr;
    // No neighbour given: the nearest navigable widget whose centre lies
    // that way, preferring ones in line with this one.
    std::vector<Widget*> all;
    collect_navigable(this, all);
    Rect fr = from->global_rect();
    Vec2 c0 = fr.center();
    Vec2 dir = side == Side::LEFT    ? Vec2{-1, 0}
               : side == Side::RIGHT ? Vec2{1, 0}
               : side == Side::TOP   ? Vec2{0, -1}
                                     : Vec2{0, 1};
    Widget* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    for (Widget* w : all) {
        if (w == from) continue;
        Vec2 d = w->global_rect().center() - c0;
        float along = d.x * dir.x + d.y * dir.y;
        // Drops widgets behind or level with this one; the margin of one unit absorbs small
        // offsets within a row or column.
        if (along <= 1.0f) continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Sideways distance costs double. Going right, a centre at (100, 0) scores 100 and one at
        // (60, 40) scores 60 + 2 * 40 = 140, so the aligned one wins although it is farther away.
        float score = along + 2.0f * across;
        // Strictly less, so on a tie the widget earlier in the tree is kept.
        if (score < best_score) {
            best_score = score;
            best = w;
        }
    }
    return best;
}

bool Layer::move_focus(Side side) {
    Widget* from = focus_owner();
    Widget* to = find_neighbor(from, side);
    // A neighbour set to the widget itself counts as no move.
    if (!to || to == from) return false;
    set_focus(to);
    return true;
}

}  // namespace ui
