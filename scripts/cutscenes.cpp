/*
 * Finds a slot's video by linear search in a fixed table, testing for the file at lookup time.
 */
#include "scripts/cutscenes.h"

#include "engine/image.h"

namespace cutscenes {

const std::vector<Slot>& all() {
    // Built on the first call and then kept, so the returned reference outlives the call.
    static const std::vector<Slot> slots = {
        {"intro", "cutscenes/intro.ogv"},
        {"tokens", "cutscenes/tokens.ogv"},
        {"to_machine", "cutscenes/to_machine.ogv"},
    };
    return slots;
}

std::string path_for(const std::string& slot) {
    for (const Slot& s : all())
        if (slot == s.slot) return path_exists(s.video) ? s.video : "";
    return "";
}

}  // namespace cutscenes
