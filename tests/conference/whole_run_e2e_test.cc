// The real binary on a temporary copy of the fixture BBS (fixture_bbs.h) writes the bytes
// of the in-process first run, dates and times aside: the same files, nothing more.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "conference/fixture_bbs.h"
#include "dos/posix_host_fs.h"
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
