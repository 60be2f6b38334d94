/*
 * Tests the Base64 codec and the document rewriter. The rewriter strips configured upstream
 * origins and drops one exact CSP meta tag. It also redirects the attendance-origin return to a
 * same-origin path, both in plain text and inside Base64 data-URL scripts, and injects the
 * classroom fit block into HTML. Local helpers wrap the append-style codec into calls that return
 * values, and runAfterMarker pulls a Base64 run back out of rewritten output so its decoded script
 * can be compared. Several tests rewrite twice to show that a second pass changes nothing.
 */
#include "pages/rewrite.hpp"

#include <gtest/gtest.h>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "pages/base64.hpp"

namespace corvane::pages {

namespace {

// This is the origin list that rewriteOrigins returns when the configured upstream is the default
// one, as the second test asserts.
const std::vector<std::string> kDefaultOrigins{std::string(texts::kDefaultUpstream)};
const std::string kMarker = "data:text/javascript;base64,";
const std::string kAttendance = std::string(texts::kAttendanceOrigin);
// These are the two literal return forms that patchAttendance looks for, without and with a space
// after "return". Each maps to the local form with the same spacing below.
const std::string kTightReturn = "return\"" + kAttendance + "\"";
const std::string kSpacedReturn = "return \"" + kAttendance + "\"";
const std::string kTightLocal = R"(return location.origin+"/lumora/chuqin")";
const std::string kSpacedLocal = R"(return location.origin + "/lumora/chuqin")";

// Starting from an empty string makes the append API yield only the encoding.
std::string encode(std::string_view s) {
  std::string out;
  base64EncodeAppend(s, out);
  return out;
}

// Malformed input gives nullopt, so a comparison against a string fails visibly instead of
// comparing partial output.
std::optional<std::string> decode(std::string_view s) {
  std::string out;
  if (!base64DecodeAppend(s, out)) return std::nullopt;
  return out;
}

// The Base64 run right after the first marker.
std::string runAfterMarker(const std::string& text, size_t from = 0) {
  // The search begins at `from`, so callers pass a later offset to reach a later marker. The run
  // ends at the first non-Base64 character, such as the closing quote of a src attribute.
  size_t start = text.find(kMarker, from) + kMarker.size();
  size_t end = start;
  while (end < text.size() && isBase64Char(text[end])) ++end;
  return text.substr(start, end - start);
}

}  // namespace

TEST(Base64, encodes_and_decodes_the_standard_vectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(encode(c.plain), c.encoded);
    EXPECT_EQ(decode(c.encoded), c.plain) << c.encoded;
  }
  std::string all;
  // Prefixes of 0, 37, 74, ..., 222 bytes cover every length remainder mod 3 (0, 1, 2, 0, 1, 2, 0)
  // and byte values 0 through 221.
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  for (size_t n = 0; n <= all.size(); n += 37) EXPECT_EQ(decode(encode(all.substr(0, n))), all.substr(0, n));
  EXPECT_EQ(encode("\xfb\xff\xbf"), "+/+/");
}

TEST(Base64, refuses_malformed_runs_and_leaves_the_output_alone) {
  // Each refused run must leave the pre-filled output untouched, so a failed decode never appends
  // partial bytes. The cases cover a bad length, misplaced or mid-run padding, stray characters,
  // and whitespace including a trailing newline.
  for (const char* bad : {"YQ=", "YQ", "Y", "Y===", "====", "YQ==YQ==", "YQ=a", "Y*Q=", "Zm9v Zm9v", "Zm9v\n"}) {
    std::string out = "kept";
    EXPECT_FALSE(base64DecodeAppend(bad, out)) << bad;
    EXPECT_EQ(out, "kept") << bad;
  }
  // Non-zero bits under the padding are tolerated, as common decoders do.
  EXPECT_EQ(decode("YR=="), "a");
}

// Only these exact scheme and host spellings are removed, leaving the path. A doubled origin
// collapses to nothing. The ":x" row loses its origin, while the ":8443" and ":443" rows keep the
// whole URL.
TEST(Rewrite, upstream_origin_in_all_four_forms_becomes_root_relative) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"https://www.classroom.zeltolumora.com/a", "/a"},
      {"http://www.classroom.zeltolumora.com/a", "/a"},
      {"https://classroom.zeltolumora.com/lumora/x", "/lumora/x"},
      {"http://classroom.zeltolumora.com/a?b=c", "/a?b=c"},
      {R"(href="https://classroom.zeltolumora.com")", R"(href="")"},
      {"https://classroom.zeltolumora.comhttps://classroom.zeltolumora.com", ""},
      // Another port is another origin; other letter case is not matched.
      {"https://classroom.zeltolumora.com:8443/a", "https://classroom.zeltolumora.com:8443/a"},
      {"https://www.classroom.zeltolumora.com:443/a", "https://www.classroom.zeltolumora.com:443/a"},
      {"HTTPS://CLASSROOM.ZELTOLUMORA.COM/a", "HTTPS://CLASSROOM.ZELTOLUMORA.COM/a"},
      {"https://Classroom.zeltolumora.com/a", "https://Classroom.zeltolumora.com/a"},
      {"https://classroom.zeltolumora.com:x", ":x"},
      {"https://other.zeltolumora.com/a", "https://other.zeltolumora.com/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewriteDocument(c.in, false, kDefaultOrigins), c.want) << c.in;
}

TEST(Rewrite, every_origin_in_the_list_is_removed_including_a_configured_port) {
  auto origins = rewriteOrigins("http://127.0.0.1:8080");
  ASSERT_EQ(origins, (std::vector<std::string>{"http://127.0.0.1:8080", std::string(texts::kDefaultUpstream)}));
  EXPECT_EQ(rewriteOrigins(texts::kDefaultUpstream), kDefaultOrigins);
  EXPECT_EQ(rewriteDocument("a http://127.0.0.1:8080/x b https://classroom.zeltolumora.com/y c http://127.0.0.1/z",
                            false, origins),
            "a /x b /y c http://127.0.0.1/z");
  // A trailing slash on the setting does not matter; a text without "://" is no origin.
  EXPECT_EQ(removeOrigin("https://example.org/a", "https://example.org/"), "/a");
  EXPECT_EQ(removeOrigin("https://example.org/a", "example.org"), "https://example.org/a");
}

// Removal is a literal match of one byte sequence. Any other quote style, attribute order, double
// space, self-closing slash or upper-case tag name survives, while both copies of the exact tag
// go.
TEST(Rewrite, only_the_exact_csp_tag_is_removed) {
  const std::string tag = R"(<meta http-equiv="Content-Security-Policy" content="upgrade-insecure-requests">)";
  EXPECT_EQ(rewriteDocument("<head>" + tag + "<title>t</title>" + tag + "</head>", false, kDefaultOrigins),
            "<head><title>t</title></head>");
  for (const char* other : {
           R"(<meta http-equiv='Content-Security-Policy' content='upgrade-insecure-requests'>)",
           R"(<meta content="upgrade-insecure-requests" http-equiv="Content-Security-Policy">)",
           R"(<meta http-equiv="Content-Security-Policy"  content="upgrade-insecure-requests">)",
           R"(<meta http-equiv="Content-Security-Policy" content="upgrade-insecure-requests" />)",
           R"(<META http-equiv="Content-Security-Policy" content="upgrade-insecure-requests">)",
       })
    EXPECT_EQ(rewriteDocument(other, false, kDefaultOrigins), other);
}

TEST(Rewrite, both_attendance_return_forms_get_their_own_replacement) {
  EXPECT_EQ(patchAttendance("function b(){" + kTightReturn + "}"), "function b(){" + kTightLocal + "}");
  EXPECT_EQ(patchAttendance("function b(){ " + kSpacedReturn + "; }"), "function b(){ " + kSpacedLocal + "; }");
  // Every occurrence is replaced, each by the local form with its own spacing. The loop below
  // shows that a double space, single quotes, a path after the origin, or an assignment instead of
  // a return is left alone.
  EXPECT_EQ(patchAttendance(kSpacedReturn + kTightReturn + kSpacedReturn), kSpacedLocal + kTightLocal + kSpacedLocal);
  for (const std::string& other : {"return  \"" + kAttendance + "\"", "return '" + kAttendance + "'",
                                   "return\"" + kAttendance + "/x\"", "base=\"" + kAttendance + "\""})
    EXPECT_EQ(patchAttendance(other), other);
}

TEST(Rewrite, base64_script_with_the_attendance_address_is_patched_inside) {
  // The encoded script holds both forms. After patching, the decoded run must carry both
  // replacements, and the tag text around it must stay as it was.
  const std::string script = "var a=1;function base(){" + kTightReturn + "}function c(){" + kSpacedReturn + "}";
  const std::string text = R"(<script src=")" + kMarker + encode(script) + R"("></script>)";
  std::string out = patchBase64Scripts(text);
  EXPECT_EQ(decode(runAfterMarker(out)),
            "var a=1;function base(){" + kTightLocal + "}function c(){" + kSpacedLocal + "}");
  EXPECT_TRUE(out.starts_with(R"(<script src=")" + kMarker));
  EXPECT_TRUE(out.ends_with(R"("></script>)"));
}

TEST(Rewrite, base64_runs_that_need_no_patch_are_copied_byte_for_byte) {
  struct Case {
    const char* why;
    std::string text;
  } cases[] = {
      // "YR==" decodes to "a" but re-encoding would give "YQ==".
      {"no attendance address", "<script src=\"" + kMarker + "YR==\"></script>"},
      {"wrong length", kMarker + "YWJ\" x"},
      {"padding inside", kMarker + "YQ==YQ==;"},
      {"marker at the very end", "text " + kMarker},
      {"non-Base64 character after the marker", kMarker + "\"" + kMarker + "!"},
      {"no marker", "plain " + kTightReturn.substr(0, 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(patchBase64Scripts(c.text), c.text) << c.why;
}

// A malformed run between markers must not end the scan. The first two runs stay as they were, and
// the third, valid run is still patched.
TEST(Rewrite, undecodable_run_is_kept_and_the_scan_goes_on) {
  const std::string good = encode("x=function(){" + kSpacedReturn + "}");
  const std::string text = kMarker + "abc\n" + kMarker + "YQ==YQ==\n" + kMarker + good + "\n";
  std::string out = patchBase64Scripts(text);
  EXPECT_TRUE(out.starts_with(kMarker + "abc\n" + kMarker + "YQ==YQ==\n" + kMarker));
  size_t third = out.rfind(kMarker);
  EXPECT_EQ(decode(runAfterMarker(out, third)), "x=function(){" + kSpacedLocal + "}");
  EXPECT_TRUE(out.ends_with("\n"));
}

TEST(Rewrite, only_the_attendance_patch_reaches_inside_base64_scripts) {
  // The upstream URL inside the encoded script survives because origin removal works on the outer
  // text only. The script's own "</body>" is encoded, so the fit block goes before the outer one.
  const std::string script = "fetch(\"https://classroom.zeltolumora.com/api\");" + kTightReturn + ";</body>";
  const std::string text = "<body>" + kMarker + encode(script) + "</body>";
  std::string out = rewriteDocument(text, true, kDefaultOrigins);
  EXPECT_EQ(decode(runAfterMarker(out)),
            "fetch(\"https://classroom.zeltolumora.com/api\");" + kTightLocal + ";</body>");
  EXPECT_TRUE(out.ends_with(std::string(classroomFitBlock()) + "</body>"));
}

TEST(Rewrite, multi_megabyte_base64_script_is_patched_in_one_pass) {
  // About the size of the largest built-in page: 4.1 MB of script.
  std::string script;
  script.reserve(4'200'000);
  while (script.size() < 4'100'000) script += "var w=[\"apple\",\"banana\",\"cherry\"];function f(i){return w[i%3];}\n";
  script += "function base(){" + kTightReturn + "}";
  const std::string text = "<html><body><script src=\"" + kMarker + encode(script) + "\"></script></body></html>";
  // Base64 adds a third to the size, so 4.1 MB of script gives about 5.47 MB of text, above this
  // bound.
  ASSERT_GT(text.size(), 5'400'000u);
  std::string out = rewriteDocument(text, true, kDefaultOrigins);
  auto decoded = decode(runAfterMarker(out));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->ends_with("function base(){" + kTightLocal + "}"));
  EXPECT_EQ(decoded->size(), script.size() - kTightReturn.size() + kTightLocal.size());
}

// "</body>" is matched in any letter case but not with a space before ">", so "</Body >" gets the
// block at the end. When there are two closings the last one wins. Text that already holds the
// fit-text marker is returned unchanged.
TEST(Rewrite, fit_block_goes_before_the_last_closing_body_in_any_case_or_at_the_end) {
  const std::string block(classroomFitBlock());
  struct Case {
    const char* in;
    std::string want;
  } cases[] = {
      {"<html><body>x</body></html>", "<html><body>x" + block + "</body></html>"},
      {"<BODY>x</BODY>", "<BODY>x" + block + "</BODY>"},
      {"<body>x</Body >", "<body>x</Body >" + block},
      {"a</body>b</body>c", "a</body>b" + block + "</body>c"},
      {"<p>no body</p>", "<p>no body</p>" + block},
      {"", block},
      {"<!-- lumora-fit-text --></body>", "<!-- lumora-fit-text --></body>"},
  };
  for (const auto& c : cases) EXPECT_EQ(injectClassroomFit(c.in), c.want) << c.in;
}

// The block must stay on one line and contain these exact fragments, so any edit to its CSS or
// script text has to update this list.
TEST(Rewrite, fit_block_is_one_line_with_both_ids_and_all_four_rules) {
  std::string_view block = classroomFitBlock();
  EXPECT_TRUE(block.starts_with(R"(<style id="lumora-fit-text">)"));
  EXPECT_TRUE(contains(block, R"(</style><script id="lumora-fit-script">)"));
  EXPECT_TRUE(block.ends_with("</script>"));
  EXPECT_FALSE(contains(block, "\n"));
  for (const char* piece : {"repeat(4,minmax(0,1fr))!important", "@media (max-width:640px)",
                            "repeat(2,minmax(0,1fr))!important", R"(iframe[src*="v=3d"]{position:fixed!important)",
                            "z-index:5", R"(body:has(iframe[src*="v=3d"]) .bar{display:none!important})",
                            "setInterval(pass,500)", "setTimeout(full,400)", "n*0.62", "?64:40", "s<15",
                            "webkitRequestFullscreen", "addEventListener(\"click\",full,false)"})
    EXPECT_TRUE(contains(block, piece)) << piece;
}

TEST(Rewrite, scripts_and_style_sheets_never_get_the_fit_block) {
  // With the second argument false, an empty body, a script holding "</body>" and a style sheet
  // all come back unchanged.
  for (const char* body : {"", "var s='</body>';", "body{}"})
    EXPECT_EQ(rewriteDocument(body, false, kDefaultOrigins), body);
}

TEST(Rewrite, plain_html_gets_only_the_fit_block_and_rewriting_again_changes_nothing) {
  const std::string plain = "<html><head><title>t</title></head><body><p class=\"word\">apple</p></body></html>";
  const std::string once = rewriteDocument(plain, true, kDefaultOrigins);
  // With nothing else to rewrite, the only change is the fit block. The second pass finds the
  // block's marker and adds nothing.
  EXPECT_EQ(once, injectClassroomFit(plain));
  EXPECT_EQ(rewriteDocument(once, true, kDefaultOrigins), once);

  // This document carries every rewrite target at once: the CSP tag, an upstream link, an inline
  // spaced return and a Base64 tight return.
  const std::string rich =
      R"(<head><meta http-equiv="Content-Security-Policy" content="upgrade-insecure-requests"></head><body>)"
      "<a href=\"https://classroom.zeltolumora.com/lumora/\">home</a><script>function b(){" +
      kSpacedReturn + "}</script><script src=\"" + kMarker + encode(kTightReturn) + "\"></script></body>";
  const std::string rewritten = rewriteDocument(rich, true, kDefaultOrigins);
  EXPECT_FALSE(contains(rewritten, "classroom.zeltolumora.com"));
  EXPECT_FALSE(contains(rewritten, "Content-Security-Policy"));
  EXPECT_FALSE(contains(rewritten, kAttendance));
  EXPECT_EQ(decode(runAfterMarker(rewritten)), kTightLocal);
  EXPECT_EQ(rewriteDocument(rewritten, true, kDefaultOrigins), rewritten);
}

// Matching ignores letter case and parameters. JSON, images, an empty type and plain text are not
// rewritten.
TEST(Rewrite, should_rewrite_html_scripts_and_style_sheets_only) {
  struct Case {
    const char* type;
    bool want;
  } cases[] = {
      {"Text/HTML; charset=UTF-8", true},
      {"application/x-javascript", true},
      {"text/javascript", true},
      {"TEXT/CSS", true},
      {"application/json", false},
      {"image/png", false},
      {"", false},
      {"text/plain", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shouldRewrite(c.type), c.want) << c.type;
}

}  // namespace corvane::pages
