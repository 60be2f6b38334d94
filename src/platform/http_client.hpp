#pragma once
// Upstream HTTP(S) client. Certificates are checked against the system store
// plus an optional extra PEM bundle; the usual proxy environment variables
// are honoured.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/headers.hpp"
#include "base/result.hpp"

namespace corvane::platform {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;  // sent with its exact length for methods other than GET and HEAD
};

struct ResponseHead {
  int status = 0;
  Headers headers;
};

// Receives one answer. Returning false from either call abandons the exchange.
class BodySink {
 public:
  virtual ~BodySink() = default;
  virtual bool head(const ResponseHead& head) = 0;
  virtual bool data(std::string_view bytes) = 0;
};

struct CallOptions {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::function<bool()> cancelled;  // polled while the exchange runs
};

struct ClientOptions {
  std::chrono::milliseconds timeout{90'000};  // whole exchange
  bool followRedirects = false;
  long maxRedirects = 10;
  std::string extraCaFile;  // PEM bundle trusted beside the system store
};

struct HttpResponse {
  int status = 0;
  Headers headers;
  std::string body;
  bool overCap = false;  // more arrived than the cap; body holds the first cap bytes
};

// Collects an answer up to a cap: a longer body is cut, overCap is set and
// reading stops without an error of the sink's own.
class CollectSink : public BodySink {
 public:
  explicit CollectSink(size_t cap) : cap_(cap) {}
  bool head(const ResponseHead& h) override;
  bool data(std::string_view bytes) override;

  HttpResponse resp;
  bool stoppedHere = false;  // reading ended by this sink, not by a failure

 protected:
  // Whether to read the body after this head; false stops the exchange.
  virtual bool keep(const ResponseHead&) { return true; }

 private:
  size_t cap_;
};

// What went wrong in an exchange: no answer at all, or a body cut short.
struct ExchangeOutcome {
  bool gotHead = false;
  Status status;
};

class HttpClient {
 public:
  explicit HttpClient(ClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Streams one exchange into the sink. The sink's head() runs at most once,
  // before any data().
  ExchangeOutcome exchange(const HttpRequest& req, BodySink& sink, const CallOptions& call = {});

  // Reads the answer whole, up to cap bytes; a longer body is cut and
  // overCap is set.
  Result<HttpResponse> fetch(const HttpRequest& req, size_t cap, const CallOptions& call = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::platform
