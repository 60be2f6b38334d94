/*
 * Tests the align client's fetches of manifest, stat and content against a fake upstream, along
 * with its URL building, version comparison, syncable-path filter and SHA-256 digest. Each fixture
 * test starts a new FakeUpstream and a client that trusts its CA file, so the request counts the
 * tests assert begin at zero. Taken together, the retry tests pin down one rule. A 5xx status, or
 * a send that gets no answer, is asked once more after a pause of at least 200 ms. A 4xx, an ended
 * context, or a body that breaks off after an answer has begun is not asked again.
 */
#include "align/client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "align/context.hpp"
#include "base/strings.hpp"
#include "support/fake_upstream.hpp"
#include "support/sync_service.hpp"

namespace corvane::align {
namespace {

using namespace std::chrono_literals;
using testsupport::Answer;
using testsupport::FakeUpstream;
using testsupport::SyncService;

// Sixty-four lower-case hex digits: the digest shape the stat check accepts.
const std::string kDigest(64, 'a');

// Builds a stat answer body. The size defaults to 3 so that accepted cases can check the parsed
// byte count against 3.
std::string statBody(std::string digest, int64_t bytes = 3) {
  return R"({"path":"/x","sha256":")" + digest + R"(","bytes":)" + std::to_string(bytes) + "}";
}

class SyncClient : public ::testing::Test {
 protected:
  void SetUp() override {
    up = FakeUpstream::start().value();
    client = newAlignClient(up->caFile());
  }
  std::unique_ptr<FakeUpstream> up;
  std::unique_ptr<platform::HttpClient> client;
  Context ctx;
};

// Each case scripts two successive answers, and every case ends with exactly two requests. So
// there is one retry and no more, even when the second answer is a 404. The elapsed time of at
// least 200 ms shows that the pause comes before the second request.
TEST_F(SyncClient, a_server_error_is_asked_again_once_after_a_pause) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    bool ok;
    std::string error;
  } cases[] = {
      {"503 then 200", {Answer::reply(503), Answer::json(R"({"pages":[{"path":"/"}]})")}, true, ""},
      {"503 then 503", {Answer::reply(503), Answer::reply(503)}, false, "清单状态 503"},
      {"500 then 404", {Answer::reply(500), Answer::reply(404)}, false, "清单状态 404"},
  };
  for (auto& c : cases) {
    // Clearing here makes the two-request check count only this case's requests, not those left by
    // earlier cases.
    up->clearRequests();
    up->on("/lumora/desktop/manifest", c.answers);
    auto t0 = SteadyClock::now();
    auto m = fetchManifest(ctx, *client, up->origin());
    auto took = SteadyClock::now() - t0;
    EXPECT_EQ(m.ok(), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(m.error().text, c.error) << c.name;
    }
    EXPECT_EQ(up->requestsTo("/lumora/desktop/manifest").size(), 2u) << c.name;
    EXPECT_GE(took, 200ms) << c.name;
  }
}

// A 404 on stat fails at once: the error text carries the status and only one request reaches the
// fake.
TEST_F(SyncClient, a_client_error_is_never_asked_again) {
  up->on("/lumora/desktop/stat", Answer::reply(404));
  auto st = fetchStat(ctx, *client, up->origin(), "/x");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text, "状态 404");
  EXPECT_EQ(up->requestCount(), 1u);
}

// A connection reset on both tries gives two requests. In the second half, a helper thread waits
// for the first request, then waits 30 ms so the client is inside its pause, then cancels. The
// fetch must return within 100 ms of the cancel and report the send error rather than the
// context's error.
TEST_F(SyncClient, a_send_without_answer_is_retried_unless_the_context_ends_in_the_pause) {
  up->on("/lumora/desktop/manifest", Answer::reset());
  auto both = fetchManifest(ctx, *client, up->origin());
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(up->requestCount(), 2u);

  up->clearRequests();
  Context cut = ctx.withTimeout(10s);
  SteadyClock::time_point cancelledAt;
  std::thread canceller([&] {
    ASSERT_TRUE(up->waitForRequests(1));
    std::this_thread::sleep_for(30ms);
    cancelledAt = SteadyClock::now();
    cut.cancel();
  });
  auto one = fetchManifest(cut, *client, up->origin());
  auto returnedAt = SteadyClock::now();
  canceller.join();
  ASSERT_FALSE(one.ok());
  EXPECT_NE(one.error().text, "context canceled") << "the send error comes back, not the context's";
  EXPECT_LT(returnedAt - cancelledAt, 100ms) << "the pause ends with the context";
  // This wait is longer than the 200 ms pause, so a retry sent late despite the cancel would still
  // show up in the count of one.
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(up->requestCount(), 1u);
}

// A zero timeout is already past, and a cancelled context is ended as well. Neither sends
// anything, and each error text says which way the context ended.
TEST_F(SyncClient, an_ended_context_sends_nothing) {
  Context ended = ctx.withTimeout(0ms);
  auto st = fetchStat(ended, *client, up->origin(), "/x");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text, "context deadline exceeded");
  Context cancelled = ctx.withTimeout(10s);
  cancelled.cancel();
  auto c = fetchContent(cancelled, *client, up->origin(), "/x");
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error().text, "context canceled");
  EXPECT_EQ(up->requestCount(), 0u);
}

// With an 800 ms client timeout against a stalled answer, the timeout counts as no answer and is
// retried once, giving two requests. The error text is matched without regard to case.
TEST_F(SyncClient, the_client_time_out_counts_as_no_answer) {
  // Long enough for a handshake under a race detector.
  auto quick = newAlignClient(up->caFile(), 800ms);
  up->on("/lumora/desktop/stat", Answer::stall());
  auto st = fetchStat(ctx, *quick, up->origin(), "/x");
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(icontains(st.error().text, "timed out")) << st.error().text;
  EXPECT_EQ(up->requestCount(), 2u);
}

TEST_F(SyncClient, an_unparsable_url_fails_at_once) {
  // The space in the host makes the URL unparsable, so the call fails before sending and the error
  // mentions parsing.
  auto r = doGET(ctx, *client, "https://exa mple/x", "", 10);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(contains(r.error().text, "parse")) << r.error().text;
}

// Trailing slashes on the base are trimmed before one slash joins the fixed route. The path is
// form-escaped: '/' becomes %2F and a space becomes '+'. The characters '?', '=', '&', '+' and '%'
// are escaped too, and 'é' becomes its two UTF-8 bytes %C3%A9.
TEST(SyncURLs, the_base_loses_its_trailing_slashes_and_the_path_is_form_escaped) {
  EXPECT_EQ(manifestURL("https://h"), "https://h/lumora/desktop/manifest");
  EXPECT_EQ(manifestURL("https://h///"), "https://h/lumora/desktop/manifest");
  EXPECT_EQ(statURL("https://h/", "/api/categories"), "https://h/lumora/desktop/stat?path=%2Fapi%2Fcategories");
  EXPECT_EQ(contentURL("https://h", "/a b"), "https://h/lumora/desktop/content?path=%2Fa+b");
  EXPECT_EQ(statURL("https://h", "/?v=3d&x=é+%"), "https://h/lumora/desktop/stat?path=%2F%3Fv%3D3d%26x%3D%C3%A9%2B%25");
}

// The base ends in "//", yet the stat target still starts with a single slash. Passing "v1" to
// doGET sends the cookie "lumora_session=v1", while fetchStat sends no Cookie header at all.
TEST_F(SyncClient, requests_carry_the_fixed_headers_and_the_cookie_only_when_given) {
  SyncService sync(*up);
  sync.file("/a b", "abc");
  ASSERT_TRUE(fetchStat(ctx, *client, up->origin() + "//", "/a b").ok());
  ASSERT_TRUE(doGET(ctx, *client, up->origin() + "/lumora/x", "v1", 100).ok());
  auto reqs = up->requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].target, "/lumora/desktop/stat?path=%2Fa+b");
  for (const auto& r : reqs) {
    // Every request carries the same browser user agent, accepts any type, and asks for identity
    // encoding so bodies arrive unencoded.
    EXPECT_EQ(r.headers.get("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/120.0.0.0 Safari/537.36");
    EXPECT_EQ(r.headers.get("Accept"), "*/*");
    EXPECT_EQ(r.headers.get("Accept-Encoding"), "identity");
  }
  EXPECT_FALSE(reqs[0].headers.has("Cookie"));
  EXPECT_EQ(reqs[1].headers.get("Cookie"), "lumora_session=v1");
}

// A manifest needs a non-empty pages array; a missing or empty one fails with the same text.
// Absent assets and host stay unset optionals. A wrong JSON type, or an HTML login page, fails
// with a "json: " prefix. Only that prefix is compared, because the parser supplies the rest of
// the message.
TEST_F(SyncClient, manifest_answers_are_checked) {
  struct Case {
    const char* name;
    Answer answer;
    std::string error;  // empty: accepted
  } cases[] = {
      {"one page alone", Answer::json(R"({"pages":[{"path":"/"}]})"), ""},
      {"empty pages", Answer::json(R"({"pages":[],"assets":[{"path":"/assets/a.png"}]})"), "清单里没有页面"},
      {"no pages", Answer::json(R"({"assets":[{"path":"/assets/a.png"}],"host":null})"), "清单里没有页面"},
      {"not found", Answer::reply(404), "清单状态 404"},
      {"bytes as text", Answer::json(R"({"pages":[{"path":"/","bytes":"3"}]})"), "json: "},
      {"login page", Answer::html("<!doctype html><html>login</html>"), "json: "},
  };
  for (auto& c : cases) {
    up->on("/lumora/desktop/manifest", c.answer);
    auto m = fetchManifest(ctx, *client, up->origin());
    if (c.error.empty()) {
      ASSERT_TRUE(m.ok()) << c.name << ": " << m.error().text;
      EXPECT_FALSE(m->assets.has_value()) << c.name;
      EXPECT_FALSE(m->host.has_value()) << c.name;
    } else {
      ASSERT_FALSE(m.ok()) << c.name;
      EXPECT_TRUE(m.error().text.starts_with(c.error)) << c.name << ": " << m.error().text;
    }
  }
}

// The digest must be exactly 64 hex characters in either case; upper-case 'F' passes and is kept
// as sent. Lengths of 63 or 65, a non-hex 'g', and an empty digest all fail with one fixed text.
TEST_F(SyncClient, a_stat_digest_must_be_64_hexadecimal_digits) {
  struct Case {
    std::string digest;
    bool ok;
  } cases[] = {
      {kDigest, true},
      {std::string(64, 'F'), true},
      {std::string(63, 'a'), false},
      {std::string(65, 'a'), false},
      {std::string(63, 'a') + "g", false},
      {"", false},
  };
  for (auto& c : cases) {
    up->on("/lumora/desktop/stat", Answer::json(statBody(c.digest)));
    auto st = fetchStat(ctx, *client, up->origin(), "/x");
    EXPECT_EQ(st.ok(), c.ok) << c.digest;
    if (st.ok()) {
      EXPECT_EQ(st->sha256, c.digest);
      EXPECT_EQ(st->bytes, 3);
    } else {
      EXPECT_EQ(st.error().text, "缺少校验") << c.digest;
    }
  }
}

// A 200 with an empty body still fails, and its text names the status. A 404 fails even with a
// body. An oversized body is not rejected but cut to kContentCap, which is 20971520 bytes (20 ×
// 1024 × 1024). The 'E' placed at index cap−1 shows that the first cap bytes are the ones kept.
TEST_F(SyncClient, content_needs_a_200_with_a_body_and_is_cut_at_20_MiB) {
  up->on("/lumora/desktop/content", Answer::reply(200, ""));
  auto empty = fetchContent(ctx, *client, up->origin(), "/x");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().text, "内容状态 200");

  up->on("/lumora/desktop/content", Answer::reply(404, "gone"));
  auto missing = fetchContent(ctx, *client, up->origin(), "/x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "内容状态 404");

  std::string big(kContentCap + 1000, 'z');
  big[kContentCap - 1] = 'E';
  up->on("/lumora/desktop/content", Answer::reply(200, big));
  auto cut = fetchContent(ctx, *client, up->origin(), "/x");
  ASSERT_TRUE(cut.ok()) << cut.error().text;
  EXPECT_EQ(cut->size(), size_t(20971520));
  EXPECT_EQ(cut->back(), 'E');
}

TEST_F(SyncClient, a_body_that_breaks_off_gives_the_read_error) {
  // The fake begins a 200 answer and then breaks off. The fetch fails, and only one request is
  // made because an answer had started.
  up->on("/lumora/desktop/content", Answer::hangUp(200, std::string(5000, 'q'), 100));
  auto c = fetchContent(ctx, *client, up->origin(), "/x");
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(up->requestCount(), 1u) << "an answer came, so nothing is asked again";
}

TEST(Versions, newer_than_the_running_host) {
  struct Case {
    const char* announced;
    bool newer;
  } cases[] = {
      {"1.4.1", true},       {"1.10", true},   {"v1.5.0", true}, {"1.4.0.1", true}, {"2", true},      {"1.4", false},
      {"1.4.0-beta", false}, {"1.3.9", false}, {"V1.5", false},  {"", false},       {" v1.5", false}, {"1.4.0 ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(versionLess("1.4.0", c.announced), c.newer) << "'" << c.announced << "'";
}

// As traced here, one leading 'v' is dropped before spaces are trimmed. The rest is split on '.',
// and each piece gives its leading digits or 0. For example, "  2..x7.8b " gives 2, 0 (empty
// piece), 0 ("x7"), 8 ("8b"). A lone "v" leaves nothing, so there are no parts.
TEST(Versions, parts_read_leading_digits_and_keep_empty_pieces) {
  EXPECT_EQ(versionParts("v1.2.3"), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(versionParts("  2..x7.8b "), (std::vector<int64_t>{2, 0, 0, 8}));
  EXPECT_EQ(versionParts(" v1"), (std::vector<int64_t>{0}));
  EXPECT_TRUE(versionParts("v").empty());
  EXPECT_FALSE(versionLess("1.4.0", "1.4.0"));
  EXPECT_TRUE(versionLess("1.3", "1.4.0"));
}

// A path must start with '/' and contain no "..", no backslash, and no second '/' inside the
// query. Anything under "/lumora/desktop" is refused, even "/lumora/desktopx". "/chengji" and
// "/diele" are refused only as whole segments, so "/chengjibiao" and "/dielex" pass.
TEST(SyncPaths, which_paths_may_be_synced) {
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {
      {"/", true},
      {"/api/categories", true},
      {"/lumora/chuqin/api/data", true},
      {"/assets/neon3d-figures.png?v=3d", true},
      {"/chengjibiao", true},
      {"/dielex", true},
      {"", false},
      {"/a/../b", false},
      {"/a\\b", false},
      {"/x?next=/y", false},
      {"/x?v=..", false},
      {"?a=1", false},
      {"api/categories", false},
      {"/lumora/desktop/align", false},
      {"/lumora/desktopx", false},
      {"/chengji", false},
      {"/chengji/list", false},
      {"/diele", false},
      {"/diele/static/a.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(safeSyncPath(c.path), c.ok) << c.path;
}

// The output is lower-case hex; these are the standard SHA-256 digests of the empty string and of
// "abc".
TEST(Digest, sixty_four_lower_case_digits) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace corvane::align
