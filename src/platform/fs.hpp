#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace corvane::platform {

Result<std::string> readFile(const std::string& path);
// Creates the folder and missing parents with owner-only access.
Status mkdirAll(const std::string& path);
// Writes path+".tmp" (owner-only), flushes it to disk, renames it over the
// target and flushes the folder, so a power cut leaves the old or the new
// file whole. Writers of one target are serialised.
Status writeAtomic(const std::string& path, std::string_view bytes);
// Removes a file; a missing file is not an error.
Status removeFile(const std::string& path);
bool fileExists(const std::string& path);
Status makeExecutable(const std::string& path);
// Opens for appending, creating it owner-only; nullptr when it can't.
std::FILE* openAppend(const std::string& path);

// Seam for tests: when set, called before each step of writeAtomic
// ("write", "rename"); a returned error fails that step.
using FaultHook = std::function<Status(std::string_view step, const std::string& path)>;
void setWriteFaultHook(FaultHook hook);

}  // namespace corvane::platform
