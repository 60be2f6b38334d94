// corvane-cloud: the classroom cloud stand-in, serving HTTPS on loopback.
//
//   corvane-cloud --data DIR [--content DIR] [--listen 127.0.0.1:47443] [--demo]
//                 [--cert FILE --key FILE] [--teacher-name NAME] [--teacher-password-file FILE]
//                 [--test-installer VERSION | --installer FILE --installer-version VERSION]
//
// The teacher password comes from CORVANE_CLOUD_TEACHER_PASSWORD or the first
// line of --teacher-password-file; it is stored salted and hashed in the data
// folder, so later starts need it only to change it.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "base/strings.hpp"
#include "cloud/cloud.hpp"
#include "cloud/demo.hpp"
#include "cloud/installer.hpp"
#include "cloud/password.hpp"
#include "httpd/server.hpp"
#include "platform/certificate.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"

#ifndef CORVANE_CLOUD_CONTENT_DIR
// The content folder used when --content is not given; the build may define another.
#define CORVANE_CLOUD_CONTENT_DIR "cloud-content"
#endif

namespace corvane::cloud {

constexpr const char* kUsage =
    "usage: corvane-cloud --data DIR [--content DIR] [--listen HOST:PORT] [--demo]\n"
    "                     [--cert FILE --key FILE] [--teacher-name NAME] [--teacher-password-file FILE]\n"
    "                     [--test-installer VERSION | --installer FILE --installer-version VERSION]\n"
    "The teacher password comes from CORVANE_CLOUD_TEACHER_PASSWORD or --teacher-password-file.\n";

namespace {

// Request bodies up to this size are read: an attendance store of 6,000,000
// characters must fit, in any encoding a browser sends.
constexpr size_t kMaxBody = 32 * 1024 * 1024;
// Self-made certificates last a year; certificate() replaces a stored one with less than a day
// left.
constexpr auto kCertValidity = std::chrono::hours(24 * 365);

// Flags given with a value are keyed by their spelling with dashes; --demo is the only switch
// without a value.
struct Flags {
  std::map<std::string, std::string> values;
  bool demo = false;
  std::string get(const std::string& k, const std::string& def = "") const {
    auto it = values.find(k);
    return it == values.end() ? def : it->second;
  }
};

// Each known value flag takes the next argument, and a repeated flag keeps its last value, so
// "--listen a --listen b" listens on b.
Result<Flags> parseFlags(int argc, char** argv) {
  static const char* const withValue[] = {"--data",
                                          "--content",
                                          "--listen",
                                          "--cert",
                                          "--key",
                                          "--teacher-name",
                                          "--teacher-password-file",
                                          "--test-installer",
                                          "--installer",
                                          "--installer-version"};
  Flags f;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--demo") {
      f.demo = true;
      continue;
    }
    bool known = false;
    for (const char* k : withValue)
      if (a == k) known = true;
    // An unknown word, or a value flag given as the last argument, stops parsing, and run() adds
    // the usage text.
    if (!known || i + 1 >= argc) return Error{"unknown or incomplete argument: " + a};
    f.values[a] = argv[++i];
  }
  if (f.get("--data").empty()) return Error{"--data is required"};
  // Comparing counts compares presence, so giving exactly one of the pair fails.
  if (f.values.count("--cert") != f.values.count("--key")) return Error{"--cert and --key go together"};
  if (f.values.count("--installer") != f.values.count("--installer-version"))
    return Error{"--installer and --installer-version go together"};
  return f;
}

bool loopbackHost(std::string_view address) {
  auto colon = address.rfind(':');
  if (colon == std::string_view::npos) return false;
  auto host = address.substr(0, colon);
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

Result<std::string> teacherPassword(const Flags& f) {
  // The file wins over the environment. Only its first line counts, with a trailing carriage
  // return removed so that files with Windows line endings work.
  if (auto file = f.get("--teacher-password-file"); !file.empty()) {
    auto text = platform::readFile(file);
    if (!text) return text.error();
    auto line = text->substr(0, text->find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  // An empty or unset variable gives an empty password, which run() treats as none given.
  return platform::getEnv("CORVANE_CLOUD_TEACHER_PASSWORD");
}

Result<platform::CertificateFiles> certificate(const Flags& f, const std::string& dataDir) {
  // Files named on the command line are used as they are, with no validity check.
  if (!f.get("--cert").empty()) return platform::CertificateFiles{f.get("--cert"), f.get("--key")};
  platform::CertificateFiles files{platform::joinPath(dataDir, "cert.pem"), platform::joinPath(dataDir, "key.pem")};
  if (platform::fileExists(files.certFile) && platform::fileExists(files.keyFile)) {
    // A stored pair is reused only if the check succeeds and reports the certificate still valid
    // for the next 24 hours; otherwise a new pair is made.
    auto valid = platform::certificateValidFor(files.certFile, std::chrono::hours(24));
    if (valid && *valid) return files;
  }
  return platform::makeSelfSignedCertificate(dataDir, kCertValidity);
}

void say(const std::string& line) {
  std::printf("corvane-cloud: %s\n", line.c_str());
  std::fflush(stdout);
}

Status run(int argc, char** argv) {
  auto flags = parseFlags(argc, argv);
  if (!flags) return Error{flags.error().text + "\n" + kUsage};
  std::string dataDir = flags->get("--data");
  if (auto s = platform::mkdirAll(dataDir); !s) return s;

  // The store is opened first because the password hash and the sessions live in it.
  auto store = Store::open(platform::joinPath(dataDir, "cloud.db"));
  if (!store) return store.error();
  auto password = teacherPassword(*flags);
  if (!password) return password.error();
  // A password given at start replaces the stored hash with one under a new salt. Without one,
  // start-up needs a hash left by an earlier start.
  if (!password->empty()) {
    auto hash = hashPassword(*password);
    if (!hash) return hash.error();
    if (auto s = (*store)->setSetting(kTeacherPasswordKey, *hash); !s) return s;
  } else {
    auto stored = (*store)->setting(kTeacherPasswordKey);
    if (!stored) return stored.error();
    if (!*stored) return Error{"no teacher password: set CORVANE_CLOUD_TEACHER_PASSWORD or --teacher-password-file"};
  }
  if (auto s = (*store)->dropExpiredSessions(systemNowMs()); !s) return s;

  auto cert = certificate(*flags, dataDir);
  if (!cert) return cert.error();

  std::vector<std::string> skipped;
  auto content = Content::load(flags->get("--content", CORVANE_CLOUD_CONTENT_DIR), skipped);
  if (!content) return content.error();

  CloudOptions options;
  if (auto name = flags->get("--teacher-name"); !name.empty()) options.teacherName = name;
  // --test-installer is checked first, so it wins when both kinds of installer flag are given.
  if (auto v = flags->get("--test-installer"); !v.empty()) {
    auto inst = makeTestInstaller(v, platform::joinPath(dataDir, "installer-runs.txt"));
    if (!inst) return inst.error();
    options.installer = std::move(*inst);
  } else if (auto file = flags->get("--installer"); !file.empty()) {
    auto inst = loadInstaller(file, flags->get("--installer-version"));
    if (!inst) return inst.error();
    options.installer = std::move(*inst);
  }

  // Seeding runs before the listener opens, so no request ever sees a half-seeded store.
  if (flags->demo) {
    auto seeded = seedDemo(**store, systemNowMs());
    if (!seeded) return seeded.error();
    for (const auto& s : *seeded) say("demo content: " + s);
  }

  std::string listen = flags->get("--listen", "127.0.0.1:47443");
  // Checked before the listener opens, so a non-loopback address is never bound.
  if (!loopbackHost(listen)) return Error{"--listen must name a loopback address: " + listen};
  auto listener = httpd::Listener::open(listen);
  if (!listener) return listener.error();
  // Built from the address the listener reports, not from the flag text.
  std::string origin = "https://" + (*listener)->address();

  // cloud keeps a reference to the store and is captured by reference in the handler. Both live in
  // this frame until after the serving thread is joined.
  Cloud cloud{**store, std::move(*content), std::move(options), origin};
  auto server = httpd::Server::withTls(
      std::move(*listener), [&cloud](httpd::Request& r, httpd::ResponseWriter& w) { cloud.serveHTTP(r, w); },
      httpd::TlsFiles{cert->certFile, cert->keyFile});
  if (!server) return server.error();
  (*server)->setMaxRequestBody(kMaxBody);

  if (!skipped.empty()) {
    std::string names;
    for (const auto& s : skipped) names += (names.empty() ? "" : ", ") + s;
    say("not published, file missing: " + names);
  }
  auto m = cloud.content.manifest();
  say("content " + flags->get("--content", CORVANE_CLOUD_CONTENT_DIR) + ": " + std::to_string(m.pages->size()) +
      " page paths, " + std::to_string(m.assets->size()) + " assets");
  if (cloud.options.installer)
    say("installer " + cloud.options.installer->version + " at " + origin + "/downloads/" +
        cloud.options.installer->fileName);
  say("data " + dataDir);
  say("CA file " + cert->certFile);
  say("origin " + origin);

  // Written only by the serving thread and read only after join().
  Status served;
  std::thread serving([&] { served = (*server)->serve(); });
  // Blocks until a stop signal arrives; close() then makes serve() return.
  platform::waitForStopSignal();
  auto closed = (*server)->close();
  serving.join();
  // serve() reporting kServerClosed is the normal result of close(), not an error.
  if (!served && served.error().text != httpd::kServerClosed) return served;
  say("stopped");
  return closed;
}

}  // namespace
}  // namespace corvane::cloud

int main(int argc, char** argv) {
  // Help is printed only when it is the sole argument; anywhere else, parseFlags rejects "--help"
  // as unknown.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(corvane::cloud::kUsage, stdout);
    return 0;
  }
  // Before any thread starts, so the wait in run() is the one that takes them.
  corvane::platform::blockStopSignals();
  // Any error, including flag errors with their usage text, goes to stderr with exit status 1.
  auto s = corvane::cloud::run(argc, argv);
  if (!s) {
    std::fprintf(stderr, "corvane-cloud: %s\n", s.error().text.c_str());
    return 1;
  }
  return 0;
}
