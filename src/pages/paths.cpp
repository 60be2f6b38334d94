/*
 * Classifies request paths for routing and serving: API subtrees, file extensions, whether a path
 * is treated as HTML, the MIME type for a suffix, and mapping "/assets/<name>" to an embedded
 * image. findAssetPaths scans text for asset references with a hand-written loop equivalent to
 * assetPattern.
 */
#include "pages/paths.hpp"

#include <array>
#include <utility>

#include "base/strings.hpp"
#include "pages/embedded.hpp"

namespace corvane::pages {

namespace {

// E.g. root "/api": "/api" and "/api/x" match, "/apix" does not.
bool isUnder(std::string_view path, std::string_view root) {
  // root has no final "/": equal to it, or below it.
  return path == root || (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
}

bool isAssetNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

constexpr std::string_view kAssetsPrefix = "/assets/";

}  // namespace

bool isAPIPath(std::string_view path) {
  return isUnder(path, "/lumora/api") || isUnder(path, "/lumora/chuqin/api") || isUnder(path, "/api");
}

// "/a.b/c" gives empty, because the last slash follows the dot; "/x/y.PNG" gives ".PNG".
std::string_view pathExt(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos && slash > dot) return {};
  return path.substr(dot);
}

// True for any extensionless path, any ".html" in any case, and everything under "/lumora/"
// whatever its extension, so "/lumora/app.js" counts as HTML here.
bool looksLikeHTML(std::string_view path) {
  return pathExt(path).empty() || asciiLower(path).ends_with(".html") || path.starts_with("/lumora/");
}

// The name must be non-empty and contain no "/", ".." or "\", so it cannot leave static/assets;
// e.g. "/assets/a.png" gives "static/assets/a.png" only when that file is embedded.
std::optional<std::string> localAsset(std::string_view path) {
  if (!path.starts_with(kAssetsPrefix)) return std::nullopt;
  std::string_view name = path.substr(kAssetsPrefix.size());
  if (name.empty() || contains(name, "/") || contains(name, "..") || contains(name, "\\")) return std::nullopt;
  std::string file = "static/assets/" + std::string(name);
  if (!embeddedExists(file)) return std::nullopt;
  return file;
}

std::string_view contentTypeFor(std::string_view path) {
  // ".mjs" is a module script and must be served as JavaScript too.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
  }};
  // First suffix in table order wins; no match gives the generic binary type.
  std::string lower = asciiLower(path);
  for (const auto& [suffix, type] : kTypes)
    if (lower.ends_with(suffix)) return type;
  return "application/octet-stream";
}

const std::regex& assetPattern() {
  static const std::regex re("/assets/[A-Za-z0-9._-]+");
  return re;
}

// After each "/assets/" the name runs over [A-Za-z0-9._-]. An empty name retries one byte later,
// so "/assets//assets/a.png" yields "/assets/a.png". A match resumes after its end, keeping
// results non-overlapping like regex iteration.
std::vector<std::string_view> findAssetPaths(std::string_view text) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while ((pos = text.find(kAssetsPrefix, pos)) != std::string_view::npos) {
    size_t end = pos + kAssetsPrefix.size();
    while (end < text.size() && isAssetNameChar(text[end])) ++end;
    if (end == pos + kAssetsPrefix.size()) {
      ++pos;
      continue;
    }
    out.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

}  // namespace corvane::pages
