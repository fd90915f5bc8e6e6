// Any file under a kept picture's name: reading it never crashes, and it is
// read back only when it is exactly the file the cache wrote. The input is
// either the whole file (first byte even) or edits of a sound one: a new
// length, then byte positions and values to flip.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/picture_cache.h"

namespace {

constexpr uint32_t W = 9, H = 5, FORMAT = 7;
constexpr size_t BYTES = size_t(W) * H * 4;

struct Setup {
    std::string dir, key, path, sound;
    PictureCache* cache = nullptr;
    Setup() {
        char tmpl[] = "/tmp/grabbleton-fuzz-pictures-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        cache = new PictureCache(dir, "fuzz");
        key = cache->key({"a picture"});
        path = dir + key + ".pic";
        auto px = std::make_shared<std::vector<uint8_t>>(BYTES);
        for (size_t i = 0; i < BYTES; ++i) (*px)[i] = uint8_t(i * 37);
        cache->save(key, W, H, FORMAT, false, px, px->data(), BYTES);
        cache->flush();
        std::ifstream in(path, std::ios::binary);
        sound.assign(std::istreambuf_iterator<char>(in), {});
        if (sound.size() <= BYTES) std::abort();
    }
    ~Setup() {
        delete cache;
        ::unlink(path.c_str());
        ::rmdir(dir.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup s;
    std::string file;
    if (size > 0 && data[0] % 2 == 0) {
        file.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        file = s.sound;
        size_t at = 1;
        if (size >= 3) {
            file.resize(size_t(data[1] | data[2] << 8) % (s.sound.size() + 8));
            at = 3;
        }
        for (; at + 2 < size && !file.empty(); at += 3)
            file[size_t(data[at] | data[at + 1] << 8) % file.size()] ^= char(data[at + 2]);
    }
    std::ofstream(s.path, std::ios::binary | std::ios::trunc) << file;
    std::vector<uint8_t> px(BYTES);
    bool opaque = true;
    const bool read = s.cache->load(s.key, W, H, FORMAT, px.data(), px.size(), opaque);
    if (read && (file != s.sound || opaque ||
                 std::memcmp(px.data(), s.sound.data() + (s.sound.size() - BYTES), BYTES) != 0))
        __builtin_trap();
    if (!read && file == s.sound) __builtin_trap();
    return 0;
}
