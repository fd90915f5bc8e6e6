#include "scripts/text_fit.h"

namespace text_fit {

namespace {

constexpr float PLATE_X = 14, PLATE_W = 430;
// The icon's marks end near x 74; the title's outline (12 thick) and a small
// gap keep clear of it. On the right the plate's round end leaves room to 424.
constexpr float BESIDE_ICON_X = 84, PLATE_TEXT_RIGHT = 424;
constexpr int MIN_TITLE_SIZE = 20;

}  // namespace

int shrink_to_width(const Font& f, std::string_view text, int start, float width, int min) {
    int size = start;
    while (size > min && f.measure(text, float(size)).x > width) size -= 2;
    return std::max(size, min);
}

Line plate_title(const Font& f, std::string_view title, int size) {
    const float w = f.measure(title, float(size)).x;
    if (PLATE_X + (PLATE_W - w) / 2 >= BESIDE_ICON_X) return {PLATE_X, PLATE_W, size};
    const float room = PLATE_TEXT_RIGHT - BESIDE_ICON_X;
    return {BESIDE_ICON_X, room, shrink_to_width(f, title, size, room, MIN_TITLE_SIZE)};
}

std::string join_whole(const std::vector<std::string>& items, std::string_view sep,
                       const std::function<bool(const std::string& line)>& fits) {
    // The separator without its trailing blanks ends a line ("," of ", ").
    std::string_view end = sep;
    while (!end.empty() && end.back() == ' ') end.remove_suffix(1);
    std::string out, line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == 0) {
            line = items[i];
            continue;
        }
        std::string longer = line;
        longer.append(sep).append(items[i]);
        if (fits(longer)) {
            line = std::move(longer);
            continue;
        }
        out.append(line).append(end).append("\n");
        line = items[i];
    }
    return out + line;
}

}  // namespace text_fit
