// A pause of the calling thread, for the loops that look at something again a while later.
#pragma once

#include <chrono>

// Returns after `how_long`; at once for none.
void PauseFor(std::chrono::steady_clock::duration how_long);
