// The cutscene videos by slot. Only "intro" is played; the other two slots
// are kept for the story beats they were made for.
#pragma once

#include <string>
#include <vector>

namespace cutscenes {

struct Slot {
    const char* slot;
    const char* video;
};

const std::vector<Slot>& all();
// The slot's video path, or "" when the slot is unknown or its file is missing.
std::string path_for(const std::string& slot);

}  // namespace cutscenes
