// Sectioned key/value files with typed values, stored as TOML. Every value
// read back has the type it was written with: integers, reals, booleans,
// strings, maps (string-keyed) and lists. Saving is atomic: a temporary file
// beside the target is written, flushed and renamed over it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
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
    bool parse(const std::string& text);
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
    void clear() { sections_.clear(); }

private:
    std::vector<std::pair<std::string, ConfigMap>> sections_;
};

// Far above any file of ours; anything larger is not ours and is not read.
constexpr size_t CONFIG_MAX_BYTES = size_t(16) << 20;

// Writes `data` to `path` atomically (temporary file, flush, rename).
// Returns 0 on success, an errno-style code otherwise. Through symbolic
// links to their target, keeping the target's mode.
int write_file_atomic(const std::string& path, const std::string& data);
// A regular file of at most CONFIG_MAX_BYTES (see read_file_bounded).
bool read_file(const std::string& path, std::string& out);
