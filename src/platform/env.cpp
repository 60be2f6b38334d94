#include "platform/env.hpp"

#include <unistd.h>

#include <cstdlib>

namespace corvane::platform {

std::string getEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string userConfigDir() {
  if (auto v = getEnv("AppData"); !v.empty()) return v;
  if (auto v = getEnv("XDG_CONFIG_HOME"); !v.empty()) return v;
  if (auto v = getEnv("HOME"); !v.empty()) return joinPath(v, ".config");
  return ".";
}

std::string tempDir() {
  auto v = getEnv("TMPDIR");
  return v.empty() ? std::string("/tmp") : v;
}

std::string joinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

std::string dirName(const std::string& path) {
  auto pos = path.rfind('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return path.substr(0, pos);
}

bool runningAsRoot() { return ::geteuid() == 0; }

}  // namespace corvane::platform
