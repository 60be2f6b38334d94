#pragma once
// Turning a work manifest into an ordered list of jobs: one job per resource
// (several request paths can name one), the fixed resources every classroom
// needs, the required part first in rank order, a label per job, and the
// images that downloaded pages mention. The same path rules tell the resource
// sync under which cache keys a resource is read and stored.
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cache/manifest.hpp"

namespace corvane::align {

inline constexpr std::string_view kModeManifest = "manifest";
inline constexpr std::string_view kModeDirect = "direct";
inline constexpr std::string_view kModeData = "data";

struct AlignJob {
  std::string path;   // upstream request path, may carry a query
  std::string label;  // what the progress page shows while it runs
  std::string mode;   // "manifest", "direct" or "data"
  bool operator==(const AlignJob&) const = default;
};

// manifest may be null; loggedIn adds the attendance data and pre-class words.
std::vector<AlignJob> planAlignJobs(const cache::WorkManifest* manifest, bool loggedIn);

struct SplitJobs {
  std::vector<AlignJob> required;  // by rank, plan order within a rank
  std::vector<AlignJob> optional;  // plan order
};
SplitJobs splitRequired(const std::vector<AlignJob>& jobs);

// Jobs for the images the pages mention that the planned set (paths and
// resource keys) does not hold yet; the set grows with each new job.
std::vector<AlignJob> extraAssetJobs(const std::vector<std::string>& bodies,
                                     std::set<std::string, std::less<>>& planned);

bool isRequiredJob(std::string_view path);
int jobRank(std::string_view path);
std::string resourceKey(std::string_view path);
std::string_view lastSegment(std::string_view path);
bool preferAlignPath(std::string_view newPath, std::string_view plannedPath);
std::vector<std::string> aliasesFor(std::string_view path);
std::vector<std::string> discoverAssets(std::string_view body);
bool safeAssetPath(std::string_view path);
std::string_view labelFor(std::string_view path);

}  // namespace corvane::align
