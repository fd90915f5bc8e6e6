// UTF-8 decoding shared inside engine/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Decodes one UTF-8 code point at s[i], advancing i; U+FFFD for bad bytes.
uint32_t utf8_next(std::string_view s, size_t& i);
