// A widget that shows a playing video stretched over its box.
#pragma once

#include "engine/video.h"
#include "ui/widget.h"

namespace ui {

class VideoPlayer : public Widget {
public:
    VideoPlayer();
    VideoPlayback playback;
    // Fires once when the video has played to its end.
    Signal<> finished;

    void update(double delta) override;
    void draw_self(Canvas& c) override;
};

}  // namespace ui
