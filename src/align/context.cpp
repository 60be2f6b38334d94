/*
 * Implements cancellation contexts as a chain of shared nodes. Each derived context adds a node
 * that points at its parent, so ending a node ends all of its descendants but none of its
 * ancestors. The earliest deadline is folded in when a node is made, while the cancel switch and
 * the polled checks are read by walking up the chain.
 */
#include "align/context.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

namespace corvane::align {

struct Context::Node {
  std::shared_ptr<const Node> parent;
  std::optional<SteadyClock::time_point> deadline;  // the earliest along the chain
  std::function<bool()> gone;
  std::atomic<bool> cancelled{false};

  // Walks from this node up to the root, so a cancelled or gone ancestor ends every context below
  // it.
  bool ended() const {
    for (const Node* n = this; n; n = n->parent.get()) {
      if (n->cancelled.load(std::memory_order_acquire)) return true;
      if (n->gone && n->gone()) return true;
    }
    return false;
  }
};

namespace {
constexpr const char* kCanceled = "context canceled";
constexpr const char* kDeadlineExceeded = "context deadline exceeded";
// How often a pause looks at the switch and the polled checks.
constexpr std::chrono::milliseconds kPollStep{5};
}  // namespace

Context::Context() : node_(std::make_shared<Node>()) {}

Context Context::withTimeout(SteadyClock::duration d) const {
  auto n = std::make_shared<Node>();
  n->parent = node_;
  auto mine = SteadyClock::now() + d;
  // Keeps the earlier deadline, so a child can shorten its parent's time but never extend it.
  n->deadline = node_->deadline ? std::min(*node_->deadline, mine) : mine;
  return Context(std::move(n));
}

Context Context::withCancelCheck(std::function<bool()> gone) const {
  auto n = std::make_shared<Node>();
  n->parent = node_;
  n->deadline = node_->deadline;
  n->gone = std::move(gone);
  return Context(std::move(n));
}

void Context::cancel() const { node_->cancelled.store(true, std::memory_order_release); }

std::optional<Error> Context::err() const {
  // When a context is both cancelled and past its deadline, cancellation is the error reported.
  if (node_->ended()) return Error{kCanceled};
  if (node_->deadline && SteadyClock::now() >= *node_->deadline) return Error{kDeadlineExceeded};
  return std::nullopt;
}

std::optional<SteadyClock::time_point> Context::deadline() const { return node_->deadline; }

bool Context::sleep(std::chrono::milliseconds d) const {
  auto until = SteadyClock::now() + d;
  for (;;) {
    if (done()) return false;
    auto now = SteadyClock::now();
    if (now >= until) return true;
    // Waking at least every 5 ms, and also at the deadline, lets a cancel or a gone check cut the
    // pause short within one step.
    auto wake = std::min(until, now + kPollStep);
    if (node_->deadline) wake = std::min(wake, *node_->deadline);
    std::this_thread::sleep_until(wake);
  }
}

platform::CallOptions Context::callOptions() const {
  platform::CallOptions o;
  o.deadline = node_->deadline;
  // The check holds the node chain alive for as long as the exchange keeps these options.
  o.cancelled = [n = node_] { return n->ended(); };
  return o;
}

}  // namespace corvane::align
