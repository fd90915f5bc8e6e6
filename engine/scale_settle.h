// Whether the window's scale has stopped changing. A window dragged larger
// by its corner changes scale nearly every frame; what is kept per scale
// (glyphs at their pixel size, pictures of shapes) is worth making only
// once a scale has held a moment, and what was kept for the scales of the
// drag can go then.
#pragma once

class ScaleSettle {
public:
    // How long a scale holds before it counts as settled: a hand on the
    // window corner pauses far shorter than this between moves.
    static constexpr double SETTLE_SECONDS = 0.2;

    // A frame drawn at `scale` at `now` (seconds on any steady clock). The
    // first frame's scale is settled at once.
    void frame(float scale, double now) {
        just_settled_ = false;
        if (!seen_ || scale != scale_) {
            settled_ = !seen_;
            seen_ = true;
            scale_ = scale;
            since_ = now;
            return;
        }
        // (Within rounding: frame times are sums of float steps.)
        if (!settled_ && now - since_ >= SETTLE_SECONDS - 1e-9) settled_ = just_settled_ = true;
    }
    bool settled() const { return settled_; }
    // This frame is the first settled one after a change of scale.
    bool just_settled() const { return just_settled_; }

private:
    bool seen_ = false, settled_ = true, just_settled_ = false;
    float scale_ = 0;
    double since_ = 0;
};
