/*
 * Tests how cache keys, which are rooted paths with an optional query, become flat file names.
 * Path segments are joined by __ and a trailing slash adds __slash. The bare root is named root,
 * and any query follows __q_ with each character other than letters, digits and _ made '_'. Keys
 * that are unrooted or could leave the folder get an empty name, and cacheFile puts a name under
 * files/.
 */
#include <gtest/gtest.h>

#include <string>

#include "cache/catalog.hpp"

namespace corvane::cache {

// Empty and '.' segments vanish, while '-', '.' and spaces inside a segment stay. An empty query
// is dropped, so /? names the same file as /.
TEST(CacheName, keys_map_to_their_flat_file_names) {
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {
      {"/", "root"},
      {"/?", "root"},
      {"/?v=3d", "root__q_v_3d"},
      {"/?=", "root__q__"},
      {"/?page=2&sort=new", "root__q_page_2_sort_new"},
      {"/index.html", "index.html"},
      {"/lumora", "lumora"},
      {"/lumora/", "lumora__slash"},
      {"/api/categories", "api__categories"},
      {"/lumora/chuqin/api/data", "lumora__chuqin__api__data"},
      {"/lumora/chuqin/api/preclass-vocab", "lumora__chuqin__api__preclass-vocab"},
      {"/assets/neon3d-landscape.png", "assets__neon3d-landscape.png"},
      {"/assets/neon3d-figures.png?v=3d", "assets__neon3d-figures.png__q_v_3d"},
      {"//a//b/", "a__b__slash"},
      {"/a/./b", "a__b"},
      {"/a b/c", "a b__c"},
      {"/a?x=1&y=é", "a__q_x_1_y__"},
      // Only the first "?" splits; later ones are query characters.
      {"/a?b?c", "a__q_b_c"},
      {"/a/b?p=/x", "a__b__q_p__x"},
  };
  for (const auto& c : cases) EXPECT_EQ(cacheName(c.key), c.name) << c.key;
}

// cacheName never resolves '..'; it refuses it in the path or the query. It also refuses any
// backslash, a key without a leading '/', and keys such as // or /./ that reduce to nothing.
TEST(CacheName, unsafe_or_unrooted_keys_have_no_name) {
  const char* refused[] = {
      "",        "/a/../b", "/a?b=..", "/a\\b", "/a?x=\\", "lumora/", "?a=1",
      "/./",     "/.",      "//",      "/..",   "/?..",
  };
  for (const char* key : refused) EXPECT_EQ(cacheName(key), "") << key;
}

TEST(CacheName, query_part_keeps_only_the_first_eighty_characters) {
  std::string letters;
  // i % 26 repeats the alphabet, so the 100 letters run a to z three times and then a to v.
  for (int i = 0; i < 100; ++i) letters += char('a' + i % 26);
  EXPECT_EQ(cacheName("/p?" + letters), "p__q_" + letters.substr(0, 80));
  // Two queries that agree in their first 80 characters share one file.
  EXPECT_EQ(cacheName("/p?" + letters + "x"), cacheName("/p?" + letters + "y"));
}

// Overlong forms and encoded surrogates are not well formed, so each of their bytes becomes its
// own underscore.
TEST(SanitizeQuery, counts_each_well_formed_utf8_letter_once_and_each_stray_byte_once) {
  struct Case {
    std::string query;
    std::string want;
  } cases[] = {
      {"é", "_"},                  // two bytes, one letter
      {"日本", "__"},              // three bytes each
      {"\xF0\x9F\x98\x80z", "_z"}, // a four-byte emoji
      {"\xC3", "_"},               // cut sequence
      {"\xC3z", "_z"},             // lead byte without continuation
      {"\xC0\xAF", "__"},          // overlong form of "/"
      {"\xED\xA0\x80", "___"},     // encoded surrogate
      {"\xFF\xFE", "__"},
      {"A-z.0_9%", "A_z_0_9_"},
      {"", "q"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeQuery(c.query), c.want) << c.query;

  // The cut counts characters, so 80 two-byte letters give 80 underscores.
  std::string accents;
  for (int i = 0; i < 90; ++i) accents += "é";
  // 90 two-byte letters are 180 bytes. Cutting at 80 characters keeps 80 underscores, where a byte
  // cut would keep 40.
  EXPECT_EQ(sanitizeQuery(accents), std::string(80, '_'));
}

// Unlike cacheName, this resolves '..' and takes unrooted input, dropping any '..' above the root.
// A relative leading '..', or segments that all cancel, give no name.
TEST(CacheNamePath, cleans_lexically_like_a_slash_path) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/", "root"},   {"/a/b/../c", "a__c"}, {"/a/./b/", "a__b__slash"}, {"/../a", "a"},
      {"a/b/", "a__b__slash"}, {"../a", ""},  {"", ""},                    {"/a/..", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cacheNamePath(c.path), c.want) << c.path;
}

TEST(CacheFile, joins_the_files_folder_and_the_name_or_gives_nothing) {
  // A trailing slash on the folder is not doubled, and a refused key gives an empty path rather
  // than the files folder.
  EXPECT_EQ(cacheFile("/tmp/c", "/lumora/"), "/tmp/c/files/lumora__slash");
  EXPECT_EQ(cacheFile("/tmp/c/", "/?v=3d"), "/tmp/c/files/root__q_v_3d");
  EXPECT_EQ(cacheFile("/tmp/c", "/a/../b"), "");
}

}  // namespace corvane::cache
