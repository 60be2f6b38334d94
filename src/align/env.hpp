#pragma once
// What the alignment needs of the application, filled in by the application
// object at construction and not changed while requests run. The alignment
// sees the application only through this, so it never links against it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "align/status.hpp"
#include "cache/catalog.hpp"
#include "pages/pages.hpp"
#include "platform/http_client.hpp"
#include "upstream/session.hpp"

namespace corvane::align {

// Background tasks that their owner waits for when it goes away: a run still
// holds the application's fields. At process end they are simply abandoned
// (the owner is never destroyed there).
class Tasks {
 public:
  Tasks() = default;
  Tasks(const Tasks&) = delete;
  Tasks& operator=(const Tasks&) = delete;
  ~Tasks() { wait(); }

  void spawn(std::function<void()> fn);
  void wait();

 private:
  std::mutex mu_;
  std::condition_variable idle_;
  int running_ = 0;
};

struct AlignEnv {
  upstream::SessionStore* session = nullptr;
  cache::Catalog* catalog = nullptr;
  const pages::PageMap* pages = nullptr;  // built-in pages: the home page counts as present
  AlignStatus* status = nullptr;
  const std::atomic<bool>* holdUI = nullptr;
  Tasks* tasks = nullptr;

  std::string cacheDir;
  std::string syncBase;
  std::string caFile;                       // trusted beside the system store
  std::vector<std::string> rewriteOrigins;  // for the cached root page on its way out

  // The upstream client (90 s, no redirects): cache-first direct downloads.
  platform::HttpClient* upstreamClient = nullptr;
  // A shared alignment client; without one every run makes its own.
  platform::HttpClient* alignHTTP = nullptr;

  std::chrono::milliseconds launchDeadline{90'000};
  std::chrono::milliseconds dataDeadline{40'000};
  std::chrono::milliseconds requestTimeout{20'000};
  std::chrono::milliseconds directDeadline{60'000};

  // The process-wide run log unless a test listens in.
  std::function<void(std::string_view)> log;

  // The login cookie's value while it is valid, else empty.
  std::string sessionValue() const { return session ? session->headerValue() : std::string(); }
  void logLine(std::string_view line) const;
};

}  // namespace corvane::align
