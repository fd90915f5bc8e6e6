// The collection: unlock rules, the room's slot grid, and the order of a load
// and a save across the progress file and the browser mirror. Every counter
// saturates and every value merged from the mirror is range-checked, so a
// hand-edited document can never push the state outside its invariants.
#include "scripts/collection.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/rng.h"
#include "engine/user_dir.h"
#include "scripts/machines.h"
#include "scripts/saturate.h"

using json = nlohmann::ordered_json;

namespace {

using saturate::I64_MAX;
using saturate::real_to_int;
// Being just over the spacing (about 0.0597), it makes a stuffie standing exactly on a slot also
// block the slots directly left and right of it in its row.
constexpr double SLOT_TAKEN = 0.06;  // a little over the column spacing 1/16.75

int64_t sat_add(int64_t a, int64_t b) { return saturate::add(a, b); }


// A JSON number as an integer, fraction dropped; nullopt-like flag for others.
bool json_int(const json& v, int64_t& out) {
    // The library's is_number_integer() is also true for unsigned numbers, which need the cap
    // below: a value above I64_MAX would turn negative in a plain cast.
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

// Null when the key is absent and also when `d` is no object, since find() then gives end();
// callers need no type check of their own first.
const json* json_member(const json& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
}

int64_t now_unix() {
    // The app's clock is preferred, with the system clock used only when no app exists.
    if (App* a = current_app()) return a->unix_time();
    return int64_t(std::time(nullptr));
}


bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

std::string Collection::DEFAULT_PATH() { return user_path("collection.cfg"); }

Collection::Collection(std::string path_) : file_(std::move(path_)) {}


// ---- progression -----------------------------------------------------------

void Collection::add_new_item(const std::string& type_id, int64_t cnt, int64_t first) {
    // An item in the map stands for at least one stuffie, so a zero or negative count from a
    // document becomes 1.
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
    // An unknown type changes nothing, neither the wins nor the room, and 0 tells the caller so.
    if (machines::find_type(type_id).id.empty()) return 0;
    auto found = items.find(type_id);
    if (found != items.end()) {
        found->second.count = sat_add(found->second.count, 1);
    } else {
        add_new_item(type_id, 1, now_unix());
    }
    wins = sat_add(wins, 1);
    // The reference creates the machine's entry at 0 on its first win.
    int64_t& mw = machine_wins[machines::machine_of(type_id)];
    mw = sat_add(mw, 1);
    // Both checks read the counters raised just above, so the win that reaches a threshold opens
    // the machine in this same call, before the save records it.
    _check_unlock();
    _check_advanced();
    if (save) save_soon();
    return items[type_id].count;
}

// Reading the news clears it, so an unlock is reported once.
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
    // There are two kinds of lock. A machine with an unlock_from opens by its own id in
    // adv_unlocked; one with only unlock_wins follows the single `unlocked` flag, which
    // _check_unlock sets from the total wins. A machine with neither is open from the start.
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
    // Clamped for display as progress: wins beyond ADVANCED_WINS still read as exactly
    // ADVANCED_WINS.
    return std::clamp<int64_t>(wins_in(m.unlock_from), 0, machines::ADVANCED_WINS);
}

// Adds one of each missing type and opens every machine without leaving any news behind. Counts
// already held stay as they are, and the return value is the number of types added, 0 on a second
// call.
int Collection::unlock_all(bool save) {
    int added = 0;
    const int64_t now = now_unix();
    for (const StuffieType& t : machines::all_types()) {
        if (items.count(t.id)) continue;
        add_new_item(t.id, 1, now);
        added += 1;
    }
    // Keeps wins from falling below the stuffies held: with 3 wins and 40 stuffies after the loop,
    // wins becomes 40. The per-machine wins are left alone.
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
    // The room is rearranged only when something joined it, so a repeated call leaves the player's
    // own layout in place. Saving is left to the line below, so there is one save and not two.
    if (added > 0) tidy(false);
    if (save) save_soon();
    return added;
}

int64_t Collection::count(const std::string& type_id) const {
    auto it = items.find(type_id);
    return it == items.end() ? 0 : it->second.count;
}

bool Collection::has(const std::string& type_id) const { return items.count(type_id) > 0; }

int64_t Collection::total() const {
    int64_t n = 0;
    // Saturates like the counters it sums, so very large counts cannot wrap to a negative total.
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
    // The flag guards the news as well: once unlocked, later wins do not announce it again.
    if (!unlocked && wins >= machines::UNLOCK_WINS) {
        unlocked = true;
        just_unlocked = true;
    }
}

void Collection::_check_advanced() {
    for (const std::string& id : machines::advanced_ids()) {
        // Skipping ids already open keeps adv_unlocked free of duplicates and announces each
        // machine once.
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
    // Positions are fractions of the room, held to 0..1. A NaN would pass through std::clamp, so
    // that axis keeps its old value instead; an infinity ends at the nearer edge.
    auto unit = [](float v, double keep) {
        return std::isnan(v) ? keep : std::clamp(double(v), 0.0, 1.0);
    };
    it->second.x = unit(p.x, it->second.x);
    it->second.y = unit(p.y, it->second.y);
    if (save) save_soon();
}

Vec2 Collection::get_pos(const std::string& type_id) const {
    auto it = items.find(type_id);
    // Outside the 0..1 range that set_pos keeps, so a caller can tell a missing stuffie from a
    // placed one.
    if (it == items.end()) return {-1, -1};
    return {float(it->second.x), float(it->second.y)};
}

void Collection::bring_to_front(const std::string& type_id) {
    auto it = items.find(type_id);
    if (it == items.end()) return;
    // Order numbers only grow and are not packed together again: the item takes the next one,
    // higher than those handed out before, until the counter saturates.
    it->second.order = _order;
    _order = sat_add(_order, 1);
}

std::vector<std::string> Collection::draw_order() const {
    std::vector<std::pair<int64_t, std::string>> v;
    v.reserve(items.size());
    for (const auto& [id, it] : items) v.emplace_back(it.order, id);
    // Lowest order first, so the front stuffie comes last. Equal orders, possible once the counter
    // has saturated, keep the order in which `items` lists them.
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ids;
    ids.reserve(v.size());
    for (auto& e : v) ids.push_back(std::move(e.second));
    return ids;
}

// Lays the held stuffies out without gaps in the order of all_types(), whatever order they were
// won in. Only positions change; draw order stays.
void Collection::tidy(bool save) {
    int i = 0;
    for (const StuffieType& t : machines::all_types()) {
        auto it = items.find(t.id);
        if (it == items.end()) continue;
        slot_xy(i, it->second.x, it->second.y);
        i += 1;
    }
    if (save) save_soon();
}

// Empties the room. Without reset_wins the wins, unlocks and secret_used survive, so opened
// machines stay open. Unlike reset(), it leaves `legacy` and the file's own state alone.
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
    if (save) save_soon();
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

// Takes the first slot, row by row from the top, with no stuffie within SLOT_TAKEN. It measures
// real positions, not slot numbers, so a stuffie dragged by hand blocks whatever slot it now lies
// near.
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


// ---- storage -------------------------------------------------------------------

void Collection::reset() {
    // Everything a load fills has to be emptied first, because the mirror merge only raises
    // counters and adds entries; leftovers would survive it.
    items.clear();
    _order = 0;
    wins = 0;
    unlocked = secret_used = just_unlocked = false;
    machine_wins.clear();
    adv_unlocked.clear();
    adv_news.clear();
    legacy.clear();
    file_.reset();
}

// Thresholds are checked again because merged wins can reach one whose unlock the document did not
// record.
void Collection::end_load() {
    _check_unlock();
    _check_advanced();
    // Whatever a load opens, it opens without news.
    just_unlocked = false;
    adv_news.clear();
}

void Collection::load_file() {
    reset();
    switch (file_.load(*this)) {
        case ProgressFile::Loaded::NONE: {
            // No readable file: the mirror may bring items back.
            json d;
            // An unreadable mirror too leaves the empty state from reset().
            if (mirror_.read(d)) {
                merge_progress(d, true);
                file_.set_saves(doc_saves(d));
            }
            break;
        }
        case ProgressFile::Loaded::NO_STUFFIES:
        case ProgressFile::Loaded::ITEMS:
            merge_mirror_after_file();
            break;
    }
    end_load();
}

// The file keeps positions, the mirror only counts; each save raises the
// counter in both. Normally the mirror only raises counters and flags. When
// it is newer than the file (on the web the file reaches storage a moment
// after the mirror, and a reload can fall in between), its counts hold and
// the kinds only it has come back; nothing the file holds is dropped.
void Collection::merge_mirror_after_file() {
    json d;
    if (!mirror_.read(d)) return;
    const int64_t mirror_saves = doc_saves(d);
    // Save counters, not clock times, decide which is newer; a tie goes to the file.
    const bool newer = mirror_saves > file_.saves();
    // Must come before the count loop below: it adds the kinds missing from the file, so that loop
    // finds them in `items`.
    merge_progress(d, newer);
    if (!newer) return;
    // Continues from the mirror's counter, so the next save is numbered above both documents.
    file_.set_saves(mirror_saves);
    if (const json* st = json_member(d, "stuffies"); st && st->is_object()) {
        for (auto it = st->begin(); it != st->end(); ++it) {
            auto item = items.find(it.key());
            int64_t cnt = 1;
            // Here a count may also fall: 5 in the file and 3 in a newer mirror gives 3. A value
            // that is no number leaves the file's count as it is.
            if (item != items.end() && json_int(it.value(), cnt))
                item->second.count = std::max<int64_t>(1, cnt);
        }
    }
}

// A missing, negative or non-numeric counter reads as 0, which can never be newer than the file's.
int64_t Collection::doc_saves(const json& d) {
    int64_t n = 0;
    if (const json* v = json_member(d, "saves")) json_int(*v, n);
    return std::max<int64_t>(0, n);
}

int Collection::save_file() {
    // Saving is switched off; the caller gets an errno value and neither the file nor the mirror
    // is touched.
    if (!may_save) return EBUSY;
    // Has to run before progress_dict(), which copies the file's save counter into the mirror's
    // document.
    const int status = file_.save(*this);
    mirror_.write(progress_dict());  // whatever the file write gave
    return status;
}


void Collection::save_soon() {
    if (!may_save) return;
    // The text and the mirror's document are taken now (the save counted),
    // so later changes wait for their own save.
    std::string text = file_.next_text(*this);
    // The callback holds its own mirror and document and does not refer to this Collection.
    ProgressMirror mirror = mirror_;
    auto doc = progress_dict();
    // The mirror goes with the file, after it, as save_file does it.
    file_.write_soon(std::move(text), [mirror, doc](int) mutable { mirror.write(doc); });
}

// Positions, draw order and first-win times are not in this document, so items restored from it
// get new places.
json Collection::progress_dict() const {
    json d = json::object();
    d["v"] = 3;
    d["saves"] = file_.saves();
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

// Merges a document without lowering anything: numbers take the larger value, flags can only turn
// on and list entries are only added. Members of the wrong type are skipped one by one, so one bad
// value does not spoil the rest.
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
            // The 0 lifts a negative count already held, as well as one from the document.
            w = std::max({w, n, int64_t(0)});
        }
    }
    if (const json* au = json_member(d, "adv_unlocked"); au && au->is_array()) {
        for (const json& v : *au) {
            if (!v.is_string()) continue;
            const std::string& id = v.get_ref<const std::string&>();
            // Only ids that are advanced machines get in, each once.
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
        // Types the game does not know are dropped, and items already held keep their count and
        // place.
        if (machines::find_type(id).id.empty() || items.count(id)) continue;
        int64_t cnt = 1;
        // A value that is no number leaves cnt at 1, so the kind still comes back.
        json_int(it.value(), cnt);
        // The first-win time is passed as 0, since the document does not carry it.
        add_new_item(id, cnt, 0);
    }
}
