// Inside of Font, shared by font.cpp and the canvas: glyph metrics in font
// units, and glyph bitmaps (plain and dilated for outlines) packed into
// shared atlas pages. Every page keeps a small white block so that solid
// shapes can be batched with text. Not part of the game-facing API.
#pragma once

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "font.h"
#include "image.h"
#include "utf8.h"

struct GlyphSlot {
    // Bitmap box relative to the pen on the baseline, in atlas pixels.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int page = -1;  // -1: nothing to draw (space, or packing failed)
};

class FontImpl {
public:
    static constexpr int ATLAS_SIZE = 1024;
    static constexpr int MAX_PIXEL_SIZE = 256;
    static constexpr int MAX_OUTLINE = 32;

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

    struct Page {
        TexturePtr tex;
        Image pixels;  // CPU copy; tex re-uploads on version change
        stbrp_context ctx{};
        std::vector<stbrp_node> nodes;
        bool dirty = false;
        float white_u = 0, white_v = 0;  // centre of the white block
    };
    // Stable addresses: stbrp_context points into itself.
    std::vector<std::unique_ptr<Page>> pages;
    // Pushes changed pages to their textures (called before a frame is submitted).
    void flush_pages();

private:
    static constexpr int FLAT_GLYPHS = 512;
    struct SlotRun {
        int px, outline;
        std::vector<const GlyphSlot*> slots;  // by glyph index < FLAT_GLYPHS
    };
    int ascii_glyph_[128] = {
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<int> advance_flat_;   // INT_MIN: not looked up yet
    std::vector<int16_t> kern_flat_;  // INT16_MIN: not looked up yet
    std::vector<SlotRun> runs_;
    std::unordered_map<uint32_t, int> glyph_index_;
    std::unordered_map<uint64_t, int> kern_;
    std::unordered_map<uint64_t, GlyphSlot> slots_;
    bool pack(int w, int h, int& page, int& x, int& y);
    Page& new_page();
};
