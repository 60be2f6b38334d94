/*
 * Tests the align run end to end against AlignFixture, which fakes the cloud service, the sync
 * service and a cache directory. Each test seeds upstream answers or cached files, calls
 * alignForLaunch, alignDataOnly or runAlignPool, then reads back the status view, the failure log
 * lines and the files under the cache directory. The table test pins the final AlignView and the
 * log count for every mix of launch or data run, readiness and failures. The other tests cover the
 * six-job pool limit and its deadline, extra image jobs found in pages, removal of aliases the
 * cloud drops, an unchanged second run, and what requiredReady demands.
 */
#include "align/run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "align/client.hpp"
#include "align/sync.hpp"
#include "base/strings.hpp"
#include "fixture.hpp"
#include "pages/embedded.hpp"
#include "platform/fs.hpp"

namespace corvane::testsupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reports whether the embedded page set holds the home page; tests that need it skip when the
// pages were not built in.
bool builtInPages() { return pages::embeddedExists("static/pages/lumora.html"); }

// Maps each regular file under dir, by full path, to its fileIdentity pair. Two snapshots compare
// equal only if no file was added, removed or given a different pair, so a rewrite that changes
// the pair shows up.
std::map<std::string, std::pair<ino_t, int64_t>> cacheFiles(const fs::path& dir) {
  std::map<std::string, std::pair<ino_t, int64_t>> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = fileIdentity(e.path().string());
  return out;
}

// Each case gives the run kind, the fixture setup, the whole expected AlignView and how many
// failure lines the run must log.
TEST(AlignRun, each_outcome_ends_in_its_state) {
  if (!builtInPages()) GTEST_SKIP() << "pages not built";
  struct Case {
    const char* name;
    bool launch;
    std::function<void(AlignFixture&)> setup;
    // Brace-initialised in field order phase, done, total, label, message, offline, finished,
    // partial, ready, hostNewer, the same order statusJSON prints.
    align::AlignView want;
    size_t logged;
  } cases[] = {
      {"launch, no manifest, ready",
       true,
       [](AlignFixture& t) {
         // With the classroom already cached, a 503 on the manifest leaves the run offline but
         // ready; an offline finish always shows 1 of 1.
         t.cacheClassroom();
         t.up->on("/lumora/desktop/manifest", Answer::reply(503));
       },
       {"offline", 1, 1, "这次没能连上云端", "这次没能连上云端，将使用本机上一次保存的课堂内容。", true, true, false,
        true, false},
       0},
      {"launch, no manifest, not ready",
       true,
       [](AlignFixture& t) { t.up->on("/lumora/desktop/manifest", Answer::reply(404)); },
       {"offline", 1, 1, "这次没能连上云端", "这次没能连上云端，课堂内容还不齐。请联网后再打开，先不要进入课堂。", true,
        true, true, false, false},
       0},
      {"launch, not ready",
       true,
       [](AlignFixture& t) {
         // The home page lacks the game picture, so even with both images present the run reaches
         // the cloud for 4 of 4 jobs yet ends not ready, with one logged failure.
         t.sync.page("/", htmlPage("a game page without its picture"));
         t.sync.asset("/assets/neon3d-landscape.png", pngBytes('L'));
         t.sync.asset("/assets/neon3d-figures.png", pngBytes('F'));
         t.up->on("/api/categories", Answer::json(kCategories));
       },
       {"ready", 4, 4, "云端对齐没有完成", "vivu的画面或课堂数据还没有到本机，先不要进入课堂。", false, true, true,
        false, false},
       1},
      {"launch, ready, some failed",
       true,
       [](AlignFixture& t) {
         // An extra listed page gets a digest its bytes cannot match, as in the wrong-digest case
         // of the sync tests. It fails and is logged while the required content stays ready: 5
         // jobs instead of 4, partial and ready.
         t.serveClassroom();
         t.sync.page("/lumora/extra", htmlPage("extra"));
         t.sync.statDigest("/lumora/extra", std::string(64, '0'));
       },
       {"ready", 5, 5, "还有几项没有对齐", "有几项没有对齐成功。必需的画面已经在本机，其余仍用已有内容。", false, true,
        true, true, false},
       1},
      {"launch, ready, none failed",
       true,
       [](AlignFixture& t) { t.serveClassroom(); },
       {"ready", 4, 4, "课堂内容已经对齐", "", false, true, false, true, false},
       0},
      {"data, not ready, some failed",
       false,
       [](AlignFixture& t) {
         // A data run has three jobs: categories, attendance data and preclass vocab. Here
         // attendance gets no answer, and with a login it is required, so the run is not ready.
         t.cacheClassroom();
         t.up->on("/api/categories", Answer::json(kCategories));
         t.up->on("/lumora/chuqin/api/preclass-vocab", Answer::json(kPreclass));
       },
       {"ready", 3, 3, "云端对齐没有完成", "出勤或词库有几项没有对齐成功，这些仍用本机已有内容。", false, true, true,
        false, false},
       1},
      {"data, not ready, none failed",
       false,
       [](AlignFixture& t) {
         t.cacheClassroom();
         t.up->on("/api/categories", Answer::json(kCategories));
         // The attendance answer succeeds yet the run still ends not ready with nothing logged.
         // This differs from the last case only by the empty class list, so that list does not
         // satisfy readiness.
         t.up->on("/lumora/chuqin/api/data", Answer::json(R"({"classes":[]})"));
         t.up->on("/lumora/chuqin/api/preclass-vocab", Answer::json(kPreclass));
       },
       {"ready", 3, 3, "云端对齐没有完成", "出勤或词库还没有到本机，先不要进入课堂。", false, true, true, false, false},
       0},
      {"data, ready, some failed",
       false,
       [](AlignFixture& t) {
         // Attendance and vocab are stored beforehand, so the unanswered vocab fetch fails but the
         // old copy stays in use: ready and partial.
         t.cacheClassroom();
         t.store("/lumora/chuqin/api/data", kAttendance);
         t.store("/lumora/chuqin/api/preclass-vocab", kPreclass);
         t.up->on("/api/categories", Answer::json(kCategories));
         t.up->on("/lumora/chuqin/api/data", Answer::json(kAttendance));
       },
       {"ready", 3, 3, "还有几项没有对齐", "出勤或词库有几项没有对齐成功，这些仍用本机已有内容。", false, true, true,
        true, false},
       1},
      {"data, ready, none failed",
       false,
       [](AlignFixture& t) {
         t.cacheClassroom();
         t.up->on("/api/categories", Answer::json(kCategories));
         t.up->on("/lumora/chuqin/api/data", Answer::json(kAttendance));
         t.up->on("/lumora/chuqin/api/preclass-vocab", Answer::json(kPreclass));
       },
       {"ready", 3, 3, "课堂内容已经对齐", "", false, true, false, true, false},
       0},
  };
  for (const auto& c : cases) {
    AlignFixture t;
    // Data runs need a login first; launch runs go without one.
    if (!c.launch) t.login();
    c.setup(t);
    if (c.launch)
      align::alignForLaunch(t.env());
    else
      align::alignDataOnly(t.env());
    // The JSON form of the status is printed on mismatch to show every field at once.
    EXPECT_EQ(t.status(), c.want) << c.name << ": " << align::statusJSON(t.status());
    auto lines = t.logLines();
    EXPECT_EQ(lines.size(), c.logged) << c.name;
    // Every logged line begins with the failure prefix followed directly by the path.
    for (const auto& l : lines) EXPECT_TRUE(l.starts_with("未能对齐 /")) << c.name << ": " << l;
    // Checked only for data runs and offline launches, since launch cases that reached the cloud
    // may write the file.
    if (!c.launch || c.want.offline) {
      EXPECT_FALSE(fs::exists(t.dir / "cache" / "manifest.json")) << c.name << ": only a reached launch run saves";
    }
  }
}

// Thirteen jobs all stall against a one-second context. The pool runs at most six at a time, so
// jobs 0 to 5 start, fail on the deadline and are logged. The other seven never start, yet they
// still count as failures and as steps.
TEST(AlignRun, a_pool_past_its_deadline_fails_the_running_jobs_and_skips_the_waiting_ones) {
  AlignFixture t;
  t.up->on("/api/slow/*", Answer::stall());
  std::vector<align::AlignJob> jobs;
  for (int i = 0; i < 13; ++i) jobs.push_back({"/api/slow/" + std::to_string(i), "l", "data"});
  // The status needs a started run with a total of 13 so the skipped jobs' steps can be seen to
  // reach 13.
  t.app->alignStatus.start("x");
  t.app->alignStatus.setTotal(13);
  auto client = align::newAlignClient(t.up->caFile());
  auto ctx = align::Context().withTimeout(1s);
  auto result = align::runAlignPool(t.env(), ctx, *client, jobs);

  EXPECT_EQ(result.failures, 13);
  EXPECT_TRUE(result.bodies.empty());
  auto lines = t.logLines();
  ASSERT_EQ(lines.size(), 6u) << "only the jobs that were running are logged";
  std::set<std::string> paths;
  for (const auto& l : lines) {
    // A full-width colon separates the path from the cause; the path is the text between the
    // prefix and that colon.
    auto sep = l.find("：");
    ASSERT_NE(sep, std::string::npos) << l;
    paths.insert(l.substr(std::string("未能对齐 ").size(), sep - std::string("未能对齐 ").size()));
    EXPECT_TRUE(icontains(l, "timed out") || contains(l, "deadline")) << l;
  }
  EXPECT_EQ(paths, (std::set<std::string>{"/api/slow/0", "/api/slow/1", "/api/slow/2", "/api/slow/3", "/api/slow/4",
                                          "/api/slow/5"}));
  // A slow handshake can keep a running job from arriving at all.
  EXPECT_LE(t.up->requestCount(), 6u) << "no job asks twice past the deadline, no waiting job asks at all";
  // Any request that did reach upstream must be for one of the six running jobs.
  for (const auto& r : t.up->requests()) EXPECT_TRUE(paths.contains(r.path)) << r.path;
  auto v = t.status();
  EXPECT_EQ(v.done, 13);
  EXPECT_EQ(v.total, 13);
}

// Each handler counts itself in and out under the mutex and holds for 150 ms, so overlapping
// requests raise running; peak keeps the most seen at once.
TEST(AlignRun, never_more_than_six_jobs_at_once_and_all_of_them_run) {
  AlignFixture t;
  std::mutex mu;
  int running = 0, peak = 0;
  t.up->on("/api/n/*", [&](httpd::Request&, httpd::ResponseWriter& w) {
    {
      std::lock_guard lock(mu);
      peak = std::max(peak, ++running);
    }
    std::this_thread::sleep_for(150ms);
    {
      std::lock_guard lock(mu);
      --running;
    }
    w.header().set("Content-Type", "application/json");
    w.send(200, "[1]");
  });
  std::vector<align::AlignJob> jobs;
  for (int i = 0; i < 20; ++i) jobs.push_back({"/api/n/" + std::to_string(i), "l", "data"});
  auto client = align::newAlignClient(t.up->caFile());
  auto result = align::runAlignPool(t.env(), align::Context().withTimeout(30s), *client, jobs);
  EXPECT_EQ(result.failures, 0);
  // Twenty jobs of 150 ms each fill every slot, so the peak must be exactly six, not merely at
  // most six.
  EXPECT_EQ(peak, 6);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(t.cached("/api/n/" + std::to_string(i)), "[1]");
}

// The gallery page names atlas.png twice, once with ?v=2. Both name the same file, so only one
// extra job is added to the planned ones.
TEST(AlignRun, images_named_by_pages_run_as_extra_jobs) {
  AlignFixture t;
  t.serveClassroom();
  t.sync.page("/lumora/gallery/", htmlPage("<img src=/assets/atlas.png><img src=/assets/atlas.png?v=2>"));
  t.sync.file("/assets/atlas.png", pngBytes('A'));
  // Version 1.5.0 is past the running version, so hostNewer is set and the host record is kept on
  // the status.
  t.sync.hostJSON(R"({"version":"1.5.0","url":"https://h/setup.exe","sha256":"ab","bytes":7})");
  align::alignForLaunch(t.env());
  auto v = t.status();
  EXPECT_EQ(v.total, 6) << "five planned jobs and one image found in a page";
  EXPECT_EQ(v.done, 6);
  EXPECT_EQ(t.cached("/assets/atlas.png"), pngBytes('A'));
  EXPECT_TRUE(v.hostNewer);
  ASSERT_NE(t.app->alignStatus.host(), nullptr);
  EXPECT_EQ(t.app->alignStatus.host()->version, "1.5.0");
  ASSERT_NE(t.app->catalog->manifest(), nullptr);
  EXPECT_EQ(t.app->catalog->manifest()->pages->size(), 2u);
}

// The page is cached under both /lumora/old/ and /lumora/old. Once the cloud drops /lumora/old/
// from its list, only that alias's file goes, and the saved manifest no longer names it.
TEST(AlignRun, paths_the_cloud_no_longer_lists_lose_their_own_cache_file) {
  AlignFixture t;
  t.serveClassroom();
  t.sync.page("/lumora/old/", htmlPage("old"));
  align::alignForLaunch(t.env());
  ASSERT_TRUE(t.cached("/lumora/old/"));
  ASSERT_TRUE(t.cached("/lumora/old"));

  t.sync.remove("/lumora/old/");
  align::alignForLaunch(t.env());
  EXPECT_FALSE(t.cached("/lumora/old/"));
  EXPECT_TRUE(t.cached("/lumora/old")) << "the other alias stays";
  auto saved = platform::readFile((t.dir / "cache" / "manifest.json").string());
  ASSERT_TRUE(saved.ok());
  EXPECT_FALSE(contains(*saved, "/lumora/old/"));
  // The root page is still listed in the saved manifest, written with a space after the colon.
  EXPECT_TRUE(contains(*saved, "\"path\": \"/\"")) << *saved;
}

// Five pages and an image are added on top of the classroom. After a full first run, the second
// must only stat, download nothing and leave every cache file's identity unchanged.
TEST(AlignRun, a_second_run_with_nothing_changed_downloads_and_rewrites_nothing) {
  if (!builtInPages()) GTEST_SKIP() << "pages not built";
  AlignFixture t;
  t.serveClassroom();
  for (int i = 0; i < 5; ++i) t.sync.page("/lumora/p" + std::to_string(i) + "/", htmlPage("p" + std::to_string(i)));
  t.sync.asset("/assets/atlas.png", pngBytes('A'));
  align::alignForLaunch(t.env());
  ASSERT_EQ(t.status().label, "课堂内容已经对齐");
  auto before = cacheFiles(t.dir / "cache");
  // Guards against a vacuous comparison of a near-empty cache.
  ASSERT_GT(before.size(), 10u);

  t.up->clearRequests();
  align::alignForLaunch(t.env());
  EXPECT_EQ(t.status().label, "课堂内容已经对齐");
  EXPECT_EQ(t.sync.contentRequests(), 0u);
  EXPECT_EQ(t.sync.statRequests(), 9u) << "every file but the word categories, which are fetched directly";
  EXPECT_EQ(cacheFiles(t.dir / "cache"), before);
}

// One stat answer is delayed 5 s against a 1.5 s launch deadline. The run must return within 4 s,
// log only that page, still save the manifest and end ready but partial.
TEST(AlignRun, answers_slower_than_the_deadline_fail_and_the_local_steps_still_run) {
  if (!builtInPages()) GTEST_SKIP() << "pages not built";
  AlignFixture t;
  t.serveClassroom();
  t.sync.page("/lumora/slow", htmlPage("slow"));
  t.up->on(SyncService::statTarget("/lumora/slow"), Answer::json(t.sync.statJSON("/lumora/slow")).after(5s));
  // launchDeadline is read from the env, so it must be set before the run starts.
  t.env().launchDeadline = 1500ms;
  auto t0 = align::SteadyClock::now();
  align::alignForLaunch(t.env());
  EXPECT_LT(align::SteadyClock::now() - t0, 4s);
  auto v = t.status();
  EXPECT_TRUE(v.finished);
  EXPECT_TRUE(v.ready);
  EXPECT_TRUE(v.partial);
  EXPECT_EQ(v.label, "还有几项没有对齐");
  auto lines = t.logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("未能对齐 /lumora/slow：")) << lines[0];
  EXPECT_TRUE(fs::exists(t.dir / "cache" / "manifest.json"));
  EXPECT_FALSE(t.cached("/lumora/slow"));
}

// A manifest with an empty page list counts as an unreachable cloud, even though it lists an
// asset. The run goes offline after that single request and leaves the saved manifest and the
// cached pages untouched.
TEST(AlignRun, a_manifest_without_pages_counts_as_no_connection) {
  AlignFixture t;
  t.serveClassroom();
  t.sync.page("/lumora/kept/", htmlPage("kept"));
  align::alignForLaunch(t.env());
  auto manifestFile = (t.dir / "cache" / "manifest.json").string();
  // Identity taken after the first run, to show the second run does not rewrite the file.
  auto before = fileIdentity(manifestFile);
  t.up->clearRequests();
  t.up->on("/lumora/desktop/manifest", Answer::json(R"({"pages":[],"assets":[{"path":"/assets/a.png"}]})"));
  align::alignForLaunch(t.env());
  EXPECT_EQ(t.status().phase, "offline");
  EXPECT_EQ(t.up->requestCount(), 1u) << "nothing but the manifest is asked";
  EXPECT_EQ(fileIdentity(manifestFile), before);
  EXPECT_TRUE(t.cached("/lumora/kept/"));
}

// Without a login, requiredReady needs the home page and categories, and the two game images come
// from the embedded copies. After login, attendance data and preclass vocab are needed too. A
// cached /lumora page lacking the product name turns it false again.
TEST(AlignRun, the_game_images_count_as_present_with_an_empty_cache) {
  if (!builtInPages() || !pages::embeddedExists("static/assets/neon3d-landscape.png")) GTEST_SKIP();
  AlignFixture t;
  EXPECT_FALSE(align::requiredReady(t.env()));
  t.store("/", gamePage());
  t.store("/api/categories", kCategories);
  EXPECT_TRUE(align::requiredReady(t.env())) << "home and images are carried by the program";
  t.login();
  EXPECT_FALSE(align::requiredReady(t.env())) << "with a login the attendance data is required";
  t.store("/lumora/chuqin/api/data", kAttendance);
  t.store("/lumora/chuqin/api/preclass-vocab", "[]");
  EXPECT_TRUE(align::requiredReady(t.env()));
  t.store("/lumora", htmlPage("a cached home without the product name"));
  EXPECT_FALSE(align::requiredReady(t.env()));
}

}  // namespace
}  // namespace corvane::testsupport
