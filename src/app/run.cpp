/*
 * Runs the process from start to exit. It settles the config folder, sends the log there, reads
 * and checks the settings, and opens the listener. If the default address is busy, it assumes an
 * instance is already running and shows that instance's page instead. Otherwise it builds the App,
 * starts the launch alignment in the background, serves on its own thread, and blocks in the
 * window or on a stop signal before closing the server.
 */
#include "app/run.hpp"

#include <thread>

#include "align/run.hpp"
#include "app/app.hpp"
#include "base/log.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"
#include "httpd/server.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"

namespace corvane::app {

std::string configDir() {
  // A non-empty LUMORA_CONFIG_DIR overrides the per-user folder.
  auto v = platform::getEnv("LUMORA_CONFIG_DIR");
  if (!v.empty()) return v;
  return platform::joinPath(platform::userConfigDir(), "ZeltoLumora");
}

namespace {

void setupLog(const std::string& dir) {
  // If the file cannot be opened, logging stays on standard error.
  if (std::FILE* f = platform::openAppend(platform::joinPath(dir, "运行日志.txt"))) log::redirect(f);
}

Result<Settings> readSettings() {
  Settings s;
  auto up = platform::getEnv("LUMORA_UPSTREAM");
  // An unset or empty LUMORA_UPSTREAM falls back to the built-in default, which goes through the
  // same checks.
  auto origin = parseUpstreamOrigin(up.empty() ? std::string(texts::kDefaultUpstream) : up);
  if (!origin) return origin.error();
  s.upstream = *origin;
  s.caFile = platform::getEnv("LUMORA_CA_FILE");
  // An empty value means no extra bundle; a named file must exist.
  if (!s.caFile.empty() && !platform::fileExists(s.caFile))
    return Error{"LUMORA_CA_FILE 指向的文件不存在: " + s.caFile};
  return s;
}

}  // namespace

Status run(const DesktopShell& openDesktop) {
  auto dir = configDir();
  if (auto s = platform::mkdirAll(dir); !s) return s;
  setupLog(dir);
  auto settings = readSettings();
  if (!settings) return settings.error();

  auto listenAddr = platform::getEnv("LUMORA_LISTEN");
  if (listenAddr.empty()) listenAddr = kDefaultListen;
  auto listener = httpd::Listener::open(listenAddr);
  if (!listener) {
    // Only a failure on the default address is read as "already running"; an explicitly chosen
    // address reports its error.
    if (listenAddr != kDefaultListen) return listener.error();
    log::line(texts::kAlreadyRunning);
    openDesktop(std::string("http://") + kDefaultListen + "/align/", dir);
    return {};
  }

  auto sess = upstream::SessionStore::load(platform::joinPath(dir, "session.json"));
  auto a = newApp(std::move(sess), platform::joinPath(dir, "cache"), *settings);
  // Set before any thread starts, so the first requests already see the hold.
  a->holdUI = true;
  // admitRequest compares each Host header against this port.
  a->listenPort = (*listener)->port();
  std::string front = "http://" + (*listener)->address() + "/align/";

  // Lives until the process ends: connection and alignment threads that are
  // abandoned at shutdown may still hold it.
  App* appPtr = a.release();
  appPtr->tasks.spawn([appPtr] { align::alignForLaunch(appPtr->alignEnv); });
  httpd::Server server(std::move(*listener), [appPtr](httpd::Request& r, httpd::ResponseWriter& w) {
    appPtr->serveHTTP(r, w);
  });
  // The thread takes the server by reference; that is sound because the server is joined below
  // before it goes out of scope.
  std::thread serving([&server] {
    auto s = server.serve();
    // The closed-server error is the normal result of close() and is not logged.
    if (!s && s.error().text != httpd::kServerClosed) log::line(format(texts::kServeEnded, {s.error().text}));
  });
  log::line(format(texts::kStarted, {front}));

  if (platform::getEnv("LUMORA_NO_UI") == "1") {
    platform::waitForStopSignal();
  } else {
    openDesktop(front, dir);
  }
  // Closing makes serve() return, which lets the join finish.
  auto closed = server.close();
  serving.join();
  // Background tasks are abandoned, not waited for: the process ends here.
  return closed;
}

int runMain(const DesktopShell& openDesktop) {
  // Blocked before any thread starts, so the headless wait is the one that
  // takes them; with a window, Ctrl+C keeps its default meaning.
  if (platform::getEnv("LUMORA_NO_UI") == "1") platform::blockStopSignals();
  auto s = run(openDesktop);
  if (!s) {
    log::line(format(texts::kStartFailed, {s.error().text}));
    return 1;
  }
  return 0;
}

}  // namespace corvane::app
