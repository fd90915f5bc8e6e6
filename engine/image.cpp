// Image decoding (stb_image), PNG writing (stb_image_write), in-memory RGBA
// images, textures and resource paths. The renderer side of textures lives
// in canvas_sdl.cpp; here a Texture is only pixels with an id and a version.
#include "image.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

#include "log.h"
#include "user_dir.h"
#include "web.h"

namespace {
uint8_t to_byte(float v) { return uint8_t(clampf(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
std::atomic<uint64_t> next_texture_id{1};

bool is_absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string exe_dir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string s(buf, size_t(n));
    auto slash = s.rfind('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string find_resource_root(const char* env) {
    if (env && *env) {
        std::string r = env;
        if (r.back() != '/') r += '/';
        return r;
    }
    // An installed binary keeps its data in ../share/grabbleton, found
    // from its own location so that any prefix (and a DESTDIR staging
    // folder) works without a path compiled in.
    std::string d = exe_dir();
    if (const auto slash = d.rfind('/'); slash != std::string::npos) {
        const std::string installed = d.substr(0, slash) + "/share/grabbleton";
        if (is_dir(installed + "/assets")) return installed + "/";
    }
    // In a source checkout: the executable's folder, or one above it
    // (the build folder sits beside assets/).
    for (int up = 0; up < 3 && !d.empty(); ++up) {
        if (is_dir(d + "/assets")) return d + "/";
        auto slash = d.rfind('/');
        d = slash == std::string::npos ? std::string() : d.substr(0, slash);
    }
    return std::string();
}

// Found again whenever GRABBLETON_ROOT changes, which only a process that
// runs several games in turn (a test program) does.
std::string resource_root() {
    static auto* m = new std::mutex;
    static auto* seen = new std::string;
    static auto* root = new std::string;
    static bool found = false;
    const char* env = std::getenv("GRABBLETON_ROOT");
    std::lock_guard<std::mutex> lock(*m);
    if (!found || *seen != (env ? env : "")) {
        *seen = env ? env : "";
        *root = find_resource_root(env);
        found = true;
    }
    return *root;
}

// One warning per failing path, however often it is asked for. Loader
// threads may still ask while the program exits, after function statics
// are destroyed: the set and its lock are made once and never destroyed.
bool first_failure(const std::string& path) {
    static auto* m = new std::mutex;
    static auto* warned = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(*m);
    return warned->insert(path).second;
}

Image placeholder_image() {
    // A neutral grey checker, 16 x 16.
    Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            img.set_pixel(x, y, dark ? Color(0.55f, 0.55f, 0.55f) : Color(0.75f, 0.75f, 0.75f));
        }
    return img;
}
}  // namespace

Image::Image(int width, int height) : w(std::max(width, 0)), h(std::max(height, 0)) {
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
}

void Image::fill_rect(int x, int y, int rw, int rh, Color c) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + rw, w), y1 = std::min(y + rh, h);
    if (x0 >= x1 || y0 >= y1) return;
    const uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    for (int yy = y0; yy < y1; ++yy) {
        uint8_t* row = &rgba[(size_t(yy) * w + x0) * 4];
        for (int xx = x0; xx < x1; ++xx, row += 4) std::copy(px, px + 4, row);
    }
}

void Image::set_pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

Color Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::transparent();
    const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::string resource_path(const std::string& rel) {
    if (is_absolute(rel)) return rel;
    return resource_root() + rel;
}

bool path_exists(const std::string& path) {
    struct stat st;
    return stat(resource_path(path).c_str(), &st) == 0;
}

void give_back_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {
// The image file opened for reading when it is a regular file of at most
// IMAGE_MAX_BYTES (opening never blocks: a FIFO is refused), else null with
// one warning naming what is wrong.
FILE* open_image_file(const std::string& full, bool warn) {
    const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const bool missing = fd < 0 && (errno == ENOENT || errno == ENOTDIR);
    struct stat st;
    FILE* f = nullptr;
    if (fd >= 0) {
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            uint64_t(st.st_size) <= IMAGE_MAX_BYTES)
            f = ::fdopen(fd, "rb");
        if (!f) ::close(fd);
    }
    if (!f && warn && first_failure(full))
        log_warning("could not load image " + full + ": " +
                    (missing ? std::string("file missing")
                             : "not a regular file of at most " +
                                   std::to_string(IMAGE_MAX_BYTES >> 20) + " MB"));
    return f;
}
}  // namespace

#ifndef __EMSCRIPTEN__
namespace {
// The PNG form write_plain_png makes: IHDR (8-bit RGBA, not interlaced), one
// or more IDAT chunks holding a zlib stream of stored blocks only, IEND;
// every row's filter byte 0. Any other PNG goes to stb_image.
constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t PLAIN_BLOCK = 65535;  // the most a stored block holds

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

uint32_t crc32_of(const uint8_t* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_be32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32_of(&out[start], out.size() - start));
}

// The pixels of a plain PNG in `d` (the whole file), or false when it is not
// one (nothing is said: stb_image decodes it, or says what is wrong). The
// pixels are gathered to the front of `d` itself, which becomes the image's
// (no second buffer to allocate and fault in); `d` is spoiled either way.
bool read_plain_png(std::vector<uint8_t>& d, ImageLimit limit, Image& out) {
    if (d.size() < 8 + 25 || !std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, d.begin()) ||
        be32(&d[8]) != 13 || std::memcmp(&d[12], "IHDR", 4) != 0)
        return false;
    const uint32_t w = be32(&d[16]), h = be32(&d[20]);
    if (w == 0 || h == 0 || w > uint32_t(limit.w) || h > uint32_t(limit.h) || d[24] != 8 ||
        d[25] != 6 || d[26] != 0 || d[27] != 0 || d[28] != 0)
        return false;
    const size_t row = size_t(w) * 4;
    // Where the stream stands: in which row, how far into it (0: its filter byte).
    size_t y = 0, x = 0;
    bool zlib_header = false;  // read
    size_t block_left = 0;
    bool final_seen = false, in_block = false;
    uint8_t len_bytes[5];
    int len_have = 0;  // of a block's header byte, LEN and NLEN
    size_t at = 33;
    for (;;) {
        if (at + 12 > d.size()) return false;
        const uint32_t n = be32(&d[at]);
        const uint8_t* type = &d[at + 4];
        if (n > d.size() - at - 12) return false;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) != 0) return false;
        const uint8_t* p = &d[at + 8];
        const uint8_t* end = p + n;
        while (p < end) {
            if (!zlib_header) {  // deflate, no preset dictionary
                if ((p[0] & 0x0f) != 8 || p + 1 >= end || ((p[0] << 8) | p[1]) % 31 != 0 ||
                    (p[1] & 0x20))
                    return false;
                p += 2;
                zlib_header = true;
                continue;
            }
            if (!in_block) {
                if (final_seen) {  // only the stream's checksum is left
                    p = end;
                    break;
                }
                len_bytes[len_have++] = *p++;
                if (len_have == 1 && (len_bytes[0] & 0x06) != 0) return false;  // compressed
                if (len_have < 5) continue;
                const unsigned len = len_bytes[1] | unsigned(len_bytes[2]) << 8;
                const unsigned nlen = len_bytes[3] | unsigned(len_bytes[4]) << 8;
                if ((len ^ 0xffffu) != nlen) return false;
                final_seen = len_bytes[0] & 1;
                block_left = len;
                in_block = block_left > 0;
                len_have = 0;
                continue;
            }
            if (y >= h) return false;  // more pixels than rows
            if (x == 0) {
                if (*p++ != 0) return false;  // a filtered row
                x = 1;
                --block_left;
            } else {
                const size_t take = std::min({size_t(end - p), block_left, row + 1 - x});
                // Always back: every row drops its filter byte, headers come first.
                std::memmove(&d[y * row + x - 1], p, take);
                p += take;
                x += take;
                block_left -= take;
                if (x == row + 1) {
                    x = 0;
                    ++y;
                }
            }
            in_block = block_left > 0;
        }
        at += 12 + size_t(n);
    }
    if (y != h || x != 0 || !final_seen || in_block) return false;
    d.resize(row * h);
    out.w = int(w);
    out.h = int(h);
    out.rgba = std::move(d);
    return true;
}

// The whole file, when it starts as a plain PNG does; else the file is
// left at its start for stb_image.
bool read_if_plain(FILE* f, std::vector<uint8_t>& d) {
    uint8_t head[44];
    const size_t got = std::fread(head, 1, sizeof head, f);
    // The first IDAT right after IHDR, its first block stored.
    const bool plain = got == sizeof head && std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, head) &&
                       std::memcmp(&head[37], "IDAT", 4) == 0 && (head[43] & 0x06) == 0;
    struct stat st;
    if (plain && ::fstat(fileno(f), &st) == 0 && st.st_size >= 44) {
        d.resize(size_t(st.st_size));
        std::memcpy(d.data(), head, sizeof head);
        if (std::fread(d.data() + 44, 1, d.size() - 44, f) == d.size() - 44) return true;
    }
    std::rewind(f);
    return false;
}

std::vector<uint8_t> plain_png_bytes(const Image& img) {
    std::vector<uint8_t> out(PNG_SIGNATURE, PNG_SIGNATURE + 8);
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, uint32_t(img.w));
    put_be32(ihdr, uint32_t(img.h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    put_chunk(out, "IHDR", ihdr);
    const size_t row = size_t(img.w) * 4, total = (row + 1) * size_t(img.h);
    std::vector<uint8_t> raw;
    raw.reserve(total);
    for (int y = 0; y < img.h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), &img.rgba[size_t(y) * row], &img.rgba[size_t(y) * row] + row);
    }
    std::vector<uint8_t> z{0x78, 0x01};
    for (size_t at = 0; at < total; at += PLAIN_BLOCK) {
        const size_t n = std::min(PLAIN_BLOCK, total - at);
        z.push_back(at + n >= total ? 1 : 0);
        z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
    }
    uint32_t a = 1, b = 0;  // Adler-32 of the uncompressed stream
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, b << 16 | a);
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", {});
    return out;
}
}  // namespace

bool write_plain_png(const std::string& path, const Image& img) {
    if (!img.valid()) {
        log_warning("could not write " + path + ": empty image");
        return false;
    }
    make_parent_dirs(path);
    const std::vector<uint8_t> bytes = plain_png_bytes(img);
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) log_warning("could not write " + path);
    return ok;
}
#endif

namespace {
Image decode(const std::string& path, ImageLimit limit, bool warn) {
    const std::string full = resource_path(path);
    FILE* f = open_image_file(full, warn);
    if (!f) return {};
#ifndef __EMSCRIPTEN__
    if (std::vector<uint8_t> d; read_if_plain(f, d)) {
        Image img;
        if (read_plain_png(d, limit, img)) {
            std::fclose(f);
            return img;
        }
        std::rewind(f);
    }
#endif
    int w = 0, h = 0, n = 0;
    // The header first: a small file may claim a picture of gigabytes.
    if (stbi_info_from_file(f, &w, &h, &n) && (w > limit.w || h > limit.h)) {
        std::fclose(f);
        if (warn && first_failure(full))
            log_warning("could not load image " + full + ": " + std::to_string(w) + " x " +
                        std::to_string(h) + " is larger than " + std::to_string(limit.w) + " x " +
                        std::to_string(limit.h));
        return {};
    }
    stbi_uc* data = stbi_load_from_file(f, &w, &h, &n, 4);
    std::fclose(f);
    if (!data) {
        if (warn && first_failure(full))
            log_warning("could not load image " + full + ": " +
                        (stbi_failure_reason() ? stbi_failure_reason() : "unknown error"));
        return {};
    }
    Image img;
    img.w = w;
    img.h = h;
    img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return img;
}
}  // namespace

void bleed_edges(uint8_t* px, int w, int h) {
    const std::vector<uint8_t> src(px, px + size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            if (p[3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    const uint8_t* q = &src[(size_t(yy) * w + xx) * 4];
                    if (q[3] == 0) continue;
                    r += q[0];
                    g += q[1];
                    b += q[2];
                    ++n;
                }
            if (n) {
                p[0] = uint8_t(r / n);
                p[1] = uint8_t(g / n);
                p[2] = uint8_t(b / n);
            }
        }
}

void bleed_edges(Image& img) {
    if (!img.valid() || img.edges_bled) return;
    bool transparent = false;
    for (size_t i = 3; i < img.rgba.size() && !transparent; i += 4) transparent = img.rgba[i] == 0;
    if (transparent) bleed_edges(img.rgba.data(), img.w, img.h);
    img.edges_bled = true;
}

Image load_image(const std::string& path, ImageLimit limit) { return decode(path, limit, true); }
Image decode_image(const std::string& path, ImageLimit limit) { return decode(path, limit, false); }

void cover_size(int w0, int h0, int w, int h, int& out_w, int& out_h) {
    out_w = w0;
    out_h = h0;
    if (w0 <= 0 || h0 <= 0 || w <= 0 || h <= 0) return;
    const double k = std::max(double(w) / w0, double(h) / h0);
    if (k >= 1) return;
    out_w = std::max(1, int(std::ceil(w0 * k - 1e-9)));
    out_h = std::max(1, int(std::ceil(h0 * k - 1e-9)));
}

Image scaled_to_cover(const Image& img, int w, int h) {
    if (!img.valid() || w <= 0 || h <= 0) return img;
    int ow = 0, oh = 0;
    cover_size(img.w, img.h, w, h, ow, oh);
    if (ow == img.w && oh == img.h) return img;
    Image out(ow, oh);
    // Each new pixel averages the block of source pixels whose centres it
    // covers, colours weighted by their opacity (so edges keep their colour).
    std::vector<int> xs(size_t(ow) + 1), ys(size_t(oh) + 1);
    for (int x = 0; x <= ow; ++x) xs[size_t(x)] = std::min(img.w, int(int64_t(x) * img.w / ow));
    for (int y = 0; y <= oh; ++y) ys[size_t(y)] = std::min(img.h, int(int64_t(y) * img.h / oh));
    std::vector<uint64_t> acc(size_t(ow) * 4);
    for (int y = 0; y < oh; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int yy = ys[size_t(y)]; yy < std::max(ys[size_t(y) + 1], ys[size_t(y)] + 1); ++yy) {
            const uint8_t* row = &img.rgba[size_t(yy) * size_t(img.w) * 4];
            for (int x = 0; x < ow; ++x) {
                uint64_t* a = &acc[size_t(x) * 4];
                const int x1 = std::max(xs[size_t(x) + 1], xs[size_t(x)] + 1);
                for (int xx = xs[size_t(x)]; xx < x1; ++xx) {
                    const uint8_t* p = row + size_t(xx) * 4;
                    a[0] += uint64_t(p[0]) * p[3];
                    a[1] += uint64_t(p[1]) * p[3];
                    a[2] += uint64_t(p[2]) * p[3];
                    a[3] += p[3];
                }
            }
        }
        const int rows = std::max(ys[size_t(y) + 1] - ys[size_t(y)], 1);
        for (int x = 0; x < ow; ++x) {
            const uint64_t* a = &acc[size_t(x) * 4];
            const int n = rows * std::max(xs[size_t(x) + 1] - xs[size_t(x)], 1);
            uint8_t* q = &out.rgba[(size_t(y) * size_t(ow) + size_t(x)) * 4];
            if (a[3] > 0)
                for (int c = 0; c < 3; ++c) q[c] = uint8_t((a[c] + a[3] / 2) / a[3]);
            q[3] = uint8_t((a[3] + uint64_t(n) / 2) / uint64_t(n));
        }
    }
    return out;
}

bool image_size(const std::string& path, int& w, int& h) {
    const std::string full = resource_path(path);
    FILE* f = open_image_file(full, true);
    if (!f) return false;
    int n = 0;
    const bool ok = stbi_info_from_file(f, &w, &h, &n) != 0;
    std::fclose(f);
    return ok;
}

bool write_png(const std::string& path, const Image& img) {
    if (!img.valid()) {
        log_warning("could not write " + path + ": empty image");
        return false;
    }
    make_parent_dirs(path);
    if (!stbi_write_png(path.c_str(), img.w, img.h, 4, img.rgba.data(), img.w * 4)) {
        log_warning("could not write " + path);
        return false;
    }
    return true;
}

Texture::Texture(Image img, std::string source)
    : img_(std::move(img)),
      visible_(img_.visible),
      w_(img_.w),
      h_(img_.h),
      source_(std::move(source)),
      id_(next_texture_id++) {}

Texture::Texture(int w, int h, std::shared_ptr<const PixelPatches> patches, std::string source)
    : patches_(std::move(patches)),
      w_(std::max(w, 0)),
      h_(std::max(h, 0)),
      source_(std::move(source)),
      id_(next_texture_id++) {}

const Image& Texture::image() const {
    if (released_ && reload_) {
        Image back = reload_();
        // Only the very pixels it had will do.
        if (back.w == w_ && back.h == h_) img_ = std::move(back);
        released_ = false;
    }
    return img_;
}

void Texture::release_pixels() {
    img_ = Image{};
    released_ = true;
}

#ifndef __EMSCRIPTEN__
Image Texture::take_pixels() {
    image();  // back first, if let go before
    Image out = std::move(img_);
    release_pixels();
    return out;
}
#endif

void Texture::update(Image img) {
    img_ = std::move(img);
    visible_ = img_.visible;
    w_ = img_.w;
    h_ = img_.h;
    released_ = false;
    ++version_;
}

namespace {
// Textures whose file is still on its way (web), with the limit they were asked for.
struct Pending {
    std::weak_ptr<Texture> tex;
    ImageLimit limit;
};
std::deque<Pending>& pending_textures() {
    static std::deque<Pending> q;
    return q;
}
}  // namespace

TexturePtr load_texture(const std::string& path, ImageLimit limit) {
    const bool waits = !path_exists(path) && !web_late_data_ready();
    Image img = waits ? Image{} : load_image(path, limit);
    if (img.valid()) {
        auto t = std::make_shared<Texture>(std::move(img), path);
        t->set_reload([path, limit] { return load_image(path, limit); });
        return t;
    }
    auto t = std::make_shared<Texture>(placeholder_image(), path);
    t->loaded_ = false;
    if (waits) pending_textures().push_back({t, limit});
    return t;
}

bool load_pending_textures(double budget_ms) {
    if (!web_late_data_ready()) return pending_textures().empty();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto& q = pending_textures();
    while (!q.empty()) {
        if (std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= budget_ms)
            return false;
        TexturePtr t = q.front().tex.lock();
        const ImageLimit limit = q.front().limit;
        q.pop_front();
        if (!t || t->loaded_) continue;
        Image img = load_image(t->source_, limit);  // warns if it is still missing
        if (!img.valid()) continue;
        t->update(std::move(img));
        t->loaded_ = true;
    }
    return true;
}

TexturePtr texture_from_image(Image img) {
    if (!img.valid()) img = placeholder_image();
    return std::make_shared<Texture>(std::move(img));
}
