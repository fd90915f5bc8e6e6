// SHA-256 of a byte string, as 64 lowercase hexadecimal characters. Used to
// compare the secret code with its stored digest without keeping the code.
#pragma once

#include <string>
#include <string_view>

std::string sha256_hex(std::string_view data);
