// A small stand-in for the workbench's start-up, for the desktop window
// tests: the same environment (LUMORA_CONFIG_DIR, LUMORA_LISTEN), the same run
// log and start-up line, a local server, then openDesktop on "/align/" and
// the server closed when it returns. The tests can run the real executable
// in its place.
#include <string>
#include <thread>

#include "base/log.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"
#include "desktop/desktop.hpp"
#include "httpd/server.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"

using namespace corvane;

// One solid colour, so a screenshot shows whether the page was drawn.
static constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Corvane</title></head>"
    "<body style=\"margin:0;background:#2a7ae2;height:100vh\"></body></html>";

int main() {
  std::string configDir = platform::getEnv("LUMORA_CONFIG_DIR");
  if (configDir.empty()) configDir = platform::joinPath(platform::userConfigDir(), "ZeltoLumora");
  if (auto s = platform::mkdirAll(configDir); !s) {
    log::line(format(texts::kStartFailed, {s.error().text}));
    return 1;
  }
  if (std::FILE* f = platform::openAppend(platform::joinPath(configDir, "运行日志.txt"))) log::redirect(f);

  std::string address = platform::getEnv("LUMORA_LISTEN");
  if (address.empty()) address = "127.0.0.1:0";
  auto listener = httpd::Listener::open(address);
  if (!listener) {
    log::line(format(texts::kStartFailed, {listener.error().text}));
    return 1;
  }
  std::string url = "http://" + (*listener)->address() + "/align/";
  httpd::Server server(std::move(listener.value()), [](httpd::Request& r, httpd::ResponseWriter& w) {
    if (r.path == "/align/") {
      w.header().set("Content-Type", "text/html; charset=utf-8");
      w.send(200, kPage);
    } else {
      httpd::plainError(w, 404, "not found");
    }
  });
  std::thread serving([&] { (void)server.serve(); });
  log::line(format(texts::kStarted, {url}));

  desktop::openDesktop(url, configDir);

  auto closed = server.close();
  serving.join();
  if (!closed) {
    log::line(format(texts::kStartFailed, {closed.error().text}));
    return 1;
  }
  return 0;
}
