// One TrueType font at any size. Glyphs are rasterised per pixel size into
// atlases (textures) on demand; outlines come from a dilated copy of the
// glyph coverage. Sizes are font sizes in view units; the canvas asks for the
// on-screen pixel size so text stays crisp at any window scale.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "image.h"
#include "types.h"

class FontImpl;

// Font files are read only when regular and at most this large.
constexpr size_t FONT_MAX_BYTES = size_t(16) << 20;

class Font {
public:
    // Never null. A missing or bad file logs one warning and gives a font that
    // measures text with a fallback advance and draws nothing but boxes.
    static std::shared_ptr<Font> load(const std::string& path);
    ~Font();

    bool loaded() const;
    // Width and height of a single line of `text` at `size` (height = ascent+descent).
    Vec2 measure(std::string_view text, float size) const;
    float ascent(float size) const;   // positive, above the baseline
    float descent(float size) const;  // positive, below the baseline
    float line_height(float size) const;
    // True when every character of `text` has a glyph in the font.
    bool has_glyphs(std::string_view text) const;

    // Until rasterise_gathered(), glyphs not made yet are only noted and
    // drawn as nothing; then they are all rasterised at once, on several
    // threads (a screen's first drawing).
    void gather_glyphs();
    void rasterise_gathered();

    FontImpl* impl() const { return impl_.get(); }

private:
    Font();
    std::unique_ptr<FontImpl> impl_;
};
using FontPtr = std::shared_ptr<Font>;
