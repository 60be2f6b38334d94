#pragma once
// A cancellation context: a deadline, a switch that ends it, and whatever its
// parent carries. A run's deadline and a request's departure reach every
// exchange and every pause through it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/result.hpp"
#include "platform/http_client.hpp"

namespace corvane::align {

using SteadyClock = std::chrono::steady_clock;

class Context {
 public:
  // Never ends by itself.
  Context();

  // Ends at the earlier of the parent's deadline and d from now.
  Context withTimeout(SteadyClock::duration d) const;
  // Also ends once gone() answers true (polled).
  Context withCancelCheck(std::function<bool()> gone) const;

  // Ends this context and every context derived from it.
  void cancel() const;
  // Nothing while the context lives; "context canceled" or
  // "context deadline exceeded" once it has ended.
  std::optional<Error> err() const;
  bool done() const { return err().has_value(); }
  std::optional<SteadyClock::time_point> deadline() const;

  // Waits d: true when the wait ran out, false when the context ended first.
  bool sleep(std::chrono::milliseconds d) const;

  // Binds an exchange to this context.
  platform::CallOptions callOptions() const;

 private:
  struct Node;
  explicit Context(std::shared_ptr<Node> node) : node_(std::move(node)) {}
  std::shared_ptr<Node> node_;
};

}  // namespace corvane::align
