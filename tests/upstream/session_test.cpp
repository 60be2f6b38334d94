/*
 * Tests the upstream session cookie helpers and SessionStore. The helpers read an expiry from a
 * value's leading signed number, parse and rewrite Set-Cookie lines, and merge a value into a
 * Cookie header. The store tests cover load, save, clear and absorbSetCookies against a JSON file
 * on disk. The SessionFile fixture gives each test an empty temporary directory and removes it
 * afterwards.
 */
#include "upstream/session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fs.hpp"

namespace corvane::upstream {
namespace {

namespace fs = std::filesystem;

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}
// Expiry is now plus 3,600,000 ms (one hour), so the store treats the value as live; the token
// only makes values distinct.
std::string futureValue(const std::string& token = "tok") { return std::to_string(nowMs() + 3'600'000) + "." + token; }
// The expiry is one second in the past, so the value parses but is no longer valid.
std::string pastValue() { return std::to_string(nowMs() - 1000) + ".old"; }

class SessionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests apart, and remove_all
    // clears anything left from an earlier run.
    dir = fs::temp_directory_path() / ("corvane-session-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "session.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  void writeFile(const std::string& text) { std::ofstream(path) << text; }
  std::string readFile() { return platform::readFile(path).value(); }
  Headers setCookies(std::initializer_list<std::string> lines) {
    Headers h;
    for (const auto& l : lines) h.add("Set-Cookie", l);
    return h;
  }
  fs::path dir;
  std::string path;
};

// Only an optionally signed run of digits followed by a dot yields an expiry; a missing dot, empty
// digits, a stray letter, int64 overflow or an empty string give nullopt.
TEST(Cookie, expiry_comes_from_the_leading_signed_number) {
  struct Case {
    std::string value;
    std::optional<int64_t> want;
  } cases[] = {
      {"1700000000000.abc", 1700000000000},
      {"+5.x", 5},
      {"-5.x", -5},
      {"123", std::nullopt},
      {".abc", std::nullopt},
      {"12a.b", std::nullopt},
      {"-.x", std::nullopt},
      {"99999999999999999999.x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(expiryFromValue(c.value), c.want) << c.value;
  // With now at 1000 ms, "1001.x" is valid and "1000.x" is not, so the expiry must be strictly
  // later than now.
  auto at = Clock::time_point(std::chrono::milliseconds(1000));
  EXPECT_TRUE(cookieStillValid("1001.x", at));
  EXPECT_FALSE(cookieStillValid("1000.x", at));
}

TEST(Cookie, parse_set_cookie_takes_the_last_path_and_last_whole_max_age) {
  // The leading space is dropped from the name but its trailing space stays, and the value keeps
  // its leading space. Attribute names match in any case, the later Path wins, and "max-age=abc"
  // is skipped, so 10 stands.
  auto c = parseSetCookie(" lumora_session = v.1 ; Path=/a; path=/lumora; Max-Age=10; max-age=abc; HttpOnly");
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.name, "lumora_session ");
  EXPECT_EQ(c.value, " v.1");
  EXPECT_EQ(c.path, "/lumora");
  EXPECT_EQ(c.maxAge, 10);
  // An empty name or no '=' fails, while an empty value is allowed and Path defaults to "/".
  EXPECT_FALSE(parseSetCookie("=v; Path=/").ok);
  EXPECT_FALSE(parseSetCookie("novalue").ok);
  EXPECT_EQ(parseSetCookie("a=").value, "");
  EXPECT_EQ(parseSetCookie("a=b").path, "/");
}

TEST(Cookie, rewrite_set_cookie_drops_secure_and_domain_only) {
  EXPECT_EQ(rewriteSetCookie("s=1; Secure; Domain=.x.com; HttpOnly; Path=/; SameSite=Lax"),
            "s=1; HttpOnly; Path=/; SameSite=Lax");
  // Attribute names are matched whole and in any case, so "Securex" survives. A trailing ';'
  // leaves an empty attribute, giving "s=1; ".
  EXPECT_EQ(rewriteSetCookie("s=1; SECURE; Securex; domain=a"), "s=1; Securex");
  EXPECT_EQ(rewriteSetCookie("s=1;"), "s=1; ");
}

TEST(Cookie, upsert_puts_the_stored_session_last_and_leaves_others_in_order) {
  // The old session cookie is found regardless of case and removed, and the new one goes last
  // under the given name.
  EXPECT_EQ(upsertCookie("a=1; LUMORA_SESSION=old; b=2", "lumora_session", "new.v"),
            "a=1; b=2; lumora_session=new.v");
  EXPECT_EQ(upsertCookie("", "lumora_session", "v"), "lumora_session=v");
  // An empty value returns the header untouched. Otherwise pieces are trimmed, empty ones dropped
  // and rejoined with "; ".
  EXPECT_EQ(upsertCookie(" a=1 ;;b ", "lumora_session", ""), " a=1 ;;b ");
  EXPECT_EQ(upsertCookie(" a=1 ;;flag ", "lumora_session", "v"), "a=1; flag; lumora_session=v");
}

// Validity comes from the value's own leading expiry, not from expiresUnixMs: the first case is
// held despite 0, and the second is not despite a far-future number.
TEST_F(SessionFile, load_keeps_only_a_valid_value_and_never_touches_the_file) {
  struct Case {
    std::string file;
    bool held;
  } cases[] = {
      {R"({"value":")" + futureValue() + R"(","expiresUnixMs":0})", true},
      {R"({"value":")" + pastValue() + R"(","expiresUnixMs":99999999999999})", false},
      {R"({"value":"nodot"})", false},
      {R"({"value":""})", false},
      {"{", false},
      {R"({"value":5})", false},
  };
  for (const auto& c : cases) {
    writeFile(c.file);
    auto s = SessionStore::load(path);
    EXPECT_EQ(s->valid(Clock::now()), c.held) << c.file;
    // Loading must leave even unreadable or expired files byte for byte as they were.
    EXPECT_EQ(readFile(), c.file);
  }
  fs::remove(path);
  EXPECT_FALSE(SessionStore::load(path)->valid(Clock::now()));
}

TEST_F(SessionFile, save_writes_compact_json_and_survives_a_restart) {
  auto s = SessionStore::load(path);
  auto v = futureValue("abc");
  s->save(v);
  auto exp = expiryFromValue(v).value();
  // The saved JSON has no spaces, puts value before expiresUnixMs, and writes the expiry parsed
  // from the value.
  EXPECT_EQ(readFile(), R"({"value":")" + v + R"(","expiresUnixMs":)" + std::to_string(exp) + "}");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_EQ(SessionStore::load(path)->headerValue(), v);
}

TEST_F(SessionFile, expired_value_is_dropped_from_memory_but_the_file_stays) {
  auto s = SessionStore::load(path);
  s->save(pastValue());  // an expired value with an expiry is still saved
  ASSERT_TRUE(fs::exists(path));
  EXPECT_FALSE(s->valid(Clock::now()));
  EXPECT_EQ(s->headerValue(), "");
  EXPECT_TRUE(fs::exists(path));
}

// Only lines named exactly lumora_session with Path "/" count, and the last such line decides.
// Empty values, Max-Age=0 or a value without an expiry clear, while a negative or unparsable
// Max-Age still saves.
TEST_F(SessionFile, absorb_set_cookies_follows_the_last_counting_line) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool heldAfter;  // starting from a held session
  } cases[] = {
      {"value then empty logs out", {"lumora_session=" + futureValue() + "; Path=/", "lumora_session=; Path=/"}, false},
      {"max-age 0 logs out", {"lumora_session=" + futureValue() + "; Max-Age=0"}, false},
      {"negative max-age saves", {"lumora_session=" + futureValue("neg") + "; Max-Age=-1"}, true},
      {"unparsable max-age saves", {"lumora_session=" + futureValue("abc") + "; Max-Age=abc"}, true},
      {"other path is ignored", {"lumora_session=; Path=/lumora"}, true},
      {"value without expiry clears", {"lumora_session=noexpiry"}, false},
      {"other cookies change nothing", {"other=1; Path=/"}, true},
      {"name is case-sensitive", {"LUMORA_SESSION=; Path=/"}, true},
  };
  for (const auto& c : cases) {
    auto s = SessionStore::load(path);
    s->save(futureValue("start"));
    Headers h;
    for (const auto& l : c.lines) h.add("Set-Cookie", l);
    s->absorbSetCookies(h);
    EXPECT_EQ(s->valid(Clock::now()), c.heldAfter) << c.name;
    // A held session always has its file, and a cleared one has none.
    EXPECT_EQ(fs::exists(path), c.heldAfter) << c.name;
  }
}

// Four threads run 50 steps each and clear whenever (i + t) % 3 == 0. Whatever wins last, memory
// and disk must agree.
TEST_F(SessionFile, concurrent_saves_and_clears_leave_the_file_in_step_with_memory) {
  auto s = SessionStore::load(path);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if ((i + t) % 3 == 0) s->clear();
        else s->save(futureValue(std::to_string(t) + "-" + std::to_string(i)));
      }
    });
  }
  for (auto& th : threads) th.join();
  auto held = s->headerValue();
  if (held.empty()) {
    EXPECT_FALSE(fs::exists(path));
  } else {
    EXPECT_EQ(SessionStore::load(path)->headerValue(), held);
  }
}

}  // namespace
}  // namespace corvane::upstream
