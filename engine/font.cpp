// TrueType fonts with stb_truetype. Glyphs are rasterised on demand at the
// pixel size the canvas asks for and packed (stb_rect_pack) into shared
// 1024 x 1024 atlas pages; outlines are the glyph coverage dilated by a disc.
#include <algorithm>
#include <climits>
#include <cmath>

#include "config_file.h"
#include "font_impl.h"
#include "log.h"

// The lookups below run for every glyph of every text of every frame: the
// common cases (ASCII, low glyph indices) use flat tables, the rest hashes.
int FontImpl::glyph_index(uint32_t cp) {
    if (cp < 128 && ascii_glyph_[cp] >= 0) return ascii_glyph_[cp];
    auto it = glyph_index_.find(cp);
    if (it != glyph_index_.end()) return it->second;
    int g = ok ? stbtt_FindGlyphIndex(&info, int(cp)) : 0;
    if (cp < 128)
        ascii_glyph_[cp] = g;
    else
        glyph_index_.emplace(cp, g);
    return g;
}

int FontImpl::advance(int glyph) {
    if (glyph >= 0 && size_t(glyph) < advance_flat_.size() &&
        advance_flat_[size_t(glyph)] != INT_MIN)
        return advance_flat_[size_t(glyph)];
    int adv = 0, lsb = 0;
    if (ok) stbtt_GetGlyphHMetrics(&info, glyph, &adv, &lsb);
    if (glyph >= 0 && glyph < FLAT_GLYPHS) {
        if (advance_flat_.empty()) advance_flat_.assign(FLAT_GLYPHS, INT_MIN);
        advance_flat_[size_t(glyph)] = adv;
    }
    return adv;
}

int FontImpl::kern(int g1, int g2) {
    if (!ok || (!info.kern && !info.gpos)) return 0;
    const bool flat = g1 >= 0 && g2 >= 0 && g1 < FLAT_GLYPHS && g2 < FLAT_GLYPHS;
    const size_t fi = flat ? size_t(g1) * FLAT_GLYPHS + size_t(g2) : 0;
    if (flat && !kern_flat_.empty() && kern_flat_[fi] != INT16_MIN) return kern_flat_[fi];
    uint64_t key = (uint64_t(uint32_t(g1)) << 32) | uint32_t(g2);
    if (!flat) {
        auto it = kern_.find(key);
        if (it != kern_.end()) return it->second;
    }
    int k = stbtt_GetGlyphKernAdvance(&info, g1, g2);
    if (flat && k > INT16_MIN && k <= INT16_MAX) {
        if (kern_flat_.empty()) kern_flat_.assign(size_t(FLAT_GLYPHS) * FLAT_GLYPHS, INT16_MIN);
        kern_flat_[fi] = int16_t(k);
    } else {
        kern_.emplace(key, k);
    }
    return k;
}

FontImpl::Page& FontImpl::new_page() {
    pages.push_back(std::make_unique<Page>());
    Page& p = *pages.back();
    p.pixels = Image(ATLAS_SIZE, ATLAS_SIZE);
    // White (transparent) everywhere so that filtered edges fade to white, not black.
    for (size_t i = 0; i < p.pixels.rgba.size(); i += 4)
        p.pixels.rgba[i] = p.pixels.rgba[i + 1] = p.pixels.rgba[i + 2] = 255;
    p.nodes.resize(ATLAS_SIZE);
    stbrp_init_target(&p.ctx, ATLAS_SIZE, ATLAS_SIZE, p.nodes.data(), int(p.nodes.size()));
    // The white block, for shapes drawn in the same batch as text.
    stbrp_rect r{0, 4, 4, 0, 0, 0};
    stbrp_pack_rects(&p.ctx, &r, 1);
    p.pixels.fill_rect(r.x, r.y, 4, 4, Color::white());
    p.white_u = (r.x + 2.0f) / ATLAS_SIZE;
    p.white_v = (r.y + 2.0f) / ATLAS_SIZE;
    p.tex = std::make_shared<Texture>(p.pixels, "font atlas " + path);
    return p;
}

bool FontImpl::pack(int w, int h, int& page, int& x, int& y) {
    if (w > ATLAS_SIZE || h > ATLAS_SIZE) return false;
    if (pages.empty()) new_page();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Page& p = *pages.back();
        stbrp_rect r{0, stbrp_coord(w), stbrp_coord(h), 0, 0, 0};
        stbrp_pack_rects(&p.ctx, &r, 1);
        if (r.was_packed) {
            page = int(pages.size()) - 1;
            x = r.x;
            y = r.y;
            return true;
        }
        new_page();
    }
    return false;
}

const GlyphSlot& FontImpl::glyph(int glyph, int px, int outline) {
    px = std::clamp(px, 1, MAX_PIXEL_SIZE);
    outline = std::clamp(outline, 0, MAX_OUTLINE);
    // The last few (size, outline) pairs keep flat tables of their slots.
    SlotRun* run = nullptr;
    if (glyph >= 0 && glyph < FLAT_GLYPHS) {
        for (SlotRun& r : runs_)
            if (r.px == px && r.outline == outline) {
                run = &r;
                break;
            }
        if (!run) {
            if (runs_.size() >= 16) runs_.erase(runs_.begin());
            runs_.push_back({px, outline, std::vector<const GlyphSlot*>(FLAT_GLYPHS, nullptr)});
            run = &runs_.back();
        }
        if (const GlyphSlot* hit = run->slots[size_t(glyph)]) return *hit;
    }
    uint64_t key = (uint64_t(uint32_t(glyph)) << 24) | (uint64_t(px) << 8) | uint64_t(outline);
    auto it = slots_.find(key);
    if (it != slots_.end()) {
        if (run) run->slots[size_t(glyph)] = &it->second;
        return it->second;
    }
    GlyphSlot slot;
    if (ok) {
        float scale = stbtt_ScaleForMappingEmToPixels(&info, float(px));
        int ix0, iy0, ix1, iy1;
        stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &ix0, &iy0, &ix1, &iy1);
        int gw = ix1 - ix0, gh = iy1 - iy0;
        if (gw > 0 && gh > 0) {
            std::vector<unsigned char> cov(size_t(gw) * size_t(gh));
            stbtt_MakeGlyphBitmap(&info, cov.data(), gw, gh, gw, scale, scale, glyph);
            int R = outline;
            int ow = gw + 2 * R, oh = gh + 2 * R;
            std::vector<unsigned char> out;
            if (R == 0) {
                out = std::move(cov);
            } else {
                // Dilation by a disc of radius R with a soft one-pixel rim.
                out.assign(size_t(ow) * size_t(oh), 0);
                int reach = R + 1;
                std::vector<std::pair<std::pair<int, int>, float>> disc;
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) {
                        float d = std::sqrt(float(dx * dx + dy * dy));
                        float wgt = std::clamp(float(R) + 0.5f - d, 0.0f, 1.0f);
                        if (wgt > 0) disc.push_back({{dx, dy}, wgt});
                    }
                for (int y = 0; y < oh; ++y)
                    for (int x = 0; x < ow; ++x) {
                        float best = 0;
                        for (const auto& [off, wgt] : disc) {
                            int sx = x - R + off.first, sy = y - R + off.second;
                            if (sx < 0 || sy < 0 || sx >= gw || sy >= gh) continue;
                            float v = cov[size_t(sy) * size_t(gw) + size_t(sx)] * wgt;
                            if (v > best) best = v;
                        }
                        out[size_t(y) * size_t(ow) + size_t(x)] = (unsigned char)(best + 0.5f);
                    }
            }
            int page = 0, ax = 0, ay = 0;
            // One pixel of empty margin on every side keeps linear filtering clean.
            if (pack(ow + 2, oh + 2, page, ax, ay)) {
                Page& p = *pages[size_t(page)];
                for (int y = 0; y < oh; ++y)
                    for (int x = 0; x < ow; ++x)
                        p.pixels
                            .rgba[(size_t(ay + 1 + y) * ATLAS_SIZE + size_t(ax + 1 + x)) * 4 + 3] =
                            out[size_t(y) * size_t(ow) + size_t(x)];
                p.dirty = true;
                slot.page = page;
                // The quad takes in the margin too, so edges fade out fully.
                slot.x0 = float(ix0 - R - 1);
                slot.y0 = float(iy0 - R - 1);
                slot.x1 = float(ix1 + R + 1);
                slot.y1 = float(iy1 + R + 1);
                slot.u0 = float(ax) / ATLAS_SIZE;
                slot.v0 = float(ay) / ATLAS_SIZE;
                slot.u1 = float(ax + ow + 2) / ATLAS_SIZE;
                slot.v1 = float(ay + oh + 2) / ATLAS_SIZE;
            }
        }
    }
    // Elements of an unordered_map keep their address: the run may point at them.
    const GlyphSlot& stored = slots_.emplace(key, slot).first->second;
    if (run) run->slots[size_t(glyph)] = &stored;
    return stored;
}

void FontImpl::flush_pages() {
    for (auto& p : pages) {
        if (!p->dirty) continue;
        p->tex->update(p->pixels);
        p->dirty = false;
    }
}

namespace {
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// stb_truetype trusts the file; at least make sure that the table directory
// and every table it lists lie inside the data.
bool table_directory_fits(const std::vector<unsigned char>& d) {
    if (d.size() < 12) return false;
    uint32_t tag = be32(d.data());
    if (tag != 0x00010000u && tag != 0x4F54544Fu /* OTTO */ && tag != 0x74727565u /* true */)
        return false;
    size_t n = (size_t(d[4]) << 8) | d[5];
    if (n == 0 || 12 + 16 * n > d.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* rec = &d[12 + 16 * i];
        uint64_t off = be32(rec + 8), len = be32(rec + 12);
        if (off + len > d.size()) return false;
    }
    return true;
}
}  // namespace

// ---- Font --------------------------------------------------------------------

Font::Font() : impl_(std::make_unique<FontImpl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& path) {
    std::shared_ptr<Font> f(new Font());
    FontImpl& d = *f->impl_;
    d.path = resource_path(path);
    std::string bytes;
    if (!read_file(d.path, bytes)) {
        log_warning("could not load font " + d.path + ": file missing or unreadable");
        return f;
    }
    d.data.assign(bytes.begin(), bytes.end());
    int offset = table_directory_fits(d.data) ? stbtt_GetFontOffsetForIndex(d.data.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&d.info, d.data.data(), offset)) {
        log_warning("could not load font " + d.path + ": not a TrueType font");
        d.data.clear();
        return f;
    }
    stbtt_GetFontVMetrics(&d.info, &d.ascent, &d.descent, &d.line_gap);
    float s = stbtt_ScaleForMappingEmToPixels(&d.info, 1.0f);
    d.units_per_em = s > 0 ? 1.0f / s : 1000.0f;
    if (d.ascent - d.descent <= 0) {
        log_warning("could not load font " + d.path + ": no vertical metrics");
        d.data.clear();
        return f;
    }
    d.ok = true;
    return f;
}

bool Font::loaded() const { return impl_->ok; }

Vec2 Font::measure(std::string_view text, float size) const {
    FontImpl& d = *impl_;
    float w = 0;
    if (!d.ok) {
        size_t i = 0, n = 0;
        while (i < text.size()) {
            utf8_next(text, i);
            ++n;
        }
        return {float(n) * size * 0.5f, size};
    }
    int prev = -1;
    int units = 0;
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = utf8_next(text, i);
        if (cp == '\n' || cp == '\r') continue;
        int g = d.glyph_index(cp);
        if (prev >= 0) units += d.kern(prev, g);
        units += d.advance(g);
        prev = g;
    }
    w = float(units) * d.scale_for(size);
    return {w, ascent(size) + descent(size)};
}

float Font::ascent(float size) const {
    return impl_->ok ? float(impl_->ascent) * impl_->scale_for(size) : size * 0.8f;
}

float Font::descent(float size) const {
    return impl_->ok ? float(-impl_->descent) * impl_->scale_for(size) : size * 0.2f;
}

float Font::line_height(float size) const {
    if (!impl_->ok) return size * 1.2f;
    return float(impl_->ascent - impl_->descent + impl_->line_gap) * impl_->scale_for(size);
}

bool Font::has_glyphs(std::string_view text) const {
    if (!impl_->ok) return false;
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = utf8_next(text, i);
        if (cp == ' ' || cp == '\n' || cp == '\r' || cp == '\t') continue;
        if (impl_->glyph_index(cp) == 0) return false;
    }
    return true;
}
