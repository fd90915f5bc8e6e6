// TextureCache: see texture_cache.h.
#include "texture_cache.h"

#include "cores.h"
#include "thumbnails.h"

#include <algorithm>
#include <chrono>

TextureCache::TextureCache() {
#ifndef __EMSCRIPTEN__
    // One core is left for the caller where there is one to spare: 8 cores give 4 loaders, 3 give
    // 2, and a single core still gives 1.
    const unsigned hw = std::max(2u, usable_cores());
    const unsigned n = std::min(4u, hw - 1);
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
#endif
}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        small_queued_ = 0;
        queue_.clear();  // their futures report a broken promise; nobody waits any more
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
}

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

// Full-size pictures are keyed by the bare path, which ready() relies on when it looks entries up
// by path alone.
std::string TextureCache::key_of(const ThumbRequest& r) {
    return r.w > 0 || r.h > 0 ? r.path + "@" + r.size_name() : r.path;
}

Image TextureCache::decode(const ThumbRequest& r) {
    Image img;
    if (r.w <= 0 && r.h <= 0)
        img = decode_image(r.path);
    else if (img = thumbnails::load(r); !img.valid())
        // No copy made by the asset tools at this size: the picture scaled now.
        img = scaled_for(decode_image(r.path), r);
    // Here on a loader thread rather than at upload, on the frame's way.
    bleed_edges(img);
#ifndef __EMSCRIPTEN__
    // A renderer that shades every pixel of a quad draws sprites only where they show.
    if (img.valid()) img.visible = visible_box(img);
#endif
    return img;
}

void TextureCache::work() {
    for (;;) {
        std::packaged_task<Image()> task;
        bool small = false;
        {
            std::unique_lock<std::mutex> lock(m_);
            // A full-size picture waits while small copies decode: they are
            // what the first picture waits for, and it would take their cores.
            cv_.wait(lock, [this] {
                // Small copies sit at the front of the queue, so small_queued_ > 0 means the front
                // one is small and may start even under the hold. A full-size one needs no small
                // copy queued or decoding, and no hold.
                return stop_ || (!queue_.empty() &&
                                 (small_queued_ > 0 || (small_busy_ == 0 && !hold_large_)));
            });
            if (stop_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            // Read before the count drops; it tells which kind was just popped, since the first
            // small_queued_ tasks are the small ones.
            small = small_queued_ > 0;
            if (small) {
                --small_queued_;
                ++small_busy_;
            }
            ++busy_;
        }
        // Run without the lock, so that other loaders can take tasks and the caller can queue more
        // meanwhile.
        task();
        bool smalls_done = false;
        {
            std::lock_guard<std::mutex> lock(m_);
            --busy_;
            smalls_done = small && --small_busy_ == 0;
        }
        // Loaders asleep over a waiting full-size picture can go on only now, and there may be
        // several of them.
        if (smalls_done) cv_.notify_all();
        idle_cv_.notify_all();
    }
}

std::future<Image> TextureCache::start(const ThumbRequest& r) {
    std::packaged_task<Image()> task([r] { return decode(r); });
    std::future<Image> f = task.get_future();
    if (threads_.empty()) {
        task();  // no loader threads: decode now
        return f;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        // Goes in behind the small copies already queued and ahead of the full-size ones: with two
        // small and one large waiting, it lands at index 2 and the count becomes 3.
        if (r.w > 0 || r.h > 0)
            queue_.insert(queue_.begin() + std::ptrdiff_t(small_queued_++), std::move(task));
        else
            queue_.push_back(std::move(task));
    }
    cv_.notify_one();
    return f;
}

void TextureCache::prefetch(const std::vector<std::string>& paths, int w, int h) {
    std::vector<ThumbRequest> requests;
    for (const std::string& path : paths) requests.push_back({path, w, h});
    prefetch(requests);
}

void TextureCache::prefetch(const std::vector<ThumbRequest>& requests) {
    if (threads_.empty()) return;  // the first get() decodes instead
    for (const ThumbRequest& r : requests) {
        Entry& e = entries_[key_of(r)];
        // Skips what is still held or already being decoded, so a repeated prefetch costs no
        // second decode. The result stays in `pending` until get_entry() or a pump takes it.
        if (e.tex.lock() || e.pending.valid()) continue;
        e.pending = start(r);
    }
}

std::shared_future<Image> TextureCache::decode_async(const std::string& path, int w, int h) {
    return start({path, w, h}).share();
}

// Doesn't stop at the first picture that is missing, so one call starts the decodes of the whole
// list. The results are left in `pending` for get().
bool TextureCache::ready(const std::vector<std::string>& paths) {
    if (threads_.empty()) return true;
    bool all = true;
    for (const std::string& path : paths) {
        Entry& e = entries_[path];
        // A texture from get_later() that still waits has no pixels, so holding it doesn't count
        // as ready.
        if (!e.later && e.tex.lock()) continue;
        if (!e.pending.valid()) e.pending = start({path});
        if (e.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) all = false;
        if (!all) hold_large(false);  // a screen waits for it
    }
    return all;
}

#ifndef __EMSCRIPTEN__
void TextureCache::hold_large(bool on) {
    if (hold_large_ == on) return;
    {
        // The flag changes under the mutex so that a loader between testing its condition and
        // falling asleep can't miss the wake-up.
        std::lock_guard<std::mutex> lock(m_);
        hold_large_ = on;
    }
    if (!on) cv_.notify_all();
}
#endif

void TextureCache::wait_idle() {
    // Under the hold, queued full-size pictures would never start and the wait below would not
    // end.
    hold_large(false);
    std::unique_lock<std::mutex> lock(m_);
    idle_cv_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

TexturePtr TextureCache::get_entry(const ThumbRequest& r) {
    const std::string& path = r.path;
    Entry& e = entries_[key_of(r)];
    if (e.later || e.pending.valid()) hold_large(false);  // waited for below
    // The texture get_later() handed out is filled in place, so those who already hold it see the
    // pixels, and the lock below returns that same one.
    if (e.later) {  // wanted now after all
        Image img = e.pending.get();
        e.pending = {};
        fill(e, std::move(img));
    }
    if (TexturePtr t = e.tex.lock()) return t;
    // Blocks if a prefetch is still under way; with nothing pending the picture is decoded here,
    // on the calling thread.
    Image img = e.pending.valid() ? e.pending.get() : decode(r);
    e.pending = {};
    ++decodes_;
    TexturePtr t;
    if (img.valid()) {
        t = std::make_shared<Texture>(std::move(img), path);
        // The request is captured by value, so a reload makes the same size and crop again without
        // needing this entry.
        t->set_reload([r] { return decode(r); });
    } else {
        t = load_texture(path);  // the warning and the placeholder
    }
    e.tex = t;
    return t;
}

TexturePtr TextureCache::get(const std::string& path) { return get_entry({path}); }

TexturePtr TextureCache::get_later(const std::string& path, int w, int h) {
    return get_later(ThumbRequest{path, w, h});
}

TexturePtr TextureCache::get_later(const ThumbRequest& r) {
    if (threads_.empty()) return get_entry(r);
    Entry& e = entries_[key_of(r)];
    if (TexturePtr t = e.tex.lock()) return t;
    if (!e.pending.valid()) e.pending = start(r);
    auto t = std::make_shared<Texture>(Image{}, r.path);
    t->set_reload([r] { return decode(r); });
    e.tex = t;
    e.path = r.path;
    e.small = r.w > 0 || r.h > 0;
    // This strong reference keeps the empty texture alive until fill() has run, even if the caller
    // drops it sooner.
    e.later = t;
    return t;
}

// Needs e.later to be set, and ends by letting go of it; from then on the entry holds the texture
// only weakly.
void TextureCache::fill(Entry& e, Image img) {
    ++decodes_;
    if (img.valid()) {
        e.later->update(std::move(img));
    } else {
        TexturePtr fallback = load_texture(e.path);  // the warning, or a wait on the web
        e.later->update(fallback->image());
        e.later->loaded_ = false;
    }
    e.later.reset();
}

void TextureCache::pump(bool wait) { pump_entries(wait, false); }

void TextureCache::wait_small() { pump_entries(true, true); }

void TextureCache::pump_entries(bool wait, bool small_only) {
    if (wait && !small_only) hold_large(false);
    for (auto& [key, e] : entries_) {
        // Entries that were only prefetched have no texture waiting, so their pixels stay in
        // `pending` for a later get().
        if (!e.later || !e.pending.valid()) continue;
        if (small_only && !e.small) continue;  // large ones join in a later frame's pump
        if (!wait && e.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            continue;
        Image img = e.pending.get();
        e.pending = {};
        fill(e, std::move(img));
    }
}

TexturePtr TextureCache::get_scaled(const std::string& path, int w, int h) {
    // Raised to at least 1, because a width and height of 0 would ask for the full-size picture.
    return get_entry({path, std::max(w, 1), std::max(h, 1)});
}
