// The real canvas, without the renderer: every Canvas call becomes
// triangles in window pixels, anti-aliased with a one-pixel alpha fringe at
// the window's real scale, batched into commands (one per run of the same
// texture and clip rect). canvas_sdl.cpp hands the commands to SDL_Renderer;
// the benchmark measures this part alone. No SDL here.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "scale_settle.h"

class FontImpl;

// A growable array of plain values that never initialises what it grows
// into: the canvas reserves room for a whole shape, then writes unchecked.
template <typename T>
class PodBuffer {
public:
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const T* data() const { return p_.get(); }
    const T& operator[](size_t i) const { return p_[i]; }
    const T* begin() const { return p_.get(); }
    const T* end() const { return p_.get() + n_; }
    void clear() { n_ = 0; }
    void reserve(size_t c) {
        if (c <= cap_) return;
        std::unique_ptr<T[]> q(new T[c]);
        if (n_) std::memcpy(q.get(), p_.get(), n_ * sizeof(T));
        p_ = std::move(q);
        cap_ = c;
    }
    // Room for k more, growing geometrically.
    void make_room(size_t k) {
        if (n_ + k > cap_) reserve(std::max(cap_ * 2, n_ + k));
    }
    void push_unchecked(const T& v) {
        assert(n_ < cap_);
        p_[n_++] = v;
    }

private:
    std::unique_ptr<T[]> p_;
    size_t n_ = 0, cap_ = 0;
};

class GeometryCanvas;

// Narrows the quad `p` (its corners top-left, top-right, bottom-right,
// bottom-left, drawing the texels `src` of a tw x th picture) to the part
// of `src` within one texel of `visible`, moving its corners to match;
// false when none of it shows. A quad that is not a parallelogram stays whole.
bool trim_to_visible(const PixelBox& visible, int tw, int th, Rect& src, Vec2 p[4]);

// The largest box of one value (`value`) through the middle pixel of a
// w x h picture, less its own edge pixels: every pixel inside has that
// value all around it. Empty when there is none.
PixelBox flat_middle(const uint32_t* px, int w, int h, uint32_t& value);

// A set of 64-bit hashes, open addressing in one flat table: the texts of a
// frame are put in and cleared every frame without an allocation.
class HashSet64 {
public:
    void insert(uint64_t k);
    bool contains(uint64_t k) const;
    void clear();

private:
    static uint64_t stored(uint64_t k) { return k ? k : 1; }  // 0 marks a free slot
    static size_t slot(uint64_t k) { return size_t(k ^ (k >> 31)); }
    std::vector<uint64_t> table_;
    size_t count_ = 0;
};

// Pictures of shapes that stay the same from frame to frame (a renderer
// provides them): rasterised once into a texture of their own, then drawn as
// one quad.
class ShapePictures {
public:
    virtual ~ShapePictures() = default;
    // The picture kept under `key`, or null.
    virtual TexturePtr find(uint64_t key) = 0;
    // Whether `key` was asked for in a recent frame (and notes it was now).
    virtual bool seen_before(uint64_t key) = 0;
    // `base` (opaque) at w x h pixels, multiplied by `tint` (r, g, b), with
    // `wash` (r, g, b, a) blended over it, as one picture; null when the
    // renderer cannot make it.
    virtual TexturePtr washed(const TexturePtr& base, int w, int h, std::array<uint8_t, 4> wash,
                              std::array<uint8_t, 3> tint) = 0;
    // The same picture asked for ahead of the frame that draws it.
    // The frame being drawn is a new screen's first (see Canvas::keep_new_shapes).
    virtual void keep_this_frame() {}
    virtual void prepare_washed(const TexturePtr& /*base*/, int /*w*/, int /*h*/,
                                std::array<uint8_t, 4> /*wash*/, std::array<uint8_t, 3> /*tint*/) {}
    // Rasterises `shape`'s triangles (in picture pixels, a w x h picture from
    // (0, 0)) into a straight-alpha texture and keeps it under `key`; with
    // `opaque`, every pixel at full opacity (the shape covers the picture).
    virtual TexturePtr make(uint64_t key, int w, int h, const GeometryCanvas& shape,
                            bool opaque) = 0;
    // The one-colour middle of the picture kept under `key` (flat_middle, in
    // its pixels; `rgba` straight), once its pixels are made; false when
    // none is known.
    virtual bool flat_part(uint64_t /*key*/, PixelBox& /*box*/, std::array<uint8_t, 4>& /*rgba*/) {
        return false;
    }
};

class GeometryCanvas : public Canvas {
public:
    // Same layout as SDL_Vertex (checked where it is submitted).
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    struct ClipRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const ClipRect&) const = default;
    };
    struct Cmd {
        const Texture* tex = nullptr;  // null: untextured
        ClipRect clip;
        uint32_t vtx_start = 0, vtx_count = 0;
        uint32_t idx_start = 0, idx_count = 0;
    };

    GeometryCanvas();
    // Starts a frame for a window of this many pixels: the view is scaled
    // uniformly, centred and clipped to its letterbox.
    void begin_frame(int pixel_w, int pixel_h);
    // Uploads glyphs rasterised during the frame to their atlas textures.
    void end_frame();
    // The steady clock (seconds) of the frames to come. Without one, every
    // window scale counts as settled at once.
    void set_frame_clock(double now) {
        now_ = now;
        clocked_ = true;
    }
    // While the window's scale is still changing, texts are drawn from a
    // few kept size steps (scaled on the GPU) and no pictures of shapes are
    // made; on its first settled frame the font pages of the old scales go.
    bool scale_settled() const { return settle_.settled(); }
    bool scale_just_settled() const { return settle_.just_settled(); }
    // Solid shapes go untextured instead of through an atlas page's white
    // block: more batches, but a renderer without a GPU fills untextured
    // triangles far faster than it samples textured ones.
    void set_untextured_solids(bool on) { untextured_solids_ = on; }
    bool untextured_solids() const { return untextured_solids_; }
    // For a renderer that shades every pixel of a quad (OpenGL): sprites
    // clipped to the part of their picture that shows (its visible box and
    // the texel around it that linear filtering reads), and kept
    // pictures' one-colour middles untextured, the rest of them around it:
    // the same pixels, less and cheaper fill. The software renderer copies
    // sprites and pictures by whole rectangles (its stretch stepping from
    // their edges) and keeps them whole.
    void set_lean_fill(bool on) { lean_fill_ = on; }
    // With pictures set, upright style boxes (panels, pills, buttons) come
    // from pictures rasterised once for their exact pixel size, sub-pixel
    // position and colours, instead of being drawn triangle by triangle.
    void set_shape_pictures(ShapePictures* p) { pictures_ = p; }
    void keep_new_shapes() override {
        if (pictures_) pictures_->keep_this_frame();
    }
    bool draw_ahead(const std::function<void(Canvas&)>& paint) override;

    int pixel_width() const { return pw_; }
    int pixel_height() const { return ph_; }
    float scale() const { return scale_; }   // window pixels per view unit
    Vec2 offset() const { return offset_; }  // where view (0, 0) lands
    ClipRect view_clip() const { return view_clip_; }
    const PodBuffer<Vertex>& vertices() const { return vtx_; }
    const PodBuffer<int>& indices() const { return idx_; }
    const std::vector<Cmd>& commands() const { return cmds_; }
    // Textures drawn this frame, kept alive until the next begin_frame.
    const std::vector<TexturePtr>& textures() const { return tex_refs_; }
    // Textures handed to preload this frame, in order.
    const std::vector<TexturePtr>& preloads() const { return preloads_; }
    void preload(const TexturePtr& t) override {
        if (t) preloads_.push_back(t);
    }

    // Canvas
    void draw_rect(const Rect& r, Color c, bool filled = true, float width = 1.0f) override;
    void draw_line(Vec2 a, Vec2 b, Color c, float width = 1.0f) override;
    void draw_polyline(const std::vector<Vec2>& pts, Color c, float width = 1.0f,
                       bool closed = false) override;
    void draw_polygon(const std::vector<Vec2>& pts, Color c) override;
    void draw_polygon_colors(const std::vector<Vec2>& pts,
                             const std::vector<Color>& colors) override;
    void draw_circle(Vec2 center, float radius, Color c) override;
    void draw_ellipse(Vec2 center, Vec2 radii, Color c) override;
    void draw_arc(Vec2 center, float radius, float a0, float a1, int points, Color c,
                  float width = 1.0f) override;
    void draw_style_box(const Rect& r, const BoxStyle& style) override;
    void draw_texture_rect(const TexturePtr& t, const Rect& dst, Color tint = Color::white(),
                           const Rect& src = Rect{}) override;
    void draw_texture_quad(const TexturePtr& t, const Vec2 corners[4], Color tint = Color::white(),
                           const Rect& src = Rect{}) override;
    void draw_texture_washed(const TexturePtr& t, const Rect& dst, Color wash,
                             Color tint = Color::white()) override;
    void preload_washed(const TexturePtr& t, const Rect& dst, Color wash,
                        Color tint = Color::white()) override;
    void draw_kept(uint64_t key, const Rect& bounds, const std::function<void(Canvas&)>& paint,
                   bool opaque = false) override;
    void draw_text(const Font& font, Vec2 baseline_left, std::string_view text, float size, Color c,
                   float outline_size = 0, Color outline = Color::transparent()) override;
    void push_transform(const Transform2D& t) override;
    void pop_transform() override;
    Transform2D current_transform() const override { return xf_.back(); }
    void push_clip(const Rect& r) override;
    void pop_clip() override;
    void push_modulate(Color c) override;
    void pop_modulate() override;

private:
    // A washed backdrop's whole pixels in the window, when the renderer can
    // keep it as one picture: false to draw it as its two parts.
    struct WashedPx {
        float x0, y0, x1, y1;
        std::array<uint8_t, 4> wash;
        std::array<uint8_t, 3> tint;
    };
    bool washed_px(const TexturePtr& t, const Rect& dst, Color wash, Color tint, WashedPx& out);
    struct Rgba8 {
        uint8_t r, g, b, a;
    };
    Rgba8 pack(Color c) const;  // with the modulate stack applied
    Vec2 to_px(Vec2 p) const { return px_xf_.apply(p); }
    float px_scale() const;  // pixels per local unit (transform included)
    void set_texture(const Texture* t, const TexturePtr* keep);
    void set_solid(const Vec2* pts, size_t n);  // the shape's points, in pixels
    void reserve(size_t nv, size_t ni);
    uint32_t base() const { return uint32_t(vtx_.size()) - cmds_.back().vtx_start; }
    // Writes into room made by reserve().
    void vert(Vec2 p, Rgba8 c) { vtx_.push_unchecked({p.x, p.y, c.r, c.g, c.b, c.a, wu_, wv_}); }
    void vert_uv(Vec2 p, Rgba8 c, float u, float v) {
        vtx_.push_unchecked({p.x, p.y, c.r, c.g, c.b, c.a, u, v});
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        idx_.push_unchecked(int(a));
        idx_.push_unchecked(int(b));
        idx_.push_unchecked(int(c));
    }
    void quad_indices(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    void finish_cmd();
    int circle_segments(float radius_px) const;
    void draw_style_box_shapes(const Rect& r, const BoxStyle& style);
    // A picture of the style box for the current transform, or false when
    // it is better drawn directly.
    bool draw_style_box_picture(const Rect& r, const BoxStyle& style);
    // `paint` (untextured shapes) from a kept picture of `bounds` (local
    // units), or false when it is to be drawn directly.
    bool draw_kept_px(uint64_t key, const Rect& bounds,
                      const std::function<void(GeometryCanvas&)>& paint, bool opaque = false);
    bool upright() const;
    // A kept picture 1:1 over the window pixels (x0, y0)-(x1, y1).
    void draw_picture_px(const TexturePtr& pic, float x0, float y0, float x1, float y1);
    // The same, its one-colour middle `flat` (in its pixels) untextured.
    void draw_picture_around(const TexturePtr& pic, int x0, int y0, int w, int h,
                             const PixelBox& flat, std::array<uint8_t, 4> rgba);
    // The pixel size to rasterise a text at: its own, unless the same text
    // was drawn at another size in the frame before (a pop animation, a
    // window being resized), which takes the next of a few size steps and
    // is scaled down on the GPU, so no new size is rasterised every frame.
    int raster_px(const Font& font, std::string_view text, int px);

    // Pixel-space primitives. Points are window pixels.
    // Both drop repeated points first (in place): a zero-length edge has no normal.
    void fill_px(Vec2* pts, size_t n, Rgba8* cols, bool per_vertex, bool convex, float fringe_in,
                 float fringe_out);
    void stroke_px(Vec2* pts, size_t n, Rgba8 col, float width_px, bool closed);
    void compute_normals(const Vec2* pts, size_t n, bool closed, float max_inv_len2);
    void triangulate(const Vec2* pts, size_t n);
    // Interior triangles of a convex polygon whose inner vertices start at b0.
    void monotone_strip(const Vec2* pts, size_t n, uint32_t b0);
    // The fringe quad of the edge from vertex pair j to pair i, in pieces;
    // false when one quad is as cheap.
    bool fringe_pieces(uint32_t j, uint32_t i);
    // Local-space contour builders (results in tmp_).
    void rounded_rect_contour(const Rect& r, float radius);
    void ellipse_contour(Vec2 c, Vec2 radii);
    void transform_tmp();

    int pw_ = 0, ph_ = 0;
    float scale_ = 1;
    Vec2 offset_{};
    ClipRect view_clip_;
    Transform2D px_base_;  // view -> pixels
    Transform2D px_xf_;    // local -> pixels (base * current)
    std::vector<Transform2D> xf_;
    std::vector<ClipRect> clips_;
    std::vector<Color> mods_;
    PodBuffer<Vertex> vtx_;
    PodBuffer<int> idx_;
    std::vector<Cmd> cmds_;
    std::vector<TexturePtr> preloads_;
    std::vector<TexturePtr> tex_refs_;
    std::vector<FontImpl*> fonts_;
    // The glyphs of the texts' own sizes on a scale's first settled frame.
    struct WantedGlyph {
        FontImpl* font;
        int glyph, px, outline;
    };
    std::vector<WantedGlyph> wanted_;
    // Texts (by font and characters) and text-and-size pairs drawn in this
    // frame and in the one before.
    struct TextsDrawn {
        HashSet64 texts, sized;
        void clear() {
            texts.clear();
            sized.clear();
        }
    };
    TextsDrawn drawn_, drawn_before_;
    // The last atlas page drawn from: solid shapes start their batches on
    // it (through its white block), so text and shapes share batches.
    TexturePtr solid_page_;
    float solid_u_ = 0, solid_v_ = 0;
    float wu_ = 0, wv_ = 0;  // uv of a white texel in the current texture
    bool tex_has_white_ = false;
    bool untextured_solids_ = false;
    bool lean_fill_ = false;
    ShapePictures* pictures_ = nullptr;
    ScaleSettle settle_;
    double now_ = 0;
    bool clocked_ = false;
    std::unique_ptr<GeometryCanvas> scratch_;  // where a picture's shape is built
    std::unique_ptr<GeometryCanvas> ahead_;    // where a coming screen is drawn ahead
    int not_kept_ = 0;  // kept shapes drawn as shapes this frame, their picture still to come
    bool ahead_only_ = false;  // a canvas a coming screen is drawn ahead into
    // Scratch buffers, reused every frame.
    std::vector<Vec2> tmp_, tmp_px_, normals_, edges_;
    std::vector<uint32_t> ring_;
    std::vector<Rgba8> vcols_;
    // Unit quarter circles by segment count, for rounded corners.
    std::vector<std::vector<Vec2>> quarter_, circles_;
    std::vector<uint16_t> segs_by_radius_;
    std::vector<Rgba8> tmp_cols_;
    std::vector<uint32_t> ear_idx_;
    std::vector<std::array<uint32_t, 3>> strip_;
};
