/*
 * Waits are measured against one due time that both methods move.
 */
#include "engine/frame_pacer.h"

double FramePacer::wait_after(double now) {
    const double next = due_ + period_;
    if (!started_ || now > next + period_) {
        started_ = true;
        due_ = now;
        return 0;
    }
    // Due 0, period 10, now 15: due becomes 10, wait 0.
    due_ = next;
    return next > now ? next - now : 0;
}

void FramePacer::skip(double seconds) {
    if (started_ && seconds > 0) due_ += seconds;
}
