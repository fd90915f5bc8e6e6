// Reading small files the game keeps or ships, bounded: only regular files,
// up to a size cap, so a FIFO, a device or a huge file in the way is reported
// as unreadable instead of hanging start-up or exhausting memory.
#pragma once

#include <cstddef>
#include <string>

enum class FileRead {
    OK,          // `out` holds the whole file
    MISSING,     // nothing at the path (a dangling link included)
    UNREADABLE,  // something is there: not a regular file, over the cap, or an I/O error
};

// Reads the file at `path` (links followed) into `out` when it is a regular
// file of at most `max_bytes`; `out` is empty otherwise. Opening never blocks.
FileRead read_file_bounded(const std::string& path, std::string& out, size_t max_bytes);

// Opens the file at `path` for reading under the same rule, for callers that
// read it bit by bit: the descriptor (close-on-exec, blocking reads) with
// its size in `size`, or -1 with the reason in `why`.
int open_file_bounded(const std::string& path, size_t max_bytes, FileRead& why, size_t& size);

// Moves whatever stands at `path` (the link itself for a link) to the first
// free name of `path`.unreadable, `path`.unreadable.1, ... so that no earlier
// copy is overwritten. The new name, or "" when nothing could be moved.
std::string keep_aside(const std::string& path);

// The path a save should replace: `path` with its chain of symbolic links
// followed to the final name (which need not exist yet), so that saving
// updates the link's target instead of replacing the link.
std::string resolve_links(const std::string& path);
