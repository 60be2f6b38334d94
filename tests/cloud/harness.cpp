/*
 * Builds a live cloud for the tests in a temporary folder that holds a content fixture and the
 * store. The teacher password is hashed into the store first. A TLS server on a free loopback port
 * passes each request to Cloud::serveHTTP from its own thread. Tests reach it through a real HTTPS
 * client that trusts the self-signed certificate, and the cloud takes its time from the test's
 * atomic clock. loginCookie and attendanceAuth turn the two logins into headers.
 */
#include "harness.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/json.hpp>

#include "cloud/password.hpp"
#include "platform/certificate.hpp"
#include "platform/fs.hpp"

namespace corvane::cloudtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "corvane-cloud-test-XXXXXX").string();
  // mkdtemp replaces the six trailing X's inside the buffer it is given, so pattern's own data is
  // passed and copied to path afterwards.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path, ec);
}

namespace {
void put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  // ASSERT_TRUE returns only from put, so the caller goes on to the next file.
  ASSERT_TRUE(platform::writeAtomic(file.string(), bytes)) << file;
}

std::string fakePng(size_t size) {
  // The length is given explicitly so all 8 signature bytes are taken as they are. The rest is 'x'
  // up to size.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.resize(size, 'x');
  return png;
}
}  // namespace

void writeContentFixture(const fs::path& dir) {
  // Each entry maps several request paths to one file. The last one names a file that is never
  // written.
  put(dir / "publish.json", R"({"pages": [
    {"paths": ["/", "/index.html", "/?v=3d"], "file": "index.html"},
    {"paths": ["/lumora/", "/lumora"], "file": "pages/home.html"},
    {"paths": ["/lumora/danci/", "/lumora/danci"], "file": "pages/hub.html", "auth": true},
    {"paths": ["/lumora/gone/"], "file": "pages/not-built.html", "auth": true}
  ]})");
  put(dir / "index.html",
      "<!doctype html><title>game</title><div style=\"background:url(/assets/neon3d-landscape.png)\"></div>");
  put(dir / "pages/home.html", "<!doctype html><title>Zelto · Corvane</title><h1>Corvane</h1>");
  put(dir / "pages/hub.html", "<!doctype html><title>hub</title>");
  put(dir / "assets/neon3d-landscape.png", fakePng(4000));
  put(dir / "assets/neon3d-figures.png", fakePng(3000));
  // Beside the content, never published: the sync service must not reach it.
  put(dir.parent_path() / "secret.txt", "not for the classroom");
}

// now starts at the wall clock. The cloud reads it instead of real time, so a test can store a new
// value to move time.
TestCloud::TestCloud(std::optional<Installer> installer) : now(systemNowMs()) {
  auto content = dir.path / "content";
  writeContentFixture(content);
  auto opened = Store::open((dir.path / "cloud.db").string());
  // Setup failures throw, so no test runs against a partly built cloud.
  if (!opened) throw std::runtime_error(opened.error().text);
  store = std::move(*opened);
  auto hash = hashPassword(kTeacherPassword);
  if (!hash || !store->setSetting(kTeacherPasswordKey, *hash)) throw std::runtime_error("password");

  std::vector<std::string> skipped;
  auto loaded = Content::load(content.string(), skipped);
  if (!loaded) throw std::runtime_error(loaded.error().text);
  auto cert = platform::makeSelfSignedCertificate(dir.path.string(), std::chrono::hours(1));
  if (!cert) throw std::runtime_error(cert.error().text);

  // Port 0 lets the system choose a free port. address() reports the chosen port, and the origin
  // built from it also goes to Cloud.
  auto listener = httpd::Listener::open("127.0.0.1:0");
  if (!listener) throw std::runtime_error(listener.error().text);
  origin = "https://" + (*listener)->address();
  CloudOptions options;
  options.teacherName = "王老师";
  options.installer = std::move(installer);
  cloud.reset(new Cloud{*store, std::move(*loaded), std::move(options), origin});
  cloud->nowMs = [this] { return now.load(); };

  // The handler captures this, so the server must stop before the cloud is destroyed. The
  // destructor closes the server and joins the serving thread.
  auto server = httpd::Server::withTls(
      std::move(*listener), [this](httpd::Request& r, httpd::ResponseWriter& w) { cloud->serveHTTP(r, w); },
      httpd::TlsFiles{cert->certFile, cert->keyFile});
  if (!server) throw std::runtime_error(server.error().text);
  server_ = std::move(*server);
  // 32 MiB leaves room for the roughly 12 MB bodies of the store-size test.
  server_->setMaxRequestBody(32 * 1024 * 1024);
  serving_ = std::thread([this] { (void)server_->serve(); });

  platform::ClientOptions co;
  co.timeout = std::chrono::seconds(60);
  // Trusting the generated certificate lets the client verify TLS against the self-signed server.
  co.extraCaFile = cert->certFile;
  client_ = std::make_unique<platform::HttpClient>(co);
}

TestCloud::~TestCloud() {
  (void)server_->close();
  serving_.join();
}

platform::HttpResponse TestCloud::request(const std::string& method, const std::string& target, Headers headers,
                                          std::string body) {
  platform::HttpRequest req;
  req.method = method;
  req.url = origin + target;
  req.headers = std::move(headers);
  req.body = std::move(body);
  // Responses up to 64 MiB are read. A failed fetch records a failure and returns a
  // default-constructed response so the test can continue.
  auto r = client_->fetch(req, 64 * 1024 * 1024);
  if (!r) {
    ADD_FAILURE() << method << " " << target << ": " << r.error().text;
    return {};
  }
  return std::move(*r);
}

platform::HttpResponse TestCloud::postJson(const std::string& target, const std::string& json, Headers headers) {
  // Sets the JSON content type, replacing any the caller gave.
  headers.set("Content-Type", "application/json");
  return request("POST", target, std::move(headers), json);
}

// Cuts each Set-Cookie value at the first ';', dropping its attributes, and returns the first
// session item. If there is none it returns an empty string.
std::string cookieItem(const platform::HttpResponse& r) {
  for (auto line : r.headers.all("Set-Cookie")) {
    auto item = line.substr(0, line.find(';'));
    if (item.starts_with("lumora_session=")) return std::string(item);
  }
  return {};
}

std::string TestCloud::loginCookie() {
  Headers h;
  h.set("Content-Type", "application/x-www-form-urlencoded");
  // Posts the login form with an empty next field. A 302 redirect marks success.
  auto r = request("POST", "/lumora/api/login", h, std::string("password=") + kTeacherPassword + "&next=");
  EXPECT_EQ(r.status, 302);
  auto item = cookieItem(r);
  EXPECT_FALSE(item.empty());
  return item;
}

Headers TestCloud::attendanceAuth() {
  // The first call sets the password up and later calls log in, so a test may call this any number
  // of times.
  std::string op = attendanceSetUp_ ? "login" : "setup";
  auto r = postJson("/lumora/chuqin/api/auth",
                    std::string(R"({"op":")") + op + R"(","password":")" + kAttendancePassword + R"("})");
  EXPECT_EQ(r.status, 200) << r.body;
  attendanceSetUp_ = true;
  boost::system::error_code ec;
  auto v = boost::json::parse(r.body, ec);
  Headers h;
  // If the answer has no token, the headers stay empty and later requests go out without
  // credentials.
  if (!ec && v.is_object() && v.as_object().contains("token"))
    h.set("Authorization", "Bearer " + std::string(v.as_object().at("token").as_string()));
  return h;
}

}  // namespace corvane::cloudtest
