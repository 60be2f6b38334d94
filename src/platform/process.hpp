#pragma once
#include <string>
#include <vector>

#include "base/result.hpp"

namespace corvane::platform {

// Blocks until an interrupt or termination signal arrives; returns its number.
int waitForStopSignal();
// Blocks the stop signals in the calling thread and every thread it starts
// later, so waitForStopSignal() can take them. Call first thing in main.
void blockStopSignals();
// Starts a program that outlives this process; neither waited for nor kept.
Status spawnDetached(const std::vector<std::string>& argv);
// Opens a URL or file with the desktop's default handler.
Status shellOpen(const std::string& target);

}  // namespace corvane::platform
