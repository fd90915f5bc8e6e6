// Keeps a loop that has no vsync to a steady frame rate without busy-waiting.
// Each frame is due one period after the previous one was due, not after it
// ended, so a sleep that overruns a little is made up by the next one and the
// rate holds on average; a frame later than a whole period starts the
// schedule afresh instead of rushing frames out to catch up.
#pragma once

class FramePacer {
public:
    explicit FramePacer(double period_s) : period_(period_s) {}
    // Seconds to sleep after a frame that ended at `now` (seconds on a
    // monotonic clock) before the next begins.
    double wait_after(double now);
    // The frame spent `seconds` on work no player waits for (saving a
    // screenshot): the schedule moves on by as much, so that time neither
    // counts as lateness nor restarts the schedule.
    void skip(double seconds);

private:
    double period_;
    double due_ = 0;  // when the frame that just ran was due to begin
    bool started_ = false;
};
