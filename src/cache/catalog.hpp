#pragma once
// The cache folder plus the work manifest of the last successful alignment.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "cache/manifest.hpp"

namespace corvane::cache {

class Catalog {
 public:
  // Never fails: without a readable manifest.json the catalog has no manifest.
  static std::unique_ptr<Catalog> load(const std::string& dir);

  const std::string& dir() const { return dir_; }
  // Taken once per request; the alignment swaps in a whole new record.
  std::shared_ptr<const WorkManifest> manifest() const { return manifest_.load(); }
  // Cached bytes for a key, or nothing (no name, no file, unreadable, empty).
  std::optional<std::string> read(std::string_view key) const;
  // Writes manifest.json atomically; only on success becomes the manifest.
  Status saveManifest(const WorkManifest& m);
  void setManifest(std::shared_ptr<const WorkManifest> m) { manifest_.store(std::move(m)); }

 private:
  std::string dir_;
  std::atomic<std::shared_ptr<const WorkManifest>> manifest_;
};

// Full path of a key's file in <dir>/files, or empty when the key has no name.
std::string cacheFile(const std::string& dir, std::string_view key);
// File name for a key, or empty when the key is refused.
std::string cacheName(std::string_view key);
std::string cacheNamePath(std::string_view path);
std::string sanitizeQuery(std::string_view rawQuery);
// Fails with "无法保存" for an empty folder, empty bytes or a key with no name.
Status storeCache(const std::string& dir, std::string_view key, std::string_view bytes);

}  // namespace corvane::cache
