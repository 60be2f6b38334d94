#include "platform/http_client.hpp"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>
#include <vector>

#include "base/strings.hpp"
#include "platform/fs.hpp"

namespace corvane::platform {

namespace {

std::once_flag curlInit;

struct ExtraCerts {
  std::vector<X509*> certs;
  ~ExtraCerts() {
    for (auto* c : certs) X509_free(c);
  }
};

std::unique_ptr<ExtraCerts> loadCerts(const std::string& file) {
  auto out = std::make_unique<ExtraCerts>();
  if (file.empty()) return out;
  auto pem = readFile(file);
  if (!pem) return out;
  BIO* bio = BIO_new_mem_buf(pem->data(), int(pem->size()));
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  if (infos) {
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
      X509_INFO* info = sk_X509_INFO_value(infos, i);
      if (info->x509) {
        X509_up_ref(info->x509);
        out->certs.push_back(info->x509);
      }
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
  }
  BIO_free(bio);
  return out;
}

CURLcode addExtraCerts(CURL*, void* sslctx, void* userdata) {
  auto* extra = static_cast<ExtraCerts*>(userdata);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
  for (auto* c : extra->certs) X509_STORE_add_cert(store, c);
  return CURLE_OK;
}

struct Transfer {
  BodySink* sink;
  const CallOptions* call;
  ResponseHead pending;
  bool inHeaders = false;
  bool headGiven = false;
  bool aborted = false;
  CURL* easy;
  std::chrono::steady_clock::time_point nextCancelCheck{};
};

bool giveHead(Transfer& t) {
  if (t.headGiven) return true;
  t.headGiven = true;
  long code = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  t.pending.status = int(code);
  if (!t.sink->head(t.pending)) {
    t.aborted = true;
    return false;
  }
  return true;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    // A new answer (interim or after a followed redirect) starts afresh.
    t.pending.headers.clear();
    return size * n;
  }
  auto trimmed = trimSpace(line);
  if (trimmed.empty()) return size * n;
  auto colon = trimmed.find(':');
  if (colon == std::string_view::npos) return size * n;
  t.pending.headers.add(trimSpace(trimmed.substr(0, colon)), trimSpace(trimmed.substr(colon + 1)));
  return size * n;
}

size_t onData(char* data, size_t size, size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (!giveHead(t)) return 0;
  if (!t.sink->data(std::string_view(data, size * n))) {
    t.aborted = true;
    return 0;
  }
  return size * n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.call->cancelled) return 0;
  // curl calls this on every turn of its loop; the check may cost a system
  // call, so it runs a few times a second at most.
  auto now = std::chrono::steady_clock::now();
  if (now < t.nextCancelCheck) return 0;
  t.nextCancelCheck = now + std::chrono::milliseconds(50);
  return t.call->cancelled() ? 1 : 0;
}

}  // namespace

bool CollectSink::head(const ResponseHead& h) {
  resp.status = h.status;
  resp.headers = h.headers;
  if (!keep(h)) {
    stoppedHere = true;
    return false;
  }
  return true;
}

bool CollectSink::data(std::string_view bytes) {
  size_t room = cap_ - resp.body.size();
  if (bytes.size() > room) {
    resp.body.append(bytes.substr(0, room));
    resp.overCap = true;
    stoppedHere = true;
    return false;
  }
  resp.body.append(bytes);
  return true;
}

struct HttpClient::Impl {
  ClientOptions opts;
  std::unique_ptr<ExtraCerts> extra;
  std::mutex mu;
  std::vector<CURL*> idle;  // easy handles keep their connections for reuse

  CURL* take() {
    {
      std::lock_guard lock(mu);
      if (!idle.empty()) {
        CURL* e = idle.back();
        idle.pop_back();
        return e;
      }
    }
    return curl_easy_init();
  }
  void give(CURL* e) {
    std::lock_guard lock(mu);
    if (idle.size() < 64) idle.push_back(e);
    else curl_easy_cleanup(e);
  }
};

HttpClient::HttpClient(ClientOptions options) : impl_(std::make_unique<Impl>()) {
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->opts = std::move(options);
  impl_->extra = loadCerts(impl_->opts.extraCaFile);
}

HttpClient::~HttpClient() {
  for (auto* e : impl_->idle) curl_easy_cleanup(e);
}

ExchangeOutcome HttpClient::exchange(const HttpRequest& req, BodySink& sink, const CallOptions& call) {
  CURL* e = impl_->take();
  if (!e) return {false, Error{"curl: cannot create handle"}};
  curl_easy_reset(e);
  Transfer t{&sink, &call, {}, false, false, false, e, {}};
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, impl_->opts.followRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, impl_->opts.maxRedirects);
  // Bodies are used exactly as received; nothing is decoded.
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(e, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  if (!impl_->extra->certs.empty()) {
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, addExtraCerts);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, impl_->extra.get());
  }
  auto timeout = impl_->opts.timeout;
  if (call.deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*call.deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      impl_->give(e);
      return {false, Error{"context deadline exceeded"}};
    }
    if (timeout.count() <= 0 || left < timeout) timeout = left;
  }
  if (timeout.count() > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(timeout.count()));

  if (req.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (req.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body.size()));
  }
  curl_slist* list = nullptr;
  bool hasAccept = false;
  for (const auto& [k, v] : req.headers.items()) {
    if (iequals(k, "Accept")) hasAccept = true;
    list = curl_slist_append(list, (k + ": " + v).c_str());
  }
  // Keep curl from adding headers the caller did not ask for.
  if (!hasAccept) list = curl_slist_append(list, "Accept:");
  list = curl_slist_append(list, "Expect:");
  if (req.method != "GET" && req.method != "HEAD" && !req.headers.has("Content-Type"))
    list = curl_slist_append(list, "Content-Type:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

  CURLcode rc = curl_easy_perform(e);
  curl_slist_free_all(list);
  ExchangeOutcome out;
  if (rc == CURLE_OK) {
    giveHead(t);
    out.gotHead = true;
  } else {
    out.gotHead = t.headGiven;
    if (t.aborted) {
      out.status = Error{"aborted by receiver"};
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
      out.status = Error{"context canceled"};
    } else {
      std::string msg = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
      while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
      out.status = Error{msg};
    }
  }
  impl_->give(e);
  return out;
}

Result<HttpResponse> HttpClient::fetch(const HttpRequest& req, size_t cap, const CallOptions& call) {
  CollectSink sink(cap);
  auto out = exchange(req, sink, call);
  if (!out.status && !sink.stoppedHere) return out.status.error();
  return std::move(sink.resp);
}

}  // namespace corvane::platform
