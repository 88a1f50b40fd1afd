#include "lib/run.hpp"

namespace app {

// The window comes with the desktop shell; until then the program starts and ends.
int run(int, char**) { return 0; }

}  // namespace app
