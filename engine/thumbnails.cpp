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

std::string key(const std::string& path, int w, int h) {
    return path + " " + std::to_string(w) + " " + std::to_string(h);
}

// Byte size of each listed picture, by key; read once, from any thread.
struct Index {
    std::mutex m;
    bool read = false;
    std::map<std::string, long long> bytes;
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

long long listed_bytes(const std::string& path, int w, int h) {
    Index& i = index();
    std::lock_guard<std::mutex> lock(i.m);
    if (!i.read) {
        i.read = true;
        i.bytes.clear();
        std::string text;
        if (read_file_bounded(resource_path(INDEX), text, size_t(1) << 20) == FileRead::OK) {
            std::istringstream in(text);
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream f(line);
                std::string p;
                int lw = 0, lh = 0;
                long long b = -1;
                if (line.empty() || line[0] == '#' || !(f >> p >> lw >> lh >> b)) continue;
                i.bytes[key(p, lw, lh)] = b;
            }
        }
    }
    auto it = i.bytes.find(key(path, w, h));
    return it == i.bytes.end() ? -1 : it->second;
}

}  // namespace

std::string path_for(const std::string& path, int w, int h) {
    std::string rel = path.rfind("assets/", 0) == 0 ? path.substr(7) : path;
    if (const auto dot = rel.rfind('.'); dot != std::string::npos && rel.find('/', dot) == std::string::npos)
        rel.erase(dot);
    return std::string(DIR) + rel + "." + std::to_string(w) + "x" + std::to_string(h) + ".png";
}

Image load(const std::string& path, int w, int h) {
    const long long listed = listed_bytes(path, w, h);
    if (listed < 0 || file_bytes(path) != listed) return {};  // none made, or the picture changed
    int w0 = 0, h0 = 0, ew = 0, eh = 0;
    if (!image_size(path, w0, h0)) return {};
    cover_size(w0, h0, w, h, ew, eh);
    const std::string copy = path_for(path, w, h);
    Image img = decode_image(copy);
    if (img.valid() && img.w == ew && img.h == eh) return img;
    log_warning("thumbnail " + copy + " is missing or damaged; scaling " + path + " instead");
    return {};
}

std::string index_line(const std::string& path, int w, int h) {
    return path + " " + std::to_string(w) + " " + std::to_string(h) + " " +
           std::to_string(file_bytes(path));
}

void reload_index() {
    Index& i = index();
    std::lock_guard<std::mutex> lock(i.m);
    i.read = false;
}

}  // namespace thumbnails
