// The progress file: the collection as TOML in the per-user directory. It
// reads the stored fields into a collection (the caller merges the browser
// mirror afterwards), writes them back atomically, counts the saves, and
// keeps a damaged file aside before the first save replaces it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/config_file.h"

class Collection;

// The file's entries of ids the catalogue lacks, kept as read, by id. Every
// save writes them back unchanged, so their lines are rendered once (at the
// load, and again only after a change) and each save copies that one block:
// a file of 200,000 such entries would otherwise be rendered at every win.
class LegacyEntries {
public:
    using Map = std::map<std::string, ConfigValue>;
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    size_t count(const std::string& id) const { return entries_.count(id); }
    const ConfigValue& at(const std::string& id) const { return entries_.at(id); }
    Map::const_iterator begin() const { return entries_.begin(); }
    Map::const_iterator end() const { return entries_.end(); }
    bool operator==(const LegacyEntries& o) const { return entries_ == o.entries_; }

    // Loads add in file order, which is id order for the files we write.
    void set(const std::string& id, ConfigValue rec) {
        lines_.reset();
        entries_.insert_or_assign(entries_.end(), id, std::move(rec));
    }
    void clear() {
        lines_.reset();
        entries_.clear();
    }
    // "id = { ... }" lines of every entry in id order, as a save writes them.
    const std::string& lines() const;

private:
    Map entries_;
    mutable std::optional<std::string> lines_;
};

class ProgressFile {
public:
    // What a load found, which decides how the mirror is merged.
    enum class Loaded {
        NONE,         // missing, unreadable or damaged: nothing was read
        NO_STUFFIES,  // read, without a "stuffies" section
        ITEMS,        // read, items and legacy entries included
    };

    explicit ProgressFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    void set_path(std::string path) { path_ = std::move(path); }
    // Saves so far, stored in the file ("saves" in "meta") and the mirror
    // ("saves"), so that a load can tell which of the two is newer. Older
    // files and mirrors lack it and count as 0.
    int64_t saves() const { return saves_; }
    void set_saves(int64_t n) { saves_ = n; }

    // Fills the stored fields of `c`, which the caller has emptied.
    Loaded load(Collection& c);
    // Counts one save and writes `c`; 0 on success, an errno-style code otherwise.
    int save(const Collection& c);
    // The file's text for `c`, counting one save.
    std::string next_text(const Collection& c);
    // Writes `text` through FileWriter (off the frame in the running game);
    // `done` gets the result on the main thread.
    void write_soon(std::string text, std::function<void(int)> done = {});
    // Forgets the counter and any damaged file seen, as before a first load.
    void reset();

private:
    // False when an unreadable file is still in the way.
    bool move_unreadable_aside();
    std::string path_;
    int64_t saves_ = 0;
    std::string unreadable_;  // a progress file that exists but could not be read
};
