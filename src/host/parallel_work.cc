/*
 * Each thread draws its next index from one shared counter until it reaches `count`, so a slow job
 * holds up only the thread running it.
 */
#include "host/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void ShareOutOnThreads(size_t count, size_t most_threads, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  const auto work = [count, &job, &next] {
    for (size_t i; (i = next.fetch_add(1)) < count;) job(i);
  };
  // May come to 0, as hardware_concurrency may not know; the calling thread then does the work.
  const size_t threads =
      std::min<size_t>({most_threads, count, std::thread::hardware_concurrency()});
  std::vector<std::thread> helpers;
  for (size_t t = 0; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {  // no more threads to be had: fewer do the work
      break;
    }
  }
  if (helpers.empty()) work();
  for (std::thread& helper : helpers) helper.join();
}
