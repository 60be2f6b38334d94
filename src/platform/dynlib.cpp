#include "platform/dynlib.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "platform/env.hpp"

namespace corvane::platform {

Result<DynLib> DynLib::open(const std::string& path) {
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    return Error{why ? std::string(why) : "dlopen " + path};
  }
  return DynLib(h);
}

void* DynLib::symbol(const char* name) const { return ::dlsym(handle_, name); }

std::string executableDir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return dirName(std::string(buf, size_t(n)));
}

}  // namespace corvane::platform
