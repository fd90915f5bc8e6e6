// Sectioned key/value files with typed values, stored as TOML. Every value
// read back has the type it was written with: integers, reals, booleans,
// strings, maps (string-keyed) and lists. Saving is atomic: a temporary file
// beside the target is written, flushed and renamed over it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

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
    void clear() {
        sections_.clear();
        section_index_.clear();
    }

private:
    // The entries in file order, and beside them an index from key to
    // entry, so that loading and saving a file of n keys take time in n.
    struct Section {
        std::string name;
        ConfigMap entries;
        std::unordered_map<std::string, size_t> index;  // key -> its first entry
    };
    const Section* find_section(const std::string& name) const;
    const ConfigValue* find_value(const std::string& section, const std::string& key) const;
    Section& section_for(const std::string& name);  // added at the end when new
    static void add_entry(Section& s, std::string key, ConfigValue v);
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> section_index_;
};

// Writes `data` to `path` atomically (temporary file, flush, rename).
// Returns 0 on success, an errno-style code otherwise.
int write_file_atomic(const std::string& path, const std::string& data);
bool read_file(const std::string& path, std::string& out);
