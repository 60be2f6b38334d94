#pragma once
// The workbench in front of a fake upstream that also runs the sync service,
// with small content fixtures and a listener on the alignment's log line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "align/env.hpp"
#include "align/status.hpp"
#include "app/harness.hpp"
#include "cache/catalog.hpp"
#include "support/sync_service.hpp"

namespace corvane::testsupport {

// A page the game route accepts: HTML that names the landscape image.
inline std::string gamePage(std::string_view extra = "") {
  return "<!doctype html><html><body><img src=\"/assets/neon3d-landscape.png\">" + std::string(extra) +
         "</body></html>";
}
inline std::string htmlPage(std::string_view text) {
  return "<!doctype html><html><body>" + std::string(text) + "</body></html>";
}
// A PNG that passes every image check (signature, over 1000 bytes).
inline std::string pngBytes(char fill = 'x', size_t n = 2000) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(n, fill);
}
inline const std::string kCategories = R"({"categories":[{"id":1,"name":"animals"}]})";
inline const std::string kAttendance = R"({"revision":7,"classes":[]})";
inline const std::string kPreclass = R"({"words":["cat"]})";

// Changes whenever a file is replaced: writes go through a rename.
inline std::pair<ino_t, int64_t> fileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {0, 0};
  return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

class AlignFixture : public Workbench {
 public:
  AlignFixture() : sync(*up) {
    env().log = [this](std::string_view line) {
      std::lock_guard lock(logMu_);
      logged_.emplace_back(line);
    };
  }
  ~AlignFixture() {
    // Background runs end before the app goes; with the fake stopped they
    // fail fast instead of waiting out their deadline.
    up->stop();
    app->tasks.wait();
  }

  align::AlignEnv& env() { return app->alignEnv; }
  align::AlignView status() { return app->alignStatus.snapshot(); }
  std::optional<std::string> cached(const std::string& key) { return app->catalog->read(key); }
  void store(const std::string& key, const std::string& bytes) {
    ASSERT_TRUE(cache::storeCache(env().cacheDir, key, bytes).ok()) << key;
  }
  std::vector<std::string> logLines() {
    std::lock_guard lock(logMu_);
    return logged_;
  }
  void login() { app->sess->save(freshSessionValue()); }

  // Everything the classroom needs: pages and images through the sync
  // service, the word categories (an interface, so fetched directly) from the
  // site itself.
  void serveClassroom() {
    sync.page("/", gamePage());
    sync.asset("/assets/neon3d-landscape.png", pngBytes('L'));
    sync.asset("/assets/neon3d-figures.png", pngBytes('F'));
    up->on("/api/categories", Answer::json(kCategories));
  }
  // The same content already in the cache, as a former run left it.
  void cacheClassroom() {
    for (const std::string key : {"/", "/index.html", "/?v=3d"}) store(key, gamePage());
    store("/assets/neon3d-landscape.png", pngBytes('L'));
    store("/assets/neon3d-figures.png", pngBytes('F'));
    store("/api/categories", kCategories);
  }

  SyncService sync;

 private:
  std::mutex logMu_;
  std::vector<std::string> logged_;
};

}  // namespace corvane::testsupport
