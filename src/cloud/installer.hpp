#pragma once
// Installers offered to the workbench as its host update.
#include <string>

#include "base/result.hpp"
#include "cloud/cloud.hpp"

namespace corvane::cloud {

// Dotted versions only ("1.4.1"): the version is part of a URL and a file name.
bool plainVersion(const std::string& version);

// A shell script that installs nothing: each run appends the time, its own
// path and its arguments, one per bracket, as a line to recordFile.
Result<Installer> makeTestInstaller(const std::string& version, const std::string& recordFile);

// A given installer file, published as it is.
Result<Installer> loadInstaller(const std::string& file, const std::string& version);

}  // namespace corvane::cloud
