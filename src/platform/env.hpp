#pragma once
#include <string>

namespace corvane::platform {

std::string getEnv(const char* name);  // empty when unset
// The per-user configuration folder: AppData, else XDG_CONFIG_HOME, else
// $HOME/.config, else ".".
std::string userConfigDir();
std::string tempDir();
std::string joinPath(const std::string& a, const std::string& b);
std::string dirName(const std::string& path);
bool runningAsRoot();

}  // namespace corvane::platform
