/*
 * Table-driven tests fix the behaviour of the path helpers used by the page server. They cover
 * extension extraction, the HTML guess, content types by suffix, the API-path test, and the
 * mapping from "/assets/" requests to embedded files. One test checks that a hand-written asset
 * scanner returns the same matches as the asset regex. Each case loop streams the input path into
 * the failure message, so a failing row names itself.
 */
#include "pages/paths.hpp"

#include <gtest/gtest.h>

#include "pages/embedded.hpp"

namespace corvane::pages {

// The extension starts at the last dot only when that dot comes after the last slash. So "/a.b/c"
// gives "" because its dot sits in a folder name, and "/a/b.tar.gz" gives ".gz". A trailing dot
// gives ".", and "/.hidden" counts whole as its extension.
TEST(Paths, path_ext_takes_the_last_dot_after_the_last_slash_and_keeps_case) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/a.b/c", ""},         {"/x.PNG", ".PNG"}, {"/x.", "."},          {"/lumora/", ""},
      {"/a/b.tar.gz", ".gz"}, {"", ""},           {"noslash.js", ".js"}, {"/.hidden", ".hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(pathExt(c.path), c.want) << c.path;
}

// "/a.b/c" counts as HTML because its extension is empty. "/lumora.png" does not, because the
// "/lumora/" rule needs the slash and ".png" is not an HTML suffix.
TEST(Paths, looks_like_html_for_no_suffix_html_suffix_or_lumora_paths) {
  struct Case {
    const char* path;
    bool want;
  } cases[] = {
      {"/", true},           {"/game", true},
      {"/Index.HTML", true}, {"/lumora/x.css", true},
      {"/style.css", false}, {"/api/words.json", false},
      {"/a.b/c", true},      {"/lumora.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeHTML(c.path), c.want) << c.path;
}

// Suffixes are matched without regard to case. Even so, ".json" and ".htm" fall through to the
// octet-stream default, so only the listed suffixes get a specific type.
TEST(Paths, content_type_follows_the_lower_case_suffix_in_table_order) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/A.HTML", "text/html; charset=utf-8"},
      {"/x.png", "image/png"},
      {"/x.WebP", "image/webp"},
      {"/x.gif", "image/gif"},
      {"/x.jpg", "image/jpeg"},
      {"/x.JPEG", "image/jpeg"},
      {"/x.css", "text/css; charset=utf-8"},
      {"/x.js", "text/javascript; charset=utf-8"},
      {"/x.mjs", "text/javascript; charset=utf-8"},
      {"/x.json", "application/octet-stream"},
      {"/lumora/", "application/octet-stream"},
      {"/x.htm", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(contentTypeFor(c.path), c.want) << c.path;
}

// Each root matches itself, itself plus a slash, and anything below it. "/apis" and "/lumora/apix"
// show that a bare string prefix is not enough, and "/API/categories" shows that case is kept.
TEST(Paths, api_paths_are_the_three_roots_and_what_lies_below_them) {
  struct Case {
    const char* path;
    bool want;
  } cases[] = {
      {"/lumora/api", true},
      {"/lumora/api/", true},
      {"/lumora/api/me", true},
      {"/lumora/apix", false},
      {"/lumora/chuqin/api", true},
      {"/lumora/chuqin/api/classes", true},
      {"/lumora/chuqin/apix", false},
      {"/lumora/chuqin/", false},
      {"/api", true},
      {"/api/categories", true},
      {"/apis", false},
      {"/API/categories", false},
      {"/x/api/y", false},
      {"/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAPIPath(c.path), c.want) << c.path;
}

// The refused names cover traversal, subfolders, backslashes, a double dot inside a name, a
// misspelled or upper-case folder, and a well-formed name with no embedded file behind it.
TEST(Paths, local_asset_refuses_empty_nested_dotted_and_backslashed_names) {
  for (const char* path : {"/assets/", "/assets/../x.png", "/assets/a/b.png", "/assets/a\\b.png", "/assets/a..png",
                           "/asset/x.png", "/ASSETS/x.png", "/assets/no-such-file.png"})
    EXPECT_FALSE(localAsset(path).has_value()) << path;
}

TEST(Paths, local_asset_names_every_embedded_image) {
  // Every embedded "static/assets/" file must map back from its request path, so any embedded
  // image that localAsset would refuse fails here.
  for (std::string_view file : embeddedPaths()) {
    if (!file.starts_with("static/assets/")) continue;
    std::string request = "/assets/" + std::string(file.substr(std::string_view("static/assets/").size()));
    EXPECT_EQ(localAsset(request), std::string(file)) << request;
  }
  if (embeddedExists("static/assets/neon3d-figures.png")) {
    EXPECT_EQ(localAsset("/assets/neon3d-figures.png"), "static/assets/neon3d-figures.png");
  }
}

// The sample mixes a quoted src, a bare "/assets/", two paths run together, a non-ASCII name, a
// dotted folder and "..". The finder and the regex must agree on where each match stops.
TEST(Paths, asset_finder_agrees_with_the_asset_pattern) {
  const std::string text = R"(<img src="/assets/a.png"> /assets/ x /assets//assets/b-c_d.PNG" url(/assets/é.png) )"
                           R"(/assets/v1.2/x.png /assets/../etc /assets/z)";
  std::vector<std::string> want;
  for (std::sregex_iterator it(text.begin(), text.end(), assetPattern()), end; it != end; ++it)
    want.push_back(it->str());
  std::vector<std::string> got;
  for (auto m : findAssetPaths(text)) got.emplace_back(m);
  EXPECT_EQ(got, want);
  // The expected list shows that a match stops at the next slash, quote or non-name character.
  // Both the bare "/assets/" and "/assets/é.png" give nothing, while "/assets/.." is still
  // returned as text.
  EXPECT_EQ(
      got, (std::vector<std::string>{"/assets/a.png", "/assets/b-c_d.PNG", "/assets/v1.2", "/assets/..", "/assets/z"}));
}

}  // namespace corvane::pages
