// Work shared out over a few threads of the host while the calling thread waits.
#pragma once

#include <cstddef>
#include <functional>

// Calls `job(i)` once for each i below `count`, on up to `most_threads` threads at once (no
// more than the machine has cores), each i on one, and returns when every call has
// returned. Where no thread can be had, the calling thread makes the calls itself. `job`
// must not throw.
void ShareOutOnThreads(size_t count, size_t most_threads, const std::function<void(size_t)>& job);
