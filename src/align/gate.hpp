#pragma once
// The launch gate: classroom pages wait on the alignment page while a run is
// on or after a run that left the required content incomplete; after a login
// the next visit to the classroom home starts a data-only run; the retry
// route starts a new launch run.
#include <string_view>

#include "align/env.hpp"
#include "httpd/http.hpp"

namespace corvane::align {

inline constexpr std::string_view kAlignPage = "/align/";
inline constexpr std::string_view kAlignPageData = "/align/?phase=data";
inline constexpr std::string_view kRetryRoute = "/lumora/desktop/align-retry";
inline constexpr std::string_view kStatusRoute = "/lumora/desktop/align";

bool shouldHold(const AlignEnv& env, std::string_view path);
bool shouldAlignData(const AlignEnv& env, std::string_view path);
// Clears the data-due flag and resets the status in one critical section,
// then starts the data-only run in the background. Of several requests that
// found a data run due at the same moment only the first starts one; the
// others return false.
bool beginDataAlign(const AlignEnv& env);
// POST starts a launch run in the background; every method gets {"ok":true}.
void serveAlignRetry(const AlignEnv& env, const httpd::Request& req, httpd::ResponseWriter& w);

}  // namespace corvane::align
