#pragma once
#include <memory>
#include <string>

#include "base/result.hpp"
#include "httpd/http.hpp"

namespace corvane::httpd {

// Request bodies above this are not read; the request arrives with
// bodyTooLarge set and the connection closes after the answer.
inline constexpr size_t kMaxRequestBody = 2 * 1024 * 1024;

class Server;

// A bound, listening socket. Opened early so connections that arrive while
// the application is being built wait in the listen queue.
class Listener {
 public:
  static Result<std::unique_ptr<Listener>> open(const std::string& address);
  ~Listener();
  // host:port as bound, with the port the system chose.
  std::string address() const;
  unsigned short port() const;

 private:
  friend class Server;
  Listener();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Serves a listener with one thread per connection, so a slow handler never
// delays another connection.
struct TlsFiles {
  std::string certFile;  // PEM chain
  std::string keyFile;   // PEM private key
};

class Server {
 public:
  Server(std::unique_ptr<Listener> listener, Handler handler);
  // HTTPS on the same listener.
  static Result<std::unique_ptr<Server>> withTls(std::unique_ptr<Listener> listener, Handler handler,
                                                 const TlsFiles& tls);
  ~Server();
  // Raises or lowers the request body cap (default kMaxRequestBody); call
  // before serve().
  void setMaxRequestBody(size_t bytes);
  // Blocks until close(); returns the error that ended serving, if any.
  Status serve();
  // Closes the listener and every open connection at once.
  Status close();
  bool closed() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// Text of the error serve() returns after close().
inline constexpr const char* kServerClosed = "http: Server closed";

}  // namespace corvane::httpd
