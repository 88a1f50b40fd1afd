#pragma once
// Hands work from any thread to the GTK main loop, where the window and web view live.
#include <functional>

namespace platform {

void on_main_loop(std::function<void()> work);

}  // namespace platform
