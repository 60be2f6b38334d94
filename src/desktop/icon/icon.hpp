#pragma once
#include <string_view>

namespace corvane::desktop {

// PNG bytes of the window icon.
std::string_view windowIcon();

}  // namespace corvane::desktop
