/*
 * Decides whether a response body is worth caching for the path it was fetched from. acceptBody
 * picks the check from the path: any image extension leads to imageBytesOK, an "/api/" path to
 * jsonOK, the root page to htmlOK with the landscape marker, and anything else to plain htmlOK.
 * The image and JSON checks refuse bodies that carry an HTML tag in their first bytes, so an error
 * page served in place of an image or JSON answer is not stored.
 */
#include "cache/checks.hpp"

#include "base/strings.hpp"

namespace corvane::cache {

namespace {

constexpr size_t kHtmlMinBytes = 20;
constexpr size_t kHtmlHead = 200;
constexpr size_t kMarkerHead = 300;
constexpr size_t kJsonMinBytes = 2;
constexpr size_t kImageMinBytes = 32;
constexpr size_t kNeonMinBytes = 1001;

// The root game page must carry its landscape picture; a page without it is
// an upstream error page that happens to be HTML.
constexpr std::string_view kRootPageMarker = "neon3d-landscape.png";

// Looks for "<html" or "<!doctype", case-insensitively, in only the first head bytes; a tag
// starting at byte 301 goes unnoticed by bytesContainsHTML.
bool headHasMarker(std::string_view body, size_t head) {
  auto h = body.substr(0, head);
  return icontains(h, "<html") || icontains(h, "<!doctype");
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool isPNG(std::string_view b) { return startsWith(b, "\x89PNG"); }
bool isJPEG(std::string_view b) { return startsWith(b, "\xFF\xD8\xFF"); }
bool isGIF(std::string_view b) { return startsWith(b, "GIF87a") || startsWith(b, "GIF89a"); }
bool isWebP(std::string_view b) { return b.size() >= 12 && startsWith(b, "RIFF") && b.substr(8, 4) == "WEBP"; }

}  // namespace

bool bytesContainsHTML(std::string_view body) { return headHasMarker(body, kMarkerHead); }

bool htmlOK(std::string_view body, std::string_view required) {
  if (body.size() < kHtmlMinBytes) return false;
  // A body that starts with '<' passes without the tag search, so any 20-byte text opening with
  // "<div>" counts as HTML here.
  if (body[0] != '<' && !headHasMarker(body, kHtmlHead)) return false;
  return required.empty() || contains(body, required);
}

bool jsonOK(std::string_view body, std::string_view required) {
  if (body.size() < kJsonMinBytes) return false;
  if (body[0] != '{' && body[0] != '[') return false;
  if (bytesContainsHTML(body)) return false;
  return required.empty() || contains(body, required);
}

bool imagePath(std::string_view path) {
  auto p = asciiLower(path);
  return endsWith(p, ".png") || endsWith(p, ".jpg") || endsWith(p, ".jpeg") || endsWith(p, ".gif") ||
         endsWith(p, ".webp") || contains(p, "neon3d");
}

bool imageBytesOK(std::string_view path, std::string_view body) {
  if (body.size() < kImageMinBytes) return false;
  if (bytesContainsHTML(body)) return false;
  auto p = asciiLower(path);
  // Paths mentioning "neon3d" take either PNG or JPEG bytes whatever their extension.
  if (endsWith(p, ".png") || contains(p, "neon3d")) return isPNG(body) || isJPEG(body);
  if (endsWith(p, ".jpg") || endsWith(p, ".jpeg")) return isJPEG(body);
  if (endsWith(p, ".gif")) return isGIF(body);
  if (endsWith(p, ".webp")) return isWebP(body);
  // Reached by extensions found only inside the path, as in "/a.png?v=2", where every endsWith
  // test above fails.
  return isPNG(body) || isJPEG(body);
}

bool neonImageOK(std::string_view body) {
  // A 1000-byte PNG is refused; one of 1001 bytes passes the size test.
  if (body.size() < kNeonMinBytes) return false;
  if (!isPNG(body) && !isJPEG(body)) return false;
  return !bytesContainsHTML(body);
}

bool acceptBody(std::string_view path, std::string_view body) {
  if (body.empty()) return false;
  auto p = asciiLower(path);
  // Anywhere in the path, query included: "/a.png?v=2" and "/x.png.html" are
  // images as far as the cache is concerned.
  for (std::string_view ext : {".png", ".jpg", ".jpeg", ".webp", ".gif"}) {
    if (contains(p, ext)) return imageBytesOK(path, body);
  }
  // Compared against the path as given, not the lowercased copy, so this test and the root-page
  // test below are case-sensitive.
  if (contains(path, "/api/")) return jsonOK(body, {});
  if (path == "/" || startsWith(path, "/?") || endsWith(p, "index.html")) return htmlOK(body, kRootPageMarker);
  return htmlOK(body, {});
}

}  // namespace corvane::cache
