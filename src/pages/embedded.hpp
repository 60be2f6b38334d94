#pragma once
// The pages and images carried inside the executable, by their paths under
// static/ ("static/pages/lumora.html", "static/assets/x.png").
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace corvane::pages {

// The file's bytes, which live as long as the program; a path that is not in
// the set gives "open <path>: file does not exist".
Result<std::string_view> readEmbedded(std::string_view path);
bool embeddedExists(std::string_view path);
// Every path in the set, sorted.
std::vector<std::string_view> embeddedPaths();

namespace detail {
struct EmbeddedEntry {
  std::string_view path;
  const char* begin;
  const char* end;
};
// Defined in the file CMake generates next to the .incbin assembler file.
std::span<const EmbeddedEntry> embeddedTable();
}  // namespace detail

}  // namespace corvane::pages
