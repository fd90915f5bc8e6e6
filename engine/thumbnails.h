// Small copies of pictures, made ahead by the asset tools (tools/thumbs.cpp,
// `make -C tools thumbs`) at the sizes the game asks the texture cache for,
// so that the menu's cards and the icons need not decode a full-size
// picture and scale it at load.
//
// assets/thumbs/index.txt lists each copy: the picture's path, the size
// asked for and the picture file's byte size when the copy was made. A copy
// is used only when it is listed, the picture still has that byte size, and
// the copy decodes to exactly what scaled_to_cover would make; otherwise
// (missing, damaged, or a picture edited by hand since) the caller scales
// the picture itself.
#pragma once

#include <string>
#include <vector>

#include "image.h"

constexpr const char* APP_ICON_PATH = "assets/icon_1024.png";
constexpr int WINDOW_ICON_PX = 64;  // window managers show icons small

// A picture scaled to cover w x h (see TextureCache::get_scaled).
struct ThumbRequest {
    std::string path;
    int w = 0, h = 0;
};

namespace thumbnails {
constexpr const char* DIR = "assets/thumbs/";
constexpr const char* INDEX = "assets/thumbs/index.txt";
// Where the copy of `path` covering w x h lives.
std::string path_for(const std::string& path, int w, int h);
// The made copy, or an invalid Image when there is none that can be trusted.
Image load(const std::string& path, int w, int h);
// One line of the index for a copy just made.
std::string index_line(const std::string& path, int w, int h);
// The index, read again (for tests and the tool).
void reload_index();
}  // namespace thumbnails
