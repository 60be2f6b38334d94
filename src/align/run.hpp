#pragma once
// The alignment runs: the launch run (manifest, plan, pools of six, extra
// images, removed paths, manifest.json, verdict) and the data-only run after
// a login. Both report into the alignment status.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "align/context.hpp"
#include "align/env.hpp"
#include "align/plan.hpp"
#include "base/result.hpp"
#include "cache/manifest.hpp"
#include "platform/http_client.hpp"

namespace corvane::align {

// Both run to their end on the calling thread, always a background task.
void alignForLaunch(const AlignEnv& env);
void alignDataOnly(const AlignEnv& env);

struct PoolResult {
  int64_t failures = 0;
  std::vector<std::string> bodies;  // pages (no "/api/", no image) in the order their jobs ended
};

inline constexpr size_t kPoolSlots = 6;

// Runs the jobs, at most six at once, starting them in list order. A job
// whose turn comes after the context has ended does not run and counts as
// failed without a log line.
PoolResult runAlignPool(const AlignEnv& env, const Context& ctx, platform::HttpClient& client,
                        const std::vector<AlignJob>& jobs);

// The content a lesson needs is on this computer.
bool requiredReady(const AlignEnv& env);
// Deletes the cache files of paths the previous manifest listed and the new
// one does not.
void dropRemoved(const AlignEnv& env, const cache::WorkManifest& next);
// Writes manifest.json (skipped when it already holds these bytes) and makes
// the manifest the catalog's.
Status saveManifest(const AlignEnv& env, const cache::WorkManifest& m);

// The shared alignment client, or a new one owned by the run.
struct AlignClient {
  std::unique_ptr<platform::HttpClient> owned;
  platform::HttpClient* client = nullptr;
};
AlignClient alignClient(const AlignEnv& env);

}  // namespace corvane::align
