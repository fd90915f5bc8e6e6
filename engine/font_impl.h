// Inside of Font, shared by font.cpp and the canvas: glyph metrics in font
// units, and glyph bitmaps (plain and dilated for outlines) packed into
// shared atlas pages. Every page keeps a small white block so that solid
// shapes can be batched with text. Not part of the game-facing API.
#pragma once

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "font.h"
#include "image.h"
#include "utf8.h"

struct GlyphSlot {
    // Bitmap box relative to the pen on the baseline, in atlas pixels.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int page = -1;  // -1: nothing to draw (space, or packing failed)
    // Where it lies in its page, margin included.
    int ax = 0, ay = 0, aw = 0, ah = 0;
    uint64_t used = 0;  // the font's frame count when last asked for
    float scale = 0;    // the window scale it was last asked for at
};

// A glyph's coverage before packing: its box relative to the pen (without
// the outline) and w x h bytes (with it).
struct GlyphBitmap {
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    int w = 0, h = 0;
    std::vector<unsigned char> px;
};

// One atlas page's pixels: glyph coverage, one byte a pixel (the colour is
// white throughout, so filtered edges fade to white, not black), and the
// rectangles changed per version for the renderers' partial uploads.
class AtlasPixels : public PixelPatches {
public:
    // Zeroed by calloc: a new page's memory comes zeroed from the system
    // and only the rows glyphs land on are ever touched (writing the whole
    // megabyte was a quarter of the first screen's text).
    explicit AtlasPixels(int size)
        : size_(size), alpha_(static_cast<uint8_t*>(std::calloc(size_t(size) * size_t(size), 1))) {
        if (!alpha_) throw std::bad_alloc();
    }
    int size() const { return size_; }
    uint8_t* row(int y) { return &alpha_[size_t(y) * size_t(size_)]; }
    const uint8_t* row(int y) const { return &alpha_[size_t(y) * size_t(size_)]; }
    void clear() { std::fill_n(alpha_.get(), size_t(size_) * size_t(size_), uint8_t(0)); }
    // Records what changed for `version`: a rectangle, or the whole page.
    void changed(uint64_t version, int x, int y, int w, int h);
    void changed_all(uint64_t version);
    void changes_since(uint64_t since, const Put& put) const override;
    void drawn_part(const Put& put) const override;
    // Widens the part drawn on without recording a change.
    void drawn(int x, int y, int w, int h);

private:
    struct Change {
        uint64_t version;
        int x, y, w, h;
    };
    static constexpr size_t MAX_CHANGES = 64;
    void put_rect(int x, int y, int w, int h, const Put& put) const;
    int size_;
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> alpha_;
    std::vector<Change> changes_;  // oldest first, at most MAX_CHANGES
    uint64_t whole_at_ = 0;        // renderers older than this take the whole page
    int drawn_x0_ = 0, drawn_y0_ = 0, drawn_x1_ = 0, drawn_y1_ = 0;  // since the last clear
};

class FontImpl {
public:
    static constexpr int ATLAS_SIZE = 1024;
    static constexpr int MAX_PIXEL_SIZE = 256;
    static constexpr int MAX_OUTLINE = 32;
    // The budget: pages beyond it are only made while every page is in use
    // by the frame being built (a very large window can need that many),
    // and given back once a frame leaves one unused. Past the hard limit
    // the least recently used page starts over even if this frame drew
    // from it.
    static constexpr int MAX_PAGES = 4;
    static constexpr int HARD_MAX_PAGES = 16;
    // Glyphs asked for within LIVE_FRAMES (15 s) are live; a page
    // with none for IDLE_FRAMES is given back; every COMPACT_EVERY frames
    // the live glyphs of sparse pages move together onto one page. Long
    // enough that the texts of a turn (messages, banners, the HUD) stay,
    // so that only sizes no longer drawn (an old window size) go.
    static constexpr uint64_t LIVE_FRAMES = 900;
    static constexpr uint64_t IDLE_FRAMES = 900;
    static constexpr uint64_t COMPACT_EVERY = 120;
    // A size whose glyphs were dropped and then asked for again keeps
    // coming back (the texts of every turn or every game): at the window
    // scale it was last drawn at, its glyphs stay while the budget allows,
    // however long ago they were drawn, instead of being rasterised again
    // each time.

    bool ok = false;
    std::string path;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;  // font units (descent negative)
    float units_per_em = 1000;

    // Scale from font units to units of a font of this size (em mapping).
    float scale_for(float size) const { return size / units_per_em; }
    int glyph_index(uint32_t cp);
    int advance(int glyph);  // font units
    int kern(int g1, int g2);
    // The glyph rasterised at px pixels (em), dilated by outline pixels.
    const GlyphSlot& glyph(int glyph, int px, int outline);
    // While gathering, glyphs not rasterised yet are only noted (and drawn
    // as nothing); rasterise_gathered() then makes their bitmaps on several
    // threads at once and packs them. A screen's first drawing thus waits
    // for its text once, not glyph by glyph.
    void gather() { gathering_ = true; }
    void rasterise_gathered();
    // Notes a glyph for the next rasterise_gathered(), unless it is made.
    void want(int glyph, int px, int outline);
    static GlyphBitmap make_bitmap(const stbtt_fontinfo& info, int glyph, int px, int outline);
    // A plain glyph's bitmap dilated by `outline` pixels.
    static GlyphBitmap outlined(const GlyphBitmap& plain, int outline);
    // gw x gh coverage dilated by a disc of radius R: (gw + 2R) x (gh + 2R).
    static std::vector<unsigned char> dilate(const unsigned char* cov, int gw, int gh, int R);
    // The window scale (pixels per view unit) of the frame being drawn.
    void set_view_scale(float s) { view_scale_ = s; }

    struct Page {
        TexturePtr tex;
        std::shared_ptr<AtlasPixels> pixels;
        stbrp_context ctx{};
        std::vector<stbrp_node> nodes;
        std::vector<uint64_t> keys;  // the slots on this page
        // The rectangle changed in the frame being built (w == 0: none).
        int dirty_x0 = 0, dirty_y0 = 0, dirty_x1 = 0, dirty_y1 = 0;
        bool dirty = false;
        uint64_t used = 0;  // frame count when a glyph on it was last asked for
        float white_u = 0, white_v = 0;  // centre of the white block
    };
    // Stable addresses: stbrp_context points into itself. A page given back
    // leaves a null in its place, so page numbers stay valid.
    std::vector<std::unique_ptr<Page>> pages;
    int page_count() const;
    // Ends a frame: pushes the changed rectangles to the pages' textures,
    // gives back pages over the budget or idle and compacts sparse ones.
    void flush_pages();
    // Gives back every page: the window's scale has changed for good, so
    // no glyph kept is of a pixel size still drawn.
    void drop_pages();
    uint64_t frame() const { return frame_; }
    // Pages started over for want of room (for tests and benchmarks).
    uint64_t pages_started_over() const { return started_over_; }
    // Glyph bitmaps made so far, first ones and those made again.
    uint64_t glyphs_rasterised() const { return rasterised_; }

private:
    static constexpr int FLAT_GLYPHS = 512;
    // Flat tables of slots by glyph index (< FLAT_GLYPHS) for the sizes
    // drawn lately, found through an index by (pixel size, outline): a menu
    // draws some thirty of them a frame. At most MAX_RUNS, the least
    // recently used giving way.
    static constexpr size_t MAX_RUNS = 64;
    struct SlotRun {
        size_t size = 0;  // size_index of its (pixel size, outline)
        uint64_t used = 0;
        std::vector<GlyphSlot*> slots;
    };
    int ascii_glyph_[128] = {
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<int> advance_flat_;   // INT_MIN: not looked up yet
    // Kerning of pairs of those glyphs: a row for each first glyph, made
    // when first asked for (INT16_MIN: not looked up yet). A screen's texts
    // use a few dozen glyphs; the whole 512 KB table, filled at the first
    // text measured, was half a millisecond of the first screen.
    std::vector<std::unique_ptr<int16_t[]>> kern_rows_;
    std::vector<SlotRun> runs_;
    std::vector<int16_t> run_of_size_ =  // by size_index, -1: none
        std::vector<int16_t>(size_t(MAX_PIXEL_SIZE + 1) * (MAX_OUTLINE + 1), -1);
    SlotRun& run_for(size_t size);
    std::unordered_map<uint32_t, int> glyph_index_;
    std::unordered_map<uint64_t, int> kern_;
    std::unordered_map<uint64_t, GlyphSlot> slots_;
    bool gathering_ = false;
    std::unordered_set<uint64_t> gathered_;
    std::vector<uint64_t> gathered_order_;  // first asked for first
    // Plain bitmaps made for outlines this frame and not asked for yet,
    // by their plain key.
    std::unordered_map<uint64_t, GlyphBitmap> plain_kept_;
    // The bitmap of a glyph asked for one by one.
    GlyphBitmap make_one(uint64_t key);
    const GlyphSlot& touch(GlyphSlot& s);
    // Packs a glyph's bitmap into a page and keeps its slot.
    GlyphSlot& place(uint64_t key, const GlyphBitmap& b);
    uint64_t frame_ = 1;
    uint64_t started_over_ = 0;
    uint64_t rasterised_ = 0;
    float view_scale_ = 0;
    // Per (pixel size, outline): DROPPED once a glyph of it was dropped,
    // RECURRING once one was drawn afresh after that.
    enum : uint8_t { DROPPED = 1, RECURRING = 2 };
    std::vector<uint8_t> size_flags_ =
        std::vector<uint8_t>(size_t(MAX_PIXEL_SIZE + 1) * (MAX_OUTLINE + 1), 0);
    static uint64_t key_of(int glyph, int& px, int& outline) {
        px = std::clamp(px, 1, MAX_PIXEL_SIZE);
        outline = std::clamp(outline, 0, MAX_OUTLINE);
        return (uint64_t(uint32_t(glyph)) << 24) | (uint64_t(px) << 8) | uint64_t(outline);
    }
    static size_t size_index(uint64_t key) {
        return size_t((key >> 8) & 0xFFFF) * (MAX_OUTLINE + 1) + size_t(key & 0xFF);
    }
    // Worth keeping: asked for within LIVE_FRAMES, or of a recurring size
    // at the current window scale.
    bool live(uint64_t key, const GlyphSlot& s, uint64_t from) const;
    uint64_t live_from() const { return frame_ > LIVE_FRAMES ? frame_ - LIVE_FRAMES : 0; }
    int open_ = -1;  // the page new glyphs are packed into
    bool pack(int w, int h, int& page, int& x, int& y);
    int new_page();  // its number
    void reset_page(Page& p, bool fresh = false);  // fresh: its pixels are new, still zero
    // `noted`: the sizes dropped are noted, so that they are kept better
    // if they come back (not when every size goes at once).
    void drop_slots(Page& p, bool noted = true);
    void release_page(int page, bool noted = true);
    void mark_dirty(Page& p, int x, int y, int w, int h);
    int victim(bool in_use_too) const;  // least recently used page, -1: none
    void compact();
};
