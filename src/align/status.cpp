/*
 * Keeps the mutex-guarded progress record that both runs write and the status page reads. A run
 * calls start, then setTotal or addTotal, setLabel and step from pool workers, and finally finish.
 * Readers get copies through snapshot. The data-due flag shares the lock, so claimDataRun can test
 * it and reset the view in one step. statusJSON encodes a snapshot by hand.
 */
#include "align/status.hpp"

#include "align/client.hpp"
#include "align/texts.hpp"
#include "base/texts.hpp"

namespace corvane::align {

void AlignStatus::start(std::string_view label) {
  std::lock_guard lock(mu_);
  view_ = AlignView{};
  view_.phase = texts::kPhaseRunning;
  view_.label = label;
  host_.reset();
}

void AlignStatus::setTotal(int64_t n) {
  std::lock_guard lock(mu_);
  view_.total = n;
}

void AlignStatus::addTotal(int64_t n) {
  std::lock_guard lock(mu_);
  view_.total += n;
}

void AlignStatus::setLabel(std::string_view label) {
  std::lock_guard lock(mu_);
  view_.label = label;
}

void AlignStatus::step() {
  std::lock_guard lock(mu_);
  ++view_.done;
  // For example, total 5 after 7 steps shows 5; with total 0 there is no cap.
  if (view_.total > 0 && view_.done > view_.total) view_.done = view_.total;
}

void AlignStatus::finish(bool offline, bool partial, bool ready, std::string_view message, HostRef host) {
  // Decided before the lock: no work beyond assignments happens under it.
  bool newer = host && versionLess(corvane::texts::kVersion, host->version);
  std::lock_guard lock(mu_);
  auto& v = view_;
  v.finished = true;
  v.offline = offline;
  v.ready = ready;
  // A run that is not ready always reads as partial, even with no failed job.
  v.partial = partial || !ready;
  v.message = message;
  v.phase = texts::kPhaseReady;
  if (offline) {
    v.phase = texts::kPhaseOffline;
    v.label = texts::kLabelOffline;
    // Offline shows a full bar of 1/1 whatever was counted.
    v.done = v.total = 1;
  } else if (!ready) {
    v.label = texts::kLabelIncomplete;
    // A message passed in by the run wins over this default.
    if (v.message.empty()) v.message = texts::kMsgNotSaved;
  } else if (v.partial) {
    v.label = texts::kLabelPartial;
  } else {
    v.label = texts::kLabelAligned;
    // A clean run shows a full bar; a run with no jobs shows 1/1.
    if (v.total != 0)
      v.done = v.total;
    else
      v.done = v.total = 1;
  }
  host_ = std::move(host);
  v.hostNewer = newer;
}

AlignView AlignStatus::snapshot() const {
  std::lock_guard lock(mu_);
  return view_;
}

HostRef AlignStatus::host() const {
  std::lock_guard lock(mu_);
  return host_;
}

void AlignStatus::markDataDue() {
  std::lock_guard lock(mu_);
  needData_ = true;
}

bool AlignStatus::dataDue() const {
  std::lock_guard lock(mu_);
  return needData_;
}

// ready and host_ are left as they were.
bool AlignStatus::claimDataRun() {
  std::lock_guard lock(mu_);
  if (!needData_) return false;
  needData_ = false;
  auto& v = view_;
  v.finished = v.offline = v.partial = false;
  v.phase = texts::kPhaseRunning;
  v.done = v.total = 0;
  v.label = texts::kAligning;
  v.message.clear();
  v.hostNewer = false;
  return true;
}

// Only three characters are escaped; other control bytes pass through unchanged. The reserve adds
// a little room for escapes.
std::string jsonEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string statusJSON(const AlignView& v) {
  // flag yields a C string, so each pair is wrapped in std::string before concatenation.
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::string out = "{\"phase\":\"" + jsonEscape(v.phase) + "\"";
  out += ",\"done\":" + std::to_string(v.done);
  out += ",\"total\":" + std::to_string(v.total);
  out += ",\"label\":\"" + jsonEscape(v.label) + "\"";
  out += ",\"message\":\"" + jsonEscape(v.message) + "\"";
  out += std::string(",\"offline\":") + flag(v.offline);
  out += std::string(",\"finished\":") + flag(v.finished);
  out += std::string(",\"partial\":") + flag(v.partial);
  out += std::string(",\"ready\":") + flag(v.ready);
  out += std::string(",\"hostNewer\":") + flag(v.hostNewer);
  out += "}";
  return out;
}

void serveAlignStatus(const AlignStatus& status, httpd::ResponseWriter& w) {
  auto body = statusJSON(status.snapshot());
  w.header().set("Content-Type", "application/json; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  w.send(200, body);
}

}  // namespace corvane::align
