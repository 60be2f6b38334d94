/*
 * Tests the cache-first serving layer. Requests go through the fixture to the local server, which
 * answers some targets from the cache and passes the rest to the upstream proxy. Local answers
 * carry X-Lumora-Cache set to local, and counts of upstream requests show which path was taken.
 * Cases cover the three JSON interfaces, the root page and its rewriting, images with queries, the
 * late download of a missing image after a run, and suffix-less images listed in the catalog
 * manifest.
 */
#include "align/serve.hpp"

#include <gtest/gtest.h>

#include "base/strings.hpp"
#include "fixture.hpp"

namespace corvane::testsupport {
namespace {

TEST(CacheFirst, the_three_interfaces_answer_from_the_cache_online_and_offline) {
  AlignFixture t;
  // Upstream answers every path with a marker body, so any proxied answer can be recognised.
  t.up->on("/*", Answer::json(R"({"from":"upstream"})"));
  t.store("/api/categories", kCategories);
  t.store("/lumora/chuqin/api/data", kAttendance);
  t.store("/lumora/chuqin/api/preclass-vocab", kPreclass);
  struct Case {
    std::string method, target, body;
  } cases[] = {
      {"GET", "/api/categories", kCategories},
      {"GET", "/api/categories?page=2", kCategories},
      {"HEAD", "/api/categories", ""},
      {"GET", "/lumora/chuqin/api/data", kAttendance},
      {"GET", "/lumora/chuqin/api/preclass-vocab", kPreclass},
  };
  // The same cases run first with upstream up and then with it stopped; the cached answers must
  // not differ.
  for (bool online : {true, false}) {
    if (!online) t.up->stop();
    for (const auto& c : cases) {
      auto r = t.request(c.method, c.target);
      EXPECT_EQ(r.status, 200) << c.target;
      EXPECT_EQ(r.body, c.body) << c.target;
      EXPECT_EQ(r.headers.get("Content-Type"), "application/json; charset=utf-8");
      EXPECT_EQ(r.headers.get("Cache-Control"), "no-store");
      EXPECT_EQ(r.headers.get("X-Lumora-Cache"), "local");
    }
  }
  // None of the ten requests, online or offline, reached upstream.
  EXPECT_EQ(t.up->requestCount(), 0u);
}

// Three requests are proxied instead: a POST, an attendance cache that holds HTML instead of JSON,
// and an interface outside the three. Each reaches upstream once and returns the upstream body.
TEST(CacheFirst, other_methods_other_interfaces_and_html_copies_go_to_the_proxy) {
  AlignFixture t;
  t.up->on("/*", Answer::json(R"({"from":"upstream"})"));
  t.store("/api/categories", kCategories);
  t.store("/lumora/chuqin/api/data", htmlPage("login"));
  t.store("/lumora/api/me", R"({"me":1})");
  for (auto [method, path] :
       {std::pair{"POST", "/api/categories"}, {"GET", "/lumora/chuqin/api/data"}, {"GET", "/lumora/api/me"}}) {
    t.up->clearRequests();
    auto r = t.request(method, path, {}, method == std::string("POST") ? "{}" : "");
    EXPECT_EQ(r.body, R"({"from":"upstream"})") << method << " " << path;
    EXPECT_EQ(t.up->requestsTo(path).size(), 1u) << method << " " << path;
  }
}

// /?v=3d has its own cached copy, while any other query or method on / falls back to the plain /
// copy. Every answer is rewritten on the way out, and absolute links to the upstream origin become
// relative. The stored file keeps its downloaded bytes.
TEST(CacheFirst, the_root_page_is_served_rewritten_from_its_own_copy_or_the_plain_one) {
  AlignFixture t;
  t.up->on("/*", Answer::html(htmlPage("upstream")));
  std::string link = "<a href=\"" + t.up->origin() + "/lumora/x\">x</a>";
  t.store("/?v=3d", gamePage("three-d " + link));
  t.store("/", gamePage("plain"));
  struct Case {
    std::string method, target, marker;
  } cases[] = {
      {"GET", "/?v=3d", "three-d"},
      {"GET", "/?v=9", "plain"},
      {"GET", "/", "plain"},
      {"POST", "/", "plain"},
  };
  for (const auto& c : cases) {
    auto r = t.request(c.method, c.target);
    EXPECT_EQ(r.status, 200) << c.target;
    EXPECT_TRUE(contains(r.body, c.marker)) << c.target;
    EXPECT_EQ(r.headers.get("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(r.headers.get("X-Lumora-Cache"), "local");
    EXPECT_TRUE(contains(r.body, "lumora-fit-text")) << "rewritten on the way out";
  }
  auto three = t.get("/?v=3d");
  EXPECT_TRUE(contains(three.body, "<a href=\"/lumora/x\">")) << three.body;
  EXPECT_EQ(t.cached("/?v=3d"), gamePage("three-d " + link)) << "the file stays as downloaded";
  EXPECT_EQ(t.up->requestCount(), 0u);

  // Once neither copy holds the game page, the root request is proxied instead.
  t.store("/", htmlPage("a root page without the game picture"));
  t.store("/?v=3d", htmlPage("neither"));
  EXPECT_TRUE(contains(t.get("/").body, "upstream"));
}

// The query is ignored when looking an image up in the cache, and HEAD gets the image headers with
// an empty body.
TEST(CacheFirst, images_answer_from_the_cache_with_the_query_ignored) {
  AlignFixture t;
  t.store("/assets/x.png", pngBytes('X'));
  auto head = t.request("HEAD", "/assets/x.png");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.headers.get("Content-Type"), "image/png");
  EXPECT_EQ(head.headers.get("X-Lumora-Cache"), "local");
  auto get = t.get("/assets/x.png?v=2");
  EXPECT_EQ(get.body, pngBytes('X'));
  EXPECT_EQ(t.up->requestCount(), 0u);
}

// While a run is on, a missing image goes to the proxy with no stat request. After finish, it is
// fetched through the sync service, stored, and from then on served locally with no upstream
// traffic.
TEST(CacheFirst, a_missing_image_is_downloaded_once_only_after_a_run_has_finished) {
  AlignFixture t;
  t.sync.file("/assets/y.png", pngBytes('Y'));
  t.app->alignStatus.start("x");
  auto during = t.get("/assets/y.png");
  EXPECT_NE(during.headers.get("X-Lumora-Cache"), "local");
  EXPECT_EQ(t.sync.statRequests(), 0u) << "no download while a run is on";
  EXPECT_FALSE(t.cached("/assets/y.png"));

  // This finish marks the run offline and not ready; the download is still allowed once the run is
  // over.
  t.app->alignStatus.finish(true, false, false, "", nullptr);
  auto after = t.get("/assets/y.png");
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.body, pngBytes('Y'));
  EXPECT_EQ(after.headers.get("X-Lumora-Cache"), "local");
  EXPECT_EQ(t.cached("/assets/y.png"), pngBytes('Y'));

  t.up->clearRequests();
  EXPECT_EQ(t.get("/assets/y.png").body, pngBytes('Y'));
  EXPECT_EQ(t.up->requestCount(), 0u);
}

// A manifest listing /assets/neon3d-sky lets the catalog step serve that suffix-less file with its
// own long-lived cache headers and no X-Lumora-Cache header. The unlisted file is proxied instead.
TEST(CacheFirst, a_listed_image_without_suffix_is_served_by_the_catalog_step) {
  AlignFixture t;
  cache::WorkManifest m;
  m.pages = std::vector<cache::ManifestFile>{{"/", false, "", 0}};
  m.assets = std::vector<cache::ManifestFile>{{"/assets/neon3d-sky", false, "", 0}};
  t.app->catalog->setManifest(std::make_shared<cache::WorkManifest>(m));
  t.store("/assets/neon3d-sky", pngBytes('S'));
  t.store("/assets/neon3d-unlisted", pngBytes('U'));
  auto r = t.get("/assets/neon3d-sky");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, pngBytes('S'));
  EXPECT_EQ(r.headers.get("Cache-Control"), "public, max-age=86400");
  EXPECT_EQ(r.headers.get("X-Content-Type-Options"), "nosniff");
  EXPECT_FALSE(r.headers.has("X-Lumora-Cache"));
  EXPECT_EQ(t.up->requestCount(), 0u);
  t.get("/assets/neon3d-unlisted");
  EXPECT_EQ(t.up->requestsTo("/assets/neon3d-unlisted").size(), 1u) << "an unlisted one goes on to the proxy";
}

}  // namespace
}  // namespace corvane::testsupport
