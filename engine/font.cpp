// TrueType fonts with stb_truetype. Glyphs are rasterised on demand at the
// pixel size the canvas asks for and packed (stb_rect_pack) into shared
// 1024 x 1024 atlas pages; outlines are the glyph coverage dilated by a disc.
// The pages are a cache with a budget: the least recently used page starts
// over when a new glyph finds no room, idle pages are given back, and the
// live glyphs of sparse pages are moved together. Pages keep coverage only
// (a byte a pixel); renderers get the changed rectangles as RGBA.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

#include "cores.h"
#include "file_read.h"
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
    int16_t* row = nullptr;
    if (flat) {
        if (kern_rows_.empty()) kern_rows_.resize(FLAT_GLYPHS);
        std::unique_ptr<int16_t[]>& r = kern_rows_[size_t(g1)];
        if (!r) {
            r = std::make_unique<int16_t[]>(FLAT_GLYPHS);
            std::fill_n(r.get(), FLAT_GLYPHS, INT16_MIN);
        }
        row = r.get();
        if (row[g2] != INT16_MIN) return row[g2];
    }
    uint64_t key = (uint64_t(uint32_t(g1)) << 32) | uint32_t(g2);
    if (!flat) {
        auto it = kern_.find(key);
        if (it != kern_.end()) return it->second;
    }
    int k = stbtt_GetGlyphKernAdvance(&info, g1, g2);
    if (flat && k > INT16_MIN && k <= INT16_MAX) {
        row[g2] = int16_t(k);
    } else {
        kern_.emplace(key, k);
    }
    return k;
}

// ---- atlas pixels ------------------------------------------------------------

void AtlasPixels::changed(uint64_t version, int x, int y, int w, int h) {
    if (changes_.size() >= MAX_CHANGES) {
        // Renderers this far behind take the whole page.
        whole_at_ = changes_.front().version;
        changes_.erase(changes_.begin());
    }
    changes_.push_back({version, x, y, w, h});
    drawn(x, y, w, h);
}

void AtlasPixels::changed_all(uint64_t version) {
    changes_.clear();
    whole_at_ = version;
    drawn_x0_ = drawn_y0_ = drawn_x1_ = drawn_y1_ = 0;
}

void AtlasPixels::drawn(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (drawn_x1_ <= drawn_x0_) {
        drawn_x0_ = x, drawn_y0_ = y, drawn_x1_ = x + w, drawn_y1_ = y + h;
        return;
    }
    drawn_x0_ = std::min(drawn_x0_, x), drawn_y0_ = std::min(drawn_y0_, y);
    drawn_x1_ = std::max(drawn_x1_, x + w), drawn_y1_ = std::max(drawn_y1_, y + h);
}

void AtlasPixels::drawn_part(const Put& put) const {
    if (drawn_x1_ > drawn_x0_)
        put_rect(drawn_x0_, drawn_y0_, drawn_x1_ - drawn_x0_, drawn_y1_ - drawn_y0_, put);
}

void AtlasPixels::put_rect(int x, int y, int w, int h, const Put& put) const {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
    for (int yy = 0; yy < h; ++yy) {
        const uint8_t* a = row(y + yy) + x;
        uint8_t* out = &rgba[size_t(yy) * size_t(w) * 4 + 3];
        for (int xx = 0; xx < w; ++xx, out += 4) *out = a[xx];
    }
    put(x, y, w, h, rgba.data(), w * 4);
}

void AtlasPixels::changes_since(uint64_t since, const Put& put) const {
    if (since == 0 || since < whole_at_) {
        put_rect(0, 0, size_, size_, put);
        return;
    }
    for (const Change& c : changes_)
        if (c.version > since) put_rect(c.x, c.y, c.w, c.h, put);
}

// ---- pages -----------------------------------------------------------------------

int FontImpl::page_count() const {
    return int(std::count_if(pages.begin(), pages.end(), [](const auto& p) { return bool(p); }));
}

void FontImpl::reset_page(Page& p, bool fresh) {
    if (!fresh) p.pixels->clear();
    p.nodes.resize(ATLAS_SIZE);
    stbrp_init_target(&p.ctx, ATLAS_SIZE, ATLAS_SIZE, p.nodes.data(), int(p.nodes.size()));
    // The white block, for shapes drawn in the same batch as text. It lands
    // on the same spot every time, so a canvas still pointing at it is fine.
    stbrp_rect r{0, 4, 4, 0, 0, 0};
    stbrp_pack_rects(&p.ctx, &r, 1);
    for (int y = 0; y < 4; ++y) std::fill_n(p.pixels->row(r.y + y) + r.x, 4, uint8_t(255));
    p.white_u = (r.x + 2.0f) / ATLAS_SIZE;
    p.white_v = (r.y + 2.0f) / ATLAS_SIZE;
    p.dirty = false;
    p.tex->patched();
    p.pixels->changed_all(p.tex->version());
    p.pixels->drawn(r.x, r.y, 4, 4);
}

int FontImpl::new_page() {
    auto p = std::make_unique<Page>();
    p->pixels = std::make_shared<AtlasPixels>(ATLAS_SIZE);
    p->tex = std::make_shared<Texture>(ATLAS_SIZE, ATLAS_SIZE, p->pixels, "font atlas " + path);
    reset_page(*p, true);
    p->used = frame_;
    for (size_t i = 0; i < pages.size(); ++i)
        if (!pages[i]) {
            pages[i] = std::move(p);
            return int(i);
        }
    pages.push_back(std::move(p));
    return int(pages.size()) - 1;
}

bool FontImpl::live(uint64_t key, const GlyphSlot& s, uint64_t from) const {
    return s.used >= from || (s.scale == view_scale_ && (size_flags_[size_index(key)] & RECURRING));
}

void FontImpl::drop_slots(Page& p, bool noted) {
    for (uint64_t key : p.keys) {
        slots_.erase(key);
        if (noted) size_flags_[size_index(key)] |= DROPPED;
    }
    p.keys.clear();
    // The flat tables may point at what was just erased.
    for (SlotRun& r : runs_) std::fill(r.slots.begin(), r.slots.end(), nullptr);
}

void FontImpl::release_page(int page, bool noted) {
    Page& p = *pages[size_t(page)];
    drop_slots(p, noted);
    // A canvas may still hold the texture for the frame it is drawing; the
    // pixels go with the last holder.
    pages[size_t(page)].reset();
    if (open_ == page) open_ = -1;
}

int FontImpl::victim(bool in_use_too) const {
    int best = -1;
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page* p = pages[i].get();
        if (!p || (!in_use_too && p->used >= frame_)) continue;
        if (best < 0 || p->used < pages[size_t(best)]->used) best = int(i);
    }
    return best;
}

void FontImpl::mark_dirty(Page& p, int x, int y, int w, int h) {
    if (!p.dirty) {
        p.dirty_x0 = x, p.dirty_y0 = y, p.dirty_x1 = x + w, p.dirty_y1 = y + h;
        p.dirty = true;
        return;
    }
    p.dirty_x0 = std::min(p.dirty_x0, x), p.dirty_y0 = std::min(p.dirty_y0, y);
    p.dirty_x1 = std::max(p.dirty_x1, x + w), p.dirty_y1 = std::max(p.dirty_y1, y + h);
}

bool FontImpl::pack(int w, int h, int& page, int& x, int& y) {
    if (w > ATLAS_SIZE || h > ATLAS_SIZE) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (open_ >= 0 && pages[size_t(open_)]) {
            Page& p = *pages[size_t(open_)];
            stbrp_rect r{0, stbrp_coord(w), stbrp_coord(h), 0, 0, 0};
            stbrp_pack_rects(&p.ctx, &r, 1);
            if (r.was_packed) {
                page = open_;
                x = r.x;
                y = r.y;
                return true;
            }
        }
        // The open page is full: a new page within the budget, else the
        // least recently used one starts over (never one this frame has
        // drawn from, unless the hard limit leaves no choice).
        const int count = page_count();
        int v = count < MAX_PAGES ? -1 : victim(false);
        if (v < 0 && count >= HARD_MAX_PAGES) v = victim(true);
        if (v >= 0) {
            Page& p = *pages[size_t(v)];
            drop_slots(p);
            reset_page(p);
            open_ = v;
            ++started_over_;
        } else {
            open_ = new_page();
        }
    }
    return false;
}

FontImpl::SlotRun& FontImpl::run_for(size_t size) {
    int16_t& at = run_of_size_[size];
    if (at < 0) {
        if (runs_.size() < MAX_RUNS) {
            runs_.push_back({size, 0, std::vector<GlyphSlot*>(FLAT_GLYPHS, nullptr)});
            at = int16_t(runs_.size() - 1);
        } else {
            auto lru = std::min_element(
                runs_.begin(), runs_.end(),
                [](const SlotRun& a, const SlotRun& b) { return a.used < b.used; });
            run_of_size_[lru->size] = -1;
            lru->size = size;
            std::fill(lru->slots.begin(), lru->slots.end(), nullptr);
            at = int16_t(lru - runs_.begin());
        }
    }
    SlotRun& r = runs_[size_t(at)];
    r.used = frame_;
    return r;
}

namespace {
// Row work in blocks of a fixed 16 bytes, which the compiler turns into
// vector instructions at -O2; rows are padded to whole blocks.
constexpr int BLOCK = 16;
int blocks_for(int n) { return (n + BLOCK - 1) / BLOCK * BLOCK; }
void max_into(unsigned char* __restrict acc, const unsigned char* __restrict row, int n) {
    for (int x = 0; x < n; x += BLOCK)
        for (int i = 0; i < BLOCK; ++i) acc[x + i] = std::max(acc[x + i], row[x + i]);
}
// One step wider: out[x] = max(in[x], src[x - r], src[x + r]).
void widen(unsigned char* __restrict out, const unsigned char* __restrict in,
           const unsigned char* __restrict src, int r, int n) {
    const unsigned char* __restrict lo = src - r;
    const unsigned char* __restrict hi = src + r;
    for (int x = 0; x < n; x += BLOCK)
        for (int i = 0; i < BLOCK; ++i)
            out[x + i] = std::max(in[x + i], std::max(lo[x + i], hi[x + i]));
}
}  // namespace

// Dilation by a disc of radius R with a soft one-pixel rim: each pixel is the
// most any tap of the disc gives, coverage times the tap's weight, rounded.
// The taps of weight 1 (within R - 0.5) make a run of dx per row dy, so their
// maximum is the most of 2R + 1 rows of running maxima, taken a whole row at
// once. Only pixels that this leaves short of full coverage, and that have
// ink within reach, look at the rim's taps one by one. The products are the
// same floats as tap by tap, so the bytes are too.
std::vector<unsigned char> FontImpl::dilate(const unsigned char* cov, int gw, int gh, int R) {
    const int w = gw + 2 * R, h = gh + 2 * R;
    if (R <= 0 || gw <= 0 || gh <= 0)
        return std::vector<unsigned char>(cov,
                                          cov + size_t(std::max(gw, 0)) * size_t(std::max(gh, 0)));
    std::vector<unsigned char> out(size_t(w) * size_t(h), 0);
    const int reach = R + 1;
    // The coverage with a zero border wide enough for every tap of every
    // output pixel: output (x, y) is centred on padded (x + reach, y + reach).
    const int pad = R + reach;
    const int ph = gh + 2 * pad;
    const int pw = blocks_for(gw + 2 * pad + BLOCK);
    std::vector<unsigned char> padded(size_t(pw) * size_t(ph), 0);
    for (int y = 0; y < gh; ++y)
        std::copy_n(cov + size_t(y) * size_t(gw), gw,
                    &padded[size_t(y + pad) * size_t(pw) + size_t(pad)]);
    // Per row of the disc, the half widths of its weight-1 run and of its
    // taps of any weight (-1: none); the rim's taps, heaviest and nearest
    // first, so that a pixel stops once no weight left can beat what it has.
    const int span = 2 * reach + 1;
    std::vector<int> half(size_t(span), -1), whole(size_t(span), -1);
    struct Tap {
        ptrdiff_t off;
        float wgt, most;  // most: what full coverage gives at this weight
        int d2;
    };
    std::vector<Tap> rim;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int d2 = dx * dx + dy * dy;
            const float wgt = std::clamp(float(R) + 0.5f - std::sqrt(float(d2)), 0.0f, 1.0f);
            if (wgt <= 0) continue;
            int& run = wgt >= 1.0f ? half[size_t(dy + reach)] : whole[size_t(dy + reach)];
            run = std::max(run, std::abs(dx));
            if (wgt < 1.0f) rim.push_back({ptrdiff_t(dy) * pw + dx, wgt, 255.0f * wgt, d2});
        }
    for (int i = 0; i < span; ++i) whole[size_t(i)] = std::max(whole[size_t(i)], half[size_t(i)]);
    std::stable_sort(rim.begin(), rim.end(), [](const Tap& a, const Tap& b) {
        return a.wgt != b.wgt ? a.wgt > b.wgt : a.d2 < b.d2;
    });
    // A ring of the last `span` padded rows, each with its running maxima
    // over [x - r, x + r] for r = 0..R (no tap lies further to the side).
    const int planes = R + 1;
    std::vector<unsigned char> ring(size_t(span) * size_t(planes) * size_t(pw), 0);
    auto plane = [&](int py, int r) {
        return &ring[(size_t(py % span) * size_t(planes) + size_t(r)) * size_t(pw)];
    };
    // Only columns [reach, reach + wb) are read: the output's centres.
    const int wb = blocks_for(w);
    auto make_row = [&](int py) {
        const unsigned char* src = &padded[size_t(py) * size_t(pw)] + reach;
        std::copy_n(src, wb, plane(py, 0) + reach);
        for (int r = 1; r < planes; ++r)
            widen(plane(py, r) + reach, plane(py, r - 1) + reach, src, r, wb);
    };
    // Per output pixel of a row: the most coverage under the weight-1 taps,
    // and under any tap (0: nothing can show there).
    std::vector<unsigned char> inner(size_t(wb), 0), any_tap(size_t(wb), 0);
    for (int py = 0; py < span - 1; ++py) make_row(py);
    for (int y = 0; y < h; ++y) {
        make_row(y + span - 1);
        std::fill(inner.begin(), inner.end(), 0);
        std::fill(any_tap.begin(), any_tap.end(), 0);
        for (int dy = -reach; dy <= reach; ++dy) {
            const int py = y + reach + dy;
            if (half[size_t(dy + reach)] >= 0)
                max_into(inner.data(), plane(py, half[size_t(dy + reach)]) + reach, wb);
            if (whole[size_t(dy + reach)] >= 0)
                max_into(any_tap.data(), plane(py, whole[size_t(dy + reach)]) + reach, wb);
        }
        unsigned char* o = &out[size_t(y) * size_t(w)];
        const unsigned char* centre = &padded[size_t(y + reach) * size_t(pw) + size_t(reach)];
        for (int x = 0; x < w; ++x) {
            if (inner[size_t(x)] == 255) {
                o[x] = 255;
                continue;
            }
            if (any_tap[size_t(x)] == 0) continue;
            float best = float(inner[size_t(x)]);
            const unsigned char* c = centre + x;
            for (const Tap& t : rim) {
                if (best >= t.most) break;
                const float v = float(c[t.off]) * t.wgt;
                if (v > best) best = v;
            }
            o[x] = (unsigned char)(best + 0.5f);
        }
    }
    return out;
}

GlyphBitmap FontImpl::make_bitmap(const stbtt_fontinfo& info, int glyph, int px, int outline) {
    GlyphBitmap b;
    float scale = stbtt_ScaleForMappingEmToPixels(&info, float(px));
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &b.ix0, &b.iy0, &b.ix1, &b.iy1);
    int gw = b.ix1 - b.ix0, gh = b.iy1 - b.iy0;
    if (gw <= 0 || gh <= 0) return b;
    std::vector<unsigned char> cov(size_t(gw) * size_t(gh));
    b.w = gw, b.h = gh;
    stbtt_MakeGlyphBitmap(&info, cov.data(), gw, gh, gw, scale, scale, glyph);
    b.px = std::move(cov);
    return outline > 0 ? outlined(b, outline) : b;
}

GlyphBitmap FontImpl::outlined(const GlyphBitmap& plain, int outline) {
    GlyphBitmap b;
    b.ix0 = plain.ix0, b.iy0 = plain.iy0, b.ix1 = plain.ix1, b.iy1 = plain.iy1;
    if (plain.w <= 0 || plain.h <= 0) return b;
    b.w = plain.w + 2 * outline, b.h = plain.h + 2 * outline;
    b.px = dilate(plain.px.data(), plain.w, plain.h, outline);
    return b;
}

void FontImpl::rasterise_gathered() {
    gathering_ = false;
    std::vector<uint64_t> keys;
    keys.swap(gathered_order_);
    gathered_.clear();
    if (!ok || keys.empty()) return;
    std::vector<GlyphBitmap> made(keys.size());
    // One job a glyph and pixel size: its coverage is made once and dilated
    // for each outline asked for (a text's outline and fill share it).
    struct Job {
        std::vector<size_t> at;  // into keys, the plain one (if asked for) last
        int64_t cost = 0;        // pixels of all its bitmaps, roughly
    };
    std::vector<Job> jobs;
    {
        std::unordered_map<uint64_t, size_t> job_of;
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto [it, fresh] = job_of.emplace(keys[i] >> 8, jobs.size());
            if (fresh) jobs.emplace_back();
            Job& j = jobs[it->second];
            j.at.push_back(i);
            const int64_t side = int64_t((keys[i] >> 8) & 0xFFFF) + 2 * int64_t(keys[i] & 0xFF);
            j.cost += side * side;
        }
    }
    for (Job& j : jobs)
        std::stable_partition(j.at.begin(), j.at.end(),
                              [&](size_t i) { return (keys[i] & 0xFF) != 0; });
    // The largest first, so that a few large glyphs (a title's) do not end
    // up last on one thread while the others wait.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.cost > b.cost; });
    // stb_truetype only reads the font: glyphs rasterise on several threads
    // at once, each into its own bitmaps.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t n; (n = next.fetch_add(1)) < jobs.size();) {
            const uint64_t k0 = keys[jobs[n].at.front()];
            GlyphBitmap plain = make_bitmap(info, int(k0 >> 24), int((k0 >> 8) & 0xFFFF), 0);
            for (size_t i : jobs[n].at) {
                const int R = int(keys[i] & 0xFF);
                made[i] = R > 0 ? outlined(plain, R) : std::move(plain);
            }
        }
    };
    std::vector<std::thread> helpers;
#ifndef __EMSCRIPTEN__
    // A thread for the work of about five outlined and plain title letters
    // (some 0.25 ms): starting one costs more than a few small glyphs take.
    constexpr int64_t COST_PER_THREAD = 65536;
    int64_t cost = 0;
    for (const Job& j : jobs) cost += j.cost;
    const size_t n = std::min<size_t>({usable_cores(), 8,
                                       jobs.size(), size_t(1 + cost / COST_PER_THREAD)});
    for (size_t t = 1; t < n; ++t) helpers.emplace_back(work);
#endif
    work();
    for (std::thread& t : helpers) t.join();
    // Packed in the order they were asked for, as one by one would.
    for (size_t i = 0; i < keys.size(); ++i) place(keys[i], made[i]);
}

void FontImpl::want(int glyph, int px, int outline) {
    const uint64_t key = key_of(glyph, px, outline);
    if (!slots_.contains(key) && gathered_.insert(key).second) gathered_order_.push_back(key);
}

const GlyphSlot& FontImpl::glyph(int glyph, int px, int outline) {
    const uint64_t key = key_of(glyph, px, outline);
    SlotRun* run = nullptr;
    if (glyph >= 0 && glyph < FLAT_GLYPHS) {
        run = &run_for(size_index(key));
        if (GlyphSlot* hit = run->slots[size_t(glyph)]) return touch(*hit);
    }
    auto it = slots_.find(key);
    if (it != slots_.end()) {
        if (run) run->slots[size_t(glyph)] = &it->second;
        return touch(it->second);
    }
    if (gathering_) {
        static const GlyphSlot none;
        if (gathered_.insert(key).second) gathered_order_.push_back(key);
        return none;
    }
    GlyphSlot& stored = place(key, ok ? make_one(key) : GlyphBitmap{});
    if (run) run->slots[size_t(glyph)] = &stored;
    return stored;
}

GlyphBitmap FontImpl::make_one(uint64_t key) {
    const int glyph = int(key >> 24), px = int((key >> 8) & 0xFFFF), outline = int(key & 0xFF);
    // An outlined text asks for every outline first, then the fills at the
    // same size: the coverage an outline was made from is kept for its fill
    // until the frame ends.
    const uint64_t plain_key = key & ~uint64_t(0xFF);
    auto kept = plain_kept_.find(plain_key);
    if (outline == 0) {
        if (kept == plain_kept_.end()) return make_bitmap(info, glyph, px, 0);
        GlyphBitmap b = std::move(kept->second);
        plain_kept_.erase(kept);
        return b;
    }
    if (kept != plain_kept_.end()) return outlined(kept->second, outline);
    GlyphBitmap plain = make_bitmap(info, glyph, px, 0);
    GlyphBitmap b = outlined(plain, outline);
    if (!slots_.contains(plain_key)) plain_kept_.emplace(plain_key, std::move(plain));
    return b;
}

const GlyphSlot& FontImpl::touch(GlyphSlot& s) {
    s.used = frame_;
    s.scale = view_scale_;
    if (s.page >= 0) pages[size_t(s.page)]->used = frame_;
    return s;
}

GlyphSlot& FontImpl::place(uint64_t key, const GlyphBitmap& b) {
    GlyphSlot slot;
    if (size_flags_[size_index(key)] & DROPPED) size_flags_[size_index(key)] |= RECURRING;
    ++rasterised_;
    int page = 0, ax = 0, ay = 0;
    const int ow = b.w, oh = b.h, R = int(key & 0xFF);
    // One pixel of empty margin on every side keeps linear filtering clean.
    if (ow > 0 && oh > 0 && pack(ow + 2, oh + 2, page, ax, ay)) {
        Page& p = *pages[size_t(page)];
        for (int y = 0; y < oh; ++y)
            std::copy_n(&b.px[size_t(y) * size_t(ow)], ow, p.pixels->row(ay + 1 + y) + ax + 1);
        mark_dirty(p, ax, ay, ow + 2, oh + 2);
        p.keys.push_back(key);
        slot.page = page;
        slot.ax = ax, slot.ay = ay, slot.aw = ow + 2, slot.ah = oh + 2;
        // The quad takes in the margin too, so edges fade out fully.
        slot.x0 = float(b.ix0 - R - 1);
        slot.y0 = float(b.iy0 - R - 1);
        slot.x1 = float(b.ix1 + R + 1);
        slot.y1 = float(b.iy1 + R + 1);
        slot.u0 = float(ax) / ATLAS_SIZE;
        slot.v0 = float(ay) / ATLAS_SIZE;
        slot.u1 = float(ax + ow + 2) / ATLAS_SIZE;
        slot.v1 = float(ay + oh + 2) / ATLAS_SIZE;
    }
    // Elements of an unordered_map keep their address: a run may point at them.
    GlyphSlot& stored = slots_.emplace(key, slot).first->second;
    touch(stored);
    return stored;
}

// Moves the live glyphs of the sparsest pages together onto one fresh page
// when two or more pages' worth fit there, and gives the emptied pages back.
// Runs at the end of a frame: that frame's quads still point at the old
// pages, whose textures the canvas keeps until it has drawn them.
void FontImpl::compact() {
    if (page_count() < 2) return;
    const uint64_t from = live_from();
    struct Candidate {
        int page;
        int64_t live_area;
        std::vector<uint64_t> live;
    };
    std::vector<Candidate> cands;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]) continue;
        Candidate c{int(i), 0, {}};
        for (uint64_t key : pages[i]->keys) {
            const GlyphSlot& s = slots_.at(key);
            if (!live(key, s, from)) continue;
            c.live.push_back(key);
            c.live_area += int64_t(s.aw) * s.ah;
        }
        cands.push_back(std::move(c));
    }
    std::sort(cands.begin(), cands.end(),
              [](const Candidate& a, const Candidate& b) { return a.live_area < b.live_area; });
    // Only worth a trial when the two sparsest pages' live glyphs take well
    // under a page: the usual full pages cost no packing at all.
    if (cands[0].live_area + cands[1].live_area > int64_t(ATLAS_SIZE) * ATLAS_SIZE * 7 / 10) return;
    // A trial packing says how many of the sparsest pages fit together.
    std::vector<stbrp_node> nodes(ATLAS_SIZE);
    stbrp_context trial;
    stbrp_init_target(&trial, ATLAS_SIZE, ATLAS_SIZE, nodes.data(), int(nodes.size()));
    stbrp_rect white{0, 4, 4, 0, 0, 0};
    stbrp_pack_rects(&trial, &white, 1);
    size_t fit = 0;
    for (; fit < cands.size(); ++fit) {
        std::vector<stbrp_rect> rects;
        for (uint64_t key : cands[fit].live) {
            const GlyphSlot& s = slots_.at(key);
            rects.push_back({0, stbrp_coord(s.aw), stbrp_coord(s.ah), 0, 0, 0});
        }
        if (!rects.empty() && !stbrp_pack_rects(&trial, rects.data(), int(rects.size()))) break;
    }
    if (fit < 2) return;
    const int to = new_page();
    Page& dst = *pages[size_t(to)];
    for (size_t c = 0; c < fit; ++c) {
        Page& src = *pages[size_t(cands[c].page)];
        const std::vector<uint64_t>& live = cands[c].live;
        std::vector<stbrp_rect> rects;
        for (size_t k = 0; k < live.size(); ++k) {
            const GlyphSlot& s = slots_.at(live[k]);
            rects.push_back({int(k), stbrp_coord(s.aw), stbrp_coord(s.ah), 0, 0, 0});
        }
        if (!rects.empty()) stbrp_pack_rects(&dst.ctx, rects.data(), int(rects.size()));
        for (const stbrp_rect& r : rects) {
            if (!r.was_packed) continue;  // dropped with the page, drawn afresh when asked for
            const uint64_t key = live[size_t(r.id)];
            GlyphSlot& s = slots_.at(key);
            for (int y = 0; y < s.ah; ++y)
                std::copy_n(src.pixels->row(s.ay + y) + s.ax, s.aw, dst.pixels->row(r.y + y) + r.x);
            mark_dirty(dst, r.x, r.y, s.aw, s.ah);
            s.page = to;
            s.ax = r.x, s.ay = r.y;
            s.u0 = float(r.x) / ATLAS_SIZE;
            s.v0 = float(r.y) / ATLAS_SIZE;
            s.u1 = float(r.x + s.aw) / ATLAS_SIZE;
            s.v1 = float(r.y + s.ah) / ATLAS_SIZE;
            dst.keys.push_back(key);
        }
        // The page's dead glyphs go with it; the moved ones stay.
        std::vector<uint64_t> left;
        for (uint64_t key : src.keys)
            if (slots_.at(key).page != to) left.push_back(key);
        src.keys = std::move(left);
        release_page(cands[c].page);
    }
    dst.used = frame_;
    open_ = to;
}

void FontImpl::flush_pages() {
    plain_kept_.clear();
    bool released = false;
    // Over the budget, or idle for long: given back (never a page this
    // frame has drawn from).
    for (int v; page_count() > MAX_PAGES && (v = victim(false)) >= 0; released = true)
        release_page(v);
    if (frame_ % COMPACT_EVERY == 0) {
        const uint64_t from = live_from();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (!pages[i] || pages[i]->used + IDLE_FRAMES >= frame_) continue;
            const std::vector<uint64_t>& keys = pages[i]->keys;
            if (std::any_of(keys.begin(), keys.end(),
                            [&](uint64_t k) { return live(k, slots_.at(k), from); }))
                continue;
            release_page(int(i));
            released = true;
        }
    }
    if (frame_ % COMPACT_EVERY == 0 || page_count() > MAX_PAGES) {
        const int before = page_count();
        compact();
        released = released || page_count() < before;
    }
    for (auto& p : pages) {
        if (!p || !p->dirty) continue;
        p->tex->patched();
        p->pixels->changed(p->tex->version(), p->dirty_x0, p->dirty_y0,
                           p->dirty_x1 - p->dirty_x0, p->dirty_y1 - p->dirty_y0);
        p->dirty = false;
    }
    if (released) give_back_freed_memory();
    ++frame_;
}

void FontImpl::drop_pages() {
    if (page_count() == 0) return;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]) release_page(int(i), false);
    give_back_freed_memory();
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
    const FileRead r = read_file_bounded(d.path, bytes, FONT_MAX_BYTES);
    if (r != FileRead::OK) {
        log_warning("could not load font " + d.path + ": " +
                    (r == FileRead::MISSING ? std::string("file missing")
                                            : "not a regular file of at most " +
                                                  std::to_string(FONT_MAX_BYTES >> 20) + " MB"));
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
void Font::gather_glyphs() { impl_->gather(); }
void Font::rasterise_gathered() { impl_->rasterise_gathered(); }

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
