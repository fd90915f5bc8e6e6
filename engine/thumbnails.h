// Small copies of pictures, made ahead by the asset tools (tools/thumbs.cpp,
// `make -C tools thumbs`) at the sizes the game asks the texture cache for,
// so that the menu's cards and the icons need not decode a full-size
// picture and scale it at load.
//
// assets/thumbs/index.txt lists each copy: the picture's path, the size
// asked for (size_name), the picture file's byte size when the copy was made,
// then the picture's own size ("WxH") and "bled". A copy is used only when
// it is listed, the picture still has that byte size, and the copy decodes
// to the size scaled_for would make; otherwise (missing, damaged, or a
// picture edited by hand since) the caller scales the picture itself.
//
// The copies are plain PNGs (write_plain_png: read as a copy, no inflating),
// their edges already bled (bleed_edges), so a loader thread only reads
// them. A line of an older tool (no picture size: its file's header is read;
// no "bled": bled at load) and a copy in any other PNG form still work.
#pragma once

#include <string>
#include <vector>

#include "image.h"

constexpr const char* APP_ICON_PATH = "assets/icon_1024.png";
constexpr int WINDOW_ICON_PX = 64;  // window managers show icons small

// A picture scaled to cover w x h (see TextureCache::get_scaled); with
// `crop`, only its middle w x h is kept (a card picture that shows no more).
struct ThumbRequest {
    std::string path;
    int w = 0, h = 0;
    bool crop = false;
    // "WxH", with a "c" when cropped: in the copy's file name and the index.
    std::string size_name() const;
};
// The request's pixels from the whole picture.
Image scaled_for(const Image& img, const ThumbRequest& r);

namespace thumbnails {
constexpr const char* DIR = "assets/thumbs/";
constexpr const char* INDEX = "assets/thumbs/index.txt";
// Where the copy for a request lives.
std::string path_for(const ThumbRequest& r);
// The made copy, or an invalid Image when there is none that can be trusted.
Image load(const ThumbRequest& r);
constexpr const char* BLED = "bled";
// One line of the index for a copy just made, its edges bled, of a
// picture of picture_w x picture_h.
std::string index_line(const ThumbRequest& r, int picture_w, int picture_h);
// The index, read again (for tests and the tool).
void reload_index();
}  // namespace thumbnails
