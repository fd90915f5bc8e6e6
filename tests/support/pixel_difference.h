// Comparing pictures in tests.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "engine/image.h"

// Largest difference of any channel between two pictures; 256 when their
// sizes differ.
inline int max_difference(const Image& a, const Image& b) {
    if (a.w != b.w || a.h != b.h) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}
