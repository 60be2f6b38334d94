/*
 * Looks up files compiled into the executable by exact path in the generated table, handing back
 * views over those bytes rather than copies.
 */
#include "pages/embedded.hpp"

#include <string>

namespace corvane::pages {

namespace {

// Linear scan with exact, case-sensitive comparison; the first matching entry wins and null means
// the path is not embedded.
const detail::EmbeddedEntry* find(std::string_view path) {
  for (const auto& e : detail::embeddedTable())
    if (e.path == path) return &e;
  return nullptr;
}

}  // namespace

Result<std::string_view> readEmbedded(std::string_view path) {
  const auto* e = find(path);
  if (!e) return Error{"open " + std::string(path) + ": file does not exist"};
  return std::string_view(e->begin, size_t(e->end - e->begin));
}

bool embeddedExists(std::string_view path) { return find(path) != nullptr; }

std::vector<std::string_view> embeddedPaths() {
  std::vector<std::string_view> out;
  for (const auto& e : detail::embeddedTable()) out.push_back(e.path);
  return out;
}

}  // namespace corvane::pages
