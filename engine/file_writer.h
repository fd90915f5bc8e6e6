// Atomic file writes (write_file_atomic) that need not hold up a frame.
//
// IMMEDIATE (the default, which tests and tools rely on): each write happens
// at once. BACKGROUND (the running desktop program): a writer thread takes
// the writes in order; when a path's write still waits, newer content for it
// replaces the waiting one, since each write is the whole file. AFTER_FRAME
// (the web, which has no threads here): writes wait for the end of the frame
// and run on the main thread after the drawing.
//
// Each write's `done` gets its result (0 or an errno-style code) on the main
// thread: at once, at end_of_frame(), or in flush().
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileWriter {
public:
    enum class Mode { IMMEDIATE, BACKGROUND, AFTER_FRAME };
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    static FileWriter& shared();

    // Finishes what waits, then writes the new way. BACKGROUND falls back to
    // AFTER_FRAME where there are no threads.
    void set_mode(Mode m);
    Mode mode() const { return mode_; }
    void write(const std::string& path, std::string data, std::function<void(int)> done = {});
    // Once per frame, after presenting: runs waiting writes (AFTER_FRAME) and
    // hands finished results to their callers.
    void end_of_frame();
    // Waits for every write and hands over every result.
    void flush();

private:
    struct Job {
        std::string path, data;
        std::vector<std::function<void(int)>> done;
        int status = 0;
    };
    void work();
    void report(std::deque<Job>& finished);

    Mode mode_ = Mode::IMMEDIATE;
    std::mutex m_;
    std::condition_variable cv_, idle_cv_;
    std::deque<Job> waiting_, finished_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};
