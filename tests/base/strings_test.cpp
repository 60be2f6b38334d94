/*
 * Table and example checks of the string helpers: the forms parseInt64 accepts and where it stops,
 * queryEscape's percent and plus encoding, and replaceAll's single pass.
 */
#include "base/strings.hpp"

#include <gtest/gtest.h>

namespace corvane {

TEST(Strings, parse_int64_accepts_signs_and_refuses_overflow_and_bare_signs) {
  struct Case {
    const char* in;
    std::optional<int64_t> want;
  } cases[] = {
      {"0", 0},
      {"+12", 12},
      {"-12", -12},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"1a", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseInt64(c.in), c.want) << c.in;
}

TEST(Strings, query_escape_keeps_unreserved_and_turns_blank_into_plus) {
  EXPECT_EQ(queryEscape("/api/categories"), "%2Fapi%2Fcategories");
  EXPECT_EQ(queryEscape("/a b"), "%2Fa+b");
  EXPECT_EQ(queryEscape("-_.~+%?"), "-_.~%2B%25%3F");
  EXPECT_EQ(queryEscape("é"), "%C3%A9");
}

TEST(Strings, replace_all_is_one_left_to_right_pass) {
  // "aaa" becomes "ba", since after one match the scan goes on past it and the result is not
  // scanned again.
  EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
  // Both occurrences are removed, and removing them does not create a new match.
  EXPECT_EQ(replaceAll("xhttps://ahttps://a", "https://a", ""), "x");
  EXPECT_EQ(replaceAll("none", "zz", "y"), "none");
}

}  // namespace corvane
