// Sectioned key/value files stored as TOML. toml++ parses (without
// exceptions); writing is done here so that sections and keys keep the order
// in which they were set, which toml++'s sorted tables would lose. Nested
// maps are written as inline tables and lists as arrays.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include "config_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

// Plain ASCII with nothing to escape: written as it is.
bool plain_ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
}

void append_quoted(std::string& out, const std::string& raw) {
    if (plain_ascii(raw)) {
        out += '"';
        out += raw;
        out += '"';
    } else {
        out += quote(raw);
    }
}

void append_key(std::string& out, const std::string& k) {
    bool bare = !k.empty() && std::all_of(k.begin(), k.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
    if (bare)
        out += k;
    else
        append_quoted(out, k);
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
        case ConfigValue::Kind::INT: {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, std::get<int64_t>(v.v));
            out.append(buf, r.ptr);
            break;
        }
        case ConfigValue::Kind::REAL:
            out += real_text(std::get<double>(v.v));
            break;
        case ConfigValue::Kind::BOOL:
            out += std::get<bool>(v.v) ? "true" : "false";
            break;
        case ConfigValue::Kind::STRING:
            append_quoted(out, std::get<std::string>(v.v));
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
                append_key(out, k);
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
                if (t[i] == '\\' && i + 1 < t.size()) {
                    // No escape starts beyond ASCII: passed on, the backslash
                    // would stand before an escape of ours and read as "\\".
                    if (high(i + 1)) return false;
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
    clear();
    const FileRead r = load_quiet(path);
    // Missing is the first run; there but unreadable deserves a word.
    if (r == FileRead::UNREADABLE)
        log_warning("could not read " + path + " (not a readable TOML file); using defaults");
    return r == FileRead::OK;
}

FileRead ConfigFile::load_quiet(const std::string& path) {
    clear();
    std::string text;
    const FileRead r = read_file_bounded(path, text, CONFIG_MAX_BYTES);
    if (r != FileRead::OK) return r;
    return parse(text) ? FileRead::OK : FileRead::UNREADABLE;
}

const ConfigFile::Section* ConfigFile::find_section(const std::string& name) const {
    // Readers and writers go through one section's keys in a row.
    if (last_ < sections_.size() && sections_[last_].name == name) return &sections_[last_];
    const long i = section_index_.find(
        name, [this](size_t k) { return std::string_view(sections_[k].name); });
    if (i < 0) return nullptr;
    last_ = size_t(i);
    return &sections_[last_];
}

const ConfigValue* ConfigFile::find_value(const std::string& section,
                                          const std::string& key) const {
    const Section* s = find_section(section);
    if (!s) return nullptr;
    const long i =
        s->index.find(key, [s](size_t k) { return std::string_view(s->entries[k].first); });
    return i < 0 ? nullptr : &s->entries[size_t(i)].second;
}

ConfigFile::Section& ConfigFile::section_for(const std::string& name) {
    if (const Section* s = find_section(name)) return const_cast<Section&>(*s);
    sections_.push_back({name, {}, {}});
    section_index_.insert(sections_.size(),
                          [this](size_t k) { return std::string_view(sections_[k].name); });
    return sections_.back();
}

long ConfigFile::add_entry(Section& s, std::string key, ConfigValue v) {
    s.entries.emplace_back(std::move(key), std::move(v));
    const long there = s.index.insert(
        s.entries.size(), [&s](size_t k) { return std::string_view(s.entries[k].first); });
    if (there >= 0) s.entries.pop_back();  // the key is there already
    return there;
}

void ConfigFile::adopt(std::vector<Section> sections) {
    sections_ = std::move(sections);
    section_index_.clear();
    for (size_t i = 1; i <= sections_.size(); ++i)
        section_index_.insert(i,
                              [this](size_t k) { return std::string_view(sections_[k].name); });
}

// ---- the plain reader ----------------------------------------------------------
//
// toml++ builds a node tree and reads floats through a string stream: some
// microseconds a key, a second for a progress file of 200,000 entries. The
// files this game writes use a small part of TOML: [headers] and key = value
// lines, bare or "basic" keys, "basic" strings, decimal integers and floats,
// true/false, inline tables and arrays. This reader takes exactly that part
// (with comments and blank lines) and gives up on anything else (dotted
// keys, literal and multi-line strings, dates, hex, underscores, characters
// beyond ASCII, a key or a table defined twice, ...), which then goes to
// toml++: the result is the same either way, only faster.
namespace {

class PlainReader {
public:
    explicit PlainReader(std::string_view t) : t_(t) {}

    // Whitespace and comments within a line.
    void blank() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
        if (i_ < t_.size() && t_[i_] == '#') {
            while (i_ < t_.size() && t_[i_] != '\n' && t_[i_] != '\r') {
                const unsigned char c = static_cast<unsigned char>(t_[i_]);
                if ((c < 0x20 && c != '\t') || c >= 0x7f) return fail();
                ++i_;
            }
        }
    }
    // The end of a line (or of the text).
    bool line_end() {
        if (i_ >= t_.size()) return true;
        if (t_[i_] == '\n') return ++i_, true;
        if (t_[i_] == '\r' && i_ + 1 < t_.size() && t_[i_ + 1] == '\n') return i_ += 2, true;
        return false;
    }
    // Whitespace, comments and line ends (inside arrays).
    void blank_lines() {
        for (;;) {
            blank();
            if (failed_ || i_ >= t_.size() || !line_end()) return;
        }
    }
    bool at_end() const { return i_ >= t_.size(); }
    char peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    bool eat(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    bool failed() const { return failed_; }
    void fail() {
        failed_ = true;
        i_ = t_.size();
    }

    bool key(std::string& out) {
        out.clear();
        if (peek() == '"') return basic_string(out);
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-'))
                break;
            out += c;
            ++i_;
        }
        if (out.empty()) fail();
        return !failed_;
    }

    bool value(ConfigValue& out, int depth) {
        if (depth > MAX_DEPTH) return fail(), false;
        const char c = peek();
        if (c == '"') {
            std::string s;
            if (!basic_string(s)) return false;
            out = ConfigValue(std::move(s));
            return true;
        }
        if (c == '[') return array(out, depth);
        if (c == '{') return inline_table(out, depth);
        if (word("true")) return out = ConfigValue(true), true;
        if (word("false")) return out = ConfigValue(false), true;
        return number(out);
    }

private:
    // After a value: white space, a separator or the end of the line.
    bool delimited() const {
        const char c = peek();
        return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' ||
               c == ']' || c == '}' || c == '#';
    }
    bool word(std::string_view w) {
        if (t_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        if (!delimited()) fail();
        return !failed_;
    }

    bool basic_string(std::string& out) {
        if (t_.compare(i_, 3, "\"\"\"") == 0) return fail(), false;  // multi-line
        ++i_;
        while (i_ < t_.size()) {
            const unsigned char c = static_cast<unsigned char>(t_[i_++]);
            if (c == '"') return true;
            if ((c < 0x20 && c != '\t') || c >= 0x7f) break;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (i_ >= t_.size()) break;
            const char e = t_[i_++];
            switch (e) {
                case '"': out += '"'; continue;
                case '\\': out += '\\'; continue;
                case 'b': out += '\b'; continue;
                case 't': out += '\t'; continue;
                case 'n': out += '\n'; continue;
                case 'f': out += '\f'; continue;
                case 'r': out += '\r'; continue;
                case 'u':
                case 'U': {
                    const size_t n = e == 'u' ? 4 : 8;
                    if (i_ + n > t_.size()) return fail(), false;
                    uint32_t cp = 0;
                    for (size_t k = 0; k < n; ++k) {
                        const char h = t_[i_++];
                        const int d = h >= '0' && h <= '9'   ? h - '0'
                                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                      : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                             : -1;
                        if (d < 0) return fail(), false;
                        cp = cp * 16 + uint32_t(d);
                    }
                    if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return fail(), false;
                    append_utf8(out, cp);
                    continue;
                }
                default:
                    return fail(), false;
            }
        }
        return fail(), false;
    }

    static void append_utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xc0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += char(0xe0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3f));
            out += char(0x80 | (cp & 0x3f));
        } else {
            out += char(0xf0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3f));
            out += char(0x80 | ((cp >> 6) & 0x3f));
            out += char(0x80 | (cp & 0x3f));
        }
    }

    // Decimal integers and floats as TOML spells them, nan and inf; no
    // underscores (toml++ takes those).
    bool number(ConfigValue& out) {
        const size_t from = i_;
        if (peek() == '+' || peek() == '-') ++i_;
        if (word("inf") || word("nan")) {
            if (failed_) return false;
            const bool neg = t_[from] == '-';
            const double v = t_[i_ - 1] == 'f' ? HUGE_VAL : std::nan("");
            out = ConfigValue(neg ? -v : v);
            return true;
        }
        auto digits = [this] {
            const size_t at = i_;
            while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
            return i_ - at;
        };
        const size_t int_start = i_;
        const size_t n = digits();
        if (n == 0 || (n > 1 && t_[int_start] == '0')) return fail(), false;
        bool real = false;
        if (eat('.')) {
            if (digits() == 0) return fail(), false;
            real = true;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i_;
            if (peek() == '+' || peek() == '-') ++i_;
            if (digits() == 0) return fail(), false;
            real = true;
        }
        if (!delimited()) return fail(), false;
        const char* b = t_.data() + (t_[from] == '+' ? from + 1 : from);
        const char* e = t_.data() + i_;
        if (real) {
            double d = 0;
#ifdef __EMSCRIPTEN__
            // No floating-point from_chars there.
            std::string s(b, e);
            char* end = nullptr;
            d = std::strtod(s.c_str(), &end);
            if (end != s.c_str() + s.size() || std::isinf(d)) return fail(), false;
#else
            auto r = std::from_chars(b, e, d);
            if (r.ec != std::errc() || r.ptr != e) return fail(), false;
#endif
            out = ConfigValue(d);
        } else {
            int64_t v = 0;
            auto r = std::from_chars(b, e, v);
            if (r.ec != std::errc() || r.ptr != e) return fail(), false;
            out = ConfigValue(v);
        }
        return true;
    }

    bool array(ConfigValue& out, int depth) {
        ++i_;
        ConfigList l;
        for (;;) {
            blank_lines();
            if (failed_) return false;
            if (eat(']')) break;
            ConfigValue v;
            if (!value(v, depth + 1)) return false;
            l.push_back(std::move(v));
            blank_lines();
            if (eat(',')) continue;
            if (eat(']')) break;
            return fail(), false;
        }
        out = ConfigValue(std::move(l));
        return true;
    }

    bool inline_table(ConfigValue& out, int depth) {
        ++i_;
        ConfigFile::KeyIndex index;
        ConfigMap m;
        auto key_at = [&m](size_t k) { return std::string_view(m[k].first); };
        auto spaces = [this] {
            while (peek() == ' ' || peek() == '\t') ++i_;
        };
        spaces();
        if (!eat('}')) {
            for (;;) {
                std::string k;
                if (!key(k)) return false;
                spaces();
                if (!eat('=')) return fail(), false;
                spaces();
                ConfigValue v;
                if (!value(v, depth + 1)) return false;
                m.emplace_back(std::move(k), std::move(v));
                if (index.insert(m.size(), key_at) >= 0) return fail(), false;  // defined twice
                spaces();
                if (eat('}')) break;
                if (!eat(',')) return fail(), false;
                spaces();
            }
        }
        out = ConfigValue(std::move(m));
        return true;
    }

    std::string_view t_;
    size_t i_ = 0;
    bool failed_ = false;
};

}  // namespace

bool ConfigFile::parse_plain(std::string_view text) {
    PlainReader r(text);
    std::vector<Section> out(1);  // [0]: the keys before the first header
    KeyIndex names;               // of out[1...], as out[k + 1]
    auto name_at = [&out](size_t k) { return std::string_view(out[k + 1].name); };
    auto loose_at = [&out](size_t k) { return std::string_view(out[0].entries[k].first); };
    std::string key;
    for (;;) {
        r.blank();
        if (r.failed()) return false;
        if (r.at_end()) break;
        if (r.line_end()) continue;
        if (r.eat('[')) {
            r.blank();
            if (r.peek() == '[' || !r.key(key)) return false;
            r.blank();
            if (!r.eat(']')) return false;
            // A table named "" merges with the loose keys, and a table over
            // a loose key of its name is an error: both are toml++'s.
            if (key.empty() || out[0].index.find(key, loose_at) >= 0) return false;
            out.push_back({key, {}, {}});
            if (names.insert(out.size() - 1, name_at) >= 0) return false;  // defined twice
        } else {
            if (!r.key(key)) return false;
            r.blank();
            if (!r.eat('=')) return false;
            r.blank();
            ConfigValue v;
            if (!r.value(v, 1)) return false;
            // A table before the headers stands for a section: toml++'s part.
            if (out.size() == 1 && v.is_map() && !key.empty()) return false;
            if (add_entry(out.back(), std::move(key), std::move(v)) >= 0) return false;  // twice
        }
        r.blank();
        if (r.failed() || !r.line_end()) return false;
    }
    if (out[0].entries.empty()) out.erase(out.begin());
    adopt(std::move(out));
    return true;
}

bool ConfigFile::parse(const std::string& text) {
    clear();
    if (parse_plain(text)) return true;
    return parse_toml(text);
}

bool ConfigFile::parse_toml(const std::string& text) {
    clear();
    std::string ascii;
    if (!to_ascii_toml(text, ascii)) return false;
    toml::parse_result result = toml::parse(std::string_view(ascii));
    if (!result) return false;
    const toml::table& root = result.table();
    // Keys before the first [section] and a table named "" are one section,
    // "", which comes first; a key standing in both places keeps its first
    // value, as get_value would.
    std::vector<Section> out(1);
    const toml::table* unnamed = nullptr;
    bool too_deep = false;
    for (const auto& [k, n] : in_file_order(root)) {
        // `meta = { wins = 4 }` is the same table as a [meta] header.
        if (const toml::table* t = n->as_table(); t && (!t->is_inline() || !k.empty())) {
            if (k.empty()) {
                unnamed = t;
                continue;
            }
            Section sec{k, {}, {}};
            for (const auto& [kk, e] : in_file_order(*t))
                add_entry(sec, kk, from_node(*e, 1, too_deep));
            out.push_back(std::move(sec));
        } else {
            add_entry(out[0], k, from_node(*n, 1, too_deep));
        }
    }
    if (unnamed)
        for (const auto& [kk, e] : in_file_order(*unnamed))
            add_entry(out[0], kk, from_node(*e, 1, too_deep));
    if (too_deep) return false;
    if (out[0].entries.empty()) out.erase(out.begin());
    adopt(std::move(out));
    return true;
}

void append_config_line(std::string& out, const std::string& key, const ConfigValue& v) {
    append_key(out, key);
    out += " = ";
    write_value(out, v);
    out += '\n';
}

std::string ConfigFile::to_string() const {
    std::string out;
    auto write_keys = [&out](const ConfigMap& m) {
        for (const auto& [k, v] : m) append_config_line(out, k, v);
    };
    // The unnamed section comes first, with no header unless one of its keys
    // is also a section's name (TOML would read "s = 3" then "[s]" as one
    // key defined twice) or holds a map (which would read back as a section
    // of its own).
    if (const Section* s = find_section("")) {
        const bool clash = std::any_of(s->entries.begin(), s->entries.end(), [this](const auto& kv) {
            return kv.second.is_map() || find_section(kv.first) != nullptr;
        });
        if (clash) out += "[\"\"]\n";
        write_keys(s->entries);
    }
    for (const Section& s : sections_) {
        if (s.name.empty()) continue;
        if (!out.empty()) out += '\n';
        out += '[';
        append_key(out, s.name);
        out += "]\n";
        write_keys(s.entries);
    }
    return out;
}

int ConfigFile::save(const std::string& path) const {
    int err = write_file_atomic(path, to_string());
    if (err == 0) sync_user_dir();
    return err;
}

bool ConfigFile::has_section(const std::string& section) const {
    return find_section(section) != nullptr;
}

bool ConfigFile::has_key(const std::string& section, const std::string& key) const {
    return find_value(section, key) != nullptr;
}

const ConfigValue& ConfigFile::get_value(const std::string& section, const std::string& key) const {
    const ConfigValue* v = find_value(section, key);
    return v ? *v : nil_value();
}

ConfigValue ConfigFile::get_value(const std::string& section, const std::string& key,
                                  const ConfigValue& def) const {
    const ConfigValue* v = find_value(section, key);
    return v ? *v : def;
}

void ConfigFile::set_value(const std::string& section, const std::string& key, ConfigValue v) {
    Section& s = section_for(section);
    s.entries.emplace_back(key, ConfigValue());
    const long there = s.index.insert(
        s.entries.size(), [&s](size_t k) { return std::string_view(s.entries[k].first); });
    if (there >= 0) {
        s.entries.pop_back();
        s.entries[size_t(there)].second = std::move(v);
    } else {
        s.entries.back().second = std::move(v);
    }
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> out;
    out.reserve(sections_.size());
    for (const Section& s : sections_) out.push_back(s.name);
    return out;
}

const ConfigMap& ConfigFile::entries(const std::string& section) const {
    const Section* s = find_section(section);
    return s ? s->entries : empty_map();
}

std::vector<std::string> ConfigFile::keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = find_section(section)) {
        out.reserve(s->entries.size());
        for (const auto& kv : s->entries) out.push_back(kv.first);
    }
    return out;
}

// ---- files -------------------------------------------------------------------

namespace {
// `path`.tmp<pid>, then `path`.tmp<pid>.1, .2, ...
std::string temp_name(const std::string& path, int n) {
    return path + ".tmp" + std::to_string(getpid()) + (n ? "." + std::to_string(n) : "");
}

// The pid in a name made by temp_name, or 0 when it is not one.
long temp_name_pid(const std::string& name) {
    const size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at == 0) return 0;
    size_t i = at + 4, digits = 0;
    long pid = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10; ++i, ++digits)
        pid = pid * 10 + (name[i] - '0');
    if (digits == 0) return 0;
    if (i < name.size()) {
        // A fresh-name suffix: "." and digits.
        if (name[i] != '.' || i + 1 == name.size()) return 0;
        for (++i; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9') return 0;
    }
    return pid;
}
}  // namespace

int remove_stale_temp_files(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const long pid = temp_name_pid(name);
        if (pid <= 0 || pid == long(getpid())) continue;
        // Only a process that has ended: kill() with no signal tells.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        const std::string p = base + name;
        if (::lstat(p.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (::unlink(p.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    if (removed > 0)
        log_warning("removed " + std::to_string(removed) + " temporary file" +
                    (removed == 1 ? "" : "s") + " left in " + base + " by runs that ended mid-save");
    return removed;
}

int write_file_atomic(const std::string& link_path, const std::string& data) {
    if (link_path.empty()) return EINVAL;
    // Through a symbolic link to its target, which keeps its mode (a private
    // 0600 file stays private).
    const std::string path = resolve_links(link_path);
    make_parent_dirs(path);
    // A name of our own, made afresh: never a file or link already there (a
    // link planted at the name would make the save write through it).
    std::string tmp;
    int fd = -1;
    for (int n = 0; fd < 0; ++n) {
        tmp = temp_name(path, n);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && (errno != EEXIST || n >= 100)) return errno ? errno : EIO;
    }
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
