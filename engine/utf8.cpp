// UTF-8 decoding for the font, the canvas and the config files.
#include "utf8.h"

// Takes the sequence length from the lead byte's high bits; a bad or cut-off sequence advances i
// by just one byte. Needs i < s.size().
uint32_t utf8_next(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xfffd;
    }
    // For C3 A9, 0xc3 & 0x1f is 3, then 3 << 6 | 0x29 gives U+00E9.
    uint32_t cp = len == 1 ? c : c & (0xff >> (len + 1));
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc >> 6) != 2) {
            ++i;
            return 0xfffd;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    i += size_t(len);
    return cp;
}
