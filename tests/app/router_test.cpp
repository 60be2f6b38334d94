/*
 * Checks what the router decides before any proxying or instead of it: which Host headers and
 * cross-site writes are refused, and which paths are answered locally (the favicon, embedded
 * images, built-in pages, manifest-listed pages, the alignment page) or sent to the fake upstream.
 * Upstream request counts show whether a request was stopped locally. Tests that need files
 * compiled into the binary skip themselves when those files are absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/harness.hpp"
#include "base/strings.hpp"
#include "pages/embedded.hpp"

namespace corvane::testsupport {
namespace {

namespace fs = std::filesystem;

TEST(Admission, only_this_listener_is_a_valid_host) {
  Workbench wb;
  wb.up->on("/lumora/x", Answer::reply(200, "ok"));
  std::string p = std::to_string(wb.port);
  struct Case {
    std::string host;
    int want;
  } cases[] = {
      {"127.0.0.1:" + p, 200},
      {"localhost:" + p, 200},
      {"LOCALHOST:" + p, 200},
      {"[::1]:" + p, 200},
      {"evil.example:" + p, 403},
      {"127.0.0.1", 403},
      {"127.0.0.1:1" + p, 403},
      {"127.0.0.1.evil.example:" + p, 403},
  };
  for (const auto& c : cases) EXPECT_EQ(wb.get("/lumora/x", hdrs({{"Host", c.host}})).status, c.want) << c.host;
  // Four cases are admitted, so exactly four requests must reach the upstream.
  EXPECT_EQ(wb.up->requestsTo("/lumora/x").size(), 4u) << "a refused request reached the upstream";
}

TEST(Admission, state_changing_requests_from_other_sites_are_refused) {
  Workbench wb;
  wb.up->on("/lumora/chuqin/api/data", Answer::json(R"({"revision":1})"));
  std::string self = wb.base();
  struct Case {
    const char* name;
    std::string method;
    Headers headers;
    int want;
  } cases[] = {
      {"same origin post", "POST", hdrs({{"Origin", self}, {"Sec-Fetch-Site", "same-origin"}}), 200},
      {"post without origin", "POST", {}, 200},
      {"foreign origin post", "POST", hdrs({{"Origin", "http://127.0.0.1:9999"}}), 403},
      {"null origin post", "POST", hdrs({{"Origin", "null"}}), 403},
      {"cross-site fetch", "PUT", hdrs({{"Sec-Fetch-Site", "cross-site"}}), 403},
      {"same-site fetch", "DELETE", hdrs({{"Sec-Fetch-Site", "same-site"}}), 403},
      {"foreign origin read", "GET", hdrs({{"Origin", "http://evil.example"}}), 200},
  };
  size_t forwarded = 0;
  for (const auto& c : cases) {
    auto r = wb.request(c.method, "/lumora/chuqin/api/data", c.headers, "{}");
    EXPECT_EQ(r.status, c.want) << c.name;
    // A refusal carries no CORS allow header.
    if (c.want == 403) {
      EXPECT_FALSE(r.headers.has("Access-Control-Allow-Origin"));
    } else if (c.method != "GET") {
      ++forwarded;  // the saved data answers a later GET from the cache
    }
  }
  // Only forwarded writes reach the upstream; the admitted GET is answered from the cache that an
  // earlier POST filled.
  EXPECT_EQ(wb.up->requestsTo("/lumora/chuqin/api/data").size(), forwarded);
  // A desktop control path follows the same origin rule even though it is never proxied.
  auto retry = wb.request("POST", "/lumora/desktop/align-retry", hdrs({{"Origin", "http://evil.example"}}));
  EXPECT_EQ(retry.status, 403);
}

TEST(Router, favicon_and_api_paths_take_their_steps) {
  Workbench wb;
  // The catch-all route answers every upstream path, so any forwarded request succeeds with the
  // body upstream.
  wb.up->on("/*", Answer::reply(200, "upstream"));
  struct Case {
    std::string path;
    int status;
    bool upstream;
  } cases[] = {
      {"/favicon.ico", 204, false},
      {"/favicon.ico/", 200, true},
      {"/lumora/api", 200, true},
      {"/api/categories", 200, true},
      {"/assets/%2E%2E/x.png", 502, true},  // refused name: proxied; plain text fails the image check
      {"/assets/", 200, true},
      {"/lumora/nosuchpage", 200, true},
  };
  // Only the exact /favicon.ico is answered locally with 204; the same name with a trailing slash
  // is proxied like any other path.
  for (const auto& c : cases) {
    // The recorded requests are cleared for each case, so the count covers only the path under
    // test.
    wb.up->clearRequests();
    auto r = wb.get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(wb.up->requestCount() > 0, c.upstream) << c.path;
  }
}

TEST(Router, embedded_images_answer_with_their_bundle_headers) {
  const std::string name = "/assets/neon3d-figures.png";
  if (!pages::embeddedExists("static" + name)) GTEST_SKIP() << "image not built into this binary";
  Workbench wb;
  for (std::string method : {"GET", "HEAD"}) {
    auto r = wb.request(method, name);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers.get("Content-Type"), "image/png");
    // Bundled images carry a one-day public cache header, unlike the no-store used for pages.
    EXPECT_EQ(r.headers.get("Cache-Control"), "public, max-age=86400");
    EXPECT_EQ(r.headers.get("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r.headers.get("X-Lumora-Cache"), "bundle");
    // HEAD gets the same headers as GET but an empty body.
    if (method == "HEAD") {
      EXPECT_EQ(r.body, "");
    } else {
      EXPECT_EQ(r.body, pages::readEmbedded("static" + name).value());
    }
  }
  // Neither request went to the upstream.
  EXPECT_EQ(wb.up->requestCount(), 0u);
}

TEST(Router, built_in_pages_need_the_login_except_the_home_page) {
  if (!pages::embeddedExists("static/pages/lumora-danci.html")) GTEST_SKIP() << "pages not built";
  Workbench wb;
  // The home page is served without a login and has the default upstream origin removed from it.
  auto home = wb.get("/lumora/");
  EXPECT_EQ(home.status, 200);
  EXPECT_EQ(home.headers.get("Cache-Control"), "no-store");
  EXPECT_TRUE(contains(home.body, "lumora-fit-text"));
  EXPECT_FALSE(contains(home.body, "https://classroom.zeltolumora.com")) << "the default origin must be removed too";
  for (std::string path : {"/lumora/danci", "/lumora/danci/"}) {
    auto r = wb.get(path);
    EXPECT_EQ(r.status, 302) << path;
    // Both forms redirect home with a next parameter that holds the query-escaped path with a
    // trailing slash.
    EXPECT_EQ(r.headers.get("Location"), "/lumora/?next=%2Flumora%2Fdanci%2F") << path;
  }
  // Once a valid session is saved, the same page loads.
  wb.app->sess->save(freshSessionValue());
  EXPECT_EQ(wb.get("/lumora/danci").status, 200);
}

TEST(Router, a_manifest_decides_which_pages_exist) {
  Workbench wb;
  cache::WorkManifest m;
  // The manifest lists only /lumora/ and /lumora/open, so /lumora/danci/ is treated as withdrawn.
  m.pages = std::vector<cache::ManifestFile>{{"/lumora/", false, "", 0}, {"/lumora/open", false, "", 0}};
  wb.app->catalog->setManifest(std::make_shared<cache::WorkManifest>(m));
  // The page comes from the cache, so it is served without any upstream request.
  ASSERT_TRUE(cache::storeCache((wb.dir / "cache").string(), "/lumora/open",
                                "<!doctype html><html><body>cached page</body></html>")
                  .ok());
  auto open = wb.get("/lumora/open");
  EXPECT_EQ(open.status, 200);
  EXPECT_TRUE(contains(open.body, "cached page"));
  EXPECT_TRUE(contains(open.body, "lumora-fit-text"));
  auto gone = wb.get("/lumora/danci/");
  // A page missing from the manifest gets a local 404 page rather than being proxied.
  EXPECT_EQ(gone.status, 404);
  EXPECT_TRUE(contains(gone.body, "这个板块已经从课堂里撤下。"));
  EXPECT_EQ(wb.up->requestCount(), 0u);
}

}  // namespace
}  // namespace corvane::testsupport

namespace corvane::testsupport {
namespace {

TEST(Router, the_alignment_page_and_host_update_answer_before_the_gate) {
  Workbench wb;
  // With the UI held, these paths must still answer directly instead of going through the gate.
  wb.app->holdUI = true;  // the classroom is held, as at start-up
  // A percent-encoded letter and an added query still reach the alignment page.
  for (std::string path : {"/align", "/align/", "/%61lign/", "/align/?phase=data"}) {
    auto r = wb.get(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_TRUE(contains(r.body, "/lumora/desktop/align")) << path;
  }
  auto doubled = wb.get("/align//");
  // A doubled trailing slash is redirected to the single-slash form.
  EXPECT_EQ(doubled.status, 302);
  EXPECT_EQ(doubled.headers.get("Location"), "/align/");
  auto update = wb.get("/lumora/desktop/host-update");
  // GET on host-update is refused with 405 and an empty body.
  EXPECT_EQ(update.status, 405);
  EXPECT_EQ(update.body, "");
  auto post = wb.request("POST", "/lumora/desktop/host-update");
  EXPECT_EQ(post.status, 409) << "no alignment has offered a host yet";
  EXPECT_EQ(post.body, "{\"ok\":false}");
}

}  // namespace
}  // namespace corvane::testsupport
