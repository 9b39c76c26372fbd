/*
 * Sleeps for at least the time given; scheduling may add more.
 */
#include "host/pause.h"

#include <thread>

void PauseFor(std::chrono::steady_clock::duration how_long) {
  std::this_thread::sleep_for(how_long);
}
