// thumbnails: see thumbnails.h.
#include "thumbnails.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>

#include "file_read.h"
#include "log.h"

namespace thumbnails {
namespace {

std::string key(const ThumbRequest& r) { return r.path + " " + r.size_name(); }

// What the index says of one copy.
struct Listed {
    long long bytes = -1;  // the picture's, when the copy was made
    int w = 0, h = 0;      // the picture's size, when told (else read from its file)
    bool bled = false;     // the copy's edges bled by the tool
};
// The index's lines, by key; read once, from any thread.
struct Index {
    std::mutex m;
    bool read = false;
    std::map<std::string, long long> bytes;
#ifndef __EMSCRIPTEN__
    // What a newer tool's lines add. (The web, short of code space, keeps
    // to the map type the program has anyway: it reads the picture's
    // header and bleeds as before.)
    std::map<std::string, Listed> told;
#endif
};
Index& index() {
    // Never destroyed: loader threads may still read it while the program exits.
    static Index* i = new Index;
    return *i;
}

long long file_bytes(const std::string& path) {
    struct stat st;
    if (stat(resource_path(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long long)st.st_size;
}

Listed listed(const ThumbRequest& r) {
    Index& i = index();
    std::lock_guard<std::mutex> lock(i.m);
    if (!i.read) {
        i.bytes.clear();
#ifndef __EMSCRIPTEN__
        i.told.clear();
#endif
        std::string text;
        // Read again until found: on the web it comes with the late data.
        if (read_file_bounded(resource_path(INDEX), text, size_t(1) << 20) == FileRead::OK) {
            i.read = true;
            std::istringstream in(text);
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream f(line);
                std::string p, size;
                long long b = -1;
                if (line.empty() || line[0] == '#' || !(f >> p >> size >> b)) continue;
                i.bytes[p + " " + size] = b;
#ifndef __EMSCRIPTEN__
                // An older tool's line ends at the byte size.
                Listed l{b};
                char x = 0;
                std::string bled;
                if (f >> l.w >> x >> l.h && x == 'x' && l.w > 0 && l.h > 0) {
                    l.bled = f >> bled && bled == BLED;
                    i.told[p + " " + size] = l;
                }
#endif
            }
        }
    }
    const std::string k = key(r);
#ifndef __EMSCRIPTEN__
    if (auto it = i.told.find(k); it != i.told.end()) return it->second;
#endif
    auto it = i.bytes.find(k);
    return {it == i.bytes.end() ? -1 : it->second};
}

}  // namespace

std::string path_for(const ThumbRequest& r) {
    std::string rel = r.path.rfind("assets/", 0) == 0 ? r.path.substr(7) : r.path;
    if (const auto dot = rel.rfind('.');
        dot != std::string::npos && rel.find('/', dot) == std::string::npos)
        rel.erase(dot);
    return std::string(DIR) + rel + "." + r.size_name() + ".png";
}

Image load(const ThumbRequest& r) {
    const Listed l = listed(r);
    if (l.bytes < 0 || file_bytes(r.path) != l.bytes)
        return {};  // none made, or the picture changed
    int w0 = l.w, h0 = l.h, ew = 0, eh = 0;
    if (w0 <= 0 && !image_size(r.path, w0, h0)) return {};
    cover_size(w0, h0, r.w, r.h, ew, eh);
    if (r.crop) {
        ew = std::min(ew, r.w);
        eh = std::min(eh, r.h);
    }
    const std::string copy = path_for(r);
    Image img = decode_image(copy);
    if (img.valid() && img.w == ew && img.h == eh) {
        // Bleeding again would give the same pixels: only its scan is spared.
        img.edges_bled = l.bled;
        return img;
    }
    log_warning("thumbnail " + copy + " is missing or damaged; scaling " + r.path + " instead");
    return {};
}

std::string index_line(const ThumbRequest& r, int picture_w, int picture_h) {
    return r.path + " " + r.size_name() + " " + std::to_string(file_bytes(r.path)) + " " +
           std::to_string(picture_w) + "x" + std::to_string(picture_h) + " " + BLED;
}

void reload_index() {
    Index& i = index();
    std::lock_guard<std::mutex> lock(i.m);
    i.read = false;
}

}  // namespace thumbnails

std::string ThumbRequest::size_name() const {
    return std::to_string(w) + "x" + std::to_string(h) + (crop ? "c" : "");
}

Image scaled_for(const Image& img, const ThumbRequest& r) {
    Image out = scaled_to_cover(img, r.w, r.h);
    if (!r.crop || !out.valid() || (out.w <= r.w && out.h <= r.h)) return out;
    // The middle w x h (whole pixels: the copy and a picture scaled at load agree).
    const int cw = std::min(out.w, r.w), ch = std::min(out.h, r.h);
    const int x0 = (out.w - cw) / 2, y0 = (out.h - ch) / 2;
    Image c(cw, ch);
    for (int y = 0; y < ch; ++y)
        std::copy_n(&out.rgba[(size_t(y + y0) * size_t(out.w) + size_t(x0)) * 4], size_t(cw) * 4,
                    &c.rgba[size_t(y) * size_t(cw) * 4]);
    return c;
}
