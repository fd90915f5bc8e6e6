// Sizes and places that keep the play field's texts where they belong: the
// machine's title beside the claw-scratch icon on its plate, and messages and
// banners inside the glass, clear of the pad at its right edge.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/font.h"

namespace text_fit {

// Messages and their second lines are centred on the glass (x 80 to 1060,
// middle 570) and kept this wide at most, so with their outline they end
// before the pad's left arrow, which the layout rule can move to x 992.
constexpr float MESSAGE_MAX_W = 800;
// The smallest size a second line or banner line shrinks to.
constexpr int MIN_LINE_SIZE = 18;

// The largest size from `start` down in steps of 2, not below `min`, at which
// `text` is at most `width` wide; `min` when even that is wider.
int shrink_to_width(const Font& f, std::string_view text, int start, float width, int min);

// A line of text: drawn centred across `span` from `x`, at `size`.
struct Line {
    float x = 0, span = 0;
    int size = 0;
};
// The HUD title on its plate (x 14, 430 wide), starting from the size the
// plate's own rule chose. A title that, centred on the plate, would run into
// the claw-scratch icon at its left end is shrunk into the room right of it.
Line plate_title(const Font& f, std::string_view title, int size);

// Joins `items` with `sep` (such as ", ") for a text that word wrapping will
// lay out on lines of `fits` width. Before an item that would overrun its
// line, the line ends after the separator's comma and the item starts the
// next one, so wrapping never parts the words of one item ("Ringed Planet").
std::string join_whole(const std::vector<std::string>& items, std::string_view sep,
                       const std::function<bool(const std::string& line)>& fits);

}  // namespace text_fit
