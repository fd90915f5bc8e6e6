// The recording canvas that drawing tests read: each call is kept with the
// transform and modulate current at the time.
#include <gtest/gtest.h>

#include "engine/font.h"
#include "support/recording_canvas.h"

namespace {

// Makes one run of drawing calls under changing transform, modulate and clip, then reads the
// recorded calls back by kind or by text to check that each kept the state of its own moment, not
// the state left at the end.
TEST(RecordingCanvasTest, KeepsCallsWithTheirState) {
    FontPtr font =
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
    RecordingCanvas rc;
    rc.draw_rect({1, 2, 3, 4}, Color(1, 0, 0), false, 2);
    rc.push_transform(Transform2D::translation({10, 20}));
    rc.push_modulate(Color(1, 1, 1, 0.5f));
    rc.draw_text(*font, {5, 6}, "SCORE 3", 30, Color::white(), 4, Color::black());
    rc.pop_modulate();
    rc.push_clip({0, 0, 100, 50});
    // The clips intersect: x runs from 50 to 100 and y from 25 to 50, which leaves 50 x 25 at (50,
    // 25).
    rc.push_clip({50, 25, 100, 100});
    EXPECT_EQ(rc.current_clip(), Rect(50, 25, 50, 25));
    rc.pop_clip();
    rc.pop_clip();
    rc.pop_transform();
    auto tex = texture_from_image(Image(2, 2));
    // Drawn after every pop, so this call must be recorded with the identity transform.
    rc.draw_texture_rect(tex, {0, 0, 8, 8}, Color(0, 1, 0));

    ASSERT_EQ(rc.count(DrawCall::Kind::RECT), 1u);
    const DrawCall r = rc.of_kind(DrawCall::Kind::RECT)[0];
    EXPECT_EQ(r.rect, Rect(1, 2, 3, 4));
    EXPECT_FALSE(r.filled);
    EXPECT_EQ(r.width, 2);

    auto texts = rc.texts_containing("SCORE");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size, 30);
    EXPECT_EQ(texts[0].outline, Color::black());
    // The origin lands on the pushed translation alone; the text's own position (5, 6) is not
    // folded into the transform.
    EXPECT_EQ(texts[0].transform.apply({0, 0}), Vec2(10, 20));
    EXPECT_FLOAT_EQ(texts[0].modulate.a, 0.5f);
    EXPECT_GT(texts[0].rect.w, 0);
    EXPECT_FALSE(rc.any_text("LEVEL"));

    const DrawCall t = rc.of_kind(DrawCall::Kind::TEXTURE)[0];
    EXPECT_EQ(t.texture, tex);
    EXPECT_EQ(t.transform.apply({0, 0}), Vec2(0, 0));  // popped
    EXPECT_EQ(t.color, Color(0, 1, 0));
    EXPECT_EQ(rc.current_transform().apply({1, 1}), Vec2(1, 1));

    rc.clear();
    EXPECT_TRUE(rc.calls.empty());
}

}  // namespace
