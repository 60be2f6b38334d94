#pragma once
// The one progress record of the cloud alignment, and its JSON at
// "/lumora/desktop/align". Its mutex also guards the data-due flag, so the
// flag and the status change together.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "cache/manifest.hpp"
#include "httpd/http.hpp"

namespace corvane::align {

// What the alignment page sees.
struct AlignView {
  std::string phase;  // "", "running", "ready" or "offline"
  int64_t done = 0;
  int64_t total = 0;
  std::string label;
  std::string message;
  bool offline = false;
  bool finished = false;
  bool partial = false;
  bool ready = false;
  bool hostNewer = false;
  bool operator==(const AlignView&) const = default;
};

using HostRef = std::shared_ptr<const cache::HostUpdate>;

class AlignStatus {
 public:
  // A new run: everything cleared, phase "running", the host forgotten.
  void start(std::string_view label);
  void setTotal(int64_t n);
  void addTotal(int64_t n);
  void setLabel(std::string_view label);
  // One more job finished; capped at the total while there is one.
  void step();
  // Closes a run; a run whose required content is missing always reads as
  // partial.
  void finish(bool offline, bool partial, bool ready, std::string_view message, HostRef host);
  AlignView snapshot() const;
  // The host program offered by the last launch run that reached the cloud.
  HostRef host() const;

  // A login took: the next visit to the classroom home starts a data run.
  void markDataDue();
  bool dataDue() const;
  // In one critical section: when a data run is due, clears the flag and
  // resets the view for that run (ready and the host stay until the run's
  // own start). False when none is due, e.g. another request claimed it.
  bool claimDataRun();

 private:
  mutable std::mutex mu_;
  AlignView view_;
  HostRef host_;
  bool needData_ = false;
};

// Escapes backslash, double quote and line feed; drops carriage returns;
// every other byte passes.
std::string jsonEscape(std::string_view s);
// The ten members in their fixed order, no white space.
std::string statusJSON(const AlignView& v);
// Any method, any query: the status with 200, never cached.
void serveAlignStatus(const AlignStatus& status, httpd::ResponseWriter& w);

}  // namespace corvane::align
