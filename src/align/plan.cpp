/*
 * Turns the work manifest plus a fixed set of direct resources into a list of alignment jobs.
 * Paths are grouped by resourceKey so that all aliases of one resource yield a single job, holding
 * the preferred path and a label from labelFor. splitRequired then separates the jobs the launch
 * cannot do without and orders them by jobRank. discoverAssets and extraAssetJobs add image jobs
 * found in fetched page bodies, using the caller's set of planned keys and paths to avoid repeats.
 */
#include "align/plan.hpp"

#include <algorithm>
#include <map>

#include "align/client.hpp"
#include "align/texts.hpp"
#include "base/strings.hpp"
#include "pages/paths.hpp"

namespace corvane::align {

namespace {

constexpr std::string_view kGameKey = "game";
constexpr std::string_view kLandscape = "/assets/neon3d-landscape.png";
constexpr std::string_view kFigures = "/assets/neon3d-figures.png";

bool isGamePath(std::string_view p) { return p == "/" || p == "/index.html" || p == "/?v=3d"; }

bool isClassroomRoute(std::string_view route) { return route == "/lumora" || route.starts_with("/lumora/"); }

std::pair<std::string_view, std::string_view> splitQuery(std::string_view path) {
  auto q = path.find('?');
  if (q == std::string_view::npos) return {path, {}};
  return {path.substr(0, q), path.substr(q + 1)};
}

std::string_view trimTrailingSlashes(std::string_view s) {
  while (s.ends_with('/')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Trailing slashes are removed first, so "/lumora/p5/" gives "p5"; a path with no slash comes back
// whole.
std::string_view lastSegment(std::string_view path) {
  path = trimTrailingSlashes(path);
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// For example "/", "/index.html" and "/?v=3d" all give "game"; "/lumora/p5/" gives "/lumora/p5";
// "/lumora/a.html" and "/assets/a.png" stay as they are; any other path with a query is its own
// key.
std::string resourceKey(std::string_view path) {
  if (isGamePath(path)) return std::string(kGameKey);
  auto [route, query] = splitQuery(path);
  if (!query.empty()) return std::string(path);
  if (!isClassroomRoute(route)) return std::string(route);
  // A classroom route whose last segment has no dot is treated as a folder, so its bare and slash
  // forms share one key.
  if (!contains(lastSegment(route), ".")) return std::string(trimTrailingSlashes(route));
  return std::string(route);
}

bool preferAlignPath(std::string_view newPath, std::string_view plannedPath) {
  // "/" wins over the other game aliases. Otherwise the slash form of a folder route wins over the
  // bare one, and in any other case the planned path stays.
  if (newPath == "/" && (plannedPath == "/index.html" || plannedPath == "/?v=3d")) return true;
  return resourceKey(newPath) == resourceKey(plannedPath) && newPath.ends_with('/') && !plannedPath.ends_with('/');
}

std::vector<std::string> aliasesFor(std::string_view path) {
  // Any game alias expands to all three game paths, while a path with a query or a dotted name
  // gives just the path itself.
  if (resourceKey(path) == kGameKey) return {"/", "/index.html", "/?v=3d"};
  auto [route, query] = splitQuery(path);
  if (query.empty() && isClassroomRoute(route) && !contains(lastSegment(route), ".")) {
    std::string bare(trimTrailingSlashes(route));
    return {bare, bare + "/"};
  }
  return {std::string(path)};
}

bool isRequiredJob(std::string_view path) {
  return contains(path, "neon3d-landscape.png") || contains(path, "neon3d-figures.png") || path == "/" ||
         path == "/index.html" || path.starts_with("/?") || path == "/api/categories" ||
         contains(path, "/lumora/chuqin/api/");
}

// Lower ranks run first: game images 0, the game page 1, categories 2, other data interfaces 3,
// and everything else 4.
int jobRank(std::string_view path) {
  if (contains(path, "neon3d")) return 0;
  if (path == "/" || path == "/index.html" || path.starts_with("/?")) return 1;
  if (path == "/api/categories") return 2;
  if (contains(path, "/api/")) return 3;
  return 4;
}

// The first match wins, so "/lumora/chuqin/api/preclass-vocab" gets the preclass label rather than
// attendance data, and "/assets/neon3d-figures.png" gets the game images label rather than assets.
std::string_view labelFor(std::string_view path) {
  if (path == "/" || path.starts_with("/?")) return texts::kLabelGame;
  if (contains(path, "neon3d")) return texts::kLabelGameImages;
  if (contains(path, "preclass")) return texts::kLabelPreclass;
  if (contains(path, "/api/data")) return texts::kLabelAttendanceData;
  if (contains(path, "categories")) return texts::kLabelCategories;
  if (path.starts_with("/assets/")) return texts::kLabelAssets;
  if (contains(path, "chuqin")) return texts::kLabelAttendance;
  if (contains(path, "danci")) return texts::kLabelWordGames;
  if (contains(path, "shuxie") || contains(path, "shengdan") || contains(path, "bangdan"))
    return texts::kLabelClassPages;
  return texts::kLabelOther;
}

std::vector<AlignJob> planAlignJobs(const cache::WorkManifest* manifest, bool loggedIn) {
  std::map<std::string, AlignJob, std::less<>> byKey;
  std::vector<std::string> order;
  auto add = [&](std::string_view path, std::string_view mode) {
    // Empty paths, and paths that safeSyncPath refuses, are dropped without a log line.
    if (path.empty() || !safeSyncPath(path)) return;
    auto key = resourceKey(path);
    auto it = byKey.find(key);
    if (it == byKey.end()) {
      byKey.emplace(key, AlignJob{std::string(path), std::string(labelFor(path)), std::string(mode)});
      order.push_back(std::move(key));
      return;
    }
    AlignJob& job = it->second;
    // A duplicate may swap in the preferred spelling, and the label is then recomputed from
    // whichever path stays.
    if (preferAlignPath(path, job.path)) job.path = std::string(path);
    // Once any alias has come from the manifest, the job stays a manifest job, so the fixed direct
    // entries below only add what the manifest lacked.
    if (job.mode != kModeManifest) job.mode = std::string(mode);
    job.label = std::string(labelFor(job.path));
  };

  if (manifest) {
    if (manifest->pages)
      for (const auto& e : *manifest->pages) add(e.path, kModeManifest);
    if (manifest->assets)
      for (const auto& e : *manifest->assets) add(e.path, kModeManifest);
  }
  // These are added after the manifest entries, so a manifest entry for the same resource is seen
  // first and keeps its position and its mode.
  add(kLandscape, kModeDirect);
  add(kFigures, kModeDirect);
  add("/", kModeDirect);
  add("/api/categories", kModeDirect);
  // The attendance data interfaces are planned only for a logged-in run.
  if (loggedIn) {
    add("/lumora/chuqin/api/data", kModeDirect);
    add("/lumora/chuqin/api/preclass-vocab", kModeDirect);
  }

  std::vector<AlignJob> jobs;
  jobs.reserve(order.size());
  // Jobs come out in the order their keys were first seen, not in the map's sorted order.
  for (const auto& key : order) jobs.push_back(byKey.find(key)->second);
  return jobs;
}

SplitJobs splitRequired(const std::vector<AlignJob>& jobs) {
  SplitJobs out;
  // Each job goes to exactly one side, and the optional side keeps plan order.
  for (const auto& j : jobs) (isRequiredJob(j.path) ? out.required : out.optional).push_back(j);
  // The sort is stable, so jobs of equal rank keep their plan order.
  std::stable_sort(out.required.begin(), out.required.end(),
                   [](const AlignJob& a, const AlignJob& b) { return jobRank(a.path) < jobRank(b.path); });
  return out;
}

bool safeAssetPath(std::string_view path) {
  constexpr std::string_view prefix = "/assets/";
  // Accepts only a file name directly under "/assets/": "/assets/a.png" passes, while
  // "/assets/x/a.png" and "/assets/" do not.
  if (!path.starts_with(prefix) || contains(path, "..")) return false;
  auto name = path.substr(prefix.size());
  return !name.empty() && !contains(name, "/");
}

std::vector<std::string> discoverAssets(std::string_view body) {
  std::vector<std::string> out;
  std::set<std::string_view, std::less<>> seen;
  for (auto match : pages::findAssetPaths(body)) {
    // Repeats within one body are skipped before the path test, and the output keeps the order of
    // first appearance.
    if (!seen.insert(match).second) continue;
    if (safeAssetPath(match)) out.emplace_back(match);
  }
  return out;
}

std::vector<AlignJob> extraAssetJobs(const std::vector<std::string>& bodies,
                                     std::set<std::string, std::less<>>& planned) {
  std::vector<AlignJob> jobs;
  for (const auto& body : bodies) {
    for (auto& path : discoverAssets(body)) {
      auto key = resourceKey(path);
      // The caller's set holds both keys and paths, and both are added here, so an asset already
      // planned, or found in an earlier body, is not queued again.
      if (planned.contains(path) || planned.contains(key) || !safeAssetPath(path)) continue;
      planned.insert(key);
      planned.insert(path);
      jobs.push_back(AlignJob{path, std::string(labelFor(path)), std::string(kModeDirect)});
    }
  }
  return jobs;
}

}  // namespace corvane::align
