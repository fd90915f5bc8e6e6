// Log lines to standard output and warnings to standard error, each flushed
// at once so that scripts watching the output see lines as they happen.
#include "log.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}
std::function<void(bool, const std::string&)>& log_sink() {
    static std::function<void(bool, const std::string&)> sink;
    return sink;
}
}  // namespace

void log_line(const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (log_sink()) log_sink()(false, line);
}

void log_warning(const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex());
    std::fputs("WARNING: ", stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (log_sink()) log_sink()(true, line);
}

void set_log_sink(std::function<void(bool, const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(log_mutex());
    log_sink() = std::move(sink);
}
