// The per-user data directory: $XDG_DATA_HOME/grabbleton/ (default
// ~/.local/share/grabbleton/). On the web, the same path on a persistent
// browser file system. Created on first write, never at start-up.
#pragma once

#include <string>

// The directory path, with a trailing slash. GRABBLETON_USER_DIR overrides it
// (tests and demo runs point it at a scratch folder).
std::string user_dir();
// user_dir() + name
std::string user_path(const std::string& name);
// Creates a directory and its parents; true when it exists afterwards.
bool make_dirs(const std::string& dir);
// Creates the parent directories of a file path.
bool make_parent_dirs(const std::string& file_path);
// After a save on the web, flushes the browser file system; no-op elsewhere.
void sync_user_dir();
