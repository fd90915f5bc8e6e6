// One game per user folder, so two windows never overwrite each other's
// progress. On the desktop an advisory lock (flock) on `grabbleton.lock` in
// the user folder, held for the life of the process; a second window that is
// asked to take over leaves `grabbleton.takeover` there, which the holder
// answers at its next poll by letting go. On the web the Web Locks API: taking
// over steals the lock, and the other tab learns it has lost it.
#pragma once

#include <string>

class InstanceLock {
public:
    enum class State {
        PENDING,  // asked for (at start or to take over), no answer yet
        HELD,     // this window may save
        BUSY,     // another window holds the folder
        LOST,     // another window took the folder over
    };

    // `dir` is the user folder, with a trailing slash (desktop only).
    explicit InstanceLock(std::string dir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The state now, after looking for a takeover request or an answer.
    State poll();
    // Asks the holder to let go; poll() turns HELD once it has.
    void take_over();
    State state() const { return state_; }

    static constexpr const char* LOCK_FILE = "grabbleton.lock";
    static constexpr const char* TAKEOVER_FILE = "grabbleton.takeover";

private:
    bool try_lock();
    void release();
    std::string dir_;
    int fd_ = -1;
    bool taking_over_ = false;
    State state_ = State::PENDING;
};
