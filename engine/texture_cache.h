// The pictures the game draws from files, decoded once and shared by every
// screen that shows them (play field, menu, collection room, tap screen).
// A picture stays while someone holds it; asked for again after everyone let
// go, it is decoded again. Small copies (menu thumbnails, icons) are scaled
// once when decoded, and the full-size pixels are not kept.
//
// On the desktop, prefetch() decodes on loader threads, so the screen that
// comes next finds its pictures ready; on the web, which has no threads here,
// pictures are decoded when first asked for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image.h"
#include "thumbnails.h"

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    // The program's one cache.
    static TextureCache& shared();

    // The picture at `path` (see load_texture: never null, a placeholder when
    // the file cannot be read).
    TexturePtr get(const std::string& path);
    // The picture scaled down once to the smallest size that still covers
    // w x h pixels with its own shape (see scaled_to_cover).
    TexturePtr get_scaled(const std::string& path, int w, int h);
    // Either of those (w, h of 0: full size), but at once: a texture without
    // pixels (it draws nothing) that gets them when its decode is done and
    // pump() runs. For a screen that should show before its pictures are in;
    // without loader threads it is filled at once.
    TexturePtr get_later(const std::string& path, int w = 0, int h = 0);
    TexturePtr get_later(const ThumbRequest& r);
    // Hands finished decodes to their textures; with `wait`, waits for all
    // (headless tests draw the same pictures every time).
    void pump(bool wait = false);
    // The same for the small copies only (the first picture shows them;
    // full-size pictures come in with a later pump, however early done).
    void wait_small();
    // Starts decoding these (a w, h of 0 is full size) in the background.
    void prefetch(const std::vector<std::string>& paths, int w = 0, int h = 0);
    void prefetch(const std::vector<ThumbRequest>& requests);
    // The pixels of a scaled copy, decoded in the background; for pictures
    // that are not textures (the window icon).
    std::shared_future<Image> decode_async(const std::string& path, int w, int h);
    // Whether these full-size pictures are decoded (or held), so that
    // get() returns at once; starts decoding those that are not. Always
    // true without loader threads, where get() decodes.
    bool ready(const std::vector<std::string>& paths);
    // Waits until the loader threads are idle.
    void wait_idle();
    // While held, full-size pictures wait to be decoded: a first picture
    // shows only small copies, and on a computer with few cores a large
    // decode takes the time of those that make it. Anything that waits for
    // a full-size picture lets go of the hold.
#ifdef __EMSCRIPTEN__
    void hold_large(bool) {}  // no loader threads
#else
    void hold_large(bool on);
#endif
    // How many decodes ran (each file once per life of its picture).
    int decodes() const { return decodes_; }

private:
    struct Entry {
        std::weak_ptr<Texture> tex;
        std::future<Image> pending;  // get() moves the pixels out, no copy
        std::string path;
        TexturePtr later;    // waiting for `pending`
        bool small = false;  // a scaled copy
    };
    void fill(Entry& e, Image img);
    static std::string key_of(const ThumbRequest& r);
    static Image decode(const ThumbRequest& r);
    TexturePtr get_entry(const ThumbRequest& r);
    std::future<Image> start(const ThumbRequest& r);
    void pump_entries(bool wait, bool small_only);
    void work();

    std::map<std::string, Entry> entries_;
    int decodes_ = 0;
    // Loader threads (none on the web).
    std::mutex m_;
    std::condition_variable cv_, idle_cv_;
    std::deque<std::packaged_task<Image()>> queue_;
    // Scaled copies (what a first screen waits for) go ahead of the
    // full-size pictures queued before them.
    size_t small_queued_ = 0;
    int small_busy_ = 0;  // being decoded
    std::vector<std::thread> threads_;
    int busy_ = 0;
    bool stop_ = false;
    std::atomic<bool> hold_large_{false};
};
