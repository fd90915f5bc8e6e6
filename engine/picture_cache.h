// Kept pictures' pixels across runs, one file a picture in the user's cache
// folder, named by a SHA-256 of everything the pixels are made from (the
// caller hands it those bytes). A start after the first reads its pictures
// instead of rasterising them.
//
// Reads may come from several threads at once and check everything (sizes,
// name, a checksum): a damaged, truncated or foreign file is a miss, and the
// picture made instead replaces it. Writes go to a thread of the cache's
// own, in order, each file atomic (write_file_atomic), so two games sharing
// the folder only ever see whole files. The folder is kept under a size
// bound, the least recently used files going first. Not in the web build.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// $XDG_CACHE_HOME/grabbleton/ (default ~/.cache/grabbleton/), with a
// trailing slash; GRABBLETON_CACHE_DIR overrides it, and a set
// GRABBLETON_USER_DIR puts it in that folder's "cache/" (tests and demo
// runs never touch the real one). Empty when there is no home.
std::string cache_dir();

class PictureCache {
public:
    static constexpr size_t DEFAULT_LIMIT = size_t(64) << 20;
    // `dir`: the folder (made on the first save); `salt`: what else the
    // pixels depend on (the rasteriser's version, the CPU features it uses).
    PictureCache(std::string dir, std::string salt, size_t limit_bytes = DEFAULT_LIMIT);
    // Writes what still waits.
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The key of a picture: a digest of the salt and every blob, each blob
    // hashed on its own with its length (64 hexadecimal characters).
    std::string key(std::initializer_list<std::string_view> blobs) const;
    // The picture of `key` into `pixels` (exactly `bytes` long) and its
    // all-opaque mark; false when there is no sound file for it (then
    // `pixels` holds anything). Safe from several threads.
    bool load(const std::string& key, uint32_t w, uint32_t h, uint32_t format, void* pixels,
              size_t bytes, bool& all_opaque) const;
    // Hands a made picture to the writer, which copies its `bytes` of
    // `pixels` and then lets `owner` (whatever keeps them alive) go.
    void save(const std::string& key, uint32_t w, uint32_t h, uint32_t format, bool all_opaque,
              std::shared_ptr<const void> owner, const void* pixels, size_t bytes);
    // Waits until every save handed over is written (tests).
    void flush();
    const std::string& dir() const { return dir_; }

private:
    struct Job {
        std::string name, header;
        std::shared_ptr<const void> owner;
        const void* pixels;
        size_t bytes;
    };
    void work();
    void write_one(Job& job);
    // Removes the oldest files while the folder holds more than the bound.
    void trim();

    std::string dir_, salt_;
    size_t limit_;
    size_t held_ = 0;  // bytes in the folder, as last counted plus written since
    bool scanned_ = false, broken_ = false;  // writer thread only
    std::mutex m_;
    std::condition_variable cv_, idle_cv_;
    std::deque<Job> jobs_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};
