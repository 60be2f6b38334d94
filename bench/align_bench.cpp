// Aligning a 200-file, 50 MB manifest from a local sync service that adds
// 20 ms to every answer: wall time against the ideal for six parallel
// streams, digest throughput, and a second run with nothing changed.
//
//   align_bench [files] [total-MB] [delay-ms]
//
// The cache goes to a fresh folder under TMPDIR (default /tmp); point TMPDIR
// at a tmpfs to see the run without the disk's flushes.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "align/plan.hpp"
#include "align/run.hpp"
#include "align/status.hpp"
#include "app/app.hpp"
#include "platform/digest.hpp"
#include "support/fake_upstream.hpp"
#include "support/sync_service.hpp"
#include "upstream/session.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Deterministic filler that does not compress or repeat in short runs.
std::string filler(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char('a' + x % 26);
  }
  return s;
}

std::string png(size_t n, uint32_t seed) { return std::string("\x89PNG\r\n\x1a\n", 8) + filler(n - 8, seed); }
std::string html(size_t n, uint32_t seed, std::string_view head) {
  std::string open = "<!doctype html><html><body>" + std::string(head) + "<p>";
  std::string close = "</p></body></html>";
  return open + filler(n - open.size() - close.size(), seed) + close;
}

std::map<std::string, std::pair<ino_t, int64_t>> identities(const fs::path& dir) {
  std::map<std::string, std::pair<ino_t, int64_t>> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    out[e.path().string()] = {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  size_t files = argc > 1 ? std::stoul(argv[1]) : 200;
  size_t totalMB = argc > 2 ? std::stoul(argv[2]) : 50;
  int delayMs = argc > 3 ? std::stoi(argv[3]) : 20;
  size_t each = totalMB * 1'000'000 / files;

  testsupport::FakeUpstream::Options opts;
  opts.tls = false;
  auto up = testsupport::FakeUpstream::start(opts);
  if (!up) {
    std::fprintf(stderr, "fake upstream: %s\n", up.error().text.c_str());
    return 1;
  }
  testsupport::SyncService sync(**up);

  // The required resources, then pages and images to make up the count.
  size_t bytes = 0;
  auto add = [&](bool page, const std::string& path, std::string body) {
    bytes += body.size();
    if (page)
      sync.page(path, std::move(body));
    else
      sync.asset(path, std::move(body));
  };
  add(true, "/", html(each, 1, "<img src=\"/assets/neon3d-landscape.png\">"));
  add(false, "/assets/neon3d-landscape.png", png(each, 2));
  add(false, "/assets/neon3d-figures.png", png(each, 3));
  std::string cats = "{\"categories\":[\"" + filler(each - 20, 4) + "\"]}";
  add(false, "/api/categories", cats);
  for (size_t i = 4; i < files; ++i) {
    if (i % 2)
      add(true, "/lumora/p" + std::to_string(i) + "/", html(each, uint32_t(i), ""));
    else
      add(false, "/assets/a" + std::to_string(i) + ".png", png(each, uint32_t(i)));
  }
  sync.answerDelay(std::chrono::milliseconds(delayMs));

  auto dir = fs::temp_directory_path() / ("corvane-align-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto sess = upstream::SessionStore::load((dir / "session.json").string());
  auto app = app::newApp(std::move(sess), (dir / "cache").string(), app::Settings{(*up)->origin(), ""});
  std::mutex logMu;
  size_t failures = 0;
  app->alignEnv.log = [&](std::string_view line) {
    std::lock_guard lock(logMu);
    ++failures;
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
  };

  // The ideal: every answer costs the delay and nothing else, six streams,
  // the required pool first, then the others.
  auto m = cache::parseWorkManifest(sync.manifestJSON());
  auto split = align::splitRequired(align::planAlignJobs(&*m, false));
  auto rounds = [](size_t n) { return double((n + align::kPoolSlots - 1) / align::kPoolSlots); };
  double perJob = 2.0 * delayMs;  // stat, then content
  double ideal = delayMs + (rounds(split.required.size()) + rounds(split.optional.size())) * perJob;

  std::printf("manifest: %zu files, %.1f MB, %d ms added to every answer\n", files, bytes / 1e6, delayMs);
  std::printf("jobs: %zu required, %zu others\n", split.required.size(), split.optional.size());

  auto t0 = Clock::now();
  align::alignForLaunch(app->alignEnv);
  double first = ms(Clock::now() - t0);
  auto v = app->alignStatus.snapshot();
  size_t contents1 = sync.contentRequests(), stats1 = sync.statRequests();
  std::printf("first run: %.0f ms (ideal %.0f ms, ratio %.2fx); %s; %zu stat, %zu content requests, %zu failed\n",
              first, ideal, first / ideal, v.label.c_str(), stats1, contents1, failures);
  std::printf("  throughput %.1f MB/s\n", bytes / 1e6 / (first / 1000));

  // Digest throughput over the same amount of data.
  std::string blob = filler(bytes, 99);
  double best = 1e18;
  for (int i = 0; i < 3; ++i) {
    auto d0 = Clock::now();
    auto hex = platform::sha256Hex(blob);
    best = std::min(best, ms(Clock::now() - d0));
    if (hex.size() != 64) return 1;
  }
  std::printf("sha256: %.0f MB/s (%.1f MB in %.0f ms)\n", blob.size() / 1e6 / (best / 1000), blob.size() / 1e6, best);

  auto before = identities(dir / "cache");
  (*up)->clearRequests();
  auto t1 = Clock::now();
  align::alignForLaunch(app->alignEnv);
  double second = ms(Clock::now() - t1);
  auto after = identities(dir / "cache");
  size_t rewritten = 0;
  for (const auto& [path, id] : after) {
    auto it = before.find(path);
    if (it == before.end() || it->second != id) ++rewritten;
  }
  v = app->alignStatus.snapshot();
  std::printf("second run, nothing changed: %.0f ms; %s; %zu stat, %zu content requests; %zu of %zu files rewritten\n",
              second, v.label.c_str(), sync.statRequests(), sync.contentRequests(), rewritten, after.size());

  app.reset();
  (*up)->stop();
  fs::remove_all(dir);
  return 0;
}
