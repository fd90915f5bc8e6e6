// The first window fits the screen: the view's size when there is room,
// otherwise at most 90 % of the usable area, in the view's shape, centred.
#include <gtest/gtest.h>

#include "engine/window_fit.h"

namespace {

struct FitCase {
    const char* name;
    Rect usable;
    Rect want;
};

class WindowFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFit, OnScreenCentredAndNoLargerThanNinetyPercent) {
    const FitCase& c = GetParam();
    const std::optional<Rect> r = initial_window_rect(c.usable, {1280, 720});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.want);
    // Wholly on the usable area, within 90 % of it, in the view's shape.
    EXPECT_GE(r->x, c.usable.x);
    EXPECT_GE(r->y, c.usable.y);
    EXPECT_LE(r->x + r->w, c.usable.x + c.usable.w);
    EXPECT_LE(r->y + r->h, c.usable.y + c.usable.h);
    EXPECT_LE(r->w, 1280);
    EXPECT_LE(r->w, 0.9f * c.usable.w);
    EXPECT_LE(r->h, 0.9f * c.usable.h);
    EXPECT_NEAR(r->w / r->h, 1280.0f / 720.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFit,
    ::testing::Values(
        FitCase{"full_hd_keeps_the_view_size", {0, 0, 1920, 1040}, {320, 160, 1280, 720}},
        // The portrait tablet where the window opened at x = -240.
        FitCase{"portrait_800x1280", {0, 0, 800, 1280}, {40, 437, 720, 405}},
        FitCase{"laptop_1366x768_with_a_bar", {0, 0, 1366, 728}, {101, 36, 1164, 655}},
        FitCase{"a_screen_of_the_views_size", {0, 0, 1280, 720}, {64, 36, 1152, 648}},
        FitCase{"a_second_display_with_a_top_bar", {1920, 27, 1280, 997},
                {1920 + 64, 27 + 174, 1152, 648}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowFitEmpty, NoUsableAreaKeepsTheDefault) {
    EXPECT_FALSE(initial_window_rect({0, 0, 0, 0}, {1280, 720}));
    EXPECT_FALSE(initial_window_rect({0, 0, 800, -1}, {1280, 720}));
}

}  // namespace
