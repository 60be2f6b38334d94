#pragma once
// A programmable stand-in for the upstream classroom site: real HTTPS on
// 127.0.0.1 with a certificate made at start, scripted answers per path,
// transport faults on demand, and a record of every request received.
//
//   auto up = FakeUpstream::start().value();
//   up->on("/api/categories", Answer::json(R"({"categories":[]})"));
//   up->on("POST /lumora/api/login", Answer::reply(200).header("Set-Cookie", "lumora_session=..."));
//   up->on("/lumora/desktop/*", {Answer::reply(503), Answer::reply(200, "ok")});
//   ... point the code under test at up->origin(), trusting up->caFile() ...
//   EXPECT_EQ(up->requestsTo("/api/categories").size(), 1u);
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/headers.hpp"
#include "base/result.hpp"
#include "httpd/http.hpp"
#include "httpd/server.hpp"

namespace corvane::testsupport {

// One scripted answer. Build with the named constructors and chain
// header()/after() onto them.
struct Answer {
  enum class Kind {
    normal,  // status, headers, body
    reset,   // the connection is dropped before anything is sent
    hangUp,  // status and headers go out, then part of the body, then the connection drops
    stall,   // nothing is sent until the client leaves or the fake stops
  };
  Kind kind = Kind::normal;
  int status = 200;
  Headers headers;
  std::string body;
  size_t bytesBeforeHangUp = 0;  // hangUp only
  std::chrono::milliseconds delay{0};

  static Answer reply(int status, std::string body = {},
                      std::string_view contentType = "text/plain; charset=utf-8");
  static Answer json(std::string body, int status = 200);
  static Answer html(std::string body, int status = 200);
  static Answer reset();
  // The whole body is announced but only its first sentBytes arrive.
  static Answer hangUp(int status, std::string body, size_t sentBytes);
  static Answer stall();

  Answer& header(std::string_view name, std::string_view value);  // adds; repeat for multi-valued
  Answer& after(std::chrono::milliseconds wait);                  // delay before answering
};

struct RecordedRequest {
  std::string method;
  std::string target;  // as received: escaped path and query
  std::string path;    // decoded path
  Headers headers;
  std::string body;
};

class FakeUpstream {
 public:
  struct Options {
    bool tls = true;  // plain HTTP when false (benchmarks)
    // Upper bound on a stalled answer, so a forgotten client cannot hang a test run.
    std::chrono::milliseconds stallLimit{30'000};
  };
  using Handler = std::function<void(httpd::Request&, httpd::ResponseWriter&)>;

  static Result<std::unique_ptr<FakeUpstream>> start(Options options);
  static Result<std::unique_ptr<FakeUpstream>> start() { return start(Options{}); }
  ~FakeUpstream();
  FakeUpstream(const FakeUpstream&) = delete;
  FakeUpstream& operator=(const FakeUpstream&) = delete;

  std::string origin() const;    // "https://127.0.0.1:PORT" (or "http://...")
  std::string hostPort() const;  // "127.0.0.1:PORT"
  unsigned short port() const;
  std::string caFile() const;  // PEM trust anchor for the client; empty without TLS

  // Scripting. A pattern is "[METHOD ]PATH". PATH ending in "*" matches by
  // prefix; PATH holding "?" is compared with the whole request target,
  // otherwise with the decoded path. Exact beats prefix, a longer prefix beats
  // a shorter one, a pattern with a method beats one without. Scripting a
  // pattern again replaces its earlier script. Unscripted requests get 404
  // "not found".
  void on(std::string_view pattern, Answer answer);
  // Successive requests take successive answers; the last one then repeats.
  void on(std::string_view pattern, std::vector<Answer> sequence);
  // Escape hatch: the handler answers itself (the request is still recorded).
  void on(std::string_view pattern, Handler handler);

  // Recording, in arrival order; a request is recorded before it is answered.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(std::string_view path) const;  // by decoded path
  size_t requestCount() const;
  // True once at least n requests have arrived, false after timeout.
  bool waitForRequests(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  void clearRequests();

  // Closes the server, wakes stalled and delayed answers, joins the serve
  // thread. Idempotent; the destructor calls it.
  void stop();

  struct State;

 private:
  FakeUpstream() = default;
  // Shared with the connection threads, which may outlive a stop() by a moment.
  std::shared_ptr<State> state_;
  std::unique_ptr<httpd::Server> server_;
  std::thread serveThread_;
  std::string dir_;  // holds the certificate files
  std::string origin_, hostPort_, caFile_;
  unsigned short port_ = 0;
};

}  // namespace corvane::testsupport
