/*
 * Loads the published classroom content from a folder into memory and answers lookups by URL path.
 * Content::load reads publish.json for pages, each file mapped to one or more paths that share one
 * PublishedFile, then adds each regular file of the assets folder whose name passes safeAssetName,
 * under "/assets/"; each file's bytes are read once and hashed with SHA-256. byPath_ serves find,
 * while entries_ keeps listing order for manifest, which splits the entries into pages and assets
 * for the sync protocol.
 */
#include "cloud/content.hpp"

#include <boost/json.hpp>
#include <filesystem>

#include "base/strings.hpp"
#include "platform/digest.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"

namespace corvane::cloud {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// A file named by publish.json: relative, and inside the folder even after
// links are followed.
Result<std::string> resolveInside(const fs::path& root, std::string_view rel) {
  // The textual screen comes first: "../x", "/x" and "a\b" are refused before touching the disk.
  if (rel.empty() || rel.front() == '/' || contains(rel, "\\") || contains(rel, ".."))
    return Error{"publish.json: file outside the content folder: " + std::string(rel)};
  std::error_code ec;
  fs::path full = fs::weakly_canonical(root / fs::path(std::string(rel)), ec);
  if (ec) return Error{"publish.json: " + std::string(rel) + ": " + ec.message()};
  // Compares path components, so a link that resolves outside root fails even when the names
  // looked fine; this needs root to be canonical, as load makes it.
  auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (r != root.end()) return Error{"publish.json: file outside the content folder: " + std::string(rel)};
  return full.string();
}

bool safeAssetName(std::string_view name) {
  // Example: "logo.png" passes, while ".hidden" and "a b.png" fail.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return !contains(name, "..");
}

}  // namespace

std::string contentTypeOf(std::string_view path) {
  auto lower = asciiLower(path);
  auto q = lower.find('?');
  // The query is cut off first, so "/a.css?v=2" is still CSS.
  if (q != std::string::npos) lower.resize(q);
  auto ends = [&](std::string_view s) { return lower.ends_with(s); };
  if (ends(".png")) return "image/png";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  if (ends(".webp")) return "image/webp";
  if (ends(".gif")) return "image/gif";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".json")) return "application/json; charset=utf-8";
  // Names whose last segment has no dot count as pages: "/lumora/game" and "/v1.2/game" are HTML,
  // while "/file.txt" is octet-stream.
  if (ends(".html") || ends("/") || lower.rfind('.') == std::string::npos || lower.rfind('.') < lower.rfind('/'))
    return "text/html; charset=utf-8";
  return "application/octet-stream";
}

bool syncablePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  if (contains(path, "..") || contains(path, "\\")) return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

Result<Content> Content::load(const std::string& dir, std::vector<std::string>& skipped) {
  std::error_code ec;
  fs::path root = fs::canonical(dir, ec);
  // canonical fails when the folder does not exist, so a missing folder stops the load.
  if (ec) return Error{"content folder " + dir + ": " + ec.message()};
  auto text = platform::readFile((root / "publish.json").string());
  if (!text) return text.error();
  boost::system::error_code jec;
  json::value doc = json::parse(*text, jec);
  if (jec || !doc.is_object()) return Error{"publish.json: not a JSON object"};

  Content out;
  auto add = [&](const std::string& path, std::shared_ptr<const PublishedFile> f) -> Status {
    if (!syncablePath(path)) return Error{"publish.json: path not allowed: " + path};
    // Each path may name only one file; listing it twice, whether across pages or against an
    // asset, fails the whole load.
    if (out.byPath_.count(path)) return Error{"publish.json: path listed twice: " + path};
    out.byPath_.emplace(path, f);
    out.entries_.push_back(Entry{path, std::move(f)});
    return {};
  };

  const json::value* pages = doc.get_object().if_contains("pages");
  if (!pages || !pages->is_array()) return Error{"publish.json: \"pages\" must be an array"};
  for (const auto& p : pages->get_array()) {
    const json::object* o = p.if_object();
    const json::value* file = o ? o->if_contains("file") : nullptr;
    const json::value* paths = o ? o->if_contains("paths") : nullptr;
    const json::value* auth = o ? o->if_contains("auth") : nullptr;
    if (!file || !file->is_string() || !paths || !paths->is_array() || (auth && !auth->is_bool()))
      return Error{"publish.json: a page needs \"file\", \"paths\" and an optional boolean \"auth\""};
    std::string rel(file->get_string());
    auto full = resolveInside(root, rel);
    if (!full) return full.error();
    // A listed page file that is absent is reported in skipped and left out, but a path that
    // escapes the folder is still an error.
    if (!fs::is_regular_file(*full)) {
      skipped.push_back(rel);
      continue;
    }
    auto bytes = platform::readFile(*full);
    if (!bytes) return bytes.error();
    auto f = std::make_shared<PublishedFile>();
    f->file = rel;
    f->sha256 = platform::sha256Hex(*bytes);
    f->bytes = std::move(*bytes);
    f->contentType = "text/html; charset=utf-8";
    f->page = true;
    f->auth = auth && auth->get_bool();
    // Each path gets the same shared_ptr, so the aliases of one page share its bytes and hash.
    for (const auto& path : paths->get_array()) {
      if (!path.is_string()) return Error{"publish.json: paths must be strings"};
      if (auto s = add(std::string(path.get_string()), f); !s) return s.error();
    }
  }

  // Every file of the assets folder, in name order so the listing is stable.
  fs::path assets = root / "assets";
  std::vector<std::string> names;
  // Errors while listing the assets folder are not reported; a missing folder just means no
  // assets.
  if (fs::is_directory(assets, ec)) {
    for (const auto& e : fs::directory_iterator(assets, ec))
      if (e.is_regular_file() && safeAssetName(e.path().filename().string()))
        names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    auto full = resolveInside(root, "assets/" + name);
    if (!full) return full.error();
    auto bytes = platform::readFile(*full);
    if (!bytes) return bytes.error();
    auto f = std::make_shared<PublishedFile>();
    f->file = "assets/" + name;
    f->sha256 = platform::sha256Hex(*bytes);
    f->bytes = std::move(*bytes);
    f->contentType = contentTypeOf(name);
    if (auto s = add("/assets/" + name, f); !s) return s.error();
  }
  return out;
}

const PublishedFile* Content::find(std::string_view path) const {
  auto it = byPath_.find(path);
  return it == byPath_.end() ? nullptr : it->second.get();
}

cache::WorkManifest Content::manifest() const {
  cache::WorkManifest m;
  m.pages.emplace();
  m.assets.emplace();
  for (const auto& e : entries_) {
    // entries_ keeps load order, so pages come out in publish.json order and assets in name order.
    cache::ManifestFile f{e.path, e.file->auth, e.file->sha256, int64_t(e.file->bytes.size())};
    (e.file->page ? *m.pages : *m.assets).push_back(std::move(f));
  }
  return m;
}

}  // namespace corvane::cloud
