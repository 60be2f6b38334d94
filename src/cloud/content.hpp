#pragma once
// The published content: the pages and assets the classroom site serves and
// the sync service lists. Request paths map to files only through the table
// built here at start-up; a request never names a file itself.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "cache/manifest.hpp"

namespace corvane::cloud {

struct PublishedFile {
  std::string file;  // relative to the content folder, for messages
  std::string bytes;
  std::string sha256;
  std::string contentType;
  bool page = false;
  bool auth = false;  // the page needs the teacher's login
};

// The content folder holds "publish.json":
//   {"pages": [{"paths": ["/lumora/", "/lumora"], "file": "pages/lumora.html", "auth": false}, ...]}
// and an "assets" folder whose files are published at "/assets/" + name.
// Files are read once, so a digest always matches the bytes served.
class Content {
 public:
  // Entries whose file is missing are left out and named in skipped.
  static Result<Content> load(const std::string& dir, std::vector<std::string>& skipped);

  // Exact lookup of a request path (with its query, as listed).
  const PublishedFile* find(std::string_view path) const;
  // The pages and assets in listing order, with digests and sizes.
  cache::WorkManifest manifest() const;

 private:
  struct Entry {
    std::string path;
    std::shared_ptr<const PublishedFile> file;
  };
  std::vector<Entry> entries_;
  std::map<std::string, std::shared_ptr<const PublishedFile>, std::less<>> byPath_;
};

// A path the sync service will look up at all: begins with "/", holds no
// "..", backslash or control character.
bool syncablePath(std::string_view path);

std::string contentTypeOf(std::string_view path);

}  // namespace corvane::cloud
