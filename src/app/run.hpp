#pragma once
#include <functional>
#include <string>

#include "base/result.hpp"

namespace corvane::app {

inline constexpr const char* kDefaultListen = "127.0.0.1:47231";

// Shows a URL and returns when the teacher has closed the window.
using DesktopShell = std::function<void(const std::string& url, const std::string& configDir)>;

std::string configDir();
// The whole life of the process; an error means start-up (or closing) failed.
Status run(const DesktopShell& openDesktop);
// Process entry: runs, logs a start-up failure, gives the exit code.
int runMain(const DesktopShell& openDesktop);

}  // namespace corvane::app
