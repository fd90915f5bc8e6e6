// Sectioned key/value files stored as TOML. toml++ parses (without
// exceptions); writing is done here so that sections and keys keep the order
// in which they were set, which toml++'s sorted tables would lose. Nested
// maps are written as inline tables and lists as arrays.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include "config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
// toml++ states what it expects of the text it parses as assertions (debug
// builds: abort) or as assumptions the optimiser may act on (clang: undefined
// behaviour), and a damaged file breaks them (a header "[!", an array "[}").
// Its parser reports those texts as errors when the checks are no-ops, as in
// GCC release builds, so they are no-ops everywhere.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSUME
#define TOML_ASSUME(...) static_assert(true)
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) static_assert(true)
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "escape.h"
#include "file_read.h"
#include "log.h"
#include "user_dir.h"
#include "utf8.h"

namespace {
const ConfigValue& nil_value() {
    static const ConfigValue nil;
    return nil;
}
const ConfigList& empty_list() {
    static const ConfigList l;
    return l;
}
const ConfigMap& empty_map() {
    static const ConfigMap m;
    return m;
}

// ---- writing ---------------------------------------------------------------

// Valid UTF-8 passes; any other byte becomes U+FFFD, so the file always parses.
std::string utf8_clean(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
        if (ok && len > 1) {
            uint32_t cp = c & (0xff >> (len + 1));
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3f);
            static const uint32_t min_cp[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= min_cp[len] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        }
        if (ok) {
            out.append(s, i, size_t(len));
            i += size_t(len);
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// The TOML escape of one code point: backslash-u and 4 hex digits, or
// backslash-U and 8 beyond the Basic Multilingual Plane.
void append_unicode_escape(std::string& out, uint32_t cp) {
    char buf[16];
    if (cp <= 0xffff)
        std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(cp));
    else
        std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(cp));
    out += buf;
}

// Basic string with every character beyond ASCII escaped, so the files we
// write are plain ASCII (see to_ascii_toml for why that matters).
std::string quote(const std::string& raw) {
    std::string s = utf8_clean(raw);
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            append_unicode_escape(out, utf8_next(s, i));
            --i;  // utf8_next stepped past the character; the loop steps once more
            continue;
        }
        if (append_short_escape(out, c)) continue;
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string key_text(const std::string& k) {
    bool bare = !k.empty() && std::all_of(k.begin(), k.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
    return bare ? k : quote(k);
}

std::string real_text(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[64];
#ifdef __EMSCRIPTEN__
    // The web build's C++ library lacks floating-point to_chars: take the
    // shortest %g form that reads back as the same value.
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    std::string s(buf);
#else
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
#endif
    // Keep it a float on the way back in.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

void write_value(std::string& out, const ConfigValue& v) {
    switch (v.kind()) {
        case ConfigValue::Kind::NIL:
            out += "\"\"";
            break;  // TOML has no null
        case ConfigValue::Kind::INT:
            out += std::to_string(std::get<int64_t>(v.v));
            break;
        case ConfigValue::Kind::REAL:
            out += real_text(std::get<double>(v.v));
            break;
        case ConfigValue::Kind::BOOL:
            out += std::get<bool>(v.v) ? "true" : "false";
            break;
        case ConfigValue::Kind::STRING:
            out += quote(std::get<std::string>(v.v));
            break;
        case ConfigValue::Kind::LIST: {
            out += '[';
            bool first = true;
            for (const ConfigValue& e : v.as_list()) {
                if (!first) out += ", ";
                first = false;
                write_value(out, e);
            }
            out += ']';
            break;
        }
        case ConfigValue::Kind::MAP: {
            const ConfigMap& m = v.as_map();
            if (m.empty()) {
                out += "{}";
                break;
            }
            out += "{ ";
            bool first = true;
            for (const auto& [k, e] : m) {
                if (!first) out += ", ";
                first = false;
                out += key_text(k);
                out += " = ";
                write_value(out, e);
            }
            out += " }";
            break;
        }
    }
}

// ---- reading ---------------------------------------------------------------

template <typename Container>
std::vector<std::pair<std::string, const toml::node*>> in_file_order(const Container& t) {
    std::vector<std::pair<std::string, const toml::node*>> v;
    for (const auto& [k, n] : t) v.push_back({std::string(k.str()), &n});
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        const auto& sa = a.second->source().begin;
        const auto& sb = b.second->source().begin;
        return sa.line != sb.line ? sa.line < sb.line : sa.column < sb.column;
    });
    return v;
}

// Deeper than this is not a file of ours (and would not write back: inline
// tables nest at most 256 deep in toml++).
constexpr int MAX_DEPTH = 64;

ConfigValue from_node(const toml::node& n, int depth, bool& too_deep) {
    if (depth > MAX_DEPTH) {
        too_deep = true;
        return {};
    }
    if (auto i = n.as_integer()) return ConfigValue(int64_t(i->get()));
    if (auto f = n.as_floating_point()) return ConfigValue(double(f->get()));
    if (auto b = n.as_boolean()) return ConfigValue(bool(b->get()));
    if (auto s = n.as_string()) return ConfigValue(std::string(s->get()));
    if (auto a = n.as_array()) {
        ConfigList l;
        l.reserve(a->size());
        for (const toml::node& e : *a) l.push_back(from_node(e, depth + 1, too_deep));
        return ConfigValue(std::move(l));
    }
    if (auto t = n.as_table()) {
        ConfigMap m;
        for (const auto& [k, e] : in_file_order(*t))
            m.push_back({k, from_node(*e, depth + 1, too_deep)});
        return ConfigValue(std::move(m));
    }
    // Dates and times: kept as their TOML text.
    std::ostringstream os;
    n.visit([&os](const auto& x) { os << x; });
    return ConfigValue(os.str());
}
// toml++ 3.3 reaches an unreachable branch (undefined behaviour) when it
// meets U+00A1..U+0499 or U+FB26..U+FEFE where it looks for white space,
// which a damaged file can arrange. So the text it gets is plain ASCII: in
// strings every other character becomes an escape (literal strings turn into
// basic ones to allow that), in comments a '?'. TOML allows characters
// beyond ASCII nowhere else, so elsewhere they make the file unreadable, as
// does broken UTF-8. False when the file is not TOML.
bool to_ascii_toml(std::string_view t, std::string& out) {
    out.clear();
    out.reserve(t.size() + 16);
    size_t i = 0;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // byte order mark
    auto starts = [&](size_t at, const char* w) { return t.compare(at, 3, w) == 0; };
    auto high = [&](size_t at) { return static_cast<unsigned char>(t[at]) >= 0x80; };
    // One character beyond ASCII at t[at]; false for broken UTF-8.
    auto decode = [&](size_t& at, uint32_t& cp) {
        size_t from = at;
        cp = utf8_next(t, at);
        return cp != 0xfffd || t.compare(from, 3, "\xEF\xBF\xBD") == 0;
    };
    auto escape_at = [&](size_t& at) {
        uint32_t cp = 0;
        if (!decode(at, cp)) return false;
        append_unicode_escape(out, cp);
        return true;
    };
    while (i < t.size()) {
        const char c = t[i];
        if (high(i)) return false;
        if (c == '#') {
            while (i < t.size() && t[i] != '\n') {
                if (!high(i)) {
                    out += t[i++];
                    continue;
                }
                uint32_t cp = 0;
                if (!decode(i, cp)) return false;
                out += '?';
            }
        } else if (c == '"') {
            const bool multi = starts(i, "\"\"\"");
            const size_t open = multi ? 3 : 1;
            out.append(t.substr(i, open));
            i += open;
            while (i < t.size()) {
                if (multi ? starts(i, "\"\"\"") : (t[i] == '"' || t[i] == '\n')) break;
                if (t[i] == '\\' && i + 1 < t.size() && !high(i + 1)) {
                    out.append(t.substr(i, 2));
                    i += 2;
                } else if (high(i)) {
                    if (!escape_at(i)) return false;
                } else {
                    out += t[i++];
                }
            }
            if (i < t.size()) {
                const size_t close = multi ? 3 : (t[i] == '"' ? 1 : 0);
                out.append(t.substr(i, close));
                i += close;
            }
        } else if (c == '\'') {
            // A literal string becomes a basic one with the same value.
            const bool multi = starts(i, "'''");
            out += multi ? "\"\"\"" : "\"";
            i += multi ? 3 : 1;
            while (i < t.size()) {
                if (multi ? starts(i, "'''") : (t[i] == '\'' || t[i] == '\n')) break;
                if (t[i] == '\\' || t[i] == '"') {
                    out += '\\';
                    out += t[i++];
                } else if (high(i)) {
                    if (!escape_at(i)) return false;
                } else {
                    out += t[i++];
                }
            }
            if (i < t.size()) {
                if (multi) {
                    out += "\"\"\"";
                    i += 3;
                } else if (t[i] == '\'') {
                    out += '"';
                    ++i;
                }
            }
        } else {
            out += c;
            ++i;
        }
    }
    return true;
}
}  // namespace

// ---- ConfigValue -------------------------------------------------------------

int64_t ConfigValue::as_int(int64_t def) const {
    if (is_int()) return std::get<int64_t>(v);
    if (is_real()) {
        double d = std::get<double>(v);
        if (std::isnan(d)) return def;
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return int64_t(d);
    }
    return def;
}

double ConfigValue::as_real(double def) const {
    if (is_real()) return std::get<double>(v);
    if (is_int()) return double(std::get<int64_t>(v));
    return def;
}

bool ConfigValue::as_bool(bool def) const { return is_bool() ? std::get<bool>(v) : def; }

std::string ConfigValue::as_string(const std::string& def) const {
    return is_string() ? std::get<std::string>(v) : def;
}

const ConfigList& ConfigValue::as_list() const {
    if (is_list() && std::get<std::shared_ptr<ConfigList>>(v))
        return *std::get<std::shared_ptr<ConfigList>>(v);
    return empty_list();
}

const ConfigMap& ConfigValue::as_map() const {
    if (is_map() && std::get<std::shared_ptr<ConfigMap>>(v))
        return *std::get<std::shared_ptr<ConfigMap>>(v);
    return empty_map();
}

const ConfigValue& ConfigValue::get(const std::string& key) const {
    for (const auto& [k, e] : as_map())
        if (k == key) return e;
    return nil_value();
}

bool ConfigValue::has(const std::string& key) const {
    for (const auto& [k, e] : as_map())
        if (k == key) return true;
    return false;
}

bool ConfigValue::operator==(const ConfigValue& o) const {
    if (kind() != o.kind()) return false;
    switch (kind()) {
        case Kind::NIL:
            return true;
        case Kind::INT:
            return std::get<int64_t>(v) == std::get<int64_t>(o.v);
        case Kind::REAL: {
            double a = std::get<double>(v), b = std::get<double>(o.v);
            return a == b || (std::isnan(a) && std::isnan(b));
        }
        case Kind::BOOL:
            return std::get<bool>(v) == std::get<bool>(o.v);
        case Kind::STRING:
            return std::get<std::string>(v) == std::get<std::string>(o.v);
        case Kind::LIST:
            return as_list() == o.as_list();
        case Kind::MAP:
            return as_map() == o.as_map();
    }
    return false;
}

// ---- ConfigFile --------------------------------------------------------------

bool ConfigFile::load(const std::string& path) {
    sections_.clear();
    const FileRead r = load_quiet(path);
    // Missing is the first run; there but unreadable deserves a word.
    if (r == FileRead::UNREADABLE)
        log_warning("could not read " + path + " (not a readable TOML file); using defaults");
    return r == FileRead::OK;
}

FileRead ConfigFile::load_quiet(const std::string& path) {
    sections_.clear();
    std::string text;
    const FileRead r = read_file_bounded(path, text, CONFIG_MAX_BYTES);
    if (r != FileRead::OK) return r;
    return parse(text) ? FileRead::OK : FileRead::UNREADABLE;
}

bool ConfigFile::parse(const std::string& text) {
    sections_.clear();
    std::string ascii;
    if (!to_ascii_toml(text, ascii)) return false;
    toml::parse_result result = toml::parse(std::string_view(ascii));
    if (!result) return false;
    const toml::table& root = result.table();
    std::vector<std::pair<std::string, ConfigMap>> out;
    ConfigMap loose;  // keys before the first [section]
    bool too_deep = false;
    for (const auto& [k, n] : in_file_order(root)) {
        // `meta = { wins = 4 }` is the same table as a [meta] header.
        if (const toml::table* t = n->as_table(); t && (!t->is_inline() || !k.empty())) {
            ConfigMap m;
            for (const auto& [kk, e] : in_file_order(*t))
                m.push_back({kk, from_node(*e, 1, too_deep)});
            out.push_back({k, std::move(m)});
        } else {
            loose.push_back({k, from_node(*n, 1, too_deep)});
        }
    }
    if (too_deep) return false;
    // Keys before any header and a table named "" are one section, "".
    auto unnamed =
        std::find_if(out.begin(), out.end(), [](const auto& sec) { return sec.first.empty(); });
    if (unnamed != out.end()) {
        // A key may stand both before the headers and under [""]; the first
        // one wins, as it does for get_value.
        for (auto& kv : unnamed->second)
            if (std::none_of(loose.begin(), loose.end(),
                             [&](const auto& l) { return l.first == kv.first; }))
                loose.push_back(std::move(kv));
        out.erase(unnamed);
    }
    if (!loose.empty()) out.insert(out.begin(), {std::string(), std::move(loose)});
    sections_ = std::move(out);
    return true;
}

std::string ConfigFile::to_string() const {
    std::string out;
    auto write_keys = [&out](const ConfigMap& m) {
        for (const auto& [k, v] : m) {
            out += key_text(k);
            out += " = ";
            write_value(out, v);
            out += '\n';
        }
    };
    // The unnamed section comes first, with no header unless one of its keys
    // is also a section's name (TOML would read "s = 3" then "[s]" as one
    // key defined twice) or holds a map.
    for (const auto& [name, m] : sections_) {
        if (!name.empty()) continue;
        // A map there would read back as a section of its own.
        const bool clash = std::any_of(m.begin(), m.end(), [this](const auto& kv) {
            return kv.second.is_map() ||
                   std::any_of(sections_.begin(), sections_.end(),
                               [&](const auto& sec) { return sec.first == kv.first; });
        });
        if (clash) out += "[\"\"]\n";
        write_keys(m);
    }
    for (const auto& [name, m] : sections_) {
        if (name.empty()) continue;
        if (!out.empty()) out += '\n';
        out += "[" + key_text(name) + "]\n";
        write_keys(m);
    }
    return out;
}

int ConfigFile::save(const std::string& path) const {
    int err = write_file_atomic(path, to_string());
    if (err == 0) sync_user_dir();
    return err;
}

bool ConfigFile::has_section(const std::string& section) const {
    return std::any_of(sections_.begin(), sections_.end(),
                       [&](const auto& s) { return s.first == section; });
}

bool ConfigFile::has_key(const std::string& section, const std::string& key) const {
    for (const auto& [name, m] : sections_)
        if (name == section)
            for (const auto& [k, v] : m)
                if (k == key) return true;
    return false;
}

const ConfigValue& ConfigFile::get_value(const std::string& section, const std::string& key) const {
    for (const auto& [name, m] : sections_)
        if (name == section)
            for (const auto& [k, v] : m)
                if (k == key) return v;
    return nil_value();
}

ConfigValue ConfigFile::get_value(const std::string& section, const std::string& key,
                                  const ConfigValue& def) const {
    return has_key(section, key) ? get_value(section, key) : def;
}

void ConfigFile::set_value(const std::string& section, const std::string& key, ConfigValue v) {
    for (auto& [name, m] : sections_) {
        if (name != section) continue;
        for (auto& [k, old] : m)
            if (k == key) {
                old = std::move(v);
                return;
            }
        m.push_back({key, std::move(v)});
        return;
    }
    sections_.push_back({section, ConfigMap{{key, std::move(v)}}});
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> out;
    for (const auto& s : sections_) out.push_back(s.first);
    return out;
}

std::vector<std::string> ConfigFile::keys(const std::string& section) const {
    std::vector<std::string> out;
    for (const auto& [name, m] : sections_)
        if (name == section)
            for (const auto& kv : m) out.push_back(kv.first);
    return out;
}

// ---- files -------------------------------------------------------------------

int write_file_atomic(const std::string& link_path, const std::string& data) {
    if (link_path.empty()) return EINVAL;
    // Through a symbolic link to its target, which keeps its mode (a private
    // 0600 file stays private).
    const std::string path = resolve_links(link_path);
    make_parent_dirs(path);
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno ? errno : EIO;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOSYS) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return err;
    }
    // Make the rename itself durable.
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

bool read_file(const std::string& path, std::string& out) {
    return read_file_bounded(path, out, CONFIG_MAX_BYTES) == FileRead::OK;
}
