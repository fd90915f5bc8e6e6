// FileWriter: see file_writer.h.
#include "file_writer.h"

#include "config_file.h"

// Carries out whole-file writes at once, on a worker thread or at the end of a frame, as mode_
// says. A queued job moves from waiting_ to finished_ with its status, and end_of_frame() then
// runs its callbacks on the calling thread. m_ guards both queues, busy_ and stop_; work() never
// reads mode_. On destruction the worker still attempts what waits before it ends, but those
// callbacks do not run.
FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

FileWriter& FileWriter::shared() {
    static FileWriter writer;
    return writer;
}

void FileWriter::set_mode(Mode m) {
    flush();
#ifdef __EMSCRIPTEN__
    if (m == Mode::BACKGROUND) m = Mode::AFTER_FRAME;
#endif
    if (m == Mode::BACKGROUND && !thread_.joinable()) thread_ = std::thread([this] { work(); });
    mode_ = m;
}

void FileWriter::write(const std::string& path, std::string data, std::function<void(int)> done) {
    if (mode_ == Mode::IMMEDIATE) {
        const int status = write_file_atomic(path, data);
        if (done) done(status);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        Job* same = nullptr;
        for (Job& j : waiting_)
            if (j.path == path) same = &j;
        // The job keeps its place in the queue and gathers the callbacks: A1, B1, A2 all waiting
        // become A2, B1, and both callbacks for A get A2's status. A job already being written has
        // left waiting_, so newer content queues behind it.
        if (same) {
            same->data = std::move(data);
            if (done) same->done.push_back(std::move(done));
        } else {
            Job j{path, std::move(data), {}, 0};
            if (done) j.done.push_back(std::move(done));
            waiting_.push_back(std::move(j));
        }
    }
    cv_.notify_one();
}

void FileWriter::work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopping, nothing left
        Job j = std::move(waiting_.front());
        waiting_.pop_front();
        // Between the two queues the job is in neither, so busy_ keeps flush() from returning
        // early.
        busy_ = true;
        lock.unlock();
        j.status = write_file_atomic(j.path, j.data);
        j.data.clear();
        lock.lock();
        busy_ = false;
        finished_.push_back(std::move(j));
        idle_cv_.notify_all();
    }
}

void FileWriter::report(std::deque<Job>& finished) {
    for (Job& j : finished)
        for (auto& fn : j.done) fn(j.status);
    finished.clear();
}

void FileWriter::end_of_frame() {
    std::deque<Job> finished;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (mode_ == Mode::AFTER_FRAME)
            while (!waiting_.empty()) {
                Job j = std::move(waiting_.front());
                waiting_.pop_front();
                j.status = write_file_atomic(j.path, j.data);
                finished_.push_back(std::move(j));
            }
        // Swapped out so the callbacks run without m_ held; one that calls write() would otherwise
        // deadlock.
        finished.swap(finished_);
    }
    report(finished);
}

void FileWriter::flush() {
    if (mode_ == Mode::BACKGROUND && thread_.joinable()) {
        std::unique_lock<std::mutex> lock(m_);
        idle_cv_.wait(lock, [this] { return waiting_.empty() && !busy_; });
    }
    // AFTER_FRAME writes run here, and every result is handed over.
    const Mode m = mode_;
    if (m == Mode::BACKGROUND) mode_ = Mode::AFTER_FRAME;  // nothing waits now
    end_of_frame();
    mode_ = m;
}
