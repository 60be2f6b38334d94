/*
 * Runs a scripted HTTP or HTTPS server on a loopback port for tests. Tests register rules with
 * on(), each mapping a method and path pattern to a fixed answer, a sequence of answers or a
 * custom handler. Each incoming request is recorded and matched to the highest-ranked rule. Its
 * answer is then played back, which can add a delay, reset the connection, cut the body short or
 * stall. Rules, records and the stopping flag live in one shared State behind a single mutex,
 * whose condition variable wakes waiters on new requests, finished handlers and shutdown.
 */
#include "fake_upstream.hpp"

#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <tuple>
#include <variant>

#include "support/test_cert.hpp"

namespace corvane::testsupport {

using namespace std::chrono_literals;

// Content-Type is set only when a type is given, so hangUp answers carry none unless a header is
// added.
Answer Answer::reply(int status, std::string body, std::string_view contentType) {
  Answer a;
  a.status = status;
  a.body = std::move(body);
  if (!contentType.empty()) a.headers.set("Content-Type", contentType);
  return a;
}

Answer Answer::json(std::string body, int status) {
  return reply(status, std::move(body), "application/json; charset=utf-8");
}

Answer Answer::html(std::string body, int status) { return reply(status, std::move(body), "text/html; charset=utf-8"); }

Answer Answer::reset() {
  Answer a;
  a.kind = Kind::reset;
  return a;
}

Answer Answer::hangUp(int status, std::string body, size_t sentBytes) {
  Answer a = reply(status, std::move(body));
  a.kind = Kind::hangUp;
  // The count is clamped to the body size, so a count past the end sends the whole body before the
  // cut.
  a.bytesBeforeHangUp = std::min(sentBytes, a.body.size());
  return a;
}

Answer Answer::stall() {
  Answer a;
  a.kind = Kind::stall;
  return a;
}

// Uses add rather than set, so a repeated name gives repeated header lines. Returning *this allows
// chaining after a factory call.
Answer& Answer::header(std::string_view name, std::string_view value) {
  headers.add(name, value);
  return *this;
}

Answer& Answer::after(std::chrono::milliseconds wait) {
  delay = wait;
  return *this;
}

namespace {

struct Rule {
  std::string method;  // empty: any
  std::string path;    // without the trailing "*"
  bool prefix = false;
  bool byTarget = false;
  std::vector<Answer> answers;
  // Index of the answer the next matching request gets. It stops at the last one.
  size_t next = 0;
  FakeUpstream::Handler handler;

  // Registering the same method, path and prefix again replaces the old rule, which also resets
  // its sequence position.
  bool sameKey(const Rule& o) const { return method == o.method && path == o.path && prefix == o.prefix; }

  bool matches(const httpd::Request& r) const {
    if (!method.empty() && method != r.method) return false;
    const std::string& subject = byTarget ? r.target : r.path;
    return prefix ? subject.starts_with(path) : subject == path;
  }

  auto rank() const { return std::make_tuple(!prefix, path.size(), !method.empty()); }
};

Rule parsePattern(std::string_view pattern) {
  Rule r;
  if (auto sp = pattern.find(' '); sp != std::string_view::npos) {
    r.method = std::string(pattern.substr(0, sp));
    pattern.remove_prefix(sp + 1);
  }
  if (pattern.ends_with('*')) {
    r.prefix = true;
    pattern.remove_suffix(1);
  }
  r.path = std::string(pattern);
  r.byTarget = r.path.find('?') != std::string::npos;
  return r;
}

}  // namespace

struct FakeUpstream::State {
  mutable std::mutex mu;
  mutable std::condition_variable cv;  // requests arrived, handler finished, or stopping
  std::vector<Rule> rules;
  std::vector<RecordedRequest> records;
  bool stopping = false;
  // Counts requests between take and done, so stop can wait for running handlers.
  int inFlight = 0;
  // The longest time a stall answer holds its connection open.
  std::chrono::milliseconds stallLimit{};

  void add(Rule rule) {
    std::lock_guard lock(mu);
    for (auto& r : rules) {
      if (r.sameKey(rule)) {
        r = std::move(rule);
        return;
      }
    }
    rules.push_back(std::move(rule));
  }

  // Records the request and picks what answers it, consuming one step of a sequence.
  std::variant<Answer, Handler> take(const httpd::Request& req) {
    std::lock_guard lock(mu);
    // The request is recorded before matching, so requests that no rule matches still show up in
    // the records.
    records.push_back({req.method, req.target, req.path, req.headers, req.body});
    ++inFlight;
    cv.notify_all();
    Rule* best = nullptr;
    for (auto& r : rules) {
      if (r.matches(req) && (!best || r.rank() > best->rank())) best = &r;
    }
    if (!best) return Answer::reply(404, "not found");
    if (best->handler) return best->handler;
    // The last answer repeats once reached. A sequence of 500 then 200 gives 500 first and 200 for
    // every later request.
    const Answer& a = best->answers[best->next];
    if (best->next + 1 < best->answers.size()) ++best->next;
    return a;
  }

  void done() {
    std::lock_guard lock(mu);
    --inFlight;
    cv.notify_all();
  }

  // Waits up to d; false when the fake is stopping.
  bool sleep(std::chrono::milliseconds d) {
    std::unique_lock lock(mu);
    // wait_for returns the predicate's value, so this is true when the full wait passed and false
    // as soon as stopping is set.
    return !cv.wait_for(lock, d, [&] { return stopping; });
  }
};

namespace {

void play(FakeUpstream::State& st, const Answer& a, httpd::Request& req, httpd::ResponseWriter& w) {
  // A delay cut short by stopping aborts the connection instead of answering.
  if (a.delay.count() > 0 && !st.sleep(a.delay)) {
    w.abortConnection();
    return;
  }
  switch (a.kind) {
    case Answer::Kind::normal:
      for (const auto& [k, v] : a.headers.items()) w.header().add(k, v);
      w.send(a.status, a.body);
      return;
    case Answer::Kind::reset:
      w.abortConnection();
      return;
    case Answer::Kind::hangUp:
      // The server frames a flushed answer itself (chunked), so the cut shows
      // as a body that ends before its framing says it should.
      for (const auto& [k, v] : a.headers.items()) w.header().add(k, v);
      w.writeHeader(a.status);
      w.write(std::string_view(a.body).substr(0, a.bytesBeforeHangUp));
      w.flush();
      w.abortConnection();
      return;
    // Holds the connection until stallLimit passes, the client goes away or the fake stops,
    // checking every 20 ms, then aborts it.
    case Answer::Kind::stall: {
      auto until = std::chrono::steady_clock::now() + st.stallLimit;
      while (std::chrono::steady_clock::now() < until && !req.clientGone()) {
        if (!st.sleep(20ms)) break;
      }
      w.abortConnection();
      return;
    }
  }
}

}  // namespace

Result<std::unique_ptr<FakeUpstream>> FakeUpstream::start(Options options) {
  std::unique_ptr<FakeUpstream> up(new FakeUpstream());
  up->state_ = std::make_shared<State>();
  up->state_->stallLimit = options.stallLimit;

  // Port 0 lets the system pick a free port, which is then read back to build the host and origin.
  auto listener = httpd::Listener::open("127.0.0.1:0");
  if (!listener) return listener.error();
  up->port_ = (*listener)->port();
  up->hostPort_ = "127.0.0.1:" + std::to_string(up->port_);
  up->origin_ = (options.tls ? "https://" : "http://") + up->hostPort_;

  std::shared_ptr<State> st = up->state_;
  // The handler captures the shared State rather than the FakeUpstream. done runs after every
  // answer, so inFlight returns to zero for stop.
  httpd::Handler handler = [st](httpd::Request& req, httpd::ResponseWriter& w) {
    auto what = st->take(req);
    if (auto* h = std::get_if<Handler>(&what)) (*h)(req, w);
    else play(*st, std::get<Answer>(what), req, w);
    st->done();
  };

  // The certificate goes into a new temporary folder that stop removes. caFile_ gives clients the
  // file to trust.
  if (options.tls) {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/corvane-fake-upstream-XXXXXX";
    if (!mkdtemp(tmpl.data())) return Error{"fake upstream: cannot create a folder for the certificate"};
    up->dir_ = tmpl;
    auto cert = makeTestCertificate(up->dir_);
    if (!cert) return cert.error();
    up->caFile_ = cert->certFile;
    auto server = httpd::Server::withTls(std::move(*listener), handler, {cert->certFile, cert->keyFile});
    if (!server) return server.error();
    up->server_ = std::move(*server);
  } else {
    up->server_ = std::make_unique<httpd::Server>(std::move(*listener), handler);
  }
  up->serveThread_ = std::thread([server = up->server_.get()] { (void)server->serve(); });
  return up;
}

FakeUpstream::~FakeUpstream() { stop(); }

void FakeUpstream::stop() {
  // A second call returns here because server_ is reset at the end of the first.
  if (!server_) return;
  {
    std::lock_guard lock(state_->mu);
    state_->stopping = true;
  }
  state_->cv.notify_all();
  (void)server_->close();
  if (serveThread_.joinable()) serveThread_.join();
  {
    // Scripted answers end at once on stopping; a custom handler gets a bounded grace.
    std::unique_lock lock(state_->mu);
    state_->cv.wait_for(lock, 5s, [&] { return state_->inFlight == 0; });
  }
  server_.reset();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string FakeUpstream::origin() const { return origin_; }
std::string FakeUpstream::hostPort() const { return hostPort_; }
unsigned short FakeUpstream::port() const { return port_; }
std::string FakeUpstream::caFile() const { return caFile_; }

void FakeUpstream::on(std::string_view pattern, Answer answer) { on(pattern, std::vector<Answer>{std::move(answer)}); }

void FakeUpstream::on(std::string_view pattern, std::vector<Answer> sequence) {
  // An empty sequence becomes a single 404, so take always has an answer to index.
  if (sequence.empty()) sequence.push_back(Answer::reply(404, "not found"));
  Rule r = parsePattern(pattern);
  r.answers = std::move(sequence);
  state_->add(std::move(r));
}

void FakeUpstream::on(std::string_view pattern, Handler handler) {
  Rule r = parsePattern(pattern);
  r.handler = std::move(handler);
  state_->add(std::move(r));
}

std::vector<RecordedRequest> FakeUpstream::requests() const {
  std::lock_guard lock(state_->mu);
  return state_->records;
}

std::vector<RecordedRequest> FakeUpstream::requestsTo(std::string_view path) const {
  std::lock_guard lock(state_->mu);
  std::vector<RecordedRequest> out;
  for (const auto& r : state_->records)
    if (r.path == path) out.push_back(r);
  return out;
}

size_t FakeUpstream::requestCount() const {
  std::lock_guard lock(state_->mu);
  return state_->records.size();
}

// Counts records kept since the last clearRequests and returns false if the timeout passes first.
bool FakeUpstream::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mu);
  return state_->cv.wait_for(lock, timeout, [&] { return state_->records.size() >= n; });
}

void FakeUpstream::clearRequests() {
  std::lock_guard lock(state_->mu);
  state_->records.clear();
}

}  // namespace corvane::testsupport
