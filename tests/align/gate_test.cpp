/*
 * Tests the launch gate, which holds classroom pages until an alignment run finishes ready, and
 * the rule for when a data run is due after a login. It also covers the router's redirects to the
 * align page, the retry route, and the status JSON route. Each test builds its own AlignFixture,
 * so the status, the session and the fake upstream start fresh. The concurrency test repeats five
 * rounds to check that simultaneous home-page requests claim the due data run once.
 */
#include "align/gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "align/run.hpp"
#include "base/strings.hpp"
#include "fixture.hpp"
#include "pages/embedded.hpp"

namespace corvane::testsupport {
namespace {

using namespace std::chrono_literals;

// Finishes a run as online and ready: the first flag is the offline one and the third the ready
// one, as the state table below uses them.
void finishReady(align::AlignStatus& s) { s.finish(false, false, true, "", nullptr); }

// Polls until the condition holds; false after the timeout.
template <typename F>
bool eventually(F cond, std::chrono::milliseconds timeout = 10s) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (cond()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return cond();
}

// The states are entered one after another on the same status. Only a run that finished ready
// releases pages, whether it finished offline or online. Image and data paths, including any path
// with an "/api/" segment, are never held.
TEST(LaunchGate, holds_classroom_pages_until_a_run_finishes_ready) {
  AlignFixture t;
  t.app->holdUI = true;
  struct State {
    const char* name;
    std::function<void(align::AlignStatus&)> enter;
    bool holdsPages;
  } states[] = {
      {"new", [](align::AlignStatus&) {}, true},
      {"running", [](align::AlignStatus& s) { s.start("x"); }, true},
      {"finished online, not ready", [](align::AlignStatus& s) { s.finish(false, false, false, "", nullptr); }, true},
      {"finished offline, not ready", [](align::AlignStatus& s) { s.finish(true, false, false, "", nullptr); }, true},
      {"finished offline, ready", [](align::AlignStatus& s) { s.finish(true, false, true, "", nullptr); }, false},
      {"finished online, ready", finishReady, false},
  };
  // The root, the favicon and the align path with extra slashes are held along with classroom
  // pages.
  const char* pagesPaths[] = {"/lumora/", "/lumora", "/lumora/danci", "/favicon.ico", "/", "/align//"};
  const char* passing[] = {"/assets/neon3d-figures.png", "/assets/x", "/api/categories", "/lumora/chuqin/api/data",
                           "/x/api/y"};
  for (const auto& st : states) {
    st.enter(t.app->alignStatus);
    for (auto p : pagesPaths) EXPECT_EQ(align::shouldHold(t.env(), p), st.holdsPages) << st.name << " " << p;
    for (auto p : passing) EXPECT_FALSE(align::shouldHold(t.env(), p)) << st.name << " " << p;
  }
  t.app->alignStatus.start("x");
  t.app->holdUI = false;
  EXPECT_FALSE(align::shouldHold(t.env(), "/lumora/")) << "without the gate nothing is held";
}

// A data run is due only when all four hold: the run finished, data was marked due, a session is
// saved, and the gate is on. Even then it applies only to "/lumora/" or "/lumora".
TEST(LaunchGate, a_data_run_is_due_only_for_the_home_page_after_a_login_and_a_finished_run) {
  AlignFixture t;
  t.app->holdUI = true;
  struct Case {
    const char* name;
    bool finished, due, login, hold;
    const char* path;
    bool want;
  } cases[] = {
      {"all conditions", true, true, true, true, "/lumora/", true},
      {"bare home", true, true, true, true, "/lumora", true},
      {"another page", true, true, true, true, "/lumora/index", false},
      {"not due", true, false, true, true, "/lumora/", false},
      {"no login", true, true, false, true, "/lumora/", false},
      {"run on", false, true, true, true, "/lumora/", false},
      {"gate off", true, true, true, false, "/lumora/", false},
  };
  for (const auto& c : cases) {
    align::AlignStatus& s = t.app->alignStatus;
    (void)s.claimDataRun();  // clears what the case before left due
    s.start("x");
    if (c.finished) finishReady(s);
    if (c.due) s.markDataDue();
    if (c.login)
      t.login();
    else
      t.app->sess->clear();
    t.app->holdUI = c.hold;
    EXPECT_EQ(align::shouldAlignData(t.env(), c.path), c.want) << c.name;
  }
}

// While a run is on, held pages get a 302 to "/align/". The data route is still served from
// upstream, an embedded image is served when it was built in, and the status route reports the
// running phase.
TEST(LaunchGate, the_router_redirects_held_pages_and_lets_images_data_and_its_own_routes_pass) {
  AlignFixture t;
  t.app->holdUI = true;
  t.app->alignStatus.start("正在与云端对齐…");
  t.up->on("/api/categories", Answer::json(kCategories));
  for (std::string path : {"/lumora/", "/favicon.ico", "/lumora/danci"}) {
    auto r = t.get(path);
    EXPECT_EQ(r.status, 302) << path;
    EXPECT_EQ(r.headers.get("Location"), "/align/") << path;
  }
  EXPECT_EQ(t.get("/api/categories").body, kCategories);
  if (pages::embeddedExists("static/assets/neon3d-figures.png")) {
    EXPECT_EQ(t.get("/assets/neon3d-figures.png").status, 200);
  }
  auto st = t.get("/lumora/desktop/align");
  EXPECT_EQ(st.status, 200);
  EXPECT_TRUE(st.body.starts_with(R"({"phase":"running",)")) << st.body;
}

// The upstream data answers are delayed by 600 ms so the run is still on when it is checked. The
// login's Set-Cookie is saved and marks data due. The first home request redirects to the data
// phase and takes the due mark. Later home requests go to "/align/" until the run finishes ready,
// and then the page is served.
TEST(LaunchGate, a_login_then_the_home_page_starts_one_data_run) {
  if (!pages::embeddedExists("static/pages/lumora.html")) GTEST_SKIP() << "pages not built";
  AlignFixture t;
  t.app->holdUI = true;
  t.cacheClassroom();
  finishReady(t.app->alignStatus);
  t.up->on("/api/categories", Answer::json(kCategories).after(600ms));
  t.up->on("/lumora/chuqin/api/data", Answer::json(kAttendance).after(600ms));
  t.up->on("/lumora/chuqin/api/preclass-vocab", Answer::json(kPreclass).after(600ms));
  t.up->on("POST /lumora/api/login", Answer::reply(302, "")
                                         .header("Location", "/lumora/")
                                         .header("Set-Cookie", "lumora_session=" + freshSessionValue() + "; Path=/"));
  ASSERT_EQ(t.request("POST", "/lumora/api/login", {}, "password=1").status, 302);
  ASSERT_TRUE(t.needData());

  auto r = t.get("/lumora/");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.headers.get("Location"), "/align/?phase=data");
  auto v = t.status();
  EXPECT_EQ(v.phase, "running");
  EXPECT_FALSE(v.finished);
  // The total may still be 0 if the background run has not yet counted its three jobs.
  EXPECT_TRUE(v.total == 0 || v.total == 3) << v.total;
  EXPECT_FALSE(t.needData());
  EXPECT_TRUE(eventually([&] { return t.status().total == 3; }));
  EXPECT_EQ(t.get("/lumora/").headers.get("Location"), "/align/") << "held while the data run is on";

  ASSERT_TRUE(eventually([&] { return t.status().finished; }));
  EXPECT_TRUE(t.status().ready) << align::statusJSON(t.status());
  EXPECT_EQ(t.get("/lumora/").status, 200);
  EXPECT_EQ(t.up->requestsTo("/lumora/chuqin/api/data").size(), 1u);
}

// In each of five rounds, eight threads are released together onto the home page. All get a 302,
// and at least one gets the data-phase redirect. Upstream sees each data route once, so the due
// mark is claimed by only one request.
TEST(LaunchGate, simultaneous_home_page_requests_start_one_data_run) {
  if (!pages::embeddedExists("static/pages/lumora.html")) GTEST_SKIP() << "pages not built";
  for (int round = 0; round < 5; ++round) {
    AlignFixture t;
    t.app->holdUI = true;
    t.cacheClassroom();
    t.login();
    t.up->on("/api/categories", Answer::json(kCategories).after(300ms));
    t.up->on("/lumora/chuqin/api/data", Answer::json(kAttendance).after(300ms));
    t.up->on("/lumora/chuqin/api/preclass-vocab", Answer::json(kPreclass).after(300ms));
    finishReady(t.app->alignStatus);
    t.app->alignStatus.markDataDue();

    std::atomic<bool> go{false};
    std::atomic<int> toData{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        auto r = t.get("/lumora/");
        EXPECT_EQ(r.status, 302);
        if (r.headers.get("Location") == "/align/?phase=data") ++toData;
      });
    go = true;
    for (auto& th : threads) th.join();
    // Waiting for background tasks lets the single data run finish before its upstream requests
    // are counted.
    t.app->tasks.wait();
    EXPECT_GE(toData.load(), 1);
    EXPECT_EQ(t.up->requestsTo("/api/categories").size(), 1u) << "round " << round;
    EXPECT_EQ(t.up->requestsTo("/lumora/chuqin/api/data").size(), 1u) << "round " << round;
  }
}

// A GET answers ok but starts nothing: after 100 ms the phase is still empty and no request has
// been sent. A POST answers within 350 ms although the manifest takes 400 ms. Its run then gets
// 503 twice, one retry, and ends offline.
TEST(LaunchGate, retry_starts_a_launch_run_only_on_post_and_answers_at_once) {
  AlignFixture t;
  t.up->on("/lumora/desktop/manifest", Answer::reply(503).after(400ms));
  auto get = t.get("/lumora/desktop/align-retry");
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.body, "{\"ok\":true}");
  EXPECT_EQ(get.headers.get("Content-Type"), "application/json; charset=utf-8");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(t.status().phase, "");
  EXPECT_EQ(t.up->requestCount(), 0u);

  auto t0 = std::chrono::steady_clock::now();
  auto post = t.request("POST", "/lumora/desktop/align-retry");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 350ms) << "the answer does not wait for the run";
  EXPECT_EQ(post.body, "{\"ok\":true}");
  ASSERT_TRUE(t.up->waitForRequests(1));
  t.app->tasks.wait();
  EXPECT_EQ(t.status().phase, "offline");
  EXPECT_EQ(t.up->requestsTo("/lumora/desktop/manifest").size(), 2u);
}

// The JSON field order is fixed and compared exactly. The method and the query do not change it,
// and the answer is never cached.
TEST(AlignStatusRoute, any_method_and_query_get_the_same_json) {
  AlignFixture t;
  t.app->holdUI = true;
  t.app->alignStatus.start("正在对齐：vivu");
  t.app->alignStatus.setTotal(12);
  t.app->alignStatus.step();
  std::string want = R"({"phase":"running","done":1,"total":12,"label":"正在对齐：vivu","message":"","offline":false,)"
                     R"("finished":false,"partial":false,"ready":false,"hostNewer":false})";
  for (auto [method, target] : {std::pair{"GET", "/lumora/desktop/align"}, {"POST", "/lumora/desktop/align?x=1"}}) {
    auto r = t.request(method, target);
    EXPECT_EQ(r.status, 200) << method;
    EXPECT_EQ(r.body, want) << method;
    EXPECT_EQ(r.headers.get("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.headers.get("Cache-Control"), "no-store");
  }
}

}  // namespace
}  // namespace corvane::testsupport
