#pragma once
// Bringing one resource of the upstream site up to date in the cache: through
// the sync service (stat, then content whose digest must match), or by a
// direct request with the login cookie. A resource is read from and stored
// under all its aliases.
#include <optional>
#include <string>
#include <string_view>

#include "align/context.hpp"
#include "align/env.hpp"
#include "align/plan.hpp"
#include "base/result.hpp"
#include "platform/http_client.hpp"

namespace corvane::align {

// The upstream site declined the direct fetch (a redirect or 401): not a
// failure and not logged.
Error errSkip();
bool isSkip(const Error& e);

struct JobOutcome {
  std::string bytes;  // may be empty, also beside an error
  std::optional<Error> err;
};

JobOutcome runAlignJob(const AlignEnv& env, const Context& ctx, platform::HttpClient& client, const AlignJob& job);
Status syncOne(const AlignEnv& env, const Context& ctx, platform::HttpClient& client, std::string_view path);
Result<std::string> syncDirect(const AlignEnv& env, const Context& ctx, platform::HttpClient& client,
                               std::string_view path);
// The first alias copy that passes the content check for path; for images
// also the embedded copy.
std::optional<std::string> validLocal(const AlignEnv& env, std::string_view path);
// Writes only the aliases whose copy differs.
Status storeAliases(const AlignEnv& env, std::string_view path, std::string_view bytes);
std::optional<std::string> localImage(const AlignEnv& env, std::string_view path);

}  // namespace corvane::align
