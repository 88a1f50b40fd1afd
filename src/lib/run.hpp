#pragma once

namespace app {
// Assembles the program and runs it until its window closes; answers the exit status.
int run(int argc, char** argv);
}  // namespace app
