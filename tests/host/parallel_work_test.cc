/*
 * Checks that ShareOutOnThreads calls its job exactly once per index, also for no jobs, a single
 * thread and a thread limit of 0.
 */
#include "host/parallel_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(ShareOutOnThreadsTest, CallsTheJobOnceForEachIndex) {
  struct Case {
    size_t count, most_threads;
  };
  const Case kCases[] = {{0, 4}, {1, 4}, {3, 1}, {100, 4}, {5, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.count << " jobs, up to " << c.most_threads);
    // Atomic, so an index given to two threads at once would still count 2.
    std::vector<std::atomic<int>> calls(c.count);
    ShareOutOnThreads(c.count, c.most_threads, [&calls](size_t i) { ++calls[i]; });
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(1, calls[i].load()) << "index " << i;
  }
}
