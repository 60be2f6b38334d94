#pragma once
#include <cstdio>
#include <string_view>

namespace corvane::log {

// Process-wide logger: standard error until redirect(). Each call writes one
// whole line "YYYY/MM/DD HH:MM:SS message".
void line(std::string_view message);
// Takes ownership of a file opened for appending.
void redirect(std::FILE* file);

}  // namespace corvane::log
