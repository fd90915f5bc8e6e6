// The collection: every stuffie type ever won, with its count and its place
// in the collection room; the wins in all and per machine; which lockable
// machines are open; and the unlock news, handed out once. A ProgressFile
// stores it in the per-user directory and, on the web, a ProgressMirror in the
// browser's local storage; each save writes both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/config_file.h"
#include "engine/types.h"
#include "scripts/progress_file.h"
#include "scripts/progress_mirror.h"

// One owned stuffie type. The same keys form its entry in the progress file.
struct CollectionItem {
    int64_t count = 1;    // >= 1
    std::string machine;  // the machine that owns the type
    double x = 0.5;       // room coordinates of the centre, 0..1
    double y = 0.5;
    int64_t first = 0;  // Unix time of the first win; 0 when unknown
    int64_t order = 0;  // draw order: larger is drawn later, on top
    bool operator==(const CollectionItem&) const = default;
};

class Collection {
public:
    static constexpr int COLS = 17;  // slot grid: 17 x 4 = 68, one per type
    static constexpr int ROWS = 4;
    // The game's progress file, user_path("collection.cfg"). A function, since
    // the per-user directory is only known at run time.
    static std::string DEFAULT_PATH();

    explicit Collection(std::string path_ = DEFAULT_PATH());

    std::map<std::string, CollectionItem> items;  // type id -> item
    int64_t _order = 0;                           // next draw-order number
    int64_t wins = 0;                             // stuffies won in all
    bool unlocked = false;                        // the three further machines are open
    bool secret_used = false;
    bool just_unlocked = false;                   // news; never stored
    std::map<std::string, int64_t> machine_wins;  // machine id -> stuffies won there
    std::vector<std::string> adv_unlocked;        // open advanced machines, in opening order
    std::vector<std::string> adv_news;            // opened since last taken; never stored
    LegacyEntries legacy;                         // file entries the catalogue lacks, as read
    // False while another window has the user folder: saves write nothing.
    bool may_save = true;

    // ---- the stores --------------------------------------------------------
    const std::string& path() const { return file_.path(); }
    void set_path(std::string p) { file_.set_path(std::move(p)); }
    int64_t saves() const { return file_.saves(); }
    ProgressMirror& mirror() { return mirror_; }
    const ProgressMirror& mirror() const { return mirror_; }

    // ---- progression -------------------------------------------------------
    // Counts one won stuffie; the type's count afterwards, 0 for an unknown id.
    int64_t add(const std::string& type_id, bool save = true);
    bool take_unlock_news();
    std::vector<std::string> take_adv_news();
    bool is_machine_unlocked(const std::string& machine_id) const;
    int64_t wins_to_unlock() const;
    int64_t wins_in(const std::string& machine_id) const;
    int64_t advanced_progress(const std::string& adv_id) const;
    // Opens everything and adds every missing type; the number of types added.
    int unlock_all(bool save = true);

    int64_t count(const std::string& type_id) const;
    bool has(const std::string& type_id) const;
    int64_t total() const;
    int unique() const;
    int machine_progress(const std::string& machine_id) const;

    // ---- the room ----------------------------------------------------------
    void set_pos(const std::string& type_id, Vec2 p, bool save = true);
    Vec2 get_pos(const std::string& type_id) const;  // (-1, -1) when not owned
    void bring_to_front(const std::string& type_id);
    std::vector<std::string> draw_order() const;  // ascending order; last is on top
    void tidy(bool save = true);
    void clear(bool save = true, bool reset_wins = false);

    void _check_unlock();
    void _check_advanced();
    static Vec2 _slot(int i);

    // ---- storage -----------------------------------------------------------
    void load_file();
    // 0 on success, an errno-style code otherwise. Writes the mirror either way.
    int save_file();
    // The same through FileWriter: the running game writes it off the frame
    // (a failure is logged then). The operations' `save` arguments use this.
    void save_soon();
    // The progress document (JSON object; keys keep their order).
    nlohmann::ordered_json progress_dict() const;
    void merge_progress(const nlohmann::ordered_json& d, bool restore_items);

private:
    static void slot_xy(int i, double& x, double& y);
    void free_slot_xy(double& x, double& y) const;
    void add_new_item(const std::string& type_id, int64_t count, int64_t first);
    void reset();
    void end_load();
    void merge_mirror_after_file();
    static int64_t doc_saves(const nlohmann::ordered_json& d);
    ProgressFile file_;
    ProgressMirror mirror_;
};
