// The progress file: typed TOML through engine/config_file, every value
// range-checked on the way in, so that a hand-edited or damaged file can never
// push the collection outside its invariants.
#include "scripts/progress_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/config_file.h"
#include "engine/file_writer.h"
#include "engine/log.h"
#include "engine/user_dir.h"
#include "scripts/collection.h"
#include "scripts/machines.h"
#include "scripts/saturate.h"

namespace {

// A file value as an integer: integers as they are, reals without their
// fraction; `def` for any other kind.
int64_t cfg_int(const ConfigValue& v, int64_t def) {
    if (v.is_int()) return v.as_int(def);
    if (v.is_real()) return saturate::real_to_int(v.as_real(0));
    return def;
}

// A room coordinate from a file: clamped to 0..1; `def` when missing, of the
// wrong kind or not a number at all.
double cfg_unit(const ConfigValue& v, double def) {
    if (!v.is_number()) return def;
    double d = v.as_real(def);
    if (std::isnan(d)) return def;
    return std::clamp(d, 0.0, 1.0);
}

bool file_present(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The file reader takes any UTF-8 inside strings and comments. One shape it
// lets through has always made a progress file count as damaged (kept aside,
// the mirror restoring the items), and still does: a multi-line string (never
// written by us) holding text beyond ASCII.
bool strings_as_we_read_them(const std::string& text) {
    enum { NORMAL, COMMENT, BASIC, LITERAL, ML_BASIC, ML_LITERAL } st = NORMAL;
    const size_t n = text.size();
    auto triple = [&](size_t i, char q) {
        return i + 2 < n && text[i] == q && text[i + 1] == q && text[i + 2] == q;
    };
    for (size_t i = 0; i < n; ++i) {
        const char ch = text[i];
        const bool ascii = static_cast<unsigned char>(ch) < 0x80;
        switch (st) {
            case NORMAL:
                if (ch == '#')
                    st = COMMENT;
                else if (triple(i, '"'))
                    st = ML_BASIC, i += 2;
                else if (triple(i, '\''))
                    st = ML_LITERAL, i += 2;
                else if (ch == '"')
                    st = BASIC;
                else if (ch == '\'')
                    st = LITERAL;
                break;
            case COMMENT:
                if (ch == '\n') st = NORMAL;
                break;
            case BASIC:
                if (ch == '\\') {
                    i += 1;
                } else if (ch == '"' || ch == '\n') {
                    st = NORMAL;
                }
                break;
            case LITERAL:
                if (ch == '\'' || ch == '\n') st = NORMAL;
                break;
            case ML_BASIC:
                if (!ascii) return false;
                if (ch == '\\')
                    i += 1;
                else if (triple(i, '"'))
                    st = NORMAL, i += 2;
                break;
            case ML_LITERAL:
                if (!ascii) return false;
                if (triple(i, '\'')) st = NORMAL, i += 2;
                break;
        }
    }
    return true;
}

}  // namespace

void ProgressFile::reset() {
    saves_ = 0;
    unreadable_.clear();
}

ProgressFile::Loaded ProgressFile::load(Collection& c) {
    ConfigFile cfg;
    std::string text;
    const FileRead got = read_file_bounded(path_, text, CONFIG_MAX_BYTES);
    if (got != FileRead::OK || !strings_as_we_read_them(text) || !cfg.parse(text)) {
        // Whatever stands there (damaged text, a FIFO, a device, a huge file)
        // is kept aside at the first save.
        if (got != FileRead::MISSING) unreadable_ = path_;
        return Loaded::NONE;
    }
    saves_ = std::max<int64_t>(0, cfg_int(cfg.get_value("meta", "saves"), 0));

    c.wins = std::max<int64_t>(0, cfg_int(cfg.get_value("meta", "wins"), 0));
    c.unlocked = cfg.get_value("meta", "unlocked").as_bool(false);
    c.secret_used = cfg.get_value("meta", "secret_used").as_bool(false);
    const ConfigValue& mw = cfg.get_value("meta", "machine_wins");
    if (mw.is_map()) {
        for (const auto& [id, v] : mw.as_map()) {
            if (!v.is_number()) continue;
            c.machine_wins[id] = std::max<int64_t>(0, cfg_int(v, 0));
        }
    }
    const ConfigValue& au = cfg.get_value("meta", "adv_unlocked");
    if (au.is_list()) {
        for (const ConfigValue& v : au.as_list()) {
            std::string id = v.as_string("");
            if (machines::is_advanced(id) &&
                std::find(c.adv_unlocked.begin(), c.adv_unlocked.end(), id) == c.adv_unlocked.end())
                c.adv_unlocked.push_back(id);
        }
    }

    if (!cfg.has_section("stuffies")) return Loaded::NO_STUFFIES;

    for (const auto& [id, rec] : cfg.entries("stuffies")) {
        if (!rec.is_map()) continue;  // dropped at the next save
        if (machines::find_type(id).id.empty()) {
            c.legacy.set(id, rec);
            continue;
        }
        CollectionItem it;
        it.count = std::max<int64_t>(1, cfg_int(rec.get("count"), 1));
        it.machine = machines::machine_of(id);
        it.x = cfg_unit(rec.get("x"), 0.5);
        it.y = cfg_unit(rec.get("y"), 0.5);
        it.first = cfg_int(rec.get("first"), 0);
        it.order = cfg_int(rec.get("order"), c._order);
        c._order = std::max(c._order, saturate::add(it.order, 1));
        c.items[id] = std::move(it);
    }
    c.legacy.lines();  // rendered now, at start-up, rather than at the first win

    c.wins = std::max(c.wins, c.total());
    for (const Machine& m : machines::all()) {
        int64_t n = 0;
        for (const StuffieType& t : m.types) n = saturate::add(n, c.count(t.id));
        int64_t& w = c.machine_wins[m.id];
        w = std::max(w, n);
    }
    return Loaded::ITEMS;
}

bool ProgressFile::move_unreadable_aside() {
    if (unreadable_.empty() || unreadable_ != path_) return true;
    unreadable_.clear();
    const std::string aside = keep_aside(path_);
    if (!aside.empty()) {
        log_warning("progress file " + path_ + " could not be read; kept as " + aside);
        return true;
    }
    return !file_present(path_);
}

const std::string& LegacyEntries::lines() const {
    if (!lines_) {
        std::string out;
        for (const auto& [id, rec] : entries_) append_config_line(out, id, rec);
        lines_ = std::move(out);
    }
    return *lines_;
}

namespace {
ConfigValue item_record(const CollectionItem& it) {
    return ConfigValue(ConfigMap{{"count", ConfigValue(it.count)},
                                 {"machine", ConfigValue(it.machine)},
                                 {"x", ConfigValue(it.x)},
                                 {"y", ConfigValue(it.y)},
                                 {"first", ConfigValue(it.first)},
                                 {"order", ConfigValue(it.order)}});
}
}  // namespace

// As ConfigFile::to_string would write the two sections: [stuffies] with the
// legacy entries first and then the items (an id in both takes the item's
// record in the legacy entry's place), then [meta].
std::string ProgressFile::next_text(const Collection& c) {
    std::string out;
    if (!c.legacy.empty() || !c.items.empty()) {
        const bool shared_ids = std::any_of(c.items.begin(), c.items.end(),
                                            [&c](const auto& kv) { return c.legacy.count(kv.first) > 0; });
        out.reserve(c.legacy.lines().size() + 112 * c.items.size() + 512);
        out += "[stuffies]\n";
        if (!shared_ids) {
            out += c.legacy.lines();
        } else {
            for (const auto& [id, rec] : c.legacy) {
                // Written from where each value lies: no temporary copy of
                // the kept record.
                const auto item = c.items.find(id);
                if (item == c.items.end())
                    append_config_line(out, id, rec);
                else
                    append_config_line(out, id, item_record(item->second));
            }
        }
        for (const auto& [id, it] : c.items)
            if (!shared_ids || c.legacy.count(id) == 0) append_config_line(out, id, item_record(it));
        out += '\n';
    }
    saves_ = saturate::add(saves_, 1);
    ConfigFile meta;
    meta.set_value("meta", "version", ConfigValue(int64_t(3)));
    meta.set_value("meta", "saves", ConfigValue(saves_));
    meta.set_value("meta", "wins", ConfigValue(c.wins));
    meta.set_value("meta", "unlocked", ConfigValue(c.unlocked));
    meta.set_value("meta", "secret_used", ConfigValue(c.secret_used));
    ConfigMap mw;
    for (const auto& [id, n] : c.machine_wins) mw.emplace_back(id, ConfigValue(n));
    meta.set_value("meta", "machine_wins", ConfigValue(std::move(mw)));
    ConfigList au;
    for (const std::string& id : c.adv_unlocked) au.emplace_back(id);
    meta.set_value("meta", "adv_unlocked", ConfigValue(std::move(au)));
    return out + meta.to_string();
}

namespace {
// Said once the save has told what became of a file that could not be moved
// aside.
void report_unmoved(const std::string& path, bool moved, int status) {
    if (!moved)
        log_warning("progress file " + path + " could not be read nor moved aside; " +
                    (status == 0 ? std::string("this save replaced it")
                                 : "this save failed too (" + std::string(std::strerror(status)) +
                                       "); progress is kept for this session only"));
}
}  // namespace

int ProgressFile::save(const Collection& c) {
    const std::string text = next_text(c);
    const bool moved = move_unreadable_aside();
    make_parent_dirs(path_);
    const int status = write_file_atomic(path_, text);
    report_unmoved(path_, moved, status);
    if (status == 0) sync_user_dir();  // the one sync of this save
    return status;
}

void ProgressFile::write_soon(std::string text, std::function<void(int)> done) {
    const bool moved = move_unreadable_aside();
    make_parent_dirs(path_);
    const std::string target = path_;
    FileWriter::shared().write(path_, std::move(text), [target, moved, done](int status) {
        report_unmoved(target, moved, status);
        if (status == 0)
            sync_user_dir();
        else if (moved)
            log_warning("could not save the progress to " + target + ": " + std::strerror(status));
        if (done) done(status);
    });
}
