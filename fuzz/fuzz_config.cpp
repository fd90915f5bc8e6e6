// Any bytes as a settings or progress file: parsing never crashes, the quick
// reader and toml++ read it alike, and what parses writes back to text that
// parses to the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    ConfigFile a, t;
    const bool parsed = a.parse(input);
    if (parsed != t.parse_toml(input)) __builtin_trap();
    if (!parsed) return 0;
    const std::string text = a.to_string();
    if (t.to_string() != text) __builtin_trap();
    ConfigFile b;
    if (!b.parse(text)) __builtin_trap();
    for (const auto& section : a.sections())
        for (const auto& key : a.keys(section))
            if (!(a.get_value(section, key) == b.get_value(section, key))) __builtin_trap();
    if (b.to_string() != text) __builtin_trap();
    return 0;
}
