#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/config_file.h"
#include "engine/user_dir.h"
#include "web.h"

namespace {

// The page keeps the answer in window.__grabbletonLock: "held", "busy" or
// "lost" ("" before the first answer). A held lock is a promise that never
// settles; a steal by another tab rejects it.
const char* const WEB_REQUEST =
    "(function () { var w = window; w.__grabbletonLock = '';"
    " if (!navigator.locks) { w.__grabbletonLock = 'held'; return ''; }"
    " navigator.locks.request('grabbleton', { ifAvailable: true }, function (l) {"
    "   if (!l) { w.__grabbletonLock = 'busy'; return; }"
    "   w.__grabbletonLock = 'held'; return new Promise(function () {}); })"
    " .catch(function () { w.__grabbletonLock = 'lost'; });"
    " return ''; })()";
const char* const WEB_STEAL =
    "(function () { var w = window; w.__grabbletonLock = '';"
    " navigator.locks.request('grabbleton', { steal: true }, function () {"
    "   w.__grabbletonLock = 'held'; return new Promise(function () {}); })"
    " .catch(function () { w.__grabbletonLock = 'lost'; });"
    " return ''; })()";

}  // namespace

InstanceLock::InstanceLock(std::string dir) : dir_(std::move(dir)) {
    if (is_web()) {
        web_eval(WEB_REQUEST);
        return;
    }
    state_ = try_lock() ? State::HELD : State::BUSY;
    if (state_ == State::HELD) {
        // A request left by a window that has gone is not meant for this one,
        // nor are the temporary files of saves that a kill cut short.
        ::unlink((dir_ + TAKEOVER_FILE).c_str());
        remove_stale_temp_files(dir_);
    }
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::try_lock() {
    if (fd_ < 0) {
        make_dirs(dir_);
        fd_ = ::open((dir_ + LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // No folder to lock (read-only, missing): nothing can be shared either.
        if (fd_ < 0) return true;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(fd_);
    fd_ = -1;
    return false;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

InstanceLock::State InstanceLock::poll() {
    if (is_web()) {
        const std::string s = web_eval("window.__grabbletonLock || ''");
        if (s == "held") state_ = State::HELD;
        else if (s == "busy") state_ = State::BUSY;
        else if (s == "lost") state_ = State::LOST;
        return state_;
    }
    struct stat st;
    const std::string request = dir_ + TAKEOVER_FILE;
    if (taking_over_) {
        if (try_lock()) {
            ::unlink(request.c_str());
            taking_over_ = false;
            state_ = State::HELD;
        }
    } else if (state_ == State::HELD && ::stat(request.c_str(), &st) == 0) {
        release();
        state_ = State::LOST;
    }
    return state_;
}

void InstanceLock::take_over() {
    if (state_ == State::HELD) return;
    state_ = State::PENDING;
    if (is_web()) {
        web_eval(WEB_STEAL);
        return;
    }
    taking_over_ = true;
    make_dirs(dir_);
    const int fd = ::open((dir_ + TAKEOVER_FILE).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}
