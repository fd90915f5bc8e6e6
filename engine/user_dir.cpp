// The per-user data directory (XDG base directory rules) and mkdir -p.
#include "user_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// Derives the per-user directory from the environment afresh on each call, and makes directories
// on request. user_dir and user_path only build strings, so the directory may not exist until
// make_dirs or make_parent_dirs has run.
std::string user_dir() {
    std::string dir;
    // An empty variable counts as unset, so dir is never empty when dir.back() is read.
    if (const char* o = std::getenv("GRABBLETON_USER_DIR"); o && *o) {
        dir = o;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/') {
        dir = std::string(x) + "/grabbleton";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::string(home) + "/.local/share/grabbleton";
    } else {
        dir = "/tmp/grabbleton";
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string user_path(const std::string& name) { return user_dir() + name; }

bool make_dirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string path;
    size_t i = 0;
    while (i <= dir.size()) {
        size_t slash = dir.find('/', i);
        if (slash == std::string::npos) slash = dir.size();
        // "/a/b" gives "", "/a", then "/a/b"; the empty prefix before the root slash is skipped.
        path = dir.substr(0, slash);
        if (!path.empty()) {
            struct stat st;
            if (stat(path.c_str(), &st) != 0) {
                // EEXIST passes because another process may have created the path since the stat;
                // the final stat still requires a directory.
                if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
            } else if (!S_ISDIR(st.st_mode)) {
                return false;
            }
        }
        i = slash + 1;
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_parent_dirs(const std::string& file_path) {
    auto slash = file_path.rfind('/');
    // A bare name or a file directly under the root has no parent to create.
    if (slash == std::string::npos || slash == 0) return true;
    return make_dirs(file_path.substr(0, slash));
}

#ifdef __EMSCRIPTEN__
// web/library_grabbleton.js: folds the requests of one call into one
// FS.syncfs and never runs two at once.
extern "C" void grabbleton_sync_user_dir();
#endif

void sync_user_dir() {
#ifdef __EMSCRIPTEN__
    grabbleton_sync_user_dir();
#endif
}
