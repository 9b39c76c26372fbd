/*
 * Feeds whole command tails, each as one string, to the parser and compares the resulting fields
 * with tables of expected values. FindField is checked first as plain string splitting;
 * ParseCommandLine then turns a tail into switches, folders, file names, warnings and a usage
 * problem. SelectConfigFiles is also called directly, for numbers a tail cannot spell. HelpText
 * looks at the same kind of tail separately and decides whether a text is shown in place of a run.
 * Configuration files are only named here, not opened.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fields and positions count from 1: in A/BC/D field 2 starts at 3 and is 2 long. A field past the
// end gives the text's length plus 1 as its start, here 7, and length 0. Length 0 alone therefore
// does not tell a missing field from an empty one, such as field 2 of //X.
TEST(FindFieldTest, FieldsBetweenDelimiters) {
  struct Case {
    const char* text;
    const char* delimiter;
    int n;
    int start, length;
  };
  const Case kCases[] = {
      {"A/BC/D", "/", 1, 1, 1}, {"A/BC/D", "/", 2, 3, 2}, {"A/BC/D", "/", 3, 6, 1},
      {"A/BC/D", "/", 4, 7, 0}, {"A/", "/", 2, 3, 0},     {"", "/", 1, 1, 0},
      {"", "/", 3, 1, 0},       {"//X", "/", 2, 2, 0},    {"//X", "/", 3, 3, 1},
      {"A;B", ";/", 2, 3, 1},  // only the first character of the delimiter counts
      {"A/B", ";", 1, 1, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" n " << c.n);
    // No case expects -7, so an output that FindField left unset shows up as a mismatch.
    int start = -7, length = -7;
    FindField(c.text, c.delimiter, c.n, &start, &length);
    EXPECT_EQ(c.start, start);
    EXPECT_EQ(c.length, length);
  }
}

// With no delimiter there is nothing to split on: the length becomes -1, which an empty field
// never gives, and the caller's start keeps its old value.
TEST(FindFieldTest, EmptyDelimiterLeavesStartAlone) {
  int start = 42, length = 0;
  FindField("A/B", "", 2, &start, &length);
  EXPECT_EQ(42, start);
  EXPECT_EQ(-1, length);
}

TEST(ParseCommandLineTest, SwitchesAndFileNames) {
  // Both file names follow from the number: 7 gives VORLA7.CNF and CONF7.VRL, without a leading
  // zero even for 07, and 0 gives the names without a number.
  struct Case {
    const char* tail;
    int number;
    bool allf, mono;
    const char* config;
    const char* selection;
  };
  // After the four letters of CONF one character is skipped as the separator, whatever it is, and
  // the next two are read as the number. So /CONF512 skips the 5 and gives 12, and /CONF:123 drops
  // the 3. Text that is no number, or a negative one, gives 0.
  const Case kCases[] = {
      {"", 0, false, false, "VORLA.CNF", "CONF.VRL"},
      {"/CONF:7", 7, false, false, "VORLA7.CNF", "CONF7.VRL"},
      {"/CONF:07", 7, false, false, "VORLA7.CNF", "CONF7.VRL"},
      {"/conf:12", 12, false, false, "VORLA12.CNF", "CONF12.VRL"},
      {"/CONF:123", 12, false, false, "VORLA12.CNF", "CONF12.VRL"},
      {"/CONF:99", 99, false, false, "VORLA99.CNF", "CONF99.VRL"},
      {"/CONF:-5", 0, false, false, "VORLA.CNF", "CONF.VRL"},
      {"/CONF:AB", 0, false, false, "VORLA.CNF", "CONF.VRL"},
      {"/CONF: 3", 3, false, false, "VORLA3.CNF", "CONF3.VRL"},
      {"/CONF#4", 4, false, false, "VORLA4.CNF", "CONF4.VRL"},  // any separator
      {"/CONF5", 0, false, false, "VORLA.CNF", "CONF.VRL"},     // the 5 is the separator
      {"/CONF512", 12, false, false, "VORLA12.CNF", "CONF12.VRL"},
      {"/CONF:0", 0, false, false, "VORLA.CNF", "CONF.VRL"},
      {"/CONF:3/CONF:4", 4, false, false, "VORLA4.CNF", "CONF4.VRL"},  // the later one holds
      {"/ALLF/CONF:3", 3, true, false, "VORLA3.CNF", "CONF3.VRL"},
      {"/CONF:3 /ALLF", 3, true, false, "VORLA3.CNF", "CONF3.VRL"},
      {" /allfiles /Mono", 0, true, true, "VORLA.CNF", "CONF.VRL"},
      {"//ALLF", 0, false, false, "VORLA.CNF", "CONF.VRL"},  // the empty field ends the scan
      {"/MONO//ALLF", 0, false, true, "VORLA.CNF", "CONF.VRL"},
      {"/ALL", 0, false, false, "VORLA.CNF", "CONF.VRL"},
      {"ALLF CONF:3", 0, false, false, "VORLA.CNF", "CONF.VRL"},  // before the first slash
      {"/ALLF/", 0, true, false, "VORLA.CNF", "CONF.VRL"},
      {"/CONF", 0, false, false, "VORLA.CNF", "CONF.VRL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << '"');
    const CommandLine line = ParseCommandLine(c.tail);
    EXPECT_EQ(c.number, line.ConfigNumber);
    EXPECT_EQ(c.allf, line.AllFilesRequest);
    EXPECT_EQ(c.mono, line.MonoRequest);
    EXPECT_EQ(c.config, line.ConfigFileName);
    EXPECT_EQ(c.selection, line.SelectionFileName);
  }
}

// Days of 0 mean that /NEW was not given, while kBad means it was given without a usable number;
// the two must stay apart, because a bad number stops a run and a missing switch does not.
TEST(ParseCommandLineTest, NewFilesDaysAndZip) {
  constexpr int kBad = kBadNewFilesDays;
  struct Case {
    const char* tail;
    int days;
    bool zip;
  };
  // Everything after the separator must be digits with a value from 1 to 999, so a blank or a
  // trailing letter is refused, although /CONF accepts a blank. NEW and ZIP must also match as
  // whole words: /NEWS and /ZIPPED count as other words, unlike /ALLFILES, which passes for /ALLF.
  const Case kCases[] = {
      {"", 0, false},
      {"/NEW:7", 7, false},
      {"/new:14 /zip", 14, true},
      {"/ZIP/NEW:999", 999, true},
      {"/NEW=1", 1, false},  // any separator
      {"/NEW:007", 7, false},
      {"/NEW:0", kBad, false},
      {"/NEW:1000", kBad, false},
      {"/NEW:-3", kBad, false},
      {"/NEW:7x", kBad, false},
      {"/NEW: 7", kBad, false},
      {"/NEW:", kBad, false},
      {"/NEW", kBad, false},
      {"/NEW/ALLF", kBad, false},
      {"/NEWS:7", 0, false},  // another word
      {"/ZIPPED", 0, false},
      {"/ZIP /NEW:3 /NEW:5", 5, true},  // the later one holds
      {"/ALLF /ZIP /CONF:2", 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << '"');
    const CommandLine line = ParseCommandLine(c.tail);
    EXPECT_EQ(c.days, line.NewFilesDays);
    EXPECT_EQ(c.zip, line.ZipRequest);
  }
  // The table has no column for these fields; this shows that /ZIP does not disturb the switches
  // on either side of it.
  EXPECT_TRUE(ParseCommandLine("/ALLF /ZIP /CONF:2").AllFilesRequest);
  EXPECT_EQ(2, ParseCommandLine("/ALLF /ZIP /CONF:2").ConfigNumber);
}

TEST(ParseCommandLineTest, WebPagesAndTheirFolder) {
  struct Case {
    const char* tail;
    bool web;
    const char* folder;
    bool allf;
  };
  // The folder starts after the first colon and runs to the next slash, so the drive's colon and
  // the backslashes stay part of it. The default HTML is filled in even without the switch, so
  // WebRequest, not the folder, tells whether pages are wanted.
  const Case kCases[] = {
      {"", false, "HTML", false},
      {"/HTML", true, "HTML", false},
      {"/html /ALLF", true, "HTML", true},
      {"/HTML:C:\\WWW\\FILES", true, "C:\\WWW\\FILES", false},
      {"/HTML: D:\\WEB  /ALLF", true, "D:\\WEB", true},  // blanks around the folder dropped
      {"/HTML:", true, "HTML", false},                   // no folder: the default
      {"/HTMLX", true, "HTML", false},                   // no colon: no folder
      {"/HTM", false, "HTML", false},
      {"/ALLF//HTML", false, "HTML", true},  // the empty field ends the scan
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << '"');
    const CommandLine line = ParseCommandLine(c.tail);
    EXPECT_EQ(c.web, line.WebRequest);
    EXPECT_EQ(c.folder, line.WebFolder);
    EXPECT_EQ(c.allf, line.AllFilesRequest);
  }
  EXPECT_NE(std::string::npos, HelpText("--help")->find("/HTML[:folder]"));
}

TEST(ParseCommandLineTest, CatalogueAndDuplicates) {
  struct Case {
    const char* tail;
    bool catalogue;
    const char* folder;
    bool dupes;
  };
  // Unlike WebFolder, CatalogueFolder stays empty when none is named, so that the choice can still
  // depend on /HTML. A folder that is named stays as given, even beside /HTML:WEB.
  const Case kCases[] = {
      {"", false, "", false},
      {"/JSON", true, "", false},  // the web folder with /HTML, else the run folder
      {"/json:C:\\PUB /dupes", true, "C:\\PUB", true},
      {"/JSON: D:\\DATA  /HTML:WEB", true, "D:\\DATA", false},
      {"/DUPES /JSON:", true, "", true},
      {"/DUPE", false, "", true},  // four letters count, as for every switch
      {"/DUP /JSO", false, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << '"');
    const CommandLine line = ParseCommandLine(c.tail);
    EXPECT_EQ(c.catalogue, line.CatalogueRequest);
    EXPECT_EQ(c.folder, line.CatalogueFolder);
    EXPECT_EQ(c.dupes, line.DupesRequest);
  }
}

// Two characters after /CONF: cannot spell 100 or 250, so the field is set by hand. The number is
// reset along with the names, so they cannot disagree afterwards.
TEST(SelectConfigFilesTest, OutOfRangeNumbersFallBackToTheDefault) {
  for (int number : {-1, 100, 250}) {
    SCOPED_TRACE(number);
    CommandLine line;
    line.ConfigNumber = number;
    SelectConfigFiles(&line);
    EXPECT_EQ(0, line.ConfigNumber);
    EXPECT_EQ("VORLA.CNF", line.ConfigFileName);
    EXPECT_EQ("CONF.VRL", line.SelectionFileName);
  }
}

TEST(HelpTextTest, HelpAndVersionWinWhereverTheyStand) {
  struct Case {
    const char* tail;
    const char* expect_in;  // nullptr: a run, not help
  };
  // Help words must stand alone between blanks and match exactly: /?/ALLF and --helpme are not
  // help, and -H is not -h, although switches ignore case.
  const Case kCases[] = {
      {"--help", "/CONF:nn"},
      {"-h", "/CONF:nn"},
      {"/?", "VORLA.DRV"},
      {" --help ", "/ALLF"},
      {"--version", "v:3.60"},
      {"--help /ALLF", "/CONF:nn"},
      {"--help extra", "/CONF:nn"},
      {"/ALLF --frobnicate --help", "/CONF:nn"},
      {"/ALLF /? /ZIP", "/CONF:nn"},
      {"/ALLF --version --help", "v:3.60\n"},  // the first of them decides
      {"", nullptr},
      {"/ALLF", nullptr},
      {"-H", nullptr},
      {"/?/ALLF", nullptr},
      {"--helpme", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << '"');
    const auto text = HelpText(c.tail);
    if (c.expect_in == nullptr) {
      EXPECT_FALSE(text.has_value());
    } else {
      // Stops the test on an empty result, which the next line would otherwise dereference.
      ASSERT_TRUE(text.has_value());
      EXPECT_NE(std::string::npos, text->find(c.expect_in));
    }
  }
  // The version text must not be the whole help, which would also satisfy a search for the version
  // number.
  EXPECT_EQ(std::string::npos, HelpText("--version")->find("/CONF"));
}

TEST(ParseCommandLineTest, WordsThatAreNoSwitchAreNamedAndDashWordsRefused) {
  struct Case {
    const char* tail;
    std::vector<std::string> warnings;
    const char* usage;  // "" when the line may run
  };
  // Warnings and the usage problem are kept separately: /ALF -x yields one of each. Only a word
  // starting with a dash sets the usage problem; other unknown words just add a warning. In /CONF:
  // 12 the two characters read are a blank and the 1, hence configuration 1.
  const Case kCases[] = {
      {"/ALLF /NEW:7 /ZIP /HTML /MONO /CONF:3", {}, ""},
      {"/ALLFILES /zip", {}, ""},  // only four letters count
      {"/ALF", {"/ALF is not a switch of VORLA; ignored"}, ""},
      {"/BOGUS /ALLF", {"/BOGUS is not a switch of VORLA; ignored"}, ""},
      {"/ALLF/ZIPPY", {"/ZIPPY is not a switch of VORLA; ignored"}, ""},
      {"stray /ALLF", {"stray is not a switch of VORLA; ignored"}, ""},
      {"/ALLF stray", {"stray is not a switch of VORLA; ignored"}, ""},
      {"/HTML:C:\\MY WEB", {}, ""},  // the folder runs to the next slash
      {"/CONF:123",
       {"/CONF:123: only the first two characters after /CONF: count, giving configuration 12"},
       ""},
      {"/CONF: 12 /ALLF",
       {"/CONF: 12: only the first two characters after /CONF: count, giving configuration 1"},
       ""},
      {"/CONF:3 extra", {"extra is not a switch of VORLA; ignored"}, ""},
      {"/CONF:12", {}, ""},
      {"/ALLF//ZIP", {"//ZIP: nothing after // is read; ignored"}, ""},
      {"/ALLF /", {"/ is not a switch of VORLA; ignored"}, ""},
      {"/", {"/ is not a switch of VORLA; ignored"}, ""},
      {"--frobnicate", {}, "unknown option --frobnicate"},
      {"/ALLF -x /ZIP", {}, "unknown option -x"},
      {"-", {}, "unknown option -"},
      {"/ALF -x", {"/ALF is not a switch of VORLA; ignored"}, "unknown option -x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << '"');
    const CommandLine line = ParseCommandLine(c.tail);
    // Whole lists are compared, so an extra warning or a different order fails as well.
    EXPECT_EQ(c.warnings, line.Warnings);
    EXPECT_EQ(c.usage, line.UsageProblem);
  }
  // The warning about the third character changes nothing in the result.
  EXPECT_EQ(12, ParseCommandLine("/CONF:123").ConfigNumber);
  // UsageProblem holds no program name; UsageErrorText puts it before the problem and into the
  // hint line.
  EXPECT_EQ("vorla: unknown option -x\nTry 'vorla --help'.\n",
            UsageErrorText("vorla", "unknown option -x"));
}

}  // namespace
