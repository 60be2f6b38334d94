// Password hashing, the content table's refusals, the demo content, and the
// real published content the workbench's readiness check needs.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>

#include "cloud/cloud.hpp"
#include "cloud/demo.hpp"
#include "cloud/password.hpp"
#include "harness.hpp"
#include "platform/fs.hpp"

namespace corvane::cloudtest {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// Two hashes of the same password must differ and must not contain the password, yet both verify.
// The tampered copy changes only the last character. Empty, plain-text, malformed and
// unknown-scheme stored strings must all fail to verify.
TEST(Password, hashes_are_salted_and_verify_only_their_password) {
  auto a = hashPassword("2468");
  auto b = hashPassword("2468");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // a fresh salt each time
  EXPECT_EQ(a->find("2468"), std::string::npos);
  EXPECT_TRUE(verifyPassword("2468", *a));
  EXPECT_TRUE(verifyPassword("2468", *b));
  for (std::string wrong : {"", "2469", "24680", " 2468"}) EXPECT_FALSE(verifyPassword(wrong, *a)) << wrong;
  std::string tampered = *a;
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  for (std::string stored :
       {tampered, std::string(), std::string("2468"), std::string("pbkdf2-sha256$0$00$00"), std::string("md5$1$00$00")})
    EXPECT_FALSE(verifyPassword("2468", stored)) << stored;
}

// Each name in a page's file field must make Content::load fail as a whole. The names cover parent
// steps, an absolute path, a backslash, and a symlink in the content folder that points back at
// its parent.
TEST(ContentTable, files_outside_the_content_folder_are_refused_at_load) {
  TempDir dir;
  auto content = dir.path / "content";
  writeContentFixture(content);
  std::vector<std::string> names = {"../secret.txt", "/etc/passwd", "pages/../../secret.txt", "pages\\home.html",
                                    "escape/secret.txt"};
  fs::create_directory_symlink(dir.path, content / "escape");
  for (const auto& file : names) {
    // Serializing the name as a JSON string escapes any quote or backslash in it; the leading
    // quote is dropped here, and the next line drops the trailing one and closes the object.
    std::string publish = R"({"pages":[{"paths":["/x"],"file":")" + json::serialize(json::string(file)).substr(1);
    publish = publish.substr(0, publish.size() - 1) + R"("}]})";
    ASSERT_TRUE(platform::writeAtomic((content / "publish.json").string(), publish));
    std::vector<std::string> skipped;
    auto loaded = Content::load(content.string(), skipped);
    EXPECT_FALSE(loaded) << file;
  }
  // A listed path that the sync service would refuse is a mistake in the table.
  ASSERT_TRUE(platform::writeAtomic((content / "publish.json").string(),
                                    R"({"pages":[{"paths":["/a/../b"],"file":"index.html"}]})"));
  std::vector<std::string> skipped;
  // A listed path containing ".." fails the whole load, not just that entry.
  EXPECT_FALSE(Content::load(content.string(), skipped));
}

// seedDemo returns the kinds it seeded: three on an empty store. Attendance starts at revision 1
// with one class and six sessions, and preclass selects the first of its two banks.
TEST(Demo, seeds_each_kind_only_where_the_store_has_none) {
  TempDir dir;
  auto store = Store::open((dir.path / "cloud.db").string());
  ASSERT_TRUE(store);
  int64_t now = 1'734'000'000'000;  // 2024-12-12 in Shanghai
  auto first = seedDemo(**store, now);
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(first->size(), 3u);
  auto banks = (*store)->wordBanks();
  ASSERT_TRUE(banks);
  EXPECT_EQ(banks->size(), 3u);
  auto doc = (*store)->attendance(defaultAttendanceData());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->revision, 1);
  auto data = json::parse(doc->dataJson).as_object();
  EXPECT_EQ(data["classes"].as_array().size(), 1u);
  auto& sessions = data["sessions"].as_array();
  ASSERT_EQ(sessions.size(), 6u);
  EXPECT_EQ(sessions.back().as_object().at("date").as_string(), "2024-12-11");  // yesterday, never today
  auto pre = (*store)->preclass();
  ASSERT_TRUE(pre);
  ASSERT_EQ(pre->banks.size(), 2u);
  EXPECT_EQ(pre->selected, pre->banks[0].id);

  // A teacher's change survives the next start in demo mode.
  ASSERT_TRUE((*store)->deleteWordBank((*banks)[0].id));
  // After one bank is deleted, seeding again adds nothing and two banks remain. So a kind that
  // already has rows is left as the teacher left it, not topped back up to three.
  auto again = seedDemo(**store, now);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ((*store)->wordBanks()->size(), 2u);
}

// shanghaiDate takes UTC milliseconds and a day offset. 15:59 UTC is 23:59 at UTC+8, so one minute
// later is the next day. An offset of -12 then steps from 2024-12-12 back to 2024-11-30.
TEST(Demo, shanghai_date_turns_at_1600_utc) {
  int64_t utc1559 = 1'733'932'740'000;  // 2024-12-11 15:59 UTC
  EXPECT_EQ(shanghaiDate(utc1559, 0), "2024-12-11");
  EXPECT_EQ(shanghaiDate(utc1559 + 60'000, 0), "2024-12-12");
  EXPECT_EQ(shanghaiDate(utc1559 + 60'000, -12), "2024-11-30");
}

// A bank and a site session expiring at 2e12 ms are written, and the store is closed by leaving
// scope. The same file is then reopened.
TEST(StoreFile, data_outlives_the_process) {
  TempDir dir;
  std::string path = (dir.path / "cloud.db").string();
  std::string token;
  {
    auto store = Store::open(path);
    ASSERT_TRUE(store);
    ASSERT_TRUE((*store)->saveWordBank(std::nullopt, 0, "水果", R"([["a","一"]])"));
    auto t = (*store)->startSession(SessionKind::site, 2'000'000'000'000);
    ASSERT_TRUE(t);
    token = *t;
  }
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  EXPECT_EQ((*store)->wordBanks()->size(), 1u);
  // Checked at 1e12 ms, well before the stored expiry. The outer result is success and the inner
  // optional is the expiry, so both must hold for the token to count as persisted.
  auto expiry = (*store)->sessionExpiry(SessionKind::site, token, 1'000'000'000'000);
  ASSERT_TRUE(expiry && *expiry);
  // A site token is not an attendance token.
  auto other = (*store)->sessionExpiry(SessionKind::attendance, token, 1'000'000'000'000);
  ASSERT_TRUE(other);
  EXPECT_FALSE(*other);
}

// The content folder the build publishes: what the workbench's readiness
// check needs from the game page and its images.
TEST(PublishedContent, game_page_and_images_pass_the_readiness_checks) {
  std::vector<std::string> skipped;
  // The macro names the real content folder, so this checks shipped files rather than the fixture.
  auto content = Content::load(CORVANE_CLOUD_CONTENT_DIR, skipped);
  ASSERT_TRUE(content) << content.error().text;
  for (const char* path : {"/", "/?v=3d", "/index.html"}) {
    const PublishedFile* page = content->find(path);
    ASSERT_NE(page, nullptr) << path;
    EXPECT_NE(page->bytes.find("neon3d-landscape.png"), std::string::npos);
    EXPECT_NE(page->bytes.find("neon3d-figures.png"), std::string::npos);
    EXPECT_FALSE(page->auth);
  }
  for (const char* path : {"/assets/neon3d-landscape.png", "/assets/neon3d-figures.png"}) {
    const PublishedFile* img = content->find(path);
    ASSERT_NE(img, nullptr) << path;
    EXPECT_GT(img->bytes.size(), 1000u);
    // The first eight bytes must be the standard PNG signature; a truncated or non-PNG file fails
    // here.
    EXPECT_EQ(img->bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
  const PublishedFile* home = content->find("/lumora/");
  ASSERT_NE(home, nullptr);
  EXPECT_FALSE(home->auth);
  EXPECT_NE(home->bytes.find("Corvane"), std::string::npos);
  EXPECT_NE(home->bytes.find("corvane-edition"), std::string::npos);
  const PublishedFile* hub = content->find("/lumora/danci/");
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(hub->auth);
}

}  // namespace
}  // namespace corvane::cloudtest
