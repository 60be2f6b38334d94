/*
 * Tests the checks a fetched body must pass before the cache keeps it. There are HTML and JSON
 * shape checks that can also require a substring, image signature checks chosen by the path's
 * suffix, and the test for image paths. acceptBody picks a check from the path, and a last check
 * is for large images. Each table test runs every row through one function and labels any failure
 * with the row's text or path.
 */
#include <gtest/gtest.h>

#include <string>

#include "cache/checks.hpp"

namespace corvane::cache {

namespace {

using namespace std::string_literals;

// Gives exactly n bytes: a longer string is cut and a shorter one filled. The image fixtures use
// NUL fill, so the padding can never match an HTML marker.
std::string padTo(std::string s, size_t n, char fill = ' ') {
  s.resize(n, fill);
  return s;
}

// Both signatures are padded to 32 bytes because that is the shortest body the image check
// accepts. The row with kPNG cut to 31 bytes is refused.
const std::string kPNG = padTo("\x89PNG\r\n\x1a\n", 32, '\0');
const std::string kJPEG = padTo("\xFF\xD8\xFF\xE0", 32, '\0');
// kRootPage differs from kPlainPage only by the image reference. Root-like paths accept kRootPage
// and refuse the plain page, so that reference is what those paths require.
const std::string kRootPage =
    "<!DOCTYPE html><html><body><img src=\"/assets/neon3d-landscape.png\"></body></html>";
const std::string kPlainPage = "<!DOCTYPE html><html><body>hello</body></html>";

}  // namespace

// A body needs at least 20 bytes. A leading '<' is enough on its own. Otherwise a marker, matched
// in any case, must lie wholly inside the first 200 bytes: after 197 spaces only '<ht' fits. The
// required text is matched case-sensitively over the whole body.
TEST(HtmlOK, looks_for_markers_only_in_the_head_and_text_in_the_whole_body) {
  struct Case {
    const char* what;
    std::string body;
    std::string required;
    bool want;
  } cases[] = {
      {"19-byte document", "<html><body>x</body", "", false},
      {"20 bytes starting with <", padTo("<", 20, 'x'), "", true},
      {"capital doctype at byte 150", std::string(150, ' ') + "<!DOCTYPE html><p>x</p>", "", true},
      {"<html at byte 250, no leading <", std::string(250, ' ') + "<html><p>x</p></html>", "", false},
      {"marker cut by the 200-byte head", std::string(197, ' ') + "<html>xxxxxxxxxxxxxx", "", false},
      {"byte-order mark before doctype", "\xEF\xBB\xBF<!doctype html><title>t</title>", "", true},
      {"plain text", "just some words, no markup here", "", false},
      {"required text far past the head", "<html>" + std::string(5000, 'x') + "needle", "needle", true},
      {"required text is case-sensitive", "<html><body>Needle</body></html>", "needle", false},
  };
  for (const auto& c : cases) EXPECT_EQ(htmlOK(c.body, c.required), c.want) << c.what;
}

// The first byte must be '{' or '['. One byte fails and two pass. An HTML marker in any case is
// refused only within the first 300 bytes.
TEST(JsonOK, wants_a_leading_brace_or_bracket_and_no_html_in_the_first_300_bytes) {
  struct Case {
    const char* what;
    std::string body;
    std::string required;
    bool want;
  } cases[] = {
      {"empty array", "[]", "", true},
      {"lone brace", "{", "", false},
      {"space before brace", " {}", "", false},
      {"bracket then a letter", "[x", "", true},
      {"capital <HTML early", "{\"a\":\"<HTML>\"}", "", false},
      {"doctype at byte 400", "{\"a\":\"" + std::string(394, 'x') + "<!doctype html>\"}", "", true},
      {"required text present", "{\"words\":[\"apple\"]}", "apple", true},
      {"required text absent", "{\"words\":[]}", "apple", false},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonOK(c.body, c.required), c.want) << c.what;
}

// A .png path takes JPEG as well as PNG, but .jpg takes only JPEG. Suffixes match in any case.
// .gif takes only 87a and 89a, and .webp needs WEBP after the RIFF size field. A trailing HTML
// marker fails an otherwise valid PNG.
TEST(ImageBytesOK, accepts_the_signatures_that_the_suffix_names) {
  struct Case {
    const char* path;
    std::string body;
    bool want;
  } cases[] = {
      {"/a.png", kJPEG, true},
      {"/a.png", kPNG, true},
      {"/a.jpg", kPNG, false},
      {"/a.JPEG", kJPEG, true},
      {"/a.gif", padTo("GIF89a", 32), true},
      {"/a.gif", padTo("GIF87a", 32), true},
      {"/a.gif", padTo("GIF88a", 32), false},
      {"/a.webp", padTo("RIFF\x10\0\0\0WEBPVP8 "s, 32), true},
      {"/a.webp", padTo("RIFF\x10\0\0\0AVI LIST"s, 32), false},
      {"/assets/neon3d-sky", kJPEG, true},
      {"/assets/neon3d-sky", padTo("GIF89a", 32), false},
      {"/unknown", kPNG, true},
      {"/a.png", kPNG.substr(0, 31), false},
      {"/a.png", kPNG + "<html>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(imageBytesOK(c.path, c.body), c.want) << c.path;
}

TEST(ImagePath, knows_image_suffixes_and_neon3d_names) {
  EXPECT_TRUE(imagePath("/a.PNG"));
  EXPECT_TRUE(imagePath("/assets/neon3d-sky"));
  EXPECT_TRUE(imagePath("/b.webp"));
  EXPECT_FALSE(imagePath("/a.png?v=3d"));
  EXPECT_FALSE(imagePath("/x.png.html"));
}

// acceptBody does not follow imagePath. /x.png.html gets the image check and /assets/neon3d-sky
// the HTML check. An empty body fails on every path shown.
TEST(AcceptBody, lets_the_path_choose_the_check) {
  struct Case {
    const char* path;
    std::string body;
    bool want;
  } cases[] = {
      {"/", "", false},
      {"/api/categories", "", false},
      {"/a.png", "", false},
      {"/", kPlainPage, false},
      {"/", kRootPage, true},
      {"/?v=3d", kPlainPage, false},
      {"/lumora/", kPlainPage, true},
      {"/lumora/INDEX.HTML", kPlainPage, false},
      {"/lumora/INDEX.HTML", kRootPage, true},
      {"/api/categories", "[]", true},
      {"/api/categories", kPlainPage, false},
      {"/API/categories", "[]", false},      // HTML check, not JSON
      {"/API/categories", kPlainPage, true},
      {"/x.png.html", kPlainPage, false},    // image check applies
      {"/x.png.html", kPNG, true},
      {"/assets/a.gif?v=2", padTo("GIF89a", 32), false},  // image check, but the path ends in the query
      {"/assets/neon3d-sky", kPNG, false},   // no image suffix: HTML check
      {"/assets/neon3d-sky", kPlainPage, true},
  };
  for (const auto& c : cases) EXPECT_EQ(acceptBody(c.path, c.body), c.want) << c.path << " " << c.body.substr(0, 20);
}

// The size must be strictly above 1000 bytes. A doctype after the PNG signature fails the whole
// body.
TEST(NeonImageOK, wants_a_png_or_jpeg_of_more_than_1000_bytes_without_html) {
  EXPECT_FALSE(neonImageOK(padTo(kPNG, 1000, '\0')));
  EXPECT_TRUE(neonImageOK(padTo(kPNG, 1001, '\0')));
  EXPECT_TRUE(neonImageOK(padTo(kJPEG, 1001, '\0')));
  EXPECT_FALSE(neonImageOK(padTo("GIF89a", 1001, '\0')));
  EXPECT_FALSE(neonImageOK(padTo(kPNG + "<!DOCTYPE html>", 1001, '\0')));
}

}  // namespace corvane::cache
