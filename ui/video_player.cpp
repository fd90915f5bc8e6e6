/*
 * Advances a video each frame, draws its current texture over the widget's box, and passes the end
 * on as a signal.
 */
#include "ui/video_player.h"

namespace ui {

VideoPlayer::VideoPlayer() {
    mouse_filter = MouseFilter::IGNORE;
    playback.on_finished = [this] { finished.emit(); };
}

void VideoPlayer::update(double delta) {
    Widget::update(delta);
    playback.update(delta);
}

void VideoPlayer::draw_self(Canvas& c) {
    if (const TexturePtr& t = playback.texture()) c.draw_texture_rect(t, Rect({0, 0}, size()));
}

}  // namespace ui
