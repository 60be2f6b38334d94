/*
 * Backs an ordered, case-insensitive header list kept in a vector of pairs. get and all return
 * views into the stored strings, so they go stale after a later set, add or remove.
 */
#include "base/headers.hpp"

#include <algorithm>

#include "base/strings.hpp"

namespace corvane {

std::string_view Headers::get(std::string_view name) const {
  for (const auto& [k, v] : items_)
    if (iequals(k, name)) return v;
  return {};
}

std::vector<std::string_view> Headers::all(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : items_)
    if (iequals(k, name)) out.push_back(v);
  return out;
}

bool Headers::has(std::string_view name) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& kv) { return iequals(kv.first, name); });
}

void Headers::set(std::string_view name, std::string_view value) {
  // Removing first and then appending moves a replaced header to the end of the order.
  remove(name);
  items_.emplace_back(std::string(name), std::string(value));
}

void Headers::add(std::string_view name, std::string_view value) {
  items_.emplace_back(std::string(name), std::string(value));
}

void Headers::remove(std::string_view name) {
  std::erase_if(items_, [&](const auto& kv) { return iequals(kv.first, name); });
}

}  // namespace corvane
