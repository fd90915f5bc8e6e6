// Log lines go to standard output, one per line, flushed; warnings go to
// standard error with a "WARNING: " prefix. Tests can capture both.
#pragma once

#include <functional>
#include <string>

void log_line(const std::string& line);
void log_warning(const std::string& line);
// Optional sink for tests: receives every line (is_warning, text) as well.
void set_log_sink(std::function<void(bool, const std::string&)> sink);
