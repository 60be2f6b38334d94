/*
 * Runs background work on detached threads, with a counter the owner can wait on, and routes log
 * lines.
 */
#include "align/env.hpp"

#include <thread>

#include "base/log.hpp"

namespace corvane::align {

void Tasks::spawn(std::function<void()> fn) {
  {
    std::lock_guard lock(mu_);
    // The task is counted before its thread starts, so a wait that follows spawn cannot miss it.
    ++running_;
  }
  std::thread([this, fn = std::move(fn)]() mutable {
    fn();
    fn = nullptr;  // whatever it captured goes before the owner is told
    std::lock_guard lock(mu_);
    --running_;
    idle_.notify_all();
  }).detach();
}

void Tasks::wait() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [&] { return running_ == 0; });
}

void AlignEnv::logLine(std::string_view line) const {
  if (log)
    log(line);
  else
    log::line(line);
}

}  // namespace corvane::align
