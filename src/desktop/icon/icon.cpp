/*
 * Gives the window icon as a view over bytes linked in between two extern symbols, without copying
 * them.
 */
#include "desktop/icon/icon.hpp"

extern "C" const char corvane_window_icon_begin[];
extern "C" const char corvane_window_icon_end[];

namespace corvane::desktop {

std::string_view windowIcon() {
  return {corvane_window_icon_begin, size_t(corvane_window_icon_end - corvane_window_icon_begin)};
}

}  // namespace corvane::desktop
