// PictureCache: see picture_cache.h.
#include "picture_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "config_file.h"
#include "log.h"
#include "sha256.h"
#include "user_dir.h"

namespace {

constexpr char MAGIC[8] = {'G', 'R', 'B', 'P', 'I', 'C', 'T', '\n'};
// Bumped whenever what a file holds, or how its pixels are made, changes.
constexpr uint32_t FORMAT_VERSION = 1;
constexpr const char* SUFFIX = ".pic";

struct Header {
    char magic[8];
    uint32_t version, w, h, format, flags, reserved;
    uint64_t pixel_bytes;
    uint64_t checksum;  // of the header with this field 0, then the pixels
    char key[64];
};
static_assert(sizeof(Header) == 112);
constexpr uint32_t ALL_OPAQUE = 1;

uint64_t rotl(uint64_t x, int r) { return x << r | x >> (64 - r); }

uint64_t mix(uint64_t x) {
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ull;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dull;
    return x ^ x >> 33;
}

// Against damage, not malice: four lanes of multiply and rotate over 8-byte
// words, so a flipped bit anywhere or a shifted run changes the sum.
uint64_t checksum(uint64_t seed, const uint8_t* p, size_t n) {
    constexpr uint64_t K1 = 0x9e3779b97f4a7c15ull, K2 = 0xd6e8feb86659fd93ull;
    uint64_t lane[4] = {seed ^ K1, seed + K2, rotl(seed, 17) ^ K2, ~seed};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * size_t(k), 8);
            lane[k] = rotl(lane[k] + w * K2, 29) * K1;
        }
    uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 9) + rotl(lane[2], 19) + rotl(lane[3], 37);
    for (; i < n; ++i) h = (h ^ p[i]) * K1;
    return mix(h ^ uint64_t(n));
}

uint64_t file_checksum(Header hd, const uint8_t* pixels) {
    hd.checksum = 0;
    return checksum(checksum(0, reinterpret_cast<const uint8_t*>(&hd), sizeof hd), pixels,
                    size_t(hd.pixel_bytes));
}

bool read_all(int fd, void* to, size_t n) {
    auto* p = static_cast<uint8_t*>(to);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool is_picture_name(const std::string& name) {
    return name.size() == 64 + std::strlen(SUFFIX) &&
           name.compare(64, std::string::npos, SUFFIX) == 0 &&
           std::all_of(name.begin(), name.begin() + 64,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string with_slash(std::string d) {
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

}  // namespace

std::string cache_dir() {
    const char* own = std::getenv("GRABBLETON_CACHE_DIR");
    if (own && *own) return with_slash(own);
    const char* user = std::getenv("GRABBLETON_USER_DIR");
    if (user && *user) return user_dir() + "cache/";
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return with_slash(xdg) + "grabbleton/";
    const char* home = std::getenv("HOME");
    if (home && *home) return with_slash(home) + ".cache/grabbleton/";
    return {};
}

PictureCache::PictureCache(std::string dir, std::string salt, size_t limit_bytes)
    : dir_(with_slash(std::move(dir))), salt_(std::move(salt)), limit_(limit_bytes) {}

PictureCache::~PictureCache() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string PictureCache::key(std::initializer_list<std::string_view> blobs) const {
    std::string all = "grabbleton picture " + std::to_string(FORMAT_VERSION) + "\n";
    all += sha256_hex(salt_);
    for (std::string_view b : blobs) {
        all += ' ' + std::to_string(b.size()) + ':';
        all += sha256_hex(b);
    }
    return sha256_hex(all);
}

bool PictureCache::load(const std::string& key, uint32_t w, uint32_t h, uint32_t format,
                        void* pixels, size_t bytes, bool& all_opaque) const {
    if (dir_.empty() || key.size() != 64) return false;
    const std::string path = dir_ + key + SUFFIX;
    // Never blocks on a planted pipe, never follows a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    Header hd;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              uint64_t(st.st_size) == sizeof(Header) + uint64_t(bytes) &&
              read_all(fd, &hd, sizeof hd) && std::memcmp(hd.magic, MAGIC, sizeof MAGIC) == 0 &&
              hd.version == FORMAT_VERSION && hd.w == w && hd.h == h && hd.format == format &&
              hd.pixel_bytes == bytes && std::memcmp(hd.key, key.data(), 64) == 0 &&
              read_all(fd, pixels, bytes) &&
              file_checksum(hd, static_cast<const uint8_t*>(pixels)) == hd.checksum;
    // Used now: the size bound lets the least recently used go first. An
    // hour's grain spares a write of its times at every start.
    if (ok && st.st_mtime + 3600 < std::time(nullptr)) ::futimens(fd, nullptr);
    ::close(fd);
    if (ok) all_opaque = (hd.flags & ALL_OPAQUE) != 0;
    return ok;
}

void PictureCache::save(const std::string& key, uint32_t w, uint32_t h, uint32_t format,
                        bool all_opaque, std::shared_ptr<const void> owner, const void* pixels,
                        size_t bytes) {
    if (dir_.empty() || key.size() != 64 || !pixels) return;
    Header hd{};
    std::memcpy(hd.magic, MAGIC, sizeof MAGIC);
    hd.version = FORMAT_VERSION;
    hd.w = w;
    hd.h = h;
    hd.format = format;
    hd.flags = all_opaque ? ALL_OPAQUE : 0;
    hd.pixel_bytes = bytes;
    std::memcpy(hd.key, key.data(), 64);
    std::string header(reinterpret_cast<const char*>(&hd), sizeof hd);
    {
        std::lock_guard<std::mutex> lock(m_);
        if (stop_) return;
        jobs_.push_back({key + SUFFIX, std::move(header), std::move(owner), pixels, bytes});
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    cv_.notify_one();
}

void PictureCache::flush() {
    std::unique_lock<std::mutex> lock(m_);
    idle_cv_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void PictureCache::work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, all written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        write_one(job);
        job = {};
        lock.lock();
        busy_ = false;
        idle_cv_.notify_all();
    }
}

void PictureCache::write_one(Job& job) {
    if (broken_) return;  // its owner goes with the job
    if (!scanned_) {
        // Once a run, before its first write: room under the bound, and
        // temporary files of runs killed mid-write gone.
        scanned_ = true;
        errno = 0;
        if (!make_dirs(dir_)) {
            // No errno: a part of the path is there, but not a folder.
            const int err = errno ? errno : ENOTDIR;
            broken_ = true;
            log_warning("pictures are not kept across runs: cannot make " + dir_ + ": " +
                        std::strerror(err));
            return;
        }
        remove_stale_temp_files(dir_);
        trim();
    }
    // The pixels copied here, off the frame; their owner may let them go then.
    std::string data = std::move(job.header);
    data.append(static_cast<const char*>(job.pixels), job.bytes);
    job.owner.reset();
    Header hd;
    std::memcpy(&hd, data.data(), sizeof hd);
    hd.checksum = file_checksum(hd, reinterpret_cast<const uint8_t*>(data.data()) + sizeof hd);
    std::memcpy(data.data(), &hd, sizeof hd);
    // Anything but a plain file at the name (a link, a folder) is not ours
    // to write through; a folder with anything in it stays, and this picture
    // is not kept.
    const std::string path = dir_ + job.name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    const int err = write_file_atomic(path, data);
    if (err == 0) {
        held_ += data.size();
        if (held_ > limit_) trim();
    } else if (err != EISDIR && err != EEXIST && err != ENOTEMPTY) {
        // A full disc or a read-only folder: no use trying the rest.
        broken_ = true;
        log_warning("pictures are not kept across runs: cannot write " + path + ": " +
                    std::strerror(err));
    }
}

void PictureCache::trim() {
    struct File {
        std::string name;
        int64_t mtime_ns;
        size_t size;
    };
    std::vector<File> files;
    size_t total = 0;
    if (DIR* d = ::opendir(dir_.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            struct stat st;
            if (!is_picture_name(name) || ::lstat((dir_ + name).c_str(), &st) != 0 ||
                !S_ISREG(st.st_mode))
                continue;
            total += size_t(st.st_size);
            files.push_back({std::move(name),
                             int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                             size_t(st.st_size)});
        }
        ::closedir(d);
    }
    // Down to three quarters of the bound, so the next writes do not trim again.
    if (total > limit_) {
        std::sort(files.begin(), files.end(),
                  [](const File& a, const File& b) { return a.mtime_ns < b.mtime_ns; });
        for (const File& f : files) {
            if (total <= limit_ / 4 * 3) break;
            if (::unlink((dir_ + f.name).c_str()) == 0 || errno == ENOENT) total -= f.size;
        }
    }
    held_ = total;
}
