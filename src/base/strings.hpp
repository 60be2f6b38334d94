#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

std::string asciiLower(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool icontains(std::string_view haystack, std::string_view needle);
bool contains(std::string_view haystack, std::string_view needle);
std::string_view trimSpace(std::string_view s);
std::vector<std::string_view> split(std::string_view s, char sep);
// One left-to-right pass replacing non-overlapping occurrences.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// Decimal signed 64-bit integer with an optional sign; nothing on overflow.
std::optional<int64_t> parseInt64(std::string_view s);
// Form-value escaping: unreserved bytes stay, blank becomes "+", the rest %XX.
std::string queryEscape(std::string_view s);
// "%d"-style formatting for the fixed texts (only %d, %s and %v are used).
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace corvane
