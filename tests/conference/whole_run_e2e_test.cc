// The real binary on a temporary copy of the fixture BBS (fixture_bbs.h) writes the bytes
// of the in-process first run, dates and times aside: the same files, nothing more.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "conference/fixture_bbs.h"
#include "host/posix_host_fs.h"
#include "support/e2e.h"
#include "support/golden.h"

namespace {

// Dates and times come from the system clock here.
std::string WithoutClock(const std::string& bytes) {
  static const std::regex kDate("[0-9]{2}-[0-9]{2}-[0-9]{4}");
  static const std::regex kTime("[0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_replace(std::regex_replace(bytes, kDate, "mm-dd-yyyy"), kTime, "hh:mm:ss");
}

// In the tree the current directory is the tree's own folder and drive C: its folder c.
std::string TreePath(const std::string& golden_path) {
  return golden_path.rfind("/run/", 0) == 0 ? golden_path.substr(5) : golden_path.substr(1);
}

TEST(WholeRunE2eTest, RealBinaryWritesTheFirstRunsFiles) {
  E2eTree tree;
  PutFixtureBbs(tree);

  const E2eResult result = tree.Run();
  ASSERT_EQ(0, result.exit_status) << result.out << result.err;

  std::set<std::string> expected_files;
  std::istringstream manifest(ReadSourceFile("tests/golden/conference/run1/MANIFEST"));
  for (std::string line; std::getline(manifest, line);) {
    const std::string path = line.substr(0, line.find(' '));
    expected_files.insert(TreePath(path));
    if (line.size() < 8 || line.compare(line.size() - 8, 8, " written") != 0) continue;
    if (path == "/run/VORLA.PGS") continue;  // the identities of this tree's DIR files
    SCOPED_TRACE(path);
    const std::string golden = ReadSourceFile("tests/golden/conference/run1" + path);
    EXPECT_TRUE(BytesMatch(WithoutClock(golden), WithoutClock(tree.Read(TreePath(path)))));
  }
  ASSERT_FALSE(expected_files.empty());
  // The run lock leaves no file behind.
  std::set<std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(tree.dir())) {
    if (item.is_regular_file()) {
      files.insert(std::filesystem::relative(item.path(), tree.dir()).generic_string());
    }
  }
  EXPECT_EQ(expected_files, files);
}

TEST(WholeRunE2eTest, ASecondRunIsRefusedWhileTheFirstHoldsTheFolder) {
  E2eTree tree;
  PutFixtureBbs(tree);
  PosixHostFs host;
  std::unique_ptr<HostLock> first;
  int64_t holder = 0;
  ASSERT_EQ(0, host.Lock(tree.dir(), &first, &holder));
  const auto before = tree.Snapshot();

  const E2eResult refused = tree.Run();
  EXPECT_EQ(1, refused.exit_status);
  EXPECT_NE(refused.out.find("Another VORLA run (process " + std::to_string(::getpid()) +
                             ") is working in this folder"),
            std::string::npos)
      << refused.out;
  EXPECT_TRUE(before == tree.Snapshot()) << "a refused run touched the tree";

  first.reset();  // as when the first run ends, or is killed
  const E2eResult next = tree.Run();
  EXPECT_EQ(0, next.exit_status) << next.out << next.err;
}

}  // namespace

TEST(WholeRunE2eTest, MemoryStaysBoundedWhateverALinesLength) {
  E2eTree tree;
  PutFixtureBbs(tree);
  const auto huge = [] { return "HUGE.ZIP        12345  12-31-91  " + std::string(64 << 20, 'd'); };
  const auto old_dir = [&] {
    return "Header\r\n" + huge() + "\r\nLAST.ZIP   100  01-01-92  Last\r\n";
  };
  tree.Write("c/BBS/FILES/DIR2", old_dir());

  // The test holds none of it while the run goes (a forked child starts with its memory).
  const E2eResult result = tree.Run({"/ALLF"});
  ASSERT_EQ(0, result.exit_status) << result.out << result.err;
  rusage usage{};
  ASSERT_EQ(0, ::getrusage(RUSAGE_CHILDREN, &usage));
#if !defined(__SANITIZE_ADDRESS__)
  // (A sanitizer's shadow and quarantine would be counted too.)
  EXPECT_LT(usage.ru_maxrss, 16 * 1024) << "peak resident size in KB";
#endif
  const std::string maintained = tree.Read("c/BBS/FILES/DIR2");
  EXPECT_TRUE(maintained.substr(maintained.find("\r\n") + 2) == old_dir().substr(8));
  EXPECT_NE(tree.Read("ALLFILES.TXT").find(huge() + "\r\n"), std::string::npos);
}

// The catalogue, the search index and the web pages are written as the DIR file is read:
// a large DIR file costs the run no more memory with them. (VORLA_CATALOGUE_DIR_MB sets the
// DIR file's size: 64 MB unless told, 500 for the figure in the README.)
TEST(WholeRunE2eTest, MemoryStaysBoundedWithTheCataloguesOfALargeDirFile) {
  const char* env = std::getenv("VORLA_CATALOGUE_DIR_MB");
  const size_t megabytes = env != nullptr ? std::strtoul(env, nullptr, 10) : 64;
  E2eTree tree;
  PutFixtureBbs(tree);
  std::string block;
  int64_t entries = 0;
  for (int n = 0; n < 10000; ++n, ++entries) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "F%07d.ZIP  %8d  01-02-93  A file of the large directory %d\r\n", n, 1000 + n, n);
    block += line;
    if (n % 10 == 0) block += "                                 | more about it\r\n";
  }
  const size_t blocks = megabytes * (1 << 20) / block.size() + 1;
  {
    std::ofstream out(tree.dir() + "/c/BBS/FILES/DIR2", std::ios::binary);
    for (size_t b = 0; b < blocks; ++b) out << block;
  }
  entries *= static_cast<int64_t>(blocks);

  const E2eResult result = tree.Run({"/ALLF", "/HTML", "/JSON"});
  ASSERT_EQ(0, result.exit_status) << result.out << result.err;
  rusage usage{};
  ASSERT_EQ(0, ::getrusage(RUSAGE_CHILDREN, &usage));
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(usage.ru_maxrss, 16 * 1024) << "peak resident size in KB";
#endif
  // Every entry is in the catalogue and the search index, each once.
  for (const char* file : {"HTML/files.json", "HTML/search-index.js"}) {
    SCOPED_TRACE(file);
    std::ifstream in(tree.dir() + "/" + file, std::ios::binary);
    std::string line;
    int64_t found = 0;
    while (std::getline(in, line)) found += line.find("\"F0") != std::string::npos ? 1 : 0;
    EXPECT_EQ(entries, found);
  }
}
