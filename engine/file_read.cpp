#include "file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

int open_file_bounded(const std::string& path, size_t max_bytes, FileRead& why, size_t& size) {
    size = 0;
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT || errno == ENOTDIR ? FileRead::MISSING : FileRead::UNREADABLE;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        uint64_t(st.st_size) > max_bytes) {
        ::close(fd);
        why = FileRead::UNREADABLE;
        return -1;
    }
    // A regular file: plain blocking reads from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    why = FileRead::OK;
    size = size_t(st.st_size);
    return fd;
}

FileRead read_file_bounded(const std::string& path, std::string& out, size_t max_bytes) {
    out.clear();
    FileRead why = FileRead::OK;
    size_t size = 0;
    int fd = open_file_bounded(path, max_bytes, why, size);
    if (fd < 0) return why;
    out.resize(size);
    size_t done = 0;
    // The file may change while it is read: never past the cap, and one byte
    // more than the cap allows tells that it grew beyond it.
    for (;;) {
        if (done == out.size()) {
            if (out.size() > max_bytes) break;
            out.resize(std::min(max_bytes + 1, out.size() + 65536));
        }
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            return FileRead::UNREADABLE;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (done > max_bytes) {
        out.clear();
        return FileRead::UNREADABLE;
    }
    out.resize(done);
    return FileRead::OK;
}

std::string keep_aside(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {};
    for (int n = 0; n < 10000; ++n) {
        std::string aside = path + ".unreadable" + (n ? "." + std::to_string(n) : std::string());
        if (::lstat(aside.c_str(), &st) == 0) continue;
        // link + unlink would refuse to replace, but not every file system
        // (nor a FIFO on some) allows hard links; the name was free a moment ago.
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        return {};
    }
    return {};
}

std::string resolve_links(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) return p;
        target.resize(size_t(n));
        if (target[0] != '/') {
            auto slash = p.rfind('/');
            if (slash != std::string::npos) target = p.substr(0, slash + 1) + target;
        }
        p = target;
    }
    return path;  // a loop of links: replace the name itself
}
