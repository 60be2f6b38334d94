#pragma once
// The JSON records of the sync protocol. workManifest is also manifest.json.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace corvane::cache {

struct ManifestFile {
  std::string path;
  bool auth = false;    // omitted when false
  std::string sha256;   // omitted when empty
  int64_t bytes = 0;    // omitted when 0
  bool operator==(const ManifestFile&) const = default;
};

struct HostUpdate {
  std::string version;
  std::string url;
  std::string sha256;
  int64_t bytes = 0;
  bool operator==(const HostUpdate&) const = default;
};

struct WorkManifest {
  // nullopt is written as null; an empty list as [].
  std::optional<std::vector<ManifestFile>> pages;
  std::optional<std::vector<ManifestFile>> assets;
  std::optional<HostUpdate> host;
  bool operator==(const WorkManifest&) const = default;
};

struct FileStat {
  std::string path;
  std::string sha256;
  int64_t bytes = 0;
  bool operator==(const FileStat&) const = default;
};

// A value of the wrong JSON type anywhere makes the whole text unreadable;
// unknown keys are ignored.
Result<WorkManifest> parseWorkManifest(std::string_view json);
Result<FileStat> parseFileStat(std::string_view json);
// Two-space indent, keys in record order, absent lists and host as null.
std::string encodeWorkManifest(const WorkManifest& m);

}  // namespace corvane::cache
