/*
 * Maps request keys to flat file names under the "files" subfolder and reads and writes those
 * files. It also holds the work manifest in an atomic shared pointer that readers load once per
 * request. cacheName splits a key into path and query, cacheNamePath cleans and flattens the path,
 * and sanitizeQuery squeezes the query into a bounded name. Every function that produces a name
 * returns empty on refusal, and callers treat an empty name as "no file".
 */
#include "cache/catalog.hpp"

#include <vector>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "cache/utf8.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"

namespace corvane::cache {

namespace {

constexpr std::string_view kManifestFile = "manifest.json";
constexpr std::string_view kFilesFolder = "files";
constexpr size_t kQueryNameMax = 80;

// Lexical cleaning of a slash-separated path: empty and "." segments go, ".."
// removes the segment before it (above the root it is dropped, in a relative
// path it stays), no trailing slash. Empty input cleans to ".".
std::string cleanSlashPath(std::string_view path) {
  bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string_view> segs;
  size_t keptDotDots = 0;  // leading ".." of a relative path, never popped
  for (auto seg : split(path, '/')) {
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      // Example: relative "a/../../b" pops "a", keeps the next ".." because nothing is left to
      // pop, and ends as "../b"; rooted "/../a" drops the ".." and gives "/a".
      if (segs.size() > keptDotDots) {
        segs.pop_back();
      } else if (!rooted) {
        segs.push_back(seg);
        ++keptDotDots;
      }
      continue;
    }
    segs.push_back(seg);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i > 0) out += '/';
    out += segs[i];
  }
  if (out.empty()) out = ".";
  return out;
}

bool asciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string sanitizeQuery(std::string_view rawQuery) {
  std::string out;
  // The cap counts output characters, so at most 80 come out however long the query is.
  while (!rawQuery.empty() && out.size() < kQueryNameMax) {
    // A well-formed multi-byte letter is one character, a stray byte another.
    size_t n = utf8MultiByteLength(rawQuery);
    // When n is zero, one byte is consumed: ASCII letters and digits stay, and any other byte
    // becomes '_'. A whole multi-byte letter becomes one '_'. Example: "page=2" gives "page_2".
    out += (n == 0 && asciiAlnum(rawQuery[0])) ? rawQuery[0] : '_';
    rawQuery.remove_prefix(n == 0 ? 1 : n);
  }
  // A query made only of characters the loop cannot use still needs a non-empty name.
  if (out.empty()) out = "q";
  return out;
}

std::string cacheNamePath(std::string_view path) {
  // The root has no segments, so it gets a fixed name of its own.
  if (path == "/") return "root";
  auto cleaned = cleanSlashPath(path);
  // A path that cleans to nothing or keeps a ".." has no name.
  if (cleaned == "." || cleaned == "/" || contains(cleaned, "..")) return {};
  bool trailingSlash = !path.empty() && path.back() == '/';
  std::string_view rest = cleaned;
  if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  auto name = replaceAll(rest, "/", "__");
  // The trailing slash is lost in cleaning and restored as a marker: "/a/b/" gives "a__b__slash",
  // which keeps it apart from "/a/b", which gives "a__b".
  if (trailingSlash) name += "__slash";
  if (name.empty() || contains(name, "..")) return {};
  return name;
}

std::string cacheName(std::string_view key) {
  // ".." is refused anywhere in the key, the query included, as is any backslash.
  if (key.empty() || contains(key, "..") || contains(key, "\\")) return {};
  if (key[0] != '/') return {};
  std::string_view path = key, query;
  if (auto q = key.find('?'); q != std::string_view::npos) {
    path = key.substr(0, q);
    query = key.substr(q + 1);
  }
  auto name = cacheNamePath(path);
  if (name.empty()) return {};
  if (query.empty()) return name;
  // Example: "/list?page=2" becomes "list__q_page_2".
  return name + "__q_" + sanitizeQuery(query);
}

std::string cacheFile(const std::string& dir, std::string_view key) {
  auto name = cacheName(key);
  if (name.empty()) return {};
  return platform::joinPath(platform::joinPath(dir, std::string(kFilesFolder)), name);
}

Status storeCache(const std::string& dir, std::string_view key, std::string_view bytes) {
  if (dir.empty() || bytes.empty()) return Error{std::string(texts::kCannotSave)};
  auto file = cacheFile(dir, key);
  if (file.empty()) return Error{std::string(texts::kCannotSave)};
  return platform::writeAtomic(file, bytes);
}

std::unique_ptr<Catalog> Catalog::load(const std::string& dir) {
  auto c = std::make_unique<Catalog>();
  c->dir_ = dir;
  // An empty folder yields a catalog with no manifest and no files.
  if (dir.empty()) return c;
  auto bytes = platform::readFile(platform::joinPath(dir, std::string(kManifestFile)));
  if (!bytes) return c;
  auto m = parseWorkManifest(*bytes);
  // A manifest that fails to parse is ignored, leaving the catalog without one.
  if (m) c->manifest_.store(std::make_shared<const WorkManifest>(std::move(m).value()));
  return c;
}

std::optional<std::string> Catalog::read(std::string_view key) const {
  if (dir_.empty()) return std::nullopt;
  auto file = cacheFile(dir_, key);
  if (file.empty()) return std::nullopt;
  auto bytes = platform::readFile(file);
  // An empty file reads as absent, which matches storeCache refusing to write empty bytes.
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::move(bytes).value();
}

Status Catalog::saveManifest(const WorkManifest& m) {
  // Without a cache folder the file would land in the working directory.
  if (dir_.empty()) return Error{std::string(texts::kCannotSave)};
  if (auto s = platform::mkdirAll(dir_); !s) return s;
  // The new record is swapped in only after the write succeeds, so readers never see a manifest
  // that is not on disk.
  auto saved = std::make_shared<const WorkManifest>(m);
  if (auto s = platform::writeAtomic(platform::joinPath(dir_, std::string(kManifestFile)), encodeWorkManifest(*saved));
      !s)
    return s;
  manifest_.store(std::move(saved));
  return {};
}

}  // namespace corvane::cache
