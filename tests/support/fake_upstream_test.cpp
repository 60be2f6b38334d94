/*
 * Exercises FakeUpstream through the real platform HttpClient. Each fixture test starts a fresh
 * TLS fake and builds a client that trusts the fake's generated anchor, then sends requests to
 * up->origin(). The tests cover scripted answers and the 404 default, refusal by a client without
 * that anchor, transport faults seen through the streaming exchange() path, answer sequences,
 * pattern precedence, request recording, plain HTTP mode, and how stop() releases a stalled
 * answer. Collect is the sink used wherever a test must see how far a faulty response got before
 * the transport failed.
 */
#include "support/fake_upstream.hpp"

#include <gtest/gtest.h>

#include <future>

#include "base/strings.hpp"
#include "platform/http_client.hpp"

namespace corvane::testsupport {
namespace {

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpRequest;

// Keeps the status from the head and appends every body chunk. Both callbacks return true so the
// client keeps reading until the transport itself ends, which is what lets a cut body show exactly
// the bytes that arrived.
class Collect final : public platform::BodySink {
 public:
  bool head(const platform::ResponseHead& h) override {
    status = h.status;
    return true;
  }
  bool data(std::string_view bytes) override {
    body.append(bytes);
    return true;
  }
  int status = 0;
  std::string body;
};

class FakeUpstreamTest : public ::testing::Test {
 protected:
  // A fatal assertion here ends SetUp and gtest then skips the test body, so the tests never touch
  // a null up or client.
  void SetUp() override {
    auto started = FakeUpstream::start();
    ASSERT_TRUE(started.ok()) << started.error().text;
    up = std::move(*started);
    platform::ClientOptions trusting;
    trusting.timeout = 10s;
    // The fake's self-signed certificate becomes an extra trust anchor for this client only; the
    // 10 s timeout keeps a broken fake from hanging the run.
    trusting.extraCaFile = up->caFile();
    client = std::make_unique<HttpClient>(trusting);
  }

  // The target is appended to the origin unchanged, so it must start with "/" and any escapes in
  // it (such as %20) reach the fake as written.
  HttpRequest request(std::string_view method, std::string_view target) {
    HttpRequest r;
    r.method = method;
    r.url = up->origin() + std::string(target);
    return r;
  }
  HttpRequest get(std::string_view target) { return request("GET", target); }

  std::unique_ptr<FakeUpstream> up;
  std::unique_ptr<HttpClient> client;
};

TEST_F(FakeUpstreamTest, scripted_answer_reaches_a_client_trusting_the_fake_and_no_other) {
  up->on("/hello", Answer::reply(201, "hi there")
                       .header("Set-Cookie", "a=1; Path=/")
                       .header("Set-Cookie", "b=2; Path=/")
                       .header("X-Extra", "yes"));
  // 1 << 20 is 1,048,576 bytes, far above any body these tests send.
  auto got = client->fetch(get("/hello"), 1 << 20);
  ASSERT_TRUE(got.ok()) << got.error().text;
  EXPECT_EQ(got->status, 201);
  EXPECT_EQ(got->body, "hi there");
  auto cookies = got->headers.all("Set-Cookie");
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0], "a=1; Path=/");
  EXPECT_EQ(cookies[1], "b=2; Path=/");
  EXPECT_EQ(got->headers.get("X-Extra"), "yes");

  auto missing = client->fetch(get("/elsewhere"), 1 << 20);
  ASSERT_TRUE(missing.ok()) << missing.error().text;
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "not found");

  // No extraCaFile here, so the fake's certificate is unknown to this client and the handshake
  // must fail.
  platform::ClientOptions systemStoreOnly;
  systemStoreOnly.timeout = 10s;
  HttpClient untrusting(systemStoreOnly);
  auto refused = untrusting.fetch(get("/hello"), 1 << 20);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(icontains(refused.error().text, "certificate")) << refused.error().text;
  // The refused handshake never reached the handler.
  EXPECT_EQ(up->requestsTo("/hello").size(), 1u);
}

// reset must fail with no head at all. hangUp announces 1000 bytes but sends only 300, so the head
// (200) arrives, the sink holds exactly 300 'x', and the exchange still fails because the
// announced length was never met.
TEST_F(FakeUpstreamTest, reset_gives_no_head_and_hang_up_gives_head_then_a_cut_body) {
  up->on("/reset", Answer::reset());
  up->on("/cut", Answer::hangUp(200, std::string(1000, 'x'), 300));

  Collect reset;
  auto r = client->exchange(get("/reset"), reset);
  EXPECT_FALSE(r.status.ok());
  EXPECT_FALSE(r.gotHead);

  Collect cut;
  auto c = client->exchange(get("/cut"), cut);
  EXPECT_FALSE(c.status.ok());
  EXPECT_TRUE(c.gotHead);
  EXPECT_EQ(cut.status, 200);
  EXPECT_EQ(cut.body, std::string(300, 'x'));
}

// Two answers, three requests: the first gets 503, the second 200, and the third repeats the last
// answer, 200.
TEST_F(FakeUpstreamTest, sequence_plays_in_order_and_its_last_answer_repeats) {
  up->on("/flaky", {Answer::reply(503, "busy"), Answer::reply(200, "ok")});
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    auto got = client->fetch(get("/flaky"), 1 << 20);
    ASSERT_TRUE(got.ok()) << got.error().text;
    statuses.push_back(got->status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{503, 200, 200}));
}

// Traces of the less obvious cases: "/a/b/c/d" misses the exact "/a/b/c" but matches both
// prefixes, and the longer "/a/b/" wins. "/q?v=2" misses "/q?v=1" because a pattern with "?" is
// compared with the whole target, yet matches "/q" because that one is compared with the decoded
// path. "/handled" has no method, so PUT reaches it. "/b" matches nothing and gets 404 "not
// found".
TEST_F(FakeUpstreamTest, most_specific_pattern_wins) {
  up->on("/a/*", Answer::reply(200, "prefix a"));
  up->on("/a/b/*", Answer::reply(200, "prefix a/b"));
  up->on("/a/b/c", Answer::reply(200, "exact"));
  up->on("POST /a/b/c", Answer::reply(200, "exact post"));
  up->on("/q?v=1", Answer::reply(200, "with query"));
  up->on("/q", Answer::reply(200, "without query"));
  up->on("/handled", [](httpd::Request& r, httpd::ResponseWriter& w) { w.send(200, "handler saw " + r.method); });

  struct Case {
    const char* method;
    const char* target;
    const char* want;
  } cases[] = {
      {"GET", "/a/x", "prefix a"},           {"GET", "/a/b/x", "prefix a/b"},
      {"GET", "/a/b/c", "exact"},            {"POST", "/a/b/c", "exact post"},
      {"GET", "/a/b/c/d", "prefix a/b"},     {"GET", "/q?v=1", "with query"},
      {"GET", "/q?v=2", "without query"},    {"PUT", "/handled", "handler saw PUT"},
      {"GET", "/b", "not found"},
  };
  for (const auto& c : cases) {
    auto got = client->fetch(request(c.method, c.target), 1 << 20);
    ASSERT_TRUE(got.ok()) << c.method << " " << c.target << ": " << got.error().text;
    EXPECT_EQ(got->body, c.want) << c.method << " " << c.target;
  }
}

// The POST goes to an unscripted path and gets 404, yet it is still recorded in full: the target
// keeps its %20 escape while path drops the query.
TEST_F(FakeUpstreamTest, records_method_target_headers_and_body) {
  HttpRequest post = request("POST", "/lumora/chuqin/api/data?x=1%202");
  post.body = "{\"a\":1}";
  post.headers.set("Content-Type", "application/json");
  post.headers.set("Cookie", "lumora_session=abc");
  auto got = client->fetch(post, 1 << 20);
  ASSERT_TRUE(got.ok()) << got.error().text;
  EXPECT_EQ(got->status, 404);

  // Recording happens before answering, so after the fetch returned this normally succeeds at
  // once; the 1 s bound only keeps a failure from hanging.
  ASSERT_TRUE(up->waitForRequests(1, 1s));
  auto seen = up->requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/lumora/chuqin/api/data?x=1%202");
  EXPECT_EQ(seen[0].path, "/lumora/chuqin/api/data");
  EXPECT_EQ(seen[0].headers.get("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].headers.get("Cookie"), "lumora_session=abc");
  EXPECT_EQ(seen[0].body, "{\"a\":1}");
  // A short wait that must time out shows that the single POST produced exactly one recorded
  // request.
  EXPECT_FALSE(up->waitForRequests(2, 50ms));
}

// In plain mode the origin uses http, there is no anchor file, and a default client reaches the
// fake. Answer::json is expected to append "; charset=utf-8" to its content type.
TEST(FakeUpstreamPlain, plain_http_mode_serves_without_a_certificate) {
  FakeUpstream::Options plain;
  plain.tls = false;
  auto started = FakeUpstream::start(plain);
  ASSERT_TRUE(started.ok()) << started.error().text;
  auto& up = *started;
  EXPECT_EQ(up->origin(), "http://" + up->hostPort());
  EXPECT_EQ(up->caFile(), "");
  up->on("/x", Answer::json("{}"));
  HttpClient client;
  HttpRequest req;
  req.url = up->origin() + "/x";
  auto got = client.fetch(req, 1 << 20);
  ASSERT_TRUE(got.ok()) << got.error().text;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->headers.get("Content-Type"), "application/json; charset=utf-8");
}

// The request is recorded before it is answered, so once waitForRequests returns the 200 ms
// timeout shows the answer is being held, not merely unsent yet. stop() must then return within 2
// s despite the open connection, and the client must see a failure with no head.
TEST_F(FakeUpstreamTest, stall_holds_the_client_until_stop_and_stop_returns_promptly) {
  up->on("/stall", Answer::stall());
  auto pending = std::async(std::launch::async, [&] {
    Collect sink;
    return client->exchange(get("/stall"), sink);
  });
  ASSERT_TRUE(up->waitForRequests(1, 5s));
  EXPECT_EQ(pending.wait_for(200ms), std::future_status::timeout) << "a stalled answer arrived";

  auto before = std::chrono::steady_clock::now();
  up->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  auto out = pending.get();
  EXPECT_FALSE(out.status.ok());
  EXPECT_FALSE(out.gotHead);
}

}  // namespace
}  // namespace corvane::testsupport
