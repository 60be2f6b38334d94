/*
 * Tests the JSON form of the work manifest. encodeWorkManifest writes two-space indented text, and
 * parseWorkManifest reads it back to an equal value; parseFileStat reads a smaller record.
 * Encoding leaves out a file's empty, false or zero members but always writes the three top-level
 * keys, with null for an absent list or host. Parsing ignores unknown keys and takes null as the
 * default. It refuses the whole text if any value has the wrong type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cache/manifest.hpp"

namespace corvane::cache {

// An empty vector is written as [] and an unset optional as null, so the two stay apart when the
// text is read back.
TEST(EncodeWorkManifest, leaves_out_empty_members_and_writes_absent_host_as_null) {
  WorkManifest m;
  m.pages = std::vector<ManifestFile>{
      {.path = "/index.html", .auth = false, .sha256 = "ab12", .bytes = 12},
      {.path = "/lumora/danci/", .auth = true, .sha256 = "", .bytes = 0},
  };
  m.assets = std::vector<ManifestFile>{};
  EXPECT_EQ(encodeWorkManifest(m), R"({
  "pages": [
    {
      "path": "/index.html",
      "sha256": "ab12",
      "bytes": 12
    },
    {
      "path": "/lumora/danci/",
      "auth": true
    }
  ],
  "assets": [],
  "host": null
})");
  EXPECT_EQ(encodeWorkManifest(WorkManifest{}), "{\n  \"pages\": null,\n  \"assets\": null,\n  \"host\": null\n}");
}

TEST(EncodeWorkManifest, writes_every_host_member_and_escapes_strings_for_html) {
  WorkManifest m;
  m.assets = std::vector<ManifestFile>{
      {.path = "/a?x=<b>&c=\"d\"\\\n\r\t\x01\x1f\x7f é\xE2\x80\xA8\xE2\x80\xA9\xFF", .auth = false, .sha256 = "", .bytes = 0}};
  m.host = HostUpdate{.version = "1.5.0", .url = "https://h.example/setup.exe?a=1&b=2", .sha256 = "", .bytes = 0};
  std::string want = R"({
  "pages": null,
  "assets": [
    {
      "path": "/a?x=\u003cb\u003e\u0026c=\"d\"\\\n\r\t\u0001\u001f)"
                     "\x7f"
                     R"( é\u2028\u2029\ufffd"
    }
  ],
  "host": {
    "version": "1.5.0",
    "url": "https://h.example/setup.exe?a=1\u0026b=2",
    "sha256": "",
    "bytes": 0
  }
})";
  EXPECT_EQ(encodeWorkManifest(m), want);
}

// Extreme int64 values and escaped text survive the round trip. hostOnly comes back with a host
// because a present host is written as an object, never as null.
TEST(ParseWorkManifest, reads_back_what_it_encoded) {
  WorkManifest full;
  full.pages = std::vector<ManifestFile>{
      {.path = "/?v=3d", .auth = false, .sha256 = std::string(64, 'a'), .bytes = INT64_MAX},
      {.path = "/lumora/<x>&\"y\"\n\xE2\x80\xA8日本", .auth = true, .sha256 = "", .bytes = INT64_MIN},
  };
  full.assets = std::vector<ManifestFile>{};
  full.host = HostUpdate{.version = "v1.5", .url = "https://h/i.exe", .sha256 = "AB", .bytes = -7};
  WorkManifest empty;
  WorkManifest hostOnly;
  hostOnly.host = HostUpdate{};

  for (const auto& m : {full, empty, hostOnly}) {
    auto back = parseWorkManifest(encodeWorkManifest(m));
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, m) << encodeWorkManifest(m);
  }
}

// Keys match case-sensitively, so "Pages" is just another unknown key. Unknown nested values are
// skipped whatever their shape.
TEST(ParseWorkManifest, ignores_unknown_keys_and_takes_null_as_absent) {
  auto m = parseWorkManifest(R"({
    "version": 3, "Pages": "other key",
    "pages": [{"path": "/a", "auth": null, "sha256": null, "bytes": null, "extra": {"x": [1]}}],
    "assets": null,
    "host": null
  })");
  ASSERT_TRUE(m.ok()) << m.error().text;
  EXPECT_EQ(m->pages, (std::vector<ManifestFile>{{.path = "/a", .auth = false, .sha256 = "", .bytes = 0}}));
  EXPECT_FALSE(m->assets.has_value());
  EXPECT_FALSE(m->host.has_value());

  auto host = parseWorkManifest(R"({"host": {"version": "2", "bytes": -1}})");
  ASSERT_TRUE(host.ok()) << host.error().text;
  EXPECT_FALSE(host->pages.has_value());
  ASSERT_TRUE(host->host.has_value());
  EXPECT_EQ(*host->host, (HostUpdate{.version = "2", .url = "", .sha256 = "", .bytes = -1}));
}

// bytes must be a whole number in int64 range, so 1.5, 1e3 and one past INT64_MAX are all refused.
// One bad value anywhere refuses the whole text, even after valid pages, and every refusal carries
// a message.
TEST(ParseWorkManifest, refuses_the_whole_text_for_one_wrong_value) {
  const char* bad[] = {
      "",
      "{",
      "{} {}",
      "[]",
      "null",
      R"({"pages": "x"})",
      R"({"pages": {}})",
      R"({"pages": [1]})",
      R"({"pages": [{"path": 1}]})",
      R"({"pages": [{"path": "/a"}, {"bytes": "12"}]})",
      R"({"pages": [{"auth": 1}]})",
      R"({"pages": [{"auth": "true"}]})",
      R"({"assets": [{"sha256": false}]})",
      R"({"assets": [{"bytes": 1.5}]})",
      R"({"assets": [{"bytes": 1e3}]})",
      R"({"assets": [{"bytes": 9223372036854775808}]})",
      R"({"host": []})",
      R"({"host": "1.5.0"})",
      R"({"host": {"url": ["x"]}})",
      R"({"host": {"bytes": true}})",
      R"({"pages": [{"path": "/a"}], "host": {"version": 2}})",
  };
  for (const char* text : bad) {
    auto m = parseWorkManifest(text);
    EXPECT_FALSE(m.ok()) << text;
    // error() is read only after a refusal, so a wrongly accepted text never has its error read.
    if (!m.ok()) {
      EXPECT_FALSE(m.error().text.empty()) << text;
    }
  }
}

// Extra keys such as mtime are ignored. A top-level array, a truncated object or a member of the
// wrong type is refused.
TEST(ParseFileStat, reads_its_three_keys_and_refuses_wrong_types) {
  auto st = parseFileStat(R"({"path": "/a b", "sha256": "00ff", "bytes": 5, "mtime": "x"})");
  ASSERT_TRUE(st.ok()) << st.error().text;
  EXPECT_EQ(*st, (FileStat{.path = "/a b", .sha256 = "00ff", .bytes = 5}));

  const char* bad[] = {
      R"({"path": "/a", "sha256": "00", "bytes": "5"})",
      R"({"sha256": 12})",
      R"({"path": true})",
      R"({"bytes": 1.0})",
      R"(["path"])",
      R"({"path": "/a")",
  };
  for (const char* text : bad) EXPECT_FALSE(parseFileStat(text).ok()) << text;
}

}  // namespace corvane::cache
