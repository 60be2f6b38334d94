#pragma once
// The desktop shell: the local server's pages in one borderless window over
// the whole primary screen, or, without a web view, a kiosk browser kept
// company by a small message box.
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace corvane::desktop {

// Shows the URL and returns once the teacher has closed the window, or the
// fallback's message box. Runs on the main thread. iconImage, when given, is
// an image file's bytes for the window icon.
void openDesktop(const std::string& url, const std::string& configDir, std::string_view iconImage = {});

// Whether the web view host can be loaded on this machine.
bool webview2Installed();
// Makes the window a borderless cover of the primary screen and shows it;
// a null window is ignored.
void coverScreen(void* nativeWindow);
// The button pressed, or the error when no box could be shown.
Result<int> messageBoxResult(const std::string& title, const std::string& text);

// What openDesktop needs from the system, replaceable in tests.
struct DesktopSystem {
  std::function<bool()> webviewInstalled;
  // Creates the window, covers the screen, navigates, covers again, runs it
  // until closed and destroys it; false when no window was created.
  std::function<bool(const std::string& url, const std::string& userDataDir, std::string_view icon)> showWindow;
  std::function<bool(const std::string& url, const std::string& profileDir)> launchBrowser;
  std::function<void(const std::string& url)> shellOpen;
  std::function<Result<int>(const std::string& title, const std::string& text)> messageBox;
};

DesktopSystem systemDesktop();
void openDesktopWith(const DesktopSystem& sys, const std::string& url, const std::string& configDir,
                     std::string_view iconImage = {});

}  // namespace corvane::desktop
