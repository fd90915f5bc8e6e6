// Makes the small copies of pictures the game asks for (assets/thumbs/ and
// its index.txt; see engine/thumbnails.h), with the game's own scaler and
// edge bleeding, so a copy has the same pixels as the picture scaled and
// bled at load.
//   grabbleton_thumbs ROOT [OUT]      (make -C tools thumbs)
// reads ROOT/assets and writes OUT/assets/thumbs (OUT is ROOT by default).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/image.h"
#include "engine/thumbnails.h"
#include "scripts/game.h"

constexpr size_t PLAIN_MAX_BYTES = size_t(256) << 10;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s ROOT [OUT]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argc == 3 ? argv[2] : argv[1];
    setenv("GRABBLETON_ROOT", argv[1], 1);
    fs::remove_all(root / thumbnails::DIR);
    std::string index =
        "# The small copies in this folder: picture, size asked for (WxH, c: cropped), the\n"
        "# picture's byte size when the copy was made, its size, \"bled\" (the copy's edges\n"
        "# are). Made by `make -C tools thumbs`.\n";
    std::set<std::string> done;
    for (const ThumbRequest& r : Game::thumbnail_requests()) {
        const std::string copy = thumbnails::path_for(r);
        if (!done.insert(copy).second) continue;
        const Image picture = load_image(r.path);
        Image img = scaled_for(picture, r);
        if (!img.valid()) return 1;
        // As a loader would bleed it, once, here.
        bleed_edges(img);
        fs::create_directories((root / copy).parent_path());
        // Small ones are stored plain, read as a copy; a large one (the tap
        // screen's icon, not a first screen's) would cost the assets more
        // than its inflating costs the start.
        const std::string out = (root / copy).string();
        if (!(img.rgba.size() <= PLAIN_MAX_BYTES ? write_plain_png(out, img) : write_png(out, img)))
            return 1;
        index += thumbnails::index_line(r, picture.w, picture.h) + "\n";
    }
    std::ofstream((root / thumbnails::INDEX).string(), std::ios::binary) << index;
    std::printf("%zu thumbnails in %s\n", done.size(), (root / thumbnails::DIR).c_str());
    return 0;
}
