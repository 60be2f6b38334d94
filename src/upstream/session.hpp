#pragma once
// The upstream login cookie "lumora_session", in memory and in session.json.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/headers.hpp"

namespace corvane::upstream {

using Clock = std::chrono::system_clock;

inline constexpr std::string_view kSessionCookie = "lumora_session";

class SessionStore {
 public:
  // Never fails; a missing, unreadable or expired file gives an empty store.
  static std::unique_ptr<SessionStore> load(const std::string& path);

  bool valid(Clock::time_point now);
  // The held value while it has not expired, else empty.
  std::string headerValue();
  void save(std::string_view value);
  void clear();
  // Saves or clears according to the answer's "lumora_session" lines.
  void absorbSetCookies(const Headers& responseHeaders);
  const std::string& path() const { return path_; }

 private:
  explicit SessionStore(std::string path) : path_(std::move(path)) {}
  std::string path_;
  std::mutex mu_;      // guards value_
  std::mutex fileMu_;  // keeps file writes in the order of memory updates
  std::string value_;
};

struct SetCookie {
  std::string name;
  std::string value;
  std::string path = "/";
  std::optional<int64_t> maxAge;
  bool ok = false;
};

std::optional<int64_t> expiryFromValue(std::string_view value);  // milliseconds since 1970
bool cookieStillValid(std::string_view value, Clock::time_point at);
SetCookie parseSetCookie(std::string_view line);
std::string rewriteSetCookie(std::string_view line);
std::string upsertCookie(std::string_view header, std::string_view name, std::string_view value);

}  // namespace corvane::upstream
