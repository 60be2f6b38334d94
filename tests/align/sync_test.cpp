/*
 * Tests runAlignJob, the single-job step of an align run, and the helpers validLocal, localImage
 * and storeAliases. ResourceSync mixes AlignFixture into a gtest fixture and runs one AlignJob
 * with a client built on the fake upstream's CA file and a default context. In manifest mode a job
 * stats the file through the sync service and checks its digest; in direct and data modes it
 * fetches the path itself. The cases cover alias storage, keeping a current copy, fallbacks,
 * retries, error texts, skips, the 30 MiB cap and embedded images.
 */
#include "align/sync.hpp"

#include <gtest/gtest.h>

#include "align/client.hpp"
#include "align/run.hpp"
#include "base/strings.hpp"
#include "cache/catalog.hpp"
#include "fixture.hpp"
#include "pages/embedded.hpp"

namespace corvane::testsupport {
namespace {

using align::AlignJob;

// Inheriting AlignFixture puts env, sync, up, store and cached in scope of each test body.
class ResourceSync : public ::testing::Test, public AlignFixture {
 protected:
  // Runs one job for path in the given mode, reusing the same client and context across calls
  // within a test.
  align::JobOutcome job(const std::string& path, std::string_view mode) {
    return align::runAlignJob(env(), ctx, *client, AlignJob{path, "l", std::string(mode)});
  }
  std::unique_ptr<platform::HttpClient> client = align::newAlignClient(up->caFile());
  align::Context ctx;
};

// A manifest job stores the page under both the slash and no-slash forms of its path and returns
// its bytes.
TEST_F(ResourceSync, a_listed_file_is_fetched_checked_and_stored_under_every_alias) {
  sync.page("/lumora/chuqin/", htmlPage("attendance"));
  auto out = job("/lumora/chuqin/", "manifest");
  ASSERT_FALSE(out.err) << out.err->text;
  EXPECT_EQ(out.bytes, htmlPage("attendance"));
  EXPECT_EQ(cached("/lumora/chuqin"), htmlPage("attendance"));
  EXPECT_EQ(cached("/lumora/chuqin/"), htmlPage("attendance"));
}

// The stored no-slash copy already matches, so no content is downloaded and the slash alias is
// filled from it.
TEST_F(ResourceSync, a_current_local_copy_is_kept_and_fills_a_missing_alias) {
  sync.page("/lumora/x/", htmlPage("same"));
  store("/lumora/x", htmlPage("same"));
  auto out = job("/lumora/x/", "manifest");
  ASSERT_FALSE(out.err) << out.err->text;
  EXPECT_EQ(sync.contentRequests(), 0u);
  EXPECT_EQ(cached("/lumora/x/"), htmlPage("same"));
}

// With no stat entry, the job falls back to a direct GET that carries the login cookie, and the
// result is stored under both aliases.
TEST_F(ResourceSync, a_stat_404_falls_back_to_the_direct_fetch) {
  up->on("/lumora/extra", Answer::html(htmlPage("direct copy")));
  login();
  auto out = job("/lumora/extra", "manifest");
  ASSERT_FALSE(out.err) << out.err->text;
  EXPECT_EQ(cached("/lumora/extra"), htmlPage("direct copy"));
  EXPECT_EQ(cached("/lumora/extra/"), htmlPage("direct copy"));
  auto direct = up->requestsTo("/lumora/extra");
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_TRUE(direct[0].headers.get("Cookie").starts_with("lumora_session=")) << "the direct fetch carries the login";
}

// The first stat answer, a 503, is retried, and the second answer succeeds, so two stat requests
// are made in all.
TEST_F(ResourceSync, a_503_then_a_200_is_as_good_as_a_first_200) {
  sync.page("/lumora/y", htmlPage("y"));
  up->on(SyncService::statTarget("/lumora/y"), {Answer::reply(503), Answer::json(sync.statJSON("/lumora/y"))});
  auto out = job("/lumora/y", "manifest");
  ASSERT_FALSE(out.err) << out.err->text;
  EXPECT_EQ(cached("/lumora/y"), htmlPage("y"));
  EXPECT_EQ(sync.statRequests(), 2u);
}

// Each failure gives its own error text and leaves a previously stored copy unchanged.
TEST_F(ResourceSync, failures_name_their_cause_and_leave_the_cache_alone) {
  struct Case {
    const char* name;
    std::string path;
    std::string mode;
    std::function<void(ResourceSync&)> setup;
    std::string error;
  } cases[] = {
      {"wrong digest", "/lumora/a", "manifest",
       [](ResourceSync& t) {
         t.sync.file("/lumora/a", htmlPage("new"));
         t.sync.statDigest("/lumora/a", std::string(64, '0'));
       },
       "下载内容和校验不一致"},
      {"login page instead of json", "/api/categories", "manifest",
       [](ResourceSync& t) { t.sync.file("/api/categories", htmlPage("login")); }, "下载到的不是完整图片或页面"},
      {"stat 500 twice", "/lumora/b", "manifest",
       [](ResourceSync& t) { t.up->on(SyncService::statTarget("/lumora/b"), Answer::reply(500)); }, "状态 500"},
      {"bad digest text", "/lumora/c", "manifest",
       [](ResourceSync& t) {
         t.sync.file("/lumora/c", htmlPage("c"));
         t.sync.statDigest("/lumora/c", "abc");
       },
       "缺少校验"},
      {"refused path", "/chengji/x", "manifest", [](ResourceSync&) {}, "路径不允许"},
      {"no cache name", "/lumora/../x", "direct", [](ResourceSync&) {}, "路径不允许"},
      {"direct 404", "/lumora/gone", "direct", [](ResourceSync&) {}, "下载失败"},
      {"direct 308", "/lumora/moved", "direct",
       [](ResourceSync& t) { t.up->on("/lumora/moved", Answer::reply(308).header("Location", "/x")); }, "下载失败"},
      {"direct html as json", "/lumora/chuqin/api/data", "data",
       [](ResourceSync& t) { t.up->on("/lumora/chuqin/api/data", Answer::html(htmlPage("login"))); },
       "下载到的不是完整图片或页面"},
  };
  for (auto& c : cases) {
    c.setup(*this);
    // Paths that cacheName rejects, such as one with .., have no file to pre-store or check.
    bool named = !cache::cacheName(c.path).empty();
    if (named) store(c.path, htmlPage("old"));
    auto out = job(c.path, c.mode);
    ASSERT_TRUE(out.err) << c.name;
    EXPECT_EQ(out.err->text, c.error) << c.name;
    if (named) {
      EXPECT_EQ(cached(c.path), htmlPage("old")) << c.name;
    }
  }
}

TEST_F(ResourceSync, a_redirect_or_401_on_the_direct_fetch_is_a_skip) {
  // 308 is not in this list; it fails as a download error in the previous test.
  for (int status : {301, 302, 303, 307, 401}) {
    std::string path = "/lumora/private" + std::to_string(status);
    up->on(path, Answer::reply(status).header("Location", "/lumora/?next=%2Flumora%2Fprivate"));
    auto out = job(path, "direct");
    ASSERT_TRUE(out.err) << status;
    EXPECT_TRUE(align::isSkip(*out.err)) << status << ": " << out.err->text;
    EXPECT_EQ(out.err->text, "skip");
  }
}

// A data job gets an answer the same length as the stored copy. The page keeps its local copy,
// while the two interfaces take the new bytes.
TEST_F(ResourceSync, the_direct_fetch_keeps_a_local_copy_of_the_declared_length_except_for_interfaces) {
  struct Case {
    std::string path;
    std::string before, after;  // same length, different bytes
    bool refreshed;
  } cases[] = {
      {"/lumora/page", htmlPage("version-1"), htmlPage("version-2"), false},
      {"/api/categories", R"({"categories":["a"]})", R"({"categories":["b"]})", true},
      {"/lumora/chuqin/api/preclass-vocab", R"({"words":["a"]})", R"({"words":["b"]})", true},
  };
  login();
  for (const auto& c : cases) {
    // Equal lengths are a precondition of the case; otherwise the kept copy would not show that
    // only length is compared.
    ASSERT_EQ(c.before.size(), c.after.size());
    store(c.path, c.before);
    up->on(c.path, Answer::reply(200, c.after, "application/octet-stream"));
    auto out = job(c.path, "data");
    ASSERT_FALSE(out.err) << c.path << ": " << out.err->text;
    EXPECT_EQ(cached(c.path), c.refreshed ? c.after : c.before) << c.path;
    EXPECT_EQ(out.bytes, c.refreshed ? c.after : c.before) << c.path;
  }
}

TEST_F(ResourceSync, a_direct_body_past_30_MiB_fails_and_nothing_is_stored) {
  // 30 MiB, that is 30 shifted left by 20.
  const size_t cap = 30u << 20;
  // The body is the cap plus four characters: two quotes and two brackets.
  std::string json = "[\"" + std::string(cap, 'w') + "\"]";  // past the cap
  up->on("/api/categories", Answer::json(json));
  store("/api/categories", kCategories);
  auto out = job("/api/categories", "data");
  ASSERT_TRUE(out.err);
  EXPECT_EQ(out.err->text, "下载到的不是完整图片或页面");
  EXPECT_EQ(cached("/api/categories"), kCategories);

  // Cap minus four plus the four wrapping characters is exactly the cap, which must be accepted,
  // so the limit is inclusive.
  std::string fits = "[\"" + std::string(cap - 4, 'w') + "\"]";  // exactly the cap
  ASSERT_EQ(fits.size(), cap);
  up->on("/api/categories", Answer::json(fits));
  auto ok = job("/api/categories", "data");
  ASSERT_FALSE(ok.err) << ok.err->text;
  EXPECT_EQ(cached("/api/categories")->size(), cap);
}

// validLocal and localImage return the embedded copy when nothing is cached. In localImage a
// cached copy takes precedence, and an unknown image gives no value.
TEST_F(ResourceSync, images_fall_back_to_the_embedded_copy) {
  if (!pages::embeddedExists("static/assets/neon3d-figures.png")) GTEST_SKIP() << "images not built";
  auto embedded = std::string(pages::readEmbedded("static/assets/neon3d-figures.png").value());
  EXPECT_EQ(align::validLocal(env(), "/assets/neon3d-figures.png"), embedded);
  EXPECT_EQ(align::localImage(env(), "/assets/neon3d-figures.png"), embedded);
  store("/assets/neon3d-figures.png", pngBytes('C'));
  EXPECT_EQ(align::localImage(env(), "/assets/neon3d-figures.png"), pngBytes('C'));
  EXPECT_FALSE(align::localImage(env(), "/assets/none.png").has_value());
  // The embedded copy matches the cloud's: nothing is downloaded, it is stored.
  std::string landscape(pages::readEmbedded("static/assets/neon3d-landscape.png").value());
  sync.file("/assets/neon3d-landscape.png", landscape);
  auto out = job("/assets/neon3d-landscape.png", "direct");
  ASSERT_FALSE(out.err) << out.err->text;
  EXPECT_EQ(sync.contentRequests(), 0u);
  EXPECT_EQ(cached("/assets/neon3d-landscape.png"), landscape);
}

// The first call must create the /?v=3d file, whose identity the second store of the same page
// leaves unchanged. A page without the game marker is refused and the cache is left alone.
TEST_F(ResourceSync, store_aliases_writes_only_what_differs) {
  ASSERT_TRUE(align::storeAliases(env(), "/index.html", gamePage()).ok());
  auto file = cacheFile("/?v=3d");
  auto before = fileIdentity(file);
  ASSERT_TRUE(align::storeAliases(env(), "/", gamePage()).ok());
  EXPECT_EQ(fileIdentity(file), before);
  auto refused = align::storeAliases(env(), "/", htmlPage("no marker"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text, "下载到的不是完整图片或页面");
  EXPECT_EQ(cached("/"), gamePage());
}

}  // namespace
}  // namespace corvane::testsupport
