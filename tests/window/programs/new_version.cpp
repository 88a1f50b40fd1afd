// Stands in for a newer build in the window's update test: it states version 0.8.0 the way a
// build of the program does, and says that it runs.
#include <cstdio>
#include <cstdlib>

#include "shell/version_note.hpp"

BEXLOR_VERSION_NOTE("0.8.0");

int main() {
  const char* generation = std::getenv("BEXLOR_TEST_GENERATION");
  std::printf("TEST running 0.8.0 generation %s\n", generation ? generation : "");
  return 0;
}
