/*
 * Serves HTTP/1.x, plain or over TLS, on a socket that Listener binds ahead of time. Server::serve
 * accepts sockets in a loop and hands each one to a detached thread. That thread runs
 * serveConnection and then serveStream, where Beast parses one request at a time, the handler
 * answers through a ConnWriter, and finish() completes the answer before the next request on a
 * kept-alive connection. Every connection thread shares Server::Impl through a shared_ptr. Its
 * mutex guards the set of open sockets and orders accept against close(), and its closing flag
 * stops both acceptance and keep-alive.
 */
#include "httpd/server.hpp"

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/url.hpp>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "base/strings.hpp"
#include "platform/net.hpp"

namespace corvane::httpd {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct Listener::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
};

Listener::Listener() : impl_(std::make_unique<Impl>()) {}
Listener::~Listener() = default;

// Splits at the last colon so an IPv6 host keeps its own colons: "[::1]:8080" gives host "::1" and
// port "8080". An empty host, as in ":0", binds every IPv4 address, and port 0 lets the system
// choose. Any other host goes to the resolver, which accepts only a numeric port.
Result<std::unique_ptr<Listener>> Listener::open(const std::string& address) {
  auto colon = address.rfind(':');
  if (colon == std::string::npos) return Error{"listen tcp " + address + ": missing port in address"};
  std::string host = address.substr(0, colon);
  std::string port = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::unique_ptr<Listener> l(new Listener());
  boost::system::error_code ec;
  tcp::endpoint ep;
  if (host.empty()) {
    auto p = parseInt64(port);
    if (!p || *p < 0 || *p > 65535) return Error{"listen tcp " + address + ": invalid port"};
    ep = tcp::endpoint(tcp::v4(), (unsigned short)*p);
  } else {
    tcp::resolver resolver(l->impl_->io);
    auto results = resolver.resolve(host, port, tcp::resolver::numeric_service, ec);
    if (ec || results.empty()) return Error{"listen tcp " + address + ": " + ec.message()};
    ep = results.begin()->endpoint();
  }
  auto& acc = l->impl_->acceptor;
  acc.open(ep.protocol(), ec);
  if (!ec) acc.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acc.bind(ep, ec);
  if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return Error{"listen tcp " + address + ": " + ec.message()};
  return l;
}

std::string Listener::address() const {
  boost::system::error_code ec;
  auto ep = impl_->acceptor.local_endpoint(ec);
  auto addr = ep.address();
  if (addr.is_v6()) return "[" + addr.to_string() + "]:" + std::to_string(ep.port());
  return addr.to_string() + ":" + std::to_string(ep.port());
}

unsigned short Listener::port() const {
  boost::system::error_code ec;
  return impl_->acceptor.local_endpoint(ec).port();
}

// conns holds every socket being served so close() can shut them all; mu guards it together with
// the closing check in serve().
struct Server::Impl {
  std::unique_ptr<Listener> listener;
  std::unique_ptr<asio::ssl::context> tls;
  Handler handler;
  std::mutex mu;
  std::unordered_set<std::shared_ptr<tcp::socket>> conns;
  std::atomic<bool> closing{false};
  size_t maxBody = kMaxRequestBody;
};

namespace {

// Writes one answer on a blocking socket. Small bodies are collected and
// sent with their length; large or explicitly flushed ones go out chunked.
template <typename Stream>
class ConnWriter final : public ResponseWriter {
 public:
  ConnWriter(Stream& s, tcp::socket& raw, bool head, bool keepAlive, bool http10)
      : sock_(s), raw_(raw), head_(head), keepAlive_(keepAlive), http10_(http10) {}

  // A zero linger makes the close send a reset instead of finishing the stream. Setting failed_
  // and done_ turns every later write and finish() into a no-op.
  void abortConnection() override {
    boost::system::error_code ec;
    raw_.set_option(asio::socket_base::linger(true, 0), ec);
    raw_.shutdown(tcp::socket::shutdown_both, ec);
    failed_ = true;
    done_ = true;
  }

  // Once streaming has begun, the body is only appended. Otherwise Content-Length is the body's
  // size even for HEAD, whose bytes are left out. For 204, 304 and 1xx, neither a length nor a
  // body goes out.
  void send(int status, std::string_view body) override {
    if (headerSent_) {
      write(body);
      return;
    }
    status_ = status;
    std::string head = headBlock(bodyAllowed() ? std::optional<size_t>(body.size()) : std::nullopt, false);
    std::array<asio::const_buffer, 2> bufs{asio::buffer(head),
                                           asio::buffer(body.data(), (head_ || !bodyAllowed()) ? 0 : body.size())};
    writeAll(bufs);
    headerSent_ = true;
    done_ = true;
  }

  // Only records the status. The first call wins, and any call after a write is ignored, because
  // write fixes the status.
  void writeHeader(int status) override {
    if (!headerSent_ && !statusSet_) {
      status_ = status;
      statusSet_ = true;
    }
  }

  // Bytes are buffered until 64 KiB gather, and then flush() sends the head and switches to
  // chunks. A smaller body waits for finish() and goes out with its length. Returns true without
  // writing once the answer is done, for HEAD, or when the status allows no body.
  bool write(std::string_view bytes) override {
    if (done_ || failed_) return !failed_;
    statusSet_ = true;
    if (head_ || !bodyAllowed()) return true;
    if (!headerSent_) {
      pending_.append(bytes);
      if (pending_.size() >= kBuffer) return flush();
      return true;
    }
    return writeChunk(bytes);
  }

  bool flush() override {
    if (failed_) return false;
    if (done_) return true;
    if (!headerSent_) {
      // Chunked encoding is used only for HTTP/1.1 with a status that allows a body; the buffered
      // bytes then go out as the first chunk.
      chunked_ = !http10_ && bodyAllowed() && !head_;
      if (!chunked_) keepAlive_ = false;  // length unknown: end of body is end of connection
      std::string head = headBlock(std::nullopt, chunked_);
      writeAll(std::array<asio::const_buffer, 1>{asio::buffer(head)});
      headerSent_ = true;
      std::string p = std::move(pending_);
      pending_.clear();
      if (!p.empty()) return writeChunk(p);
    }
    return !failed_;
  }

  bool started() const override { return headerSent_ || statusSet_ || !pending_.empty(); }

  // Finishes the answer after the handler returned.
  void finish() {
    // A body that never reached 64 KiB and was never flushed is sent whole with its length, under
    // the status from writeHeader or 200.
    if (done_ || failed_) return;
    if (!headerSent_) {
      std::string body = std::move(pending_);
      send(status_, body);
      return;
    }
    // The zero-size chunk ends a chunked body; without it, the client would keep waiting for more.
    if (chunked_) writeAll(std::array<asio::const_buffer, 1>{asio::buffer("0\r\n\r\n", 5)});
    done_ = true;
  }

  bool keepAlive() const { return keepAlive_ && !failed_; }

 private:
  static constexpr size_t kBuffer = 64 * 1024;

  bool bodyAllowed() const { return !(status_ == 204 || status_ == 304 || (status_ >= 100 && status_ < 200)); }

  // The handler's own Content-Length, Transfer-Encoding and Connection headers are dropped, so
  // framing is decided only here. A non-empty body with no type gets plain text.
  std::string headBlock(std::optional<size_t> length, bool chunked) {
    std::string h;
    h.reserve(256);
    h += http10_ ? "HTTP/1.0 " : "HTTP/1.1 ";
    h += std::to_string(status_);
    h += ' ';
    h += statusText(status_);
    h += "\r\n";
    bool hasType = false;
    for (const auto& [k, v] : headers_.items()) {
      if (iequals(k, "Content-Length") || iequals(k, "Transfer-Encoding") || iequals(k, "Connection")) continue;
      if (iequals(k, "Content-Type")) hasType = true;
      h += k;
      h += ": ";
      h += v;
      h += "\r\n";
    }
    if (!hasType && length && *length > 0) h += "Content-Type: text/plain; charset=utf-8\r\n";
    if (length) {
      h += "Content-Length: ";
      h += std::to_string(*length);
      h += "\r\n";
    } else if (chunked) {
      h += "Transfer-Encoding: chunked\r\n";
    }
    if (!keepAlive_) h += "Connection: close\r\n";
    else if (http10_) h += "Connection: keep-alive\r\n";
    h += "\r\n";
    return h;
  }

  // An empty chunk is skipped because a zero size would end the body early. A 300-byte chunk goes
  // out as "12c\r\n", then the bytes, then "\r\n".
  bool writeChunk(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (!chunked_) return writeAll(std::array<asio::const_buffer, 1>{asio::buffer(bytes.data(), bytes.size())});
    char size[24];
    int n = std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return writeAll(std::array<asio::const_buffer, 3>{asio::buffer(size, size_t(n)),
                                                      asio::buffer(bytes.data(), bytes.size()),
                                                      asio::buffer("\r\n", 2)});
  }

  template <typename Buffers>
  bool writeAll(const Buffers& bufs) {
    if (failed_) return false;
    boost::system::error_code ec;
    asio::write(sock_, bufs, ec);
    if (ec) failed_ = true;
    return !failed_;
  }

  Stream& sock_;
  tcp::socket& raw_;
  bool head_, keepAlive_, http10_;
  int status_ = 200;
  bool statusSet_ = false, headerSent_ = false, chunked_ = false, done_ = false, failed_ = false;
  std::string pending_;
};

void fillTarget(Request& req) {
  std::string_view t = req.target;
  std::string_view pathPart = t;
  auto q = t.find('?');
  if (q != std::string_view::npos) {
    pathPart = t.substr(0, q);
    req.hasQuery = true;
    req.rawQuery = std::string(t.substr(q + 1));
  }
  // An absolute-form target carries scheme and host before the path.
  if (pathPart.find("://") != std::string_view::npos) {
    auto u = boost::urls::parse_absolute_uri(pathPart);
    if (u) pathPart = u->encoded_path();
  }
  req.rawPath = std::string(pathPart);
  auto pv = boost::urls::make_pct_string_view(pathPart);
  if (pv) {
    req.path = pv->decode();
  } else {
    req.path = req.rawPath;
  }
  if (req.path.empty()) req.path = "/";
}

// After refusing an unread body: stop sending, then read and drop what the
// client still sends for a bounded time, so it sees the answer rather than a
// reset of a connection with unread data.
void lingerDrain(tcp::socket& raw) {
  // Reading stops after 64 MiB or at the first read error; the two-second receive timeout bounds
  // each wait.
  boost::system::error_code ec;
  raw.shutdown(tcp::socket::shutdown_send, ec);
  platform::setReceiveTimeout(raw.native_handle(), std::chrono::milliseconds(2000));
  static constexpr size_t kMaxDrain = 64 * 1024 * 1024;
  std::array<char, 65536> sink;
  size_t drained = 0;
  while (drained < kMaxDrain) {
    size_t n = raw.read_some(asio::buffer(sink), ec);
    if (ec) break;
    drained += n;
  }
}

// Handles requests on one connection until an error, a refused body, or an answer without
// keep-alive. The flat buffer lives across iterations, so bytes read past one request serve the
// next.
template <typename Stream>
void serveStream(Server::Impl& impl, Stream& stream, tcp::socket& raw) {
  beast::flat_buffer buffer;
  boost::system::error_code ec;
  auto native = raw.native_handle();
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(1 << 20);
    // The header parse would refuse a large Content-Length outright; the cap
    // is applied after it, so the request still gets its answer.
    parser.body_limit(boost::none);
    http::read_header(stream, buffer, parser, ec);
    if (ec) break;
    // From here the cap holds for a body without a declared length, such as a chunked one, which
    // fails with body_limit once it grows past the cap.
    parser.body_limit(impl.maxBody);
    Request req;
    bool tooLarge = false;
    auto len = parser.content_length();
    // A declared length over the cap is refused before any body byte is read, yet the handler
    // still runs and sees bodyTooLarge.
    if (len && *len > impl.maxBody) {
      tooLarge = true;
    } else if (!parser.is_done()) {
      http::read(stream, buffer, parser, ec);
      if (ec == http::error::body_limit) tooLarge = true;
      else if (ec) break;
    }
    auto& msg = parser.get();
    req.method = std::string(msg.method_string());
    req.target = std::string(msg.target());
    for (const auto& f : msg) req.headers.add(f.name_string(), f.value());
    if (!tooLarge) req.body = std::move(msg.body());
    req.bodyTooLarge = tooLarge;
    fillTarget(req);
    req.clientGone = [native] { return platform::peerClosed(native); };
    bool http10 = msg.version() == 10;
    // A refused body or a closing server makes this the last answer on the connection.
    bool keep = msg.keep_alive() && !tooLarge && !impl.closing;
    ConnWriter<Stream> w(stream, raw, req.method == "HEAD", keep, http10);
    impl.handler(req, w);
    w.finish();
    if (tooLarge) {
      lingerDrain(raw);
      break;
    }
    if (!w.keepAlive()) break;
  }
}

// A failed TLS handshake skips serving. Either way, the socket is shut and removed from the set
// that close() walks.
void serveConnection(std::shared_ptr<Server::Impl> impl, std::shared_ptr<tcp::socket> sock) {
  boost::system::error_code ec;
  sock->set_option(tcp::no_delay(true), ec);
  if (impl->tls) {
    asio::ssl::stream<tcp::socket&> tls(*sock, *impl->tls);
    tls.handshake(asio::ssl::stream_base::server, ec);
    if (!ec) {
      serveStream(*impl, tls, *sock);
      tls.shutdown(ec);
    }
  } else {
    serveStream(*impl, *sock, *sock);
  }
  sock->shutdown(tcp::socket::shutdown_both, ec);
  {
    std::lock_guard lock(impl->mu);
    impl->conns.erase(sock);
  }
  // The socket lives on the listener's io_context, which goes with the last
  // reference to impl: this thread holds it once the Server is destroyed.
  sock.reset();
}

}  // namespace

Server::Server(std::unique_ptr<Listener> listener, Handler handler) : impl_(std::make_shared<Impl>()) {
  impl_->listener = std::move(listener);
  impl_->handler = std::move(handler);
}

// Loads a PEM chain and key into a TLS server context. On the first error, that error is returned
// and no server is made.
Result<std::unique_ptr<Server>> Server::withTls(std::unique_ptr<Listener> listener, Handler handler,
                                                const TlsFiles& files) {
  auto ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  boost::system::error_code ec;
  ctx->use_certificate_chain_file(files.certFile, ec);
  if (!ec) ctx->use_private_key_file(files.keyFile, asio::ssl::context::pem, ec);
  if (ec) return Error{"tls: " + ec.message()};
  auto server = std::make_unique<Server>(std::move(listener), std::move(handler));
  server->impl_->tls = std::move(ctx);
  return server;
}

Server::~Server() { (void)close(); }

void Server::setMaxRequestBody(size_t bytes) { impl_->maxBody = bytes; }

// Each socket is created on the listener's io_context. Once recorded under the mutex, it is served
// on its own detached thread, which holds a reference to impl_.
Status Server::serve() {
  auto& acceptor = impl_->listener->impl_->acceptor;
  for (;;) {
    auto sock = std::make_shared<tcp::socket>(impl_->listener->impl_->io);
    boost::system::error_code ec;
    acceptor.accept(*sock, ec);
    // close() wakes the blocked accept, so any return while closing ends serving with
    // kServerClosed, even if a socket was accepted.
    if (impl_->closing) {
      std::lock_guard lock(impl_->mu);  // close() may still be using the descriptor
      acceptor.close(ec);
      return Error{kServerClosed};
    }
    if (ec) {
      // Running out of descriptors or buffers, and a client aborting before accept, count as
      // passing conditions; the loop tries again after 5 ms.
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
          ec == asio::error::connection_aborted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      return Error{ec.message()};
    }
    {
      std::lock_guard lock(impl_->mu);
      // Checked again under the lock because a close() that ran between accept and here has
      // already walked conns and would miss this socket.
      if (impl_->closing) {
        acceptor.close(ec);
        return Error{kServerClosed};
      }
      impl_->conns.insert(sock);
    }
    std::thread(serveConnection, impl_, sock).detach();
  }
}

// The exchange lets only the first call act; later calls return success at once. Holding the mutex
// keeps serve() from closing the acceptor while its descriptor is being shut, and keeps new
// sockets out of conns during the walk.
Status Server::close() {
  bool was = impl_->closing.exchange(true);
  if (was) return {};
  boost::system::error_code ec;
  std::lock_guard lock(impl_->mu);
  // Wakes a blocked accept(); serve() closes the acceptor on its way out.
  auto shut = platform::shutdownListener(impl_->listener->impl_->acceptor.native_handle());
  for (auto& s : impl_->conns) s->shutdown(tcp::socket::shutdown_both, ec);
  return shut;
}

bool Server::closed() const { return impl_->closing; }

}  // namespace corvane::httpd
