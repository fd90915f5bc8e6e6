// The collection: unlock rules, the room's slot grid, the TOML progress file
// and the browser mirror. Every counter saturates and every value read from a
// file or the mirror is range-checked, so a hand-edited or damaged file can
// never push the state outside its invariants.
#include "scripts/collection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/rng.h"
#include "engine/user_dir.h"
#include "engine/web.h"
#include "scripts/machines.h"

using json = nlohmann::ordered_json;

namespace {

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr double SLOT_TAKEN = 0.06;  // a little over the column spacing 1/16.75

int64_t sat_add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? I64_MAX : I64_MIN;
    return r;
}

// A real to an integer by dropping the fraction, clamped to the int64 range
// (a plain cast of 1e300 is undefined).
int64_t real_to_int(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return I64_MAX;
    if (d <= -9.2233720368547758e18) return I64_MIN;
    return int64_t(d);
}

// A file value as an integer: integers as they are, reals without their
// fraction; `def` for any other kind.
int64_t cfg_int(const ConfigValue& v, int64_t def) {
    if (v.is_int()) return v.as_int(def);
    if (v.is_real()) return real_to_int(v.as_real(0));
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

// A JSON number as an integer, fraction dropped; nullopt-like flag for others.
bool json_int(const json& v, int64_t& out) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        out = v.get<int64_t>();
        return true;
    }
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        out = u > uint64_t(I64_MAX) ? I64_MAX : int64_t(u);
        return true;
    }
    if (v.is_number_float()) {
        out = real_to_int(v.get<double>());
        return true;
    }
    return false;
}

const json* json_member(const json& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
}

int64_t now_unix() {
    if (App* a = current_app()) return a->unix_time();
    return int64_t(std::time(nullptr));
}

bool file_present(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Whether a file may be handed to the TOML parser. TOML allows no control
// characters but tab and line ends anywhere, and non-ASCII text only inside
// strings and comments; a file breaking either rule is damaged anyway. The
// check matters because toml++ 3.3 reaches __builtin_unreachable() when it
// tests some non-ASCII characters for whitespace, which it does outside
// single-line strings and comments. Multi-line strings (never written by us)
// are refused non-ASCII text for the same reason.
bool safe_for_toml_parser(const std::string& text) {
    enum { NORMAL, COMMENT, BASIC, LITERAL, ML_BASIC, ML_LITERAL } st = NORMAL;
    const size_t n = text.size();
    const size_t from = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // byte order mark
    auto triple = [&](size_t i, char q) {
        return i + 2 < n && text[i] == q && text[i + 1] == q && text[i + 2] == q;
    };
    for (size_t i = from; i < n; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0x7f) return false;
        const bool ascii = ch < 0x80;
        switch (st) {
            case NORMAL:
                if (!ascii) return false;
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
                    if (i + 1 < n && static_cast<unsigned char>(text[i + 1]) >= 0x80) return false;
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

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

std::string Collection::DEFAULT_PATH() { return user_path("collection.cfg"); }

Collection::Collection(std::string path_) : path(std::move(path_)), use_local_storage(is_web()) {
    local_storage.get = [] { return web_eval(_get_script()); };
    local_storage.set = [](const std::string& text) { web_eval(_set_script(text)); };
}

std::string Collection::_set_script(const std::string& json_text) {
    return "try { localStorage.setItem(" + json_string_literal(LS_KEY) + ", " +
           json_string_literal(json_text) + "); } catch (e) {}";
}

std::string Collection::_get_script() {
    return "(function () { try { var v = localStorage.getItem(" + json_string_literal(LS_KEY) +
           "); return typeof v === \"string\" ? v : \"\"; } catch (e) { return \"\"; } })()";
}

// ---- progression -----------------------------------------------------------

void Collection::add_new_item(const std::string& type_id, int64_t cnt, int64_t first) {
    CollectionItem it;
    it.count = std::max<int64_t>(1, cnt);
    it.machine = machines::machine_of(type_id);
    free_slot_xy(it.x, it.y);  // chosen before the item joins the room
    it.first = first;
    it.order = _order;
    items[type_id] = std::move(it);
    _order = sat_add(_order, 1);
}

int64_t Collection::add(const std::string& type_id, bool save) {
    if (machines::find_type(type_id).id.empty()) return 0;
    auto found = items.find(type_id);
    if (found != items.end()) {
        found->second.count = sat_add(found->second.count, 1);
    } else {
        add_new_item(type_id, 1, now_unix());
    }
    wins = sat_add(wins, 1);
    int64_t& mw = machine_wins[machines::machine_of(type_id)];
    mw = sat_add(mw, 1);
    _check_unlock();
    _check_advanced();
    if (save) save_file();
    return items[type_id].count;
}

bool Collection::take_unlock_news() {
    bool news = just_unlocked;
    just_unlocked = false;
    return news;
}

std::vector<std::string> Collection::take_adv_news() {
    std::vector<std::string> news;
    news.swap(adv_news);
    return news;
}

bool Collection::is_machine_unlocked(const std::string& machine_id) const {
    const Machine& m = machines::get_machine(machine_id);
    if (m.id.empty()) return false;
    if (!m.unlock_from.empty()) return contains(adv_unlocked, m.id);
    if (m.unlock_wins > 0) return unlocked;
    return true;
}

int64_t Collection::wins_to_unlock() const {
    if (unlocked) return 0;
    return std::max<int64_t>(0, machines::UNLOCK_WINS - wins);
}

int64_t Collection::wins_in(const std::string& machine_id) const {
    auto it = machine_wins.find(machine_id);
    return it == machine_wins.end() ? 0 : it->second;
}

int64_t Collection::advanced_progress(const std::string& adv_id) const {
    const Machine& m = machines::get_machine(adv_id);
    return std::clamp<int64_t>(wins_in(m.unlock_from), 0, machines::ADVANCED_WINS);
}

int Collection::unlock_all(bool save) {
    int added = 0;
    const int64_t now = now_unix();
    for (const StuffieType& t : machines::all_types()) {
        if (items.count(t.id)) continue;
        add_new_item(t.id, 1, now);
        added += 1;
    }
    wins = std::max(wins, total());
    if (!unlocked) {
        unlocked = true;
        just_unlocked = false;  // the code box announces this unlock itself
    }
    for (const std::string& id : machines::advanced_ids()) {
        if (!contains(adv_unlocked, id)) adv_unlocked.push_back(id);
    }
    adv_news.clear();
    secret_used = true;
    if (added > 0) tidy(false);
    if (save) save_file();
    return added;
}

int64_t Collection::count(const std::string& type_id) const {
    auto it = items.find(type_id);
    return it == items.end() ? 0 : it->second.count;
}

bool Collection::has(const std::string& type_id) const { return items.count(type_id) > 0; }

int64_t Collection::total() const {
    int64_t n = 0;
    for (const auto& [id, it] : items) n = sat_add(n, it.count);
    return n;
}

int Collection::unique() const { return int(items.size()); }

int Collection::machine_progress(const std::string& machine_id) const {
    const Machine& m = machines::get_machine(machine_id);
    int n = 0;
    for (const StuffieType& t : m.types) n += has(t.id) ? 1 : 0;
    return n;
}

void Collection::_check_unlock() {
    if (!unlocked && wins >= machines::UNLOCK_WINS) {
        unlocked = true;
        just_unlocked = true;
    }
}

void Collection::_check_advanced() {
    for (const std::string& id : machines::advanced_ids()) {
        if (contains(adv_unlocked, id)) continue;
        if (wins_in(machines::get_machine(id).unlock_from) >= machines::ADVANCED_WINS) {
            adv_unlocked.push_back(id);
            adv_news.push_back(id);
        }
    }
}

// ---- the room ----------------------------------------------------------------

void Collection::set_pos(const std::string& type_id, Vec2 p, bool save) {
    auto it = items.find(type_id);
    if (it == items.end()) return;
    auto unit = [](float v, double keep) {
        return std::isnan(v) ? keep : std::clamp(double(v), 0.0, 1.0);
    };
    it->second.x = unit(p.x, it->second.x);
    it->second.y = unit(p.y, it->second.y);
    if (save) save_file();
}

Vec2 Collection::get_pos(const std::string& type_id) const {
    auto it = items.find(type_id);
    if (it == items.end()) return {-1, -1};
    return {float(it->second.x), float(it->second.y)};
}

void Collection::bring_to_front(const std::string& type_id) {
    auto it = items.find(type_id);
    if (it == items.end()) return;
    it->second.order = _order;
    _order = sat_add(_order, 1);
}

std::vector<std::string> Collection::draw_order() const {
    std::vector<std::pair<int64_t, std::string>> v;
    v.reserve(items.size());
    for (const auto& [id, it] : items) v.emplace_back(it.order, id);
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ids;
    ids.reserve(v.size());
    for (auto& e : v) ids.push_back(std::move(e.second));
    return ids;
}

void Collection::tidy(bool save) {
    int i = 0;
    for (const StuffieType& t : machines::all_types()) {
        auto it = items.find(t.id);
        if (it == items.end()) continue;
        slot_xy(i, it->second.x, it->second.y);
        i += 1;
    }
    if (save) save_file();
}

void Collection::clear(bool save, bool reset_wins) {
    items.clear();
    _order = 0;
    if (reset_wins) {
        wins = 0;
        unlocked = secret_used = just_unlocked = false;
        machine_wins.clear();
        adv_unlocked.clear();
        adv_news.clear();
    }
    if (save) save_file();
}

void Collection::slot_xy(int i, double& x, double& y) {
    const int c = i % COLS;
    const int r = (i / COLS) % ROWS;
    const double s = (r % 2 == 1) ? 0.25 : 0.0;
    x = std::min((c + 0.25 + s) / (COLS - 0.25), 1.0);
    y = (r + 0.5) / ROWS;
}

Vec2 Collection::_slot(int i) {
    double x, y;
    slot_xy(i, x, y);
    return {float(x), float(y)};
}

void Collection::free_slot_xy(double& x, double& y) const {
    for (int i = 0; i < COLS * ROWS; ++i) {
        double sx, sy;
        slot_xy(i, sx, sy);
        bool taken = false;
        for (const auto& [id, it] : items) {
            if (std::hypot(it.x - sx, it.y - sy) < SLOT_TAKEN) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            x = sx;
            y = sy;
            return;
        }
    }
    // A full room: anywhere in the middle, from the platform's generator so
    // that re-seeding a game does not repeat it.
    x = global_rng().randf_range(0.1, 0.9);
    y = global_rng().randf_range(0.15, 0.85);
}

Vec2 Collection::_free_slot() const {
    double x, y;
    free_slot_xy(x, y);
    return {float(x), float(y)};
}

// ---- storage -------------------------------------------------------------------

void Collection::reset() {
    items.clear();
    _order = 0;
    wins = 0;
    unlocked = secret_used = just_unlocked = false;
    machine_wins.clear();
    adv_unlocked.clear();
    adv_news.clear();
    legacy.clear();
    saves = 0;
    unreadable_.clear();
}

void Collection::end_load() {
    _check_unlock();
    _check_advanced();
    // Whatever a load opens, it opens without news.
    just_unlocked = false;
    adv_news.clear();
}

void Collection::load_file() {
    reset();
    ConfigFile cfg;
    std::string text;
    const FileRead got = read_file_bounded(path, text, CONFIG_MAX_BYTES);
    if (got != FileRead::OK || !safe_for_toml_parser(text) || !cfg.parse(text)) {
        // No readable file: the mirror may bring items back. Whatever stands
        // there (damaged text, a FIFO, a device, a huge file) is kept aside at
        // the first save.
        if (got != FileRead::MISSING) unreadable_ = path;
        json d;
        if (read_mirror(d)) {
            merge_progress(d, true);
            saves = doc_saves(d);
        }
        end_load();
        return;
    }
    saves = std::max<int64_t>(0, cfg_int(cfg.get_value("meta", "saves"), 0));

    wins = std::max<int64_t>(0, cfg_int(cfg.get_value("meta", "wins"), 0));
    unlocked = cfg.get_value("meta", "unlocked").as_bool(false);
    secret_used = cfg.get_value("meta", "secret_used").as_bool(false);
    const ConfigValue& mw = cfg.get_value("meta", "machine_wins");
    if (mw.is_map()) {
        for (const auto& [id, v] : mw.as_map()) {
            if (!v.is_number()) continue;
            machine_wins[id] = std::max<int64_t>(0, cfg_int(v, 0));
        }
    }
    const ConfigValue& au = cfg.get_value("meta", "adv_unlocked");
    if (au.is_list()) {
        for (const ConfigValue& v : au.as_list()) {
            std::string id = v.as_string("");
            if (machines::is_advanced(id) && !contains(adv_unlocked, id))
                adv_unlocked.push_back(id);
        }
    }

    if (!cfg.has_section("stuffies")) {
        merge_mirror_after_file();
        end_load();
        return;
    }

    for (const std::string& id : cfg.keys("stuffies")) {
        const ConfigValue& rec = cfg.get_value("stuffies", id);
        if (!rec.is_map()) continue;  // dropped at the next save
        if (machines::find_type(id).id.empty()) {
            legacy[id] = rec;
            continue;
        }
        CollectionItem it;
        it.count = std::max<int64_t>(1, cfg_int(rec.get("count"), 1));
        it.machine = machines::machine_of(id);
        it.x = cfg_unit(rec.get("x"), 0.5);
        it.y = cfg_unit(rec.get("y"), 0.5);
        it.first = cfg_int(rec.get("first"), 0);
        it.order = cfg_int(rec.get("order"), _order);
        _order = std::max(_order, sat_add(it.order, 1));
        items[id] = std::move(it);
    }

    wins = std::max(wins, total());
    for (const Machine& m : machines::all()) {
        int64_t n = 0;
        for (const StuffieType& t : m.types) n = sat_add(n, count(t.id));
        int64_t& w = machine_wins[m.id];
        w = std::max(w, n);
    }
    merge_mirror_after_file();
    end_load();
}

// The file keeps positions, the mirror only counts; each save raises the
// counter in both. Normally the mirror only raises counters and flags. When
// it is newer than the file (on the web the file reaches storage a moment
// after the mirror, and a reload can fall in between), its counts hold and
// the kinds only it has come back; nothing the file holds is dropped.
void Collection::merge_mirror_after_file() {
    json d;
    if (!read_mirror(d)) return;
    const int64_t mirror_saves = doc_saves(d);
    const bool newer = mirror_saves > saves;
    merge_progress(d, newer);
    if (!newer) return;
    saves = mirror_saves;
    if (const json* st = json_member(d, "stuffies"); st && st->is_object()) {
        for (auto it = st->begin(); it != st->end(); ++it) {
            auto item = items.find(it.key());
            int64_t cnt = 1;
            if (item != items.end() && json_int(it.value(), cnt))
                item->second.count = std::max<int64_t>(1, cnt);
        }
    }
}

int64_t Collection::doc_saves(const json& d) {
    int64_t n = 0;
    if (const json* v = json_member(d, "saves")) json_int(*v, n);
    return std::max<int64_t>(0, n);
}

bool Collection::move_unreadable_aside() {
    if (unreadable_.empty() || unreadable_ != path) return true;
    unreadable_.clear();
    const std::string aside = keep_aside(path);
    if (!aside.empty()) {
        log_warning("progress file " + path + " could not be read; kept as " + aside);
        return true;
    }
    return !file_present(path);
}

int Collection::save_file() {
    if (!may_save) return EBUSY;
    ConfigFile cfg;
    for (const auto& [id, rec] : legacy) cfg.set_value("stuffies", id, rec);
    for (const auto& [id, it] : items) {
        ConfigMap rec;
        rec.emplace_back("count", ConfigValue(it.count));
        rec.emplace_back("machine", ConfigValue(it.machine));
        rec.emplace_back("x", ConfigValue(it.x));
        rec.emplace_back("y", ConfigValue(it.y));
        rec.emplace_back("first", ConfigValue(it.first));
        rec.emplace_back("order", ConfigValue(it.order));
        cfg.set_value("stuffies", id, ConfigValue(std::move(rec)));
    }
    saves = sat_add(saves, 1);
    cfg.set_value("meta", "version", ConfigValue(int64_t(3)));
    cfg.set_value("meta", "saves", ConfigValue(saves));
    cfg.set_value("meta", "wins", ConfigValue(wins));
    cfg.set_value("meta", "unlocked", ConfigValue(unlocked));
    cfg.set_value("meta", "secret_used", ConfigValue(secret_used));
    ConfigMap mw;
    for (const auto& [id, n] : machine_wins) mw.emplace_back(id, ConfigValue(n));
    cfg.set_value("meta", "machine_wins", ConfigValue(std::move(mw)));
    ConfigList au;
    for (const std::string& id : adv_unlocked) au.emplace_back(id);
    cfg.set_value("meta", "adv_unlocked", ConfigValue(std::move(au)));

    const bool moved = move_unreadable_aside();
    make_parent_dirs(path);
    const int status = cfg.save(path);
    // Said once the save has told what became of the file.
    if (!moved)
        log_warning("progress file " + path + " could not be read nor moved aside; " +
                    (status == 0 ? std::string("this save replaced it")
                                 : "this save failed too (" + std::string(std::strerror(status)) +
                                       "); progress is kept for this session only"));
    if (status == 0) sync_user_dir();
    _save_local_storage();
    return status;
}

json Collection::progress_dict() const {
    json d = json::object();
    d["v"] = 3;
    d["saves"] = saves;
    d["wins"] = wins;
    d["unlocked"] = unlocked;
    d["secret_used"] = secret_used;
    json mw = json::object();
    for (const auto& [id, n] : machine_wins) mw[id] = n;
    d["machine_wins"] = std::move(mw);
    json au = json::array();
    for (const std::string& id : adv_unlocked) au.push_back(id);
    d["adv_unlocked"] = std::move(au);
    json st = json::object();
    for (const auto& [id, it] : items) st[id] = it.count;
    d["stuffies"] = std::move(st);
    return d;
}

void Collection::merge_progress(const json& d, bool restore_items) {
    if (!d.is_object()) return;
    int64_t n = 0;
    if (const json* v = json_member(d, "wins"); v && json_int(*v, n)) wins = std::max(wins, n);
    if (const json* v = json_member(d, "unlocked"); v && v->is_boolean() && v->get<bool>())
        unlocked = true;
    if (const json* v = json_member(d, "secret_used"); v && v->is_boolean() && v->get<bool>())
        secret_used = true;
    if (const json* mw = json_member(d, "machine_wins"); mw && mw->is_object()) {
        for (auto it = mw->begin(); it != mw->end(); ++it) {
            if (!json_int(it.value(), n)) continue;
            int64_t& w = machine_wins[it.key()];
            w = std::max({w, n, int64_t(0)});
        }
    }
    if (const json* au = json_member(d, "adv_unlocked"); au && au->is_array()) {
        for (const json& v : *au) {
            if (!v.is_string()) continue;
            const std::string& id = v.get_ref<const std::string&>();
            if (machines::is_advanced(id) && !contains(adv_unlocked, id))
                adv_unlocked.push_back(id);
        }
    }
    if (!restore_items) return;
    const json* st = json_member(d, "stuffies");
    if (!st || !st->is_object()) return;
    // Restored items take free slots in the order the document lists them.
    for (auto it = st->begin(); it != st->end(); ++it) {
        const std::string& id = it.key();
        if (machines::find_type(id).id.empty() || items.count(id)) continue;
        int64_t cnt = 1;
        json_int(it.value(), cnt);
        add_new_item(id, cnt, 0);
    }
}

void Collection::_save_local_storage() {
    if (!use_local_storage || !local_storage.set) return;
    local_storage.set(progress_dict().dump(-1, ' ', false, json::error_handler_t::replace));
}

bool Collection::read_mirror(json& d) {
    if (!use_local_storage || !local_storage.get) return false;
    const std::string text = local_storage.get();
    if (text.empty()) return false;
    if (text.size() > MIRROR_MAX_BYTES) {
        log_warning("browser progress mirror is too large to be ours; ignored");
        return false;
    }
    d = json::parse(text, nullptr, false);
    return !d.is_discarded() && d.is_object();
}

void Collection::_merge_local_storage(bool restore_items) {
    json d;
    if (read_mirror(d)) merge_progress(d, restore_items);
}
