// The attendance service: its own teacher login, the store with revisions
// and conflicts, the size limit, and the pre-class word banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <thread>

#include "cloud/password.hpp"
#include "harness.hpp"

namespace corvane::cloudtest {
namespace {

namespace json = boost::json;

// Records a failure if the body is not JSON, and returns an empty object for that or for a
// non-object so the test goes on. A [] lookup on the empty object inserts null, so comparisons
// against it fail instead of stopping the test.
json::object parse(const platform::HttpResponse& r) {
  boost::system::error_code ec;
  auto v = json::parse(r.body, ec);
  EXPECT_FALSE(ec) << r.body.substr(0, 200);
  return ec || !v.is_object() ? json::object{} : v.as_object();
}

// Builds a save body from the new data and the revision the edit started from. The service
// compares that revision with its own.
std::string save(const json::value& data, int64_t revision) {
  return json::serialize(json::object{{"data", data}, {"revision", revision}});
}

TEST(AttendanceAuth, setup_happens_once_and_stores_only_a_salted_hash) {
  TestCloud c;
  EXPECT_EQ(parse(c.postJson("/lumora/chuqin/api/auth", R"({"op":"status"})"))["mustSetup"], true);
  // Before setup, everything asks for it.
  auto before = c.get("/lumora/chuqin/api/data");
  // Before setup the data endpoint answers 403 with mustSetup, not the 401 a missing login gets
  // later.
  EXPECT_EQ(before.status, 403);
  EXPECT_EQ(parse(before)["mustSetup"], true);
  EXPECT_EQ(c.postJson("/lumora/chuqin/api/auth", R"({"op":"login","password":"whatever"})").status, 403);

  auto shortOne = c.postJson("/lumora/chuqin/api/auth", R"({"op":"setup","password":"  abc12  "})");
  EXPECT_EQ(shortOne.status, 400);

  // The short password was refused and setup stays open. The harness has not set anything up yet,
  // so this call takes the setup route and must get 200.
  Headers auth = c.attendanceAuth();
  ASSERT_TRUE(auth.has("Authorization"));
  EXPECT_EQ(parse(c.postJson("/lumora/chuqin/api/auth", R"({"op":"status"})"))["mustSetup"], false);
  // A second setup can't take over the password.
  EXPECT_EQ(c.postJson("/lumora/chuqin/api/auth", R"({"op":"setup","password":"mine-now"})").status, 409);

  // setting() has two layers, and both must be present. The stored text holds no plain copy of the
  // password, only a PBKDF2-SHA256 record that verifyPassword accepts.
  auto stored = c.store->setting(kAttendancePasswordKey);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->find(kAttendancePassword), std::string::npos);
  EXPECT_TRUE((*stored)->starts_with("pbkdf2-sha256$"));
  EXPECT_TRUE(verifyPassword(kAttendancePassword, **stored));
}

TEST(AttendanceAuth, login_logout_and_tokens) {
  TestCloud c;
  Headers first = c.attendanceAuth();
  auto wrong = c.postJson("/lumora/chuqin/api/auth", R"({"op":"login","password":"secret-43"})");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_FALSE(parse(wrong).contains("token"));

  auto ok = parse(c.postJson("/lumora/chuqin/api/auth", R"({"op":"login","password":"secret-42"})"));
  EXPECT_EQ(ok["token"].as_string().size(), 64u);
  // exp matches exactly because the cloud reads time from c.now, not from the real clock.
  EXPECT_EQ(ok["exp"].as_int64(), c.now.load() + c.cloud->options.attendanceSessionMs);

  // The first token still works after the second login, so one login does not end another. Logout
  // then makes that first token fail.
  EXPECT_EQ(c.get("/lumora/chuqin/api/data", first).status, 200);
  EXPECT_EQ(c.postJson("/lumora/chuqin/api/auth", R"({"op":"logout"})", first).status, 200);
  EXPECT_EQ(c.get("/lumora/chuqin/api/data", first).status, 401);

  Headers bogus;
  bogus.set("Authorization", "Bearer " + std::string(64, 'a'));
  // A 64-character token the service never issued also gets 401.
  EXPECT_EQ(c.get("/lumora/chuqin/api/data", bogus).status, 401);
  // An unknown op is a bad request, not an auth failure.
  EXPECT_EQ(c.postJson("/lumora/chuqin/api/auth", R"({"op":"reset"})").status, 400);
}

TEST(AttendanceData, unwritten_store_has_revision_0_and_the_three_prizes) {
  TestCloud c;
  auto doc = parse(c.get("/lumora/chuqin/api/data", c.attendanceAuth()));
  // An unwritten store reads as revision 0, which is the revision the first save must name.
  EXPECT_EQ(doc["revision"].as_int64(), 0);
  auto& data = doc["data"].as_object();
  EXPECT_TRUE(data.at("classes").as_array().empty());
  auto& prizes = data.at("prizes").as_array();
  ASSERT_EQ(prizes.size(), 3u);
  EXPECT_EQ(prizes[0].as_object().at("n").as_int64(), 5);
  EXPECT_EQ(prizes[1].as_object().at("title").as_string(), "星际探索家");
  EXPECT_EQ(prizes[2].as_object().at("n").as_int64(), 15);
}

TEST(AttendanceData, writes_advance_the_revision_and_a_stale_one_gets_409_with_the_current_store) {
  TestCloud c;
  Headers auth = c.attendanceAuth();
  json::object one{{"classes", json::array{json::object{{"id", "c1"}, {"name", "一班"}}}}};
  auto first = c.postJson("/lumora/chuqin/api/data", save(one, 0), auth);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(parse(first)["revision"].as_int64(), 1);
  EXPECT_EQ(parse(first)["data"], one);

  // A second device still based on revision 0.
  json::object other{{"classes", json::array{json::object{{"id", "c2"}, {"name", "二班"}}}}};
  auto stale = c.postJson("/lumora/chuqin/api/data", save(other, 0), auth);
  // The device still on revision 0 loses. The 409 carries the current revision and data, so the
  // client can merge and resend from revision 1.
  EXPECT_EQ(stale.status, 409);
  auto conflict = parse(stale);
  EXPECT_EQ(conflict["revision"].as_int64(), 1);
  EXPECT_EQ(conflict["data"], one);
  EXPECT_FALSE(conflict["error"].as_string().empty());

  // Merged and sent again from the conflict's revision.
  auto merged = c.postJson("/lumora/chuqin/api/data", save(other, 1), auth);
  EXPECT_EQ(merged.status, 200);
  auto now = parse(c.get("/lumora/chuqin/api/data", auth));
  EXPECT_EQ(now["revision"].as_int64(), 2);
  EXPECT_EQ(now["data"], other);

  // A revision from the future is just as stale.
  EXPECT_EQ(c.postJson("/lumora/chuqin/api/data", save(one, 7), auth).status, 409);
}

// Eight threads save from revision 0 at once. Exactly one 200 and a final revision of 1 show that
// the revision check and the write happen as one step. Each thread writes only its own status
// slot, so no lock is needed.
TEST(AttendanceData, of_several_devices_saving_from_one_revision_at_once_exactly_one_wins) {
  TestCloud c;
  Headers auth = c.attendanceAuth();
  constexpr int kDevices = 8;
  std::vector<int> status(kDevices);
  std::vector<std::thread> devices;
  for (int i = 0; i < kDevices; ++i)
    devices.emplace_back([&, i] {
      json::object data{{"device", i}};
      status[i] = c.postJson("/lumora/chuqin/api/data", save(data, 0), auth).status;
    });
  for (auto& t : devices) t.join();
  EXPECT_EQ(std::count(status.begin(), status.end(), 200), 1);
  EXPECT_EQ(std::count(status.begin(), status.end(), 409), kDevices - 1);
  EXPECT_EQ(parse(c.get("/lumora/chuqin/api/data", auth))["revision"].as_int64(), 1);
}

TEST(AttendanceData, the_teachers_site_login_reads_but_does_not_write) {
  TestCloud c;
  (void)c.attendanceAuth();
  // Attendance setup is done above, because reads before setup get 403. The site cookie can read
  // the data and the word banks, but its write gets 401, as does a read with no credentials.
  Headers site;
  site.set("Cookie", c.loginCookie());
  auto read = c.get("/lumora/chuqin/api/data", site);
  EXPECT_EQ(read.status, 200);
  EXPECT_NE(read.body.find("\"revision\""), std::string::npos);
  EXPECT_EQ(c.get("/lumora/chuqin/api/preclass-vocab", site).status, 200);
  EXPECT_EQ(c.postJson("/lumora/chuqin/api/data", save(json::object{}, 0), site).status, 401);
  EXPECT_EQ(c.get("/lumora/chuqin/api/data").status, 401);
}

TEST(AttendanceData, bad_bodies_are_refused) {
  TestCloud c;
  Headers auth = c.attendanceAuth();
  for (std::string body :
       {R"({"revision":0})", R"({"data":[],"revision":0})", R"({"data":{}})", R"({"data":{},"revision":"x"})", "[]"}) {
    // The bodies lack a revision, have non-object data, have a non-integer revision or are not an
    // object at all.
    EXPECT_EQ(c.postJson("/lumora/chuqin/api/data", body, auth).status, 400) << body;
  }
  // No refused body advanced the store.
  EXPECT_EQ(parse(c.get("/lumora/chuqin/api/data", auth))["revision"].as_int64(), 0);
}

// Data whose serialised form is exactly `chars` characters, counting a
// Chinese character as one.
json::object dataOfLength(size_t chars) {
  json::object probe{{"notes", ""}};
  // base is 12, so chars must be at least 12.
  size_t base = json::serialize(probe).size();  // {"notes":""}
  std::string fill;
  // The fill is n characters: n/2 three-byte 出, n%2 'a' and n/2 'b'. For chars = 15, n = 3 gives
  // "出ab": 15 characters but 17 bytes. This lets the limit test tell characters from bytes.
  size_t n = chars - base;
  for (size_t i = 0; i < n / 2; ++i) fill += "出";
  fill.append(n % 2 ? 1 : 0, 'a');
  fill.append(n / 2, 'b');
  return json::object{{"notes", fill}};
}

TEST(AttendanceData, the_store_may_hold_6000000_characters_and_not_one_more) {
  TestCloud c;
  Headers auth = c.attendanceAuth();
  auto fits = c.postJson("/lumora/chuqin/api/data", save(dataOfLength(6'000'000), 0), auth);
  EXPECT_EQ(fits.status, 200) << fits.body.substr(0, 200);
  // This save names the current revision 1, so it fails on size, not on staleness. At 6,000,000
  // characters, about half are three bytes each, so the body is about 12 MB.
  auto over = c.postJson("/lumora/chuqin/api/data", save(dataOfLength(6'000'001), 1), auth);
  EXPECT_EQ(over.status, 413);
  EXPECT_EQ(parse(over)["error"].as_string(), "数据量过大，请联系管理员");
  auto doc = c.get("/lumora/chuqin/api/data", auth);
  EXPECT_EQ(parse(doc)["revision"].as_int64(), 1);
}

TEST(Preclass, create_update_delete_with_their_limits) {
  TestCloud c;
  Headers auth = c.attendanceAuth();
  auto empty = parse(c.get("/lumora/chuqin/api/preclass-vocab", auth));
  EXPECT_TRUE(empty["banks"].as_array().empty());
  // With no banks, selectedId is present as null.
  EXPECT_TRUE(empty["selectedId"].is_null());

  std::string longSide(100, 'x');
  // Words may be [en, zh] pairs or {en, zh} objects. The name is trimmed, a pair with empty
  // English is dropped, and the 100-character English side is cut to 80.
  auto made = c.postJson("/lumora/chuqin/api/preclass-vocab",
                         R"({"op":"create","name":" 今日单词 ","words":[["sun","太阳"],{"en":")" + longSide +
                             R"(","zh":"长"},["","空"]]})",
                         auth);
  ASSERT_EQ(made.status, 200) << made.body;
  auto answer = parse(made);
  std::string id(answer["selected"].as_object().at("id").as_string());
  EXPECT_EQ(answer["selected"].as_object().at("name").as_string(), "今日单词");
  EXPECT_EQ(answer["selectedId"].as_string(), id);
  auto& words = answer["banks"].as_array()[0].as_object().at("words").as_array();
  ASSERT_EQ(words.size(), 2u);  // the pair without English is dropped
  EXPECT_EQ(words[1].as_array()[0].as_string().size(), 80u);

  auto second = parse(c.postJson("/lumora/chuqin/api/preclass-vocab",
                                 R"({"op":"create","name":"Weather","words":[["rain","雨"]]})", auth));
  std::string id2(second["selected"].as_object().at("id").as_string());
  // A newly created bank becomes the selected one.
  EXPECT_EQ(second["selectedId"].as_string(), id2);

  std::string eightyOne = "[";
  for (int i = 0; i < 81; ++i) eightyOne += (i ? "," : "") + std::string(R"(["w","词"])");
  eightyOne += "]";
  std::string fortyOne;
  for (int i = 0; i < 41; ++i) fortyOne += "词";
  struct Case {
    std::string body;
    int status;
  };
  // These rows give 400 for 81 words, a 41-character name, a blank name, non-array words and an
  // unknown op. An unknown id gets 404.
  std::vector<Case> cases = {
      {R"({"op":"create","name":"多","words":)" + eightyOne + "}", 400},
      {R"({"op":"create","name":")" + fortyOne + R"(","words":[]})", 400},
      {R"({"op":"create","name":"  ","words":[]})", 400},
      {R"({"op":"create","name":"坏","words":"apple"})", 400},
      {R"({"op":"update","id":"999","name":"无","words":[]})", 404},
      {R"({"op":"rename","id":")" + id + R"("})", 400},
  };
  for (const auto& k : cases)
    EXPECT_EQ(c.postJson("/lumora/chuqin/api/preclass-vocab", k.body, auth).status, k.status) << k.body;

  auto updated = c.postJson("/lumora/chuqin/api/preclass-vocab",
                            R"({"op":"update","id":")" + id + R"(","name":"Day 2","words":[["moon","月亮"]]})", auth);
  EXPECT_EQ(updated.status, 200);
  // Updating a bank that is not selected leaves the selection on the second bank.
  EXPECT_EQ(parse(updated)["selectedId"].as_string(), id2);

  // Deleting the selected bank selects the one left.
  auto gone = parse(c.postJson("/lumora/chuqin/api/preclass-vocab", R"({"op":"delete","id":")" + id2 + "\"}", auth));
  EXPECT_EQ(gone["selectedId"].as_string(), id);
  ASSERT_EQ(gone["banks"].as_array().size(), 1u);
  EXPECT_EQ(gone["banks"].as_array()[0].as_object().at("name").as_string(), "Day 2");

  // Changes need the attendance token.
  EXPECT_EQ(c.postJson("/lumora/chuqin/api/preclass-vocab", R"({"op":"delete","id":")" + id + "\"}").status, 401);
}

}  // namespace
}  // namespace corvane::cloudtest
