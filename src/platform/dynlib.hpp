#pragma once
// Loading of optional shared modules at run time, so that a binary can use
// a library that may be missing on the machine without linking it.
#include <string>

#include "base/result.hpp"

namespace corvane::platform {

class DynLib {
 public:
  // Loads the module with every symbol resolved now. A loaded module stays
  // loaded for the life of the process: GUI toolkits do not survive unloading.
  static Result<DynLib> open(const std::string& path);
  // nullptr when the module has no such symbol.
  void* symbol(const char* name) const;

 private:
  explicit DynLib(void* handle) : handle_(handle) {}
  void* handle_;
};

// The folder of the running executable, or empty when it cannot be read.
std::string executableDir();

}  // namespace corvane::platform
