/*
 * Runs the two alignment passes and the checks around them. The launch run fetches the manifest
 * from the sync base and plans jobs from it. It runs the required jobs and then the optional ones,
 * each through runAlignPool, then downloads the extra images found in the page bodies those jobs
 * kept. After that it deletes files the new manifest dropped, saves the manifest, and closes the
 * status with the requiredReady verdict. Without a manifest it finishes offline, with readiness
 * judged from the cache alone. The data-only run uses the same pool for three fixed data jobs.
 */
#include "align/run.hpp"

#include <mutex>
#include <set>
#include <thread>

#include "align/client.hpp"
#include "align/sync.hpp"
#include "align/texts.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"
#include "cache/catalog.hpp"
#include "cache/checks.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"

namespace corvane::align {

namespace {

// The two images requiredReady demands; each must pass neonImageOK, from the catalog or the
// embedded copy.
constexpr std::string_view kLandscape = "/assets/neon3d-landscape.png";
constexpr std::string_view kFigures = "/assets/neon3d-figures.png";

const std::vector<AlignJob>& dataJobs() {
  static const std::vector<AlignJob> jobs = {
      {"/api/categories", std::string(texts::kLabelCategories), std::string(kModeData)},
      {"/lumora/chuqin/api/data", std::string(texts::kLabelAttendanceData), std::string(kModeData)},
      {"/lumora/chuqin/api/preclass-vocab", std::string(texts::kLabelPreclass), std::string(kModeData)},
  };
  return jobs;
}

std::optional<std::string> cached(const AlignEnv& env, std::string_view key) { return env.catalog->read(key); }

// Tries "/lumora/" first, then "/lumora", with the product name as the htmlOK marker. The unsaved
// page in env.pages is used only when neither key has any cached copy at all.
bool homePresent(const AlignEnv& env) {
  auto product = corvane::texts::kProductName;
  auto home = cached(env, "/lumora/");
  if (!home || !cache::htmlOK(*home, product)) home = cached(env, "/lumora");
  if (!home && env.pages) {
    if (auto it = env.pages->find("/lumora/"); it != env.pages->end()) home = *it->second;
  }
  return home && cache::htmlOK(*home, product);
}

// The game page counts when its cached copy mentions the landscape image: "/?v=3d" is preferred,
// and "/" is the fallback.
bool gamePresent(const AlignEnv& env) {
  constexpr std::string_view marker = "neon3d-landscape.png";
  auto game = cached(env, "/?v=3d");
  if (!game || !cache::htmlOK(*game, marker)) game = cached(env, "/");
  return game && cache::htmlOK(*game, marker);
}

bool neonPresent(const AlignEnv& env, std::string_view path) {
  auto img = localImage(env, path);
  return img && cache::neonImageOK(*img);
}

bool jsonPresent(const AlignEnv& env, std::string_view key, std::string_view marker) {
  auto body = cached(env, key);
  return body && cache::jsonOK(*body, marker);
}

void appendBodies(std::vector<std::string>& to, std::vector<std::string>&& from) {
  for (auto& b : from) to.push_back(std::move(b));
}

}  // namespace

// A shared client from env is borrowed, leaving owned empty; otherwise a new client is made and
// owned keeps it alive, so the returned struct must outlive every use of client.
AlignClient alignClient(const AlignEnv& env) {
  AlignClient c;
  if (env.alignHTTP) {
    c.client = env.alignHTTP;
  } else {
    c.owned = newAlignClient(env.caFile, env.requestTimeout);
    c.client = c.owned.get();
  }
  return c;
}

PoolResult runAlignPool(const AlignEnv& env, const Context& ctx, platform::HttpClient& client,
                        const std::vector<AlignJob>& jobs) {
  PoolResult result;
  // Besides skipping needless threads, this return keeps slots - 1 below from wrapping when the
  // list is empty.
  if (jobs.empty()) return result;
  std::mutex mu;  // guards next, result
  size_t next = 0;

  // Each worker is one slot: it takes the next job in list order when its
  // previous job has ended.
  auto worker = [&] {
    for (;;) {
      const AlignJob* job;
      {
        std::lock_guard lock(mu);
        // The index advances under the lock, so each job is taken by exactly one worker.
        if (next == jobs.size()) return;
        job = &jobs[next++];
      }
      if (ctx.done()) {
        {
          std::lock_guard lock(mu);
          ++result.failures;
        }
        env.status->step();
        continue;
      }
      env.status->setLabel(job->label);
      auto out = runAlignJob(env, ctx, client, *job);
      // A skip (redirect or 401) is neither counted nor logged.
      bool failed = out.err && !isSkip(*out.err);
      if (failed) env.logLine(format(texts::kJobFailed, {job->path, out.err->text}));
      // Only non-empty page bodies are kept, meaning neither "/api/" nor image paths; they feed
      // the image discovery after the pools.
      bool keep = !out.bytes.empty() && !contains(job->path, "/api/") && !cache::imagePath(job->path);
      {
        std::lock_guard lock(mu);
        if (failed) ++result.failures;
        if (keep) result.bodies.push_back(std::move(out.bytes));
      }
      env.status->step();
    }
  };

  // For example, 3 jobs give 3 slots (two threads plus the caller), and 20 jobs give 6.
  size_t slots = std::min(kPoolSlots, jobs.size());
  std::vector<std::thread> workers;
  workers.reserve(slots - 1);
  for (size_t i = 1; i < slots; ++i) workers.emplace_back(worker);
  worker();  // the run's own thread is the first slot
  for (auto& t : workers) t.join();
  return result;
}

// The home page, game page, both images and categories are always required; a logged-in session
// also needs attendance data with "revision" and the pre-class words, which take any valid JSON.
bool requiredReady(const AlignEnv& env) {
  if (!homePresent(env) || !gamePresent(env)) return false;
  if (!neonPresent(env, kLandscape) || !neonPresent(env, kFigures)) return false;
  if (!jsonPresent(env, "/api/categories", "categories")) return false;
  if (!env.sessionValue().empty()) {
    if (!jsonPresent(env, "/lumora/chuqin/api/data", "revision")) return false;
    if (!jsonPresent(env, "/lumora/chuqin/api/preclass-vocab", "")) return false;
  }
  return true;
}

// With no previous manifest nothing is removed. Only the pages and assets lists count, and either
// may be absent. A path whose cache file name is empty is skipped, and failed removals are
// ignored.
void dropRemoved(const AlignEnv& env, const cache::WorkManifest& next) {
  auto previous = env.catalog->manifest();
  if (!previous) return;
  std::set<std::string, std::less<>> listed;
  for (const auto* list : {&next.pages, &next.assets})
    if (*list)
      for (const auto& e : **list) listed.insert(e.path);
  for (const auto* list : {&previous->pages, &previous->assets}) {
    if (!*list) continue;
    for (const auto& e : **list) {
      if (listed.contains(e.path)) continue;
      auto file = cache::cacheFile(env.cacheDir, e.path);
      if (!file.empty()) (void)platform::removeFile(file);
    }
  }
}

Status saveManifest(const AlignEnv& env, const cache::WorkManifest& m) {
  // An unchanged manifest is not written again, so a run with nothing new
  // rewrites no file.
  auto onDisk = platform::readFile(platform::joinPath(env.catalog->dir(), "manifest.json"));
  // An empty catalog dir always goes to the catalog's own save. Either branch leaves this manifest
  // as the catalog's.
  if (!env.catalog->dir().empty() && onDisk && *onDisk == cache::encodeWorkManifest(m)) {
    env.catalog->setManifest(std::make_shared<const cache::WorkManifest>(m));
    return {};
  }
  return env.catalog->saveManifest(m);
}

void alignForLaunch(const AlignEnv& env) {
  auto& status = *env.status;
  status.start(texts::kAligning);
  auto ctx = Context().withTimeout(env.launchDeadline);
  auto c = alignClient(env);
  auto& client = *c.client;

  auto fetched = fetchManifest(ctx, client, env.syncBase);
  if (!fetched) {
    bool ready = requiredReady(env);
    status.finish(true, false, ready, ready ? texts::kMsgOfflineReady : texts::kMsgOfflineNotReady, nullptr);
    ctx.cancel();
    return;
  }
  auto manifest = std::make_shared<const cache::WorkManifest>(std::move(fetched).value());

  auto jobs = planAlignJobs(manifest.get(), !env.sessionValue().empty());
  auto split = splitRequired(jobs);
  status.setTotal(int64_t(jobs.size()));

  // The required pool finishes before the optional one starts, so required content gets the
  // deadline first; both share ctx, so jobs reached after the deadline count as failed.
  auto required = runAlignPool(env, ctx, client, split.required);
  auto optional = runAlignPool(env, ctx, client, split.optional);
  int64_t failures = required.failures + optional.failures;

  // Both the paths and their resource keys are held, so an image already planned under either form
  // is not fetched again.
  std::set<std::string, std::less<>> planned;
  for (const auto& j : jobs) {
    planned.insert(j.path);
    planned.insert(resourceKey(j.path));
  }
  // Bodies are in required-then-optional order, each part in the order its jobs ended.
  std::vector<std::string> bodies = std::move(required.bodies);
  appendBodies(bodies, std::move(optional.bodies));
  auto extra = extraAssetJobs(bodies, planned);
  // The page copies are not needed past image discovery.
  bodies.clear();
  if (!extra.empty()) {
    status.addTotal(int64_t(extra.size()));
    failures += runAlignPool(env, ctx, client, extra).failures;
  }

  // Local from here on: these run also when the deadline has passed.
  dropRemoved(env, *manifest);
  (void)saveManifest(env, *manifest);
  // When ready with no failures the message stays empty and finish picks the aligned label.
  bool ready = requiredReady(env);
  std::string_view message;
  if (!ready)
    message = texts::kMsgLaunchNotReady;
  else if (failures > 0)
    message = texts::kMsgLaunchSomeFailed;
  HostRef host;
  // The aliasing pointer shares ownership of the whole manifest while pointing at its host entry,
  // so the entry lives as long as the status holds it.
  if (manifest->host) host = HostRef(manifest, &*manifest->host);
  status.finish(false, failures > 0, ready, message, std::move(host));
  ctx.cancel();
}

// No manifest, extra images, removal or save. Unlike the launch run, failures take the message
// before not-ready.
void alignDataOnly(const AlignEnv& env) {
  auto& status = *env.status;
  status.start(texts::kAligning);
  auto ctx = Context().withTimeout(env.dataDeadline);
  auto c = alignClient(env);
  status.setTotal(int64_t(dataJobs().size()));
  auto pool = runAlignPool(env, ctx, *c.client, dataJobs());
  bool ready = requiredReady(env);
  std::string_view message;
  if (pool.failures > 0)
    message = texts::kMsgDataSomeFailed;
  else if (!ready)
    message = texts::kMsgDataNotReady;
  status.finish(false, pool.failures > 0, ready, message, nullptr);
  ctx.cancel();
}

}  // namespace corvane::align
