// The widget layer: a tree of controls drawn through Canvas in view units.
//
// A widget has a rectangle relative to its parent, visibility, a pointer
// filter, a focus mode with explicit neighbours, a scale about a pivot, a
// tint that also applies to its children, optional clipping of its children
// and an optional draw hook. Children are stacked in the order they were
// added: a later child is drawn above an earlier one and is asked first when
// a pointer goes down.
//
// `Layer` is the root. It owns the focus, the pointer capture of every
// finger and the mouse, hover and tooltips, and turns keyboard and gamepad
// input into focus moves and activation. Widgets are created once and then
// shown and hidden; nothing here deletes a widget behind the caller's back,
// so raw pointers to widgets in the tree stay valid for the tree's life.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/types.h"

namespace ui {

// Listeners called in the order they were connected.
template <class... Args>
class Signal {
public:
    void connect(std::function<void(Args...)> fn) {
        if (fn) fns_.push_back(std::move(fn));
    }
    void emit(Args... args) const {
        // A listener may connect more listeners; walk a copy.
        auto fns = fns_;
        for (auto& f : fns) f(args...);
    }
    void clear() { fns_.clear(); }
    bool empty() const { return fns_.empty(); }

private:
    std::vector<std::function<void(Args...)>> fns_;
};

// What a widget does with a pointer that lands on it.
enum class MouseFilter {
    STOP,    // takes the event and everything beneath it misses it
    PASS,    // takes it, but what it does not use goes on to its parent
    IGNORE,  // is never hit; its children still can be
};

enum class FocusMode {
    NONE,   // never takes focus
    CLICK,  // only by a click or grab_focus()
    ALL,    // also by keyboard and gamepad navigation
};

enum class Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };

// Placement inside a container, per axis: FILL takes the cell's whole
// extent, the others keep the minimum size at the start, centre or end.
enum class SizeFlag { FILL, BEGIN, CENTER, END };

class Layer;

// The font every text of the layer uses unless a widget sets its own.
void set_default_font(FontPtr f);
const FontPtr& default_font();

class Widget {
public:
    Widget();
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // ---- tree ----
    // Takes ownership and returns the child, typed, for wiring.
    template <class T>
    T* add(std::unique_ptr<T> child) {
        T* raw = child.get();
        add_child(std::unique_ptr<Widget>(std::move(child)));
        return raw;
    }
    template <class T, class... A>
    T* add_new(A&&... args) {
        return add(std::make_unique<T>(std::forward<A>(args)...));
    }
    void add_child(std::unique_ptr<Widget> child);
    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
    Widget* child(int i) const;
    // The root layer when attached, else null.
    Layer* layer() const;
    // Depth-first search by name (this widget included).
    Widget* find(const std::string& name);

    std::string name;

    // ---- geometry (parent's coordinates, view units) ----
    Vec2 position() const { return pos_; }
    Vec2 size() const { return size_; }
    Rect rect() const { return {pos_, size_}; }
    void set_position(Vec2 p) { move_to(p); }
    void set_size(Vec2 s) { resize_to({std::max(0.0f, s.x), std::max(0.0f, s.y)}); }
    void set_rect(const Rect& r) {
        set_position(r.position());
        set_size(r.size());
    }
    // The smallest size the widget may be given ("at least w x h").
    Vec2 custom_min_size{0, 0};
    // The widget's own minimum (text, icon, children) before custom_min_size.
    virtual Vec2 get_minimum_size() const { return {0, 0}; }
    Vec2 combined_min_size() const;

    // Placement inside containers.
    SizeFlag h_flag = SizeFlag::FILL;
    SizeFlag v_flag = SizeFlag::FILL;
    bool h_expand = false;  // shares a row's spare width
    bool v_expand = false;  // shares a column's spare height

    // Scale about `pivot` (local units). Also scales children and input.
    Vec2 scale{1, 1};
    Vec2 pivot{0, 0};
    // Multiplies every colour this widget and its children draw.
    Color modulate = Color::white();
    // Children (not the widget's own drawing) are clipped to its rectangle.
    bool clip_contents = false;

    // Local -> parent and local -> view transforms.
    Transform2D local_transform() const;
    Transform2D global_transform() const;
    Vec2 to_local(Vec2 view_point) const;
    // Bounding rectangle in view units.
    Rect global_rect() const;
    // Whether a local point counts as over the widget (its rectangle).
    virtual bool has_point(Vec2 local) const { return Rect({0, 0}, size_).contains(local); }

    // ---- visibility ----
    bool visible() const { return visible_; }
    void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and every ancestor.
    bool is_visible_in_tree() const;
    // Fires with the new value whenever set_visible changes it.
    Signal<bool> visibility_changed;

    // ---- pointer ----
    MouseFilter mouse_filter = MouseFilter::STOP;
    std::string tooltip;
    bool is_hovered() const { return hovered_; }

    // ---- focus ----
    FocusMode focus_mode = FocusMode::NONE;
    void set_focus_neighbor(Side s, Widget* w) { neighbors_[int(s)] = w; }
    Widget* focus_neighbor(Side s) const { return neighbors_[int(s)]; }
    // Takes keyboard and gamepad focus (not when focus_mode is NONE or the
    // widget is not attached to a layer).
    void grab_focus();
    void release_focus();
    bool has_focus() const;

    // ---- drawing ----
    // Called after the widget's own drawing and before its children, in
    // local units (origin at the widget's top-left).
    std::function<void(Widget&, Canvas&)> on_draw;
    // Optional per-frame hook while the widget is visible in the tree.
    std::function<void(Widget&, double)> on_update;

    // The font for this widget's text: its own, else the layer default.
    FontPtr font;
    const FontPtr& get_font() const { return font ? font : default_font(); }

    // ---- overridables ----
    // Draws the widget itself in local units.
    virtual void draw_self(Canvas&) {}
    // Lays out children (containers) after the widget's size is known.
    virtual void layout_children() {}
    // Pointer or key event aimed at this widget; `local` is the pointer in
    // local units (pointer events only). Return true when used.
    virtual bool gui_input(const InputEvent& e, Vec2 local);
    // Every frame while visible in the tree.
    virtual void update(double delta);
    virtual void on_focus_changed(bool /*focused*/) {}
    virtual void on_hover_changed(bool /*hovered*/) {}
    // The pointer that pressed this widget was taken away (the widget was
    // hidden or the pointer was captured elsewhere) before it was released.
    virtual void on_pointer_cancel(int /*pointer*/) {}
    // Keyboard or gamepad "accept" (Enter, Space, pad A) while focused.
    // Return true when used.
    virtual bool accept(bool /*pressed*/) { return false; }

    // Optional extra handler run before gui_input; return true to consume.
    std::function<bool(Widget&, const InputEvent&, Vec2)> on_gui_input;

    // Used by Layer.
    void draw_tree(Canvas& c);
    void layout_tree();
    void update_tree(double delta);
    // The topmost widget under a view point that takes pointers, or null.
    Widget* hit_test(Vec2 view_point);

protected:
    friend class Layer;
    // Every change of a widget's position or size, anywhere, goes through
    // these and counts in geometry_changes_, so that a layout pass can tell
    // whether it changed anything.
    void move_to(Vec2 p);
    void resize_to(Vec2 s);
    static inline uint64_t geometry_changes_ = 0;
    Vec2 pos_{0, 0};
    Vec2 size_{0, 0};
    bool visible_ = true;
    bool hovered_ = false;
    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
    Widget* neighbors_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The root of the widget layer, covering the view.
class Layer : public Widget {
public:
    Layer();
    ~Layer() override;

    // Gives the event to the widgets, top down. Marks e.handled when a
    // widget consumed it; returns e.handled.
    bool handle_input(const InputEvent& e);
    // Per-frame: layout and every visible widget's update.
    void update(double delta) override;
    // Layout, then the whole tree, then the tooltip.
    void draw(Canvas& c);
    void layout();
    // Passes over the tree that layout() has made so far (a debug figure).
    uint64_t layout_passes() const { return layout_passes_; }

    Widget* focus_owner();
    void set_focus(Widget* w);
    Widget* hovered() const { return hover_; }
    // Moves the focus one step toward `side` (the explicit neighbour, else
    // the nearest navigable widget that way). True when the focus moved.
    bool move_focus(Side side);
    // The widget that would receive the focus from `from` toward `side`.
    Widget* find_neighbor(Widget* from, Side side);

    // Tooltip delay in seconds of the pointer resting on a widget.
    double tooltip_delay = 0.6;
    float tooltip_font_size = 20;

    // The pointer id of the mouse; fingers use their own ids (>= 0).
    static constexpr int MOUSE = -1;

    // Drops every capture and the hover (the layer's widgets changed a lot).
    void cancel_pointers();

    // Called by Widget when its visibility changes.
    void widget_visibility_changed(Widget* w);

private:
    bool pointer_event(const InputEvent& e, int pointer, bool is_down, bool is_up, Vec2 pos);
    bool key_event(const InputEvent& e);
    bool deliver(Widget* target, const InputEvent& e, Vec2 view_pos, bool bubble);
    void set_hover(Widget* w);
    bool is_navigable(Widget* w) const;
    void collect_navigable(Widget* w, std::vector<Widget*>& out) const;
    void draw_tooltip(Canvas& c);

    Widget* focus_ = nullptr;
    Widget* hover_ = nullptr;
    std::map<int, Widget*> capture_;
    Vec2 mouse_pos_{-1, -1};
    double hover_time_ = 0;
    uint64_t layout_passes_ = 0;
    int stick_x_ = 0, stick_y_ = 0;  // last navigation step of the left stick
};

// True when `w` is `ancestor` or inside it.
bool is_ancestor_of(const Widget* ancestor, const Widget* w);

}  // namespace ui
