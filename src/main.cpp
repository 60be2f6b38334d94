#include <cstdio>
#include <cstdlib>

#include "app/run.hpp"
#include "desktop/desktop.hpp"
#include "desktop/icon/icon.hpp"

int main() {
  int code = corvane::app::runMain(
      [](const std::string& url, const std::string& configDir) { corvane::desktop::openDesktop(url, configDir, corvane::desktop::windowIcon()); });
  // Abandoned background tasks must not race static destruction.
  std::fflush(nullptr);
  std::_Exit(code);
}
