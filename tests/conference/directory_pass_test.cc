#include "conference/directory_pass.h"

#include <gtest/gtest.h>

#include "conference/conference_test_tree.h"

namespace {

TEST(HeaderLocationTest, FolderVorlaBesideTheDirFile) {
  struct Case {
    std::string dir_file;
    const char* folder;
    const char* header;
  };
  const Case kCases[] = {
      {"C:\\BBS\\DIR7", "C:\\BBS\\VORLA", "C:\\BBS\\VORLA\\DIR7.VRL"},
      {"DIR7", "VORLA", "VORLA\\DIR7.VRL"},
      {"C:\\BBS\\DIR7.LST", "C:\\BBS\\VORLA", "C:\\BBS\\VORLA\\DIR7.LST.VRL"},
      {"\\DIR1", "\\VORLA", "\\VORLA\\DIR1.VRL"},
      // The path ends at a NUL, as the file layer reads it: what follows must not lead
      // the header back onto the DIR file.
      {std::string("C:\\BBS\\DIR1\0\\X", 14), "C:\\BBS\\VORLA", "C:\\BBS\\VORLA\\DIR1.VRL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir_file);
    const HeaderLocation where = HeaderLocationOf(c.dir_file);
    EXPECT_EQ(c.folder, where.folder);
    EXPECT_EQ(c.header, where.header_path);
  }
}

TEST(MakeHeaderPathTest, CreatesTheFolderOrSaysItCouldNot) {
  TestTree tree;
  tree.host.PutFile("/c/BBS/DIR1", "x\r\n");
  tree.run.DirFilePath = "C:\\BBS\\DIR1";
  MakeHeaderPath(tree.run);
  EXPECT_EQ("C:\\BBS\\VORLA\\DIR1.VRL", tree.run.HeaderPath);
  EXPECT_TRUE(tree.fs.DirExists("C:\\BBS\\VORLA"));
  EXPECT_TRUE(tree.display.lines.empty());

  tree.run.DirFilePath = "C:\\NOWHERE\\DIR2";  // no folder to make VORLA in
  MakeHeaderPath(tree.run);
  EXPECT_EQ("C:\\NOWHERE\\VORLA\\DIR2.VRL", tree.run.HeaderPath);
  EXPECT_EQ(std::vector<std::string>{"Subdirectory could not be created"}, tree.display.lines);
}

TEST(CheckListingStateTest, ListedOnlyWhenThisRunWroteThatHeaderFile) {
  TestTree tree;
  // A header file left by an earlier run, stamped in this very second: not written by
  // this run, so the directory is listed.
  tree.host.PutFile("/c/BBS/VORLA/DIR1.VRL", "old\r\n", tree.clock.NowEpoch());
  tree.host.PutFile("/c/BBS/VORLA/DIR2.VRL", "old\r\n", tree.clock.NowEpoch());
  tree.host.PutLink("/c/LINKED", "/c/BBS");  // another way to the same folder
  tree.run.HeaderPath = "C:\\BBS\\VORLA\\DIR1.VRL";
  CheckListingState(tree.run);
  EXPECT_EQ(1, tree.run.ListingState);

  RememberHeaderWritten(tree.run);
  struct Case {
    const char* spelling;
    int state;
  };
  const Case kCases[] = {
      {"C:\\BBS\\VORLA\\DIR1.VRL", 2},     {"c:\\bbs\\vorla\\dir1.vrl", 2},
      {"C:/BBS/VORLA/DIR1.VRL", 2},        {"C:\\LINKED\\VORLA\\DIR1.VRL", 2},
      {"C:\\BBS\\VORLA\\DIR2.VRL", 1},     {"C:\\LINKED\\VORLA\\DIR2.VRL", 1},
      {"C:\\NOWHERE\\VORLA\\DIR1.VRL", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.spelling);
    tree.run.HeaderPath = c.spelling;
    CheckListingState(tree.run);
    EXPECT_EQ(c.state, tree.run.ListingState);
  }
}

TEST(ShowDirectoryProgressTest, FieldsAtTheirPlacesAndColoursRestored) {
  TestTree tree;
  ShowDirectoryProgress(tree.console, "VORLA.CNF", "SYSOPS        ", "C:\\BBS\\DIR1", 1,
                        "Utilities", "C:\\BBS\\VORLA\\DIR1.VRL");
  auto text_at = [&](int row, int col, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
      s.push_back(static_cast<char>(tree.console.cells()[row - 1][col - 1 + i].ch));
    return s;
  };
  EXPECT_EQ("VORLA.CNF", text_at(7, 33, 9));
  EXPECT_EQ("SYSOPS", text_at(9, 31, 6));
  EXPECT_EQ("C:\\BBS\\DIR1", text_at(10, 31, 11));
  EXPECT_EQ("Utilities", text_at(11, 31, 9));
  EXPECT_EQ(std::string("C:\\BBS\\VORLA\\DIR1.VRL") + std::string(24, ' '), text_at(12, 31, 45));
  EXPECT_EQ("Processing Directory Listings     ", text_at(15, 25, 34));
  EXPECT_EQ(Console::Attribute(14, 9), tree.console.cells()[11][30].attr);
  EXPECT_EQ(Console::Attribute(13, 9), tree.console.cells()[6][32].attr);
  EXPECT_EQ(Console::Attribute(7, 0), tree.console.attr());
}

}  // namespace

namespace {

// The DIR path field is cleared to its width, so that a shorter path leaves nothing of the
// one shown before it: 30 columns for a listed directory, 33 for the upload directories.
TEST(ShowDirectoryProgressTest, DirPathPaddedToItsField) {
  for (const auto& [dir_number, width] : {std::pair{1, 30}, {1000, 33}, {1001, 33}}) {
    SCOPED_TRACE(testing::Message() << "directory " << dir_number);
    TestTree tree;
    tree.console.PrintAt(10, 31, 14, 9, std::string(40, 'x'));
    ShowDirectoryProgress(tree.console, "VORLA.CNF", "SYSOPS", "C:\\UP", dir_number, "Up",
                          "C:\\UP.VRL");
    std::string shown;
    for (int col = 31; col < 31 + 40; ++col)
      shown.push_back(static_cast<char>(tree.console.cells()[9][col - 1].ch));
    EXPECT_EQ("C:\\UP" + std::string(width - 5, ' ') + std::string(40 - width, 'x'), shown);
  }
}

}  // namespace
