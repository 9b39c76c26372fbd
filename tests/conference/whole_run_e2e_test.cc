// The real binary on a temporary copy of the fixture BBS (fixture_bbs.h) writes the bytes
// of the in-process first run, dates and times aside: the same files, nothing more.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "conference/fixture_bbs.h"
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
  PutFixtureBbs([&](const std::string& path, const std::string& bytes) {
    tree.Write(path.rfind("run/", 0) == 0 ? path.substr(4) : path, bytes);
  });
  tree.Write("VORLA.DRV", "C: c\r\n");
  std::filesystem::create_directories(tree.dir() + "/c/BBS/STATS");
  std::filesystem::create_directories(tree.dir() + "/c/BBS/MENUS");

  const E2eResult result = tree.Run();
  ASSERT_EQ(0, result.exit_status) << result.out << result.err;

  std::set<std::string> expected_files;
  std::istringstream manifest(ReadSourceFile("tests/golden/conference/run1/MANIFEST"));
  for (std::string line; std::getline(manifest, line);) {
    const std::string path = line.substr(0, line.find(' '));
    expected_files.insert(TreePath(path));
    if (line.size() < 8 || line.compare(line.size() - 8, 8, " written") != 0) continue;
    SCOPED_TRACE(path);
    const std::string golden = ReadSourceFile("tests/golden/conference/run1" + path);
    EXPECT_TRUE(BytesMatch(WithoutClock(golden), WithoutClock(tree.Read(TreePath(path)))));
  }
  ASSERT_FALSE(expected_files.empty());
  std::set<std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(tree.dir())) {
    if (item.is_regular_file()) {
      files.insert(std::filesystem::relative(item.path(), tree.dir()).generic_string());
    }
  }
  EXPECT_EQ(expected_files, files);
}

}  // namespace
