#pragma once
// The request and response seen by every handler. Connection handling
// (keep-alive, body limits, chunking) lives in server.cpp; handlers only see
// these two types.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/headers.hpp"

namespace corvane::httpd {

using corvane::Headers;

struct Request {
  std::string method;
  std::string target;   // request target as received
  std::string path;     // decoded path, "/" when empty
  std::string rawPath;  // escaped path as received
  bool hasQuery = false;
  std::string rawQuery;
  Headers headers;
  std::string body;
  bool bodyTooLarge = false;  // the body passed the server's cap and was not read
  // True once the client has closed its side; long handlers poll it.
  std::function<bool()> clientGone = [] { return false; };

  bool isHead() const { return method == "HEAD"; }
};

class ResponseWriter {
 public:
  virtual ~ResponseWriter() = default;
  Headers& header() { return headers_; }
  // Whole answer with its length; for HEAD the body is left out.
  virtual void send(int status, std::string_view body) = 0;
  // Streaming: the status goes out with the headers on the first write.
  virtual void writeHeader(int status) = 0;
  // False once the client can no longer be written to.
  virtual bool write(std::string_view bytes) = 0;
  virtual bool flush() = 0;
  virtual bool started() const = 0;
  // Drops the connection at once without finishing the answer (the client
  // sees a reset or a cut body).
  virtual void abortConnection() = 0;

 protected:
  Headers headers_;
};

using Handler = std::function<void(Request&, ResponseWriter&)>;

// Plain-text error: the text and a line feed.
void plainError(ResponseWriter& w, int status, std::string_view text);
// 302 (or the given status) with Location and a short note.
void redirect(ResponseWriter& w, const Request& r, std::string_view location, int status = 302);

std::string_view statusText(int status);

}  // namespace corvane::httpd
