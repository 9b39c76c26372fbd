/*
 * Feeds listing lines one at a time to CatalogueLines and compares the calls its sink receives
 * with the expected ones. L lays out an entry line in fixed columns, and Recorder turns each call
 * into one string, so a case is lines in and texts out. Order matters: whether a continuation line
 * is reported depends on the lines before it. A separate test checks AppendJsonText.
 */
#include "report/catalogue_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An entry line: name in 1-12, size ending in column 21, date or status in 24-31,
// description from column 34.
std::string L(const char* name, const char* size, const char* date, const char* description) {
  char line[160];
  // The size is text, so a case can pass one such as 9e17; snprintf cuts the line at 159
  // characters.
  std::snprintf(line, sizeof line, "%-12s %8s  %-8s  %s", name, size, date, description);
  return line;
}

// What a catalogue is told, one text a call: "entry NAME SIZE DATE STATUS | DESCRIPTION" or
// "more TEXT".
class Recorder : public CatalogueEntrySink {
 public:
  void Entry(const CatalogueEntry& e) override {
    std::string text = "entry " + std::string(e.name) + " " +
                       (e.size_exact ? std::to_string(e.size) : std::string("inexact")) + " " +
                       (e.iso_date[0] != '\0' ? std::string(e.iso_date) : std::string("none")) +
                       " " + StatusWord(e.status) + " | ";
    // The description is converted here, so the colour code case covers AppendBoardText too; a
    // continuation's text is recorded as it arrives.
    AppendBoardText(e.description, &text);
    calls.push_back(text);
  }
  void Continuation(std::string_view text) override {
    calls.push_back("more " + std::string(text));
  }
  std::vector<std::string> calls;
};

TEST(CatalogueLinesTest, SplitsEntriesAndTheirContinuationLines) {
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    std::vector<std::string> calls;
  };
  // The literal with \x81 is split before "ber" because b and e are hex digits and would be read
  // as part of the escape.
  const Case kCases[] = {
      {"an entry and its continuation, blanks at the ends dropped",
       {L("PKZ204G.EXE", "202574", "02-01-93", "Archiver   "),
        "                               | Self-extracting  "},
       {"entry PKZ204G.EXE 202574 1993-02-01 online | Archiver", "more Self-extracting"}},
      {"status words have no date; a date of 2000 on",
       {L("A.ZIP", "10", "DELETED", "Gone"), L("B.ZIP", "20", "OFF-LINE", "Away"),
        L("C.ZIP", "30", "01-31-05", "")},
       {"entry A.ZIP 10 none deleted | Gone", "entry B.ZIP 20 none offline | Away",
        "entry C.ZIP 30 2005-01-31 online | "}},
      {"a date that is no calendar date is none, the entry still online",
       {L("D.ZIP", "40", "02-30-93", "Odd date")},
       {"entry D.ZIP 40 none online | Odd date"}},
      {"an uncounted line ends the entry; its continuation lines belong to nobody",
       {L("E.ZIP", "1", "01-01-93", "E"), L("*NOTE.TXT", "2", "01-01-93", "not counted"),
        "                                 orphan", "", "                                 lost",
        L("F.ZIP", "3", "01-01-93", "F"), "                                 "},
       {"entry E.ZIP 1 1993-01-01 online | E", "entry F.ZIP 3 1993-01-01 online | F"}},
      {"colour codes go, code page 437 becomes UTF-8",
       {L("G.ZIP", "5", "01-01-93",
          "@X0E\x81"
          "ber @X07caf\x82 \xB0")},
       {"entry G.ZIP 5 1993-01-01 online | über café ░"}},
      {"a size past what JSON holds exactly",
       {L("H.ZIP", "9e17", "01-01-93", "H")},
       {"entry H.ZIP inexact 1993-01-01 online | H"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    Recorder recorder;
    CatalogueLines lines(&recorder);
    for (const std::string& line : c.lines) lines.EntryLine(line);
    EXPECT_EQ(c.calls, recorder.calls);
    // Lines that cause no call count too: the case with the uncounted line feeds seven and gets
    // two calls.
    EXPECT_EQ(static_cast<int64_t>(c.lines.size()), lines.lines());
  }
}

TEST(CatalogueLinesTest, JsonTextEscapesWhatAReaderOrAScriptWouldMisread) {
  std::string out;
  // Of the tag only < is escaped, which is enough to keep </script> from ending a script element.
  AppendJsonText("\"a\\b\" </script> & @X1Fcaf\x82", &out);
  EXPECT_EQ("\\\"a\\\\b\\\" \\u003c/script> & café", out);
}

}  // namespace
