#pragma once
#include "base/result.hpp"

namespace corvane::platform {

// True when the peer of a connected socket has closed its side.
bool peerClosed(int nativeSocket);
// Stops a listening socket so a blocked accept() returns.
Status shutdownListener(int nativeSocket);

}  // namespace corvane::platform
