#include "desktop/desktop.hpp"

#include "base/log.hpp"
#include "base/texts.hpp"
#include "desktop/browser.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"
#include "platform/webview.hpp"

namespace corvane::desktop {

namespace {

bool showWebView(const std::string& url, const std::string& userDataDir, std::string_view icon) {
  platform::WebViewOptions o;
  o.title = std::string(texts::kProductName);
  o.width = 1280;
  o.height = 800;
  o.iconBytes = icon;
  o.userDataDir = userDataDir;
  o.debug = false;
  auto view = platform::WebView::create(o);
  if (!view) return false;
  coverScreen(view->nativeWindow());
  view->navigate(url);
  // Once more after navigation began: loading can resize the window.
  coverScreen(view->nativeWindow());
  view->run();
  view.reset();
  return true;
}

}  // namespace

bool webview2Installed() { return platform::webViewHostAvailable(); }

void coverScreen(void* nativeWindow) {
  if (!nativeWindow) return;
  platform::coverScreenWith(nativeWindow);
}

Result<int> messageBoxResult(const std::string& title, const std::string& text) {
  return platform::messageBox(title, text);
}

DesktopSystem systemDesktop() {
  return DesktopSystem{
      .webviewInstalled = webview2Installed,
      .showWindow = showWebView,
      .launchBrowser = launchAppBrowser,
      .shellOpen = shellOpen,
      .messageBox = messageBoxResult,
  };
}

void openDesktopWith(const DesktopSystem& sys, const std::string& url, const std::string& configDir,
                     std::string_view iconImage) {
  if (sys.webviewInstalled()) {
    // A folder that cannot be made is the web view's own failure to report.
    auto userData = platform::joinPath(configDir, "webview");
    (void)platform::mkdirAll(userData);
    if (sys.showWindow(url, userData, iconImage)) return;
    log::line(texts::kWebViewFailed);
  }
  auto profile = platform::joinPath(configDir, "browser-profile");
  (void)platform::mkdirAll(profile);
  const std::string title(texts::kProductName);
  // The box keeps the process, and so the local server, alive; when it
  // cannot be shown the program ends here.
  if (sys.launchBrowser(url, profile)) {
    (void)sys.messageBox(title, std::string(texts::kOpenedInBrowser));
    return;
  }
  sys.shellOpen(url);
  (void)sys.messageBox(title, std::string(texts::kTriedSystemBrowser));
}

void openDesktop(const std::string& url, const std::string& configDir, std::string_view iconImage) {
  openDesktopWith(systemDesktop(), url, configDir, iconImage);
}

}  // namespace corvane::desktop
