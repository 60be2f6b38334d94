// The classroom word banks: open reading, changes only with the login, and
// replacement only from the revision read.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "harness.hpp"

namespace corvane::cloudtest {
namespace {

namespace json = boost::json;

// Four pairs with four different meanings, the fewest the checks accept.
const char* kFruit = R"([["apple","苹果"],["pear","梨"],["plum","李子"],["kiwi","猕猴桃"]])";

// Serializes the name and words, then splices any extra fields in before the closing brace. For
// example, extra "revision":1 gives {"name":…,"words":…,"revision":1}.
std::string bankBody(const std::string& name, const std::string& words, const std::string& extra = "") {
  json::object o{{"name", name}, {"words", json::parse(words)}};
  std::string s = json::serialize(o);
  if (!extra.empty()) s = s.substr(0, s.size() - 1) + "," + extra + "}";
  return s;
}

// A body that is not valid JSON fails the test, and an empty object is returned instead of the
// parse throwing.
json::object parse(const platform::HttpResponse& r) {
  boost::system::error_code ec;
  auto v = json::parse(r.body, ec);
  EXPECT_FALSE(ec) << r.body;
  return ec || !v.is_object() ? json::object{} : v.as_object();
}

// Each test gets its own server and logs in before it runs.
struct Banks : ::testing::Test {
  TestCloud c;
  Headers login;
  void SetUp() override { login.set("Cookie", c.loginCookie()); }
};

// Both the logged-out POST and the logged-out DELETE get 401, so the list holds only the bank made
// with the login.
TEST_F(Banks, changes_without_the_login_get_401_and_change_nothing) {
  EXPECT_EQ(c.postJson("/api/categories", bankBody("水果", kFruit)).status, 401);
  auto made = parse(c.postJson("/api/categories", bankBody("水果", kFruit), login));
  std::string id(made["id"].as_string());
  EXPECT_EQ(c.request("DELETE", "/api/categories/" + id).status, 401);
  auto list = parse(c.get("/api/categories"));
  ASSERT_EQ(list["categories"].as_array().size(), 1u);
}

// Revision starts at 1 and each accepted save adds one. A save naming an older revision gets 409,
// with the stored bank under "current".
TEST_F(Banks, a_save_from_the_current_revision_replaces_the_bank_and_a_stale_one_gets_409_with_the_current_bank) {
  auto made = c.postJson("/api/categories", bankBody("水果", kFruit), login);
  ASSERT_EQ(made.status, 200) << made.body;
  auto bank = parse(made);
  EXPECT_EQ(bank["revision"].as_int64(), 1);
  std::string id(bank["id"].as_string());

  const char* more = R"([["apple","苹果"],["pear","梨"],["plum","李子"],["kiwi","猕猴桃"],["fig","无花果"]])";
  auto second = c.postJson("/api/categories", bankBody("水果 2", more, R"("id":")" + id + R"(","revision":1)"), login);
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(parse(second)["revision"].as_int64(), 2);

  // Another teacher's page still holds revision 1.
  auto stale = c.postJson("/api/categories", bankBody("水果 3", kFruit, R"("id":")" + id + R"(","revision":1)"), login);
  EXPECT_EQ(stale.status, 409);
  auto conflict = parse(stale);
  EXPECT_EQ(conflict["current"].as_object().at("revision").as_int64(), 2);
  EXPECT_EQ(conflict["current"].as_object().at("name").as_string(), "水果 2");
  EXPECT_EQ(conflict["current"].as_object().at("words").as_array().size(), 5u);

  auto list = parse(c.get("/api/categories"))["categories"].as_array();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].as_object().at("name").as_string(), "水果 2");

  // An id without a revision is not a blind overwrite.
  EXPECT_EQ(c.postJson("/api/categories", bankBody("水果", kFruit, R"("id":")" + id + "\""), login).status, 400);
}

TEST_F(Banks, names_are_unique_without_regard_to_case) {
  ASSERT_EQ(c.postJson("/api/categories", bankBody("Unit One", kFruit), login).status, 200);
  // Names that differ only in case conflict; the 409 carries the existing bank with its original
  // spelling.
  auto again = c.postJson("/api/categories", bankBody("unit one", kFruit), login);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(parse(again)["current"].as_object().at("name").as_string(), "Unit One");
}

TEST_F(Banks, lists_are_checked_as_the_hub_checks_them) {
  // 151 characters is one over the per-item limit, and 3001 pairs is one over the list limit.
  std::string longSide(151, 'a');
  std::string tooMany = "[";
  for (int i = 0; i < 3001; ++i)
    tooMany += (i ? "," : "") + std::string(R"([")") + "w" + std::to_string(i) + R"(","词"])";
  tooMany += "]";
  struct Case {
    std::string body;
    std::string error;
  };
  // Fewer than four words, repeated meanings and words equal apart from case all get the same
  // message. An empty item is reported by its 1-based pair number.
  std::vector<Case> cases = {
      {bankBody("", kFruit), "请先填写词库名称。"},
      {bankBody(std::string(51, 'n'), kFruit), "词库名称请不超过 50 字。"},
      {bankBody("三个词", R"([["a","一"],["b","二"],["c","三"]])"), "请至少提供 4 个英文单词及 4 个不同的中文词义。"},
      {bankBody("同义", R"([["a","一"],["b","一"],["c","一"],["d","一"]])"),
       "请至少提供 4 个英文单词及 4 个不同的中文词义。"},
      {bankBody("重复", R"([["a","一"],["A","二"],["b","三"],["c","四"]])"),
       "请至少提供 4 个英文单词及 4 个不同的中文词义。"},
      {bankBody("空", R"([["a","一"],["b",""],["c","三"],["d","四"]])"), "第 2 组格式不正确"},
      {bankBody("长", R"([["a","一"],["b","二"],[")" + longSide + R"(","三"],["d","四"]])"),
       "第 3 组过长，每项请不超过 150 字"},
      {bankBody("多", tooMany), "词表最多 3000 组。"},
      {"not json", "请求内容不是有效的 JSON"},
  };
  for (const auto& k : cases) {
    auto r = c.postJson("/api/categories", k.body, login);
    EXPECT_EQ(r.status, 400) << k.error;
    EXPECT_EQ(parse(r)["error"].as_string(), k.error);
  }
  // A name of 50 Chinese characters counts 50, not its 150 bytes.
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "词";
  EXPECT_EQ(c.postJson("/api/categories", bankBody(fifty, kFruit), login).status, 200);
  // The bank just accepted is the only one listed, so none of the refused requests saved anything.
  EXPECT_EQ(parse(c.get("/api/categories"))["categories"].as_array().size(), 1u);
}

TEST_F(Banks, delete_removes_the_bank_once) {
  std::string id(parse(c.postJson("/api/categories", bankBody("水果", kFruit), login))["id"].as_string());
  auto r = c.request("DELETE", "/api/categories/" + id, login);
  EXPECT_EQ(r.status, 200);
  // A second delete of the same id gets 404, and so does an id made of quotes, spaces and an
  // equals sign.
  EXPECT_EQ(c.request("DELETE", "/api/categories/" + id, login).status, 404);
  EXPECT_EQ(c.request("DELETE", "/api/categories/x%27%20OR%201%3D1", login).status, 404);
  EXPECT_TRUE(parse(c.get("/api/categories"))["categories"].as_array().empty());
}

}  // namespace
}  // namespace corvane::cloudtest
