#pragma once
// Demo content for showing and trying the workbench: three classroom word
// banks, one class with a week of attendance, and two pre-class word banks.
// Each part is written only where the store has none of its kind, so a
// persistent data folder keeps what teachers changed.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cloud/store.hpp"

namespace corvane::cloud {

// Names what it seeded, for the start-up lines.
Result<std::vector<std::string>> seedDemo(Store& store, int64_t nowMs);

// "YYYY-MM-DD" of the day nowMs falls on in China Standard Time (UTC+8, no
// daylight saving), moved by dayOffset days.
std::string shanghaiDate(int64_t nowMs, int dayOffset);

}  // namespace corvane::cloud
