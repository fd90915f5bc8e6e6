// Saving the window's picture.
#pragma once

#include <string>

// Writes the last presented frame as PNG, creating parent directories.
// False on failure (and a warning).
bool capture_screenshot(const std::string& path);
