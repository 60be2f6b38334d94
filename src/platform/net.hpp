#pragma once
#include <chrono>

#include "base/result.hpp"

namespace corvane::platform {

// True when the peer of a connected socket has closed its side.
bool peerClosed(int nativeSocket);
// Bounds each blocking receive on a socket.
void setReceiveTimeout(int nativeSocket, std::chrono::milliseconds timeout);
// Stops a listening socket so a blocked accept() returns.
Status shutdownListener(int nativeSocket);

}  // namespace corvane::platform
