// Sectioned key/value files with typed values, stored as TOML. Every value
// read back has the type it was written with: integers, reals, booleans,
// strings, maps (string-keyed) and lists. Saving is atomic: a temporary file
// beside the target is written, flushed and renamed over it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "file_read.h"

struct ConfigValue;
using ConfigList = std::vector<ConfigValue>;
// Keeps insertion order: file order matters for some readers.
using ConfigMap = std::vector<std::pair<std::string, ConfigValue>>;

struct ConfigValue {
    enum class Kind { NIL, INT, REAL, BOOL, STRING, LIST, MAP };
    std::variant<std::monostate, int64_t, double, bool, std::string, std::shared_ptr<ConfigList>,
                 std::shared_ptr<ConfigMap>>
        v;

    ConfigValue() = default;
    ConfigValue(int v_) : v(int64_t(v_)) {}
    ConfigValue(int64_t v_) : v(v_) {}
    ConfigValue(double v_) : v(v_) {}
    ConfigValue(bool v_) : v(v_) {}
    ConfigValue(const char* s) : v(std::string(s)) {}
    ConfigValue(std::string s) : v(std::move(s)) {}
    ConfigValue(ConfigList l) : v(std::make_shared<ConfigList>(std::move(l))) {}
    ConfigValue(ConfigMap m) : v(std::make_shared<ConfigMap>(std::move(m))) {}

    Kind kind() const { return Kind(v.index()); }
    bool is_nil() const { return kind() == Kind::NIL; }
    bool is_int() const { return kind() == Kind::INT; }
    bool is_real() const { return kind() == Kind::REAL; }
    bool is_number() const { return is_int() || is_real(); }
    bool is_bool() const { return kind() == Kind::BOOL; }
    bool is_string() const { return kind() == Kind::STRING; }
    bool is_list() const { return kind() == Kind::LIST; }
    bool is_map() const { return kind() == Kind::MAP; }

    // Conversions with a fallback for the wrong kind. as_int drops the
    // fraction of a real; as_real widens an int.
    int64_t as_int(int64_t def = 0) const;
    double as_real(double def = 0) const;
    bool as_bool(bool def = false) const;
    std::string as_string(const std::string& def = {}) const;
    const ConfigList& as_list() const;  // empty list when not a list
    const ConfigMap& as_map() const;    // empty map when not a map
    // Map lookup; nil when absent or not a map.
    const ConfigValue& get(const std::string& key) const;
    bool has(const std::string& key) const;

    bool operator==(const ConfigValue& o) const;
};

class ConfigFile {
public:
    // False (and the file left empty) when missing, unreadable or unparsable.
    bool load(const std::string& path);
    // The same without the warning; UNREADABLE also for a file that is not TOML.
    FileRead load_quiet(const std::string& path);
    // The plain form this game writes is read by a quick reader of its own;
    // anything else goes to toml++. parse_toml always takes toml++ (tests
    // and the fuzzer compare the two).
    bool parse(const std::string& text);
    bool parse_toml(const std::string& text);
    // 0 on success, an errno-style code otherwise. Atomic replace.
    int save(const std::string& path) const;
    std::string to_string() const;

    bool has_section(const std::string& section) const;
    bool has_key(const std::string& section, const std::string& key) const;
    const ConfigValue& get_value(const std::string& section, const std::string& key) const;
    ConfigValue get_value(const std::string& section, const std::string& key,
                          const ConfigValue& def) const;
    void set_value(const std::string& section, const std::string& key, ConfigValue v);
    std::vector<std::string> sections() const;                          // file order
    std::vector<std::string> keys(const std::string& section) const;    // file order
    // The section's keys and values in file order; empty when there is none.
    const ConfigMap& entries(const std::string& section) const;
    void clear() {
        sections_.clear();
        section_index_.clear();
    }

private:
public:
    // Key -> entry number over a list that owns the keys (key_at(i) gives
    // the key of entry i): open addressing on flat memory, as a file of
    // 200,000 keys is indexed on every save.
    class KeyIndex {
    public:
        template <typename KeyAt>
        long find(std::string_view key, KeyAt key_at) const {
            if (slots_.empty()) return -1;
            const uint32_t h = hash(key);
            const size_t mask = slots_.size() - 1;
            for (size_t i = h & mask;; i = (i + 1) & mask) {
                const Slot s = slots_[i];
                if (s.entry == 0) return -1;
                if (s.hash == h && key_at(s.entry - 1) == key) return long(s.entry - 1);
            }
        }
        // Records entry n - 1 and gives -1, or gives the entry that has its
        // key already (and records nothing).
        template <typename KeyAt>
        long insert(size_t n, KeyAt key_at) {
            if ((used_ + 1) * 2 > slots_.size()) grow();
            const std::string_view key = key_at(n - 1);
            const uint32_t h = hash(key);
            const size_t mask = slots_.size() - 1;
            size_t i = h & mask;
            for (; slots_[i].entry != 0; i = (i + 1) & mask)
                if (slots_[i].hash == h && key_at(slots_[i].entry - 1) == key)
                    return long(slots_[i].entry - 1);
            slots_[i] = {h, uint32_t(n)};
            ++used_;
            return -1;
        }
        void clear() { slots_.clear(), used_ = 0; }

    private:
        struct Slot {
            uint32_t hash = 0;
            uint32_t entry = 0;  // entry number + 1; 0: empty
        };
        static uint32_t hash(std::string_view k) {
            uint64_t h = 14695981039346656037ull;  // FNV-1a, then mixed
            for (char c : k) h = (h ^ uint8_t(c)) * 1099511628211ull;
            h ^= h >> 31;
            return uint32_t((h * 0xBF58476D1CE4E5B9ull) >> 32);
        }
        // Twice the size; the slots keep their hashes, so no key is read.
        void grow() {
            std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
            old.swap(slots_);
            const size_t mask = slots_.size() - 1;
            for (const Slot& s : old) {
                if (s.entry == 0) continue;
                size_t i = s.hash & mask;
                while (slots_[i].entry != 0) i = (i + 1) & mask;
                slots_[i] = s;
            }
        }
        std::vector<Slot> slots_;
        size_t used_ = 0;
    };

private:
    // The entries in file order, and beside them an index from key to
    // entry, so that loading and saving a file of n keys take time in n.
    struct Section {
        std::string name;
        ConfigMap entries;
        KeyIndex index;
    };
    const Section* find_section(const std::string& name) const;
    const ConfigValue* find_value(const std::string& section, const std::string& key) const;
    Section& section_for(const std::string& name);  // added at the end when new
    // -1 when added; else the entry that has the key already (which stays).
    static long add_entry(Section& s, std::string key, ConfigValue v);
    bool parse_plain(std::string_view text);
    void adopt(std::vector<Section> sections);
    std::vector<Section> sections_;
    KeyIndex section_index_;
    mutable size_t last_ = 0;  // the section found last
};

// Appends one "key = value" line as ConfigFile::to_string writes it.
void append_config_line(std::string& out, const std::string& key, const ConfigValue& v);

// Far above any file of ours; anything larger is not ours and is not read.
constexpr size_t CONFIG_MAX_BYTES = size_t(16) << 20;

// Removes the temporary files of write_file_atomic in `dir` that processes
// which have ended left behind (a kill mid-save); the number removed.
int remove_stale_temp_files(const std::string& dir);

// Writes `data` to `path` atomically (temporary file, flush, rename). The
// temporary file is made afresh (O_EXCL | O_NOFOLLOW) beside the target.
// Returns 0 on success, an errno-style code otherwise. Through symbolic
// links to their target, keeping the target's mode.
int write_file_atomic(const std::string& path, const std::string& data);
// A regular file of at most CONFIG_MAX_BYTES (see read_file_bounded).
bool read_file(const std::string& path, std::string& out);
