#pragma once
// The operating system's web view window host, reached through the module
// libcorvane-webview.so. The module is looked for, in this order, at the path
// in LUMORA_WEBVIEW_MODULE (a seam for tests), beside the executable, and on
// the library search path; it is loaded on first use and never unloaded.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace corvane::platform {

inline constexpr const char* kWebViewModuleName = "libcorvane-webview.so";

struct WebViewOptions {
  std::string title;
  int width = 1280;
  int height = 800;
  std::string iconPath;       // used when iconBytes is empty
  std::string_view iconBytes;  // an image file's bytes
  std::string userDataDir;
  bool debug = false;  // developer tools and the default context menu
  bool autoplay = true;
  bool fullscreenApi = true;
};

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Whether the host module can be loaded (the toolkit is installed).
bool webViewHostAvailable();

// One top-level window holding a web view. Everything runs on the thread
// that created it.
class WebView {
 public:
  // Nothing when the module is missing or no window can be made.
  static std::unique_ptr<WebView> create(const WebViewOptions& options);
  ~WebView();  // releases the view and its window
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // The top-level window, for coverScreenWith.
  void* nativeWindow() const;
  void navigate(const std::string& url);
  // Runs the event loop until the window has been closed.
  void run();

 private:
  explicit WebView(void* view) : view_(view) {}
  void* view_;
};

// Makes the window borderless over the whole primary monitor and shows it.
// A null window is ignored.
void coverScreenWith(void* nativeWindow);
// Place and size of the primary monitor, when a display can be reached.
std::optional<ScreenRect> primaryScreen();
// An information box with one OK button, blocking until dismissed; the
// button pressed, or an error when no box can be shown.
Result<int> messageBox(const std::string& title, const std::string& text);

}  // namespace corvane::platform
