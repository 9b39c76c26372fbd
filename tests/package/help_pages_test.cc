// What each program's --help lists, its manual page and its bash completion offer: the
// same switches and commands, so that a switch added to one is not missing from the others.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Names = std::set<std::string>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  pclose(pipe);
  return out;
}

// The switches in `text`: DOS switches as "/" and their letters (/CONF:nn gives /CONF),
// "/?", and long and short options (--output=FILE gives --output). With `commands`, a
// bare lower-case word at the start of `text` counts too (vorlacfg's commands).
void AddNames(const std::string& text, bool commands, Names* names) {
  static const std::regex kSwitch(R"((^|[\s\[(,|"'])(/[A-Z]{3,}|/\?|--?[a-z][a-z-]*))");
  for (std::sregex_iterator it(text.begin(), text.end(), kSwitch), end; it != end; ++it) {
    names->insert((*it)[2]);
  }
  static const std::regex kCommand(R"(^\s*([a-z]+)(\s|$))");
  std::smatch m;
  if (commands && std::regex_search(text, m, kCommand)) names->insert(m[1]);
}

// --help: the terms of its table, each line that starts with two blanks up to the gap
// before the description.
Names HelpNames(const std::string& help, bool commands) {
  Names names;
  static const std::regex kTerm(R"(^  (\S.*?)(\s{2,}|$))");
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kTerm)) AddNames(m[1], commands, &names);
  }
  return names;
}

// The manual page: the tag line of every .TP item in its COMMANDS and OPTIONS sections,
// with the font changes and the macro taken away.
Names PageNames(const std::string& page, bool commands) {
  Names names;
  std::istringstream lines(page);
  bool in_list = false, tag_next = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) {
      in_list = line == ".SH OPTIONS" || line == ".SH COMMANDS";
      continue;
    }
    if (!in_list) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(^\.[A-Z]+\s*)"), "");
    line = std::regex_replace(line, std::regex("\""), "");
    AddNames(line, commands, &names);
  }
  return names;
}

// The bash completion: the single-quoted word lists inside the program's function.
Names CompletionNames(const std::string& script, const std::string& function) {
  Names names;
  const size_t start = script.find("\n" + function + "() {");
  if (start == std::string::npos) return names;
  const std::string body = script.substr(start, script.find("\n}", start + 1) - start);
  static const std::regex kList("'([^']*)'");
  for (std::sregex_iterator it(body.begin(), body.end(), kList), end; it != end; ++it) {
    const std::string list = (*it)[1];
    AddNames(list, false, &names);
    static const std::regex kWord(R"((^|\s)([a-z]+)(?=\s|$))");
    for (std::sregex_iterator w(list.begin(), list.end(), kWord); w != end; ++w) {
      names.insert((*w)[2]);
    }
  }
  return names;
}

std::string Show(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += " " + name;
  return text;
}

Names Minus(const Names& a, const Names& b) {
  Names rest;
  for (const std::string& name : a) {
    if (b.count(name) == 0) rest.insert(name);
  }
  return rest;
}

TEST(HelpPagesTest, HelpPageAndCompletionListTheSameSwitches) {
  struct Program {
    const char* name;
    std::string binary;
    const char* function;  // in the completion script
    bool commands;         // the first word of a help term is a command
  };
  const Program kPrograms[] = {
      {"vorla", VORLA_BINARY, "_vorla", false},
      {"vorlacfg", VORLACFG_BINARY, "_vorlacfg", true},
      {"vorla-demo", VORLA_DEMO_BINARY, "_vorla_demo", false},
  };
  const std::string source = VORLA_SOURCE_DIR;
  const std::string script = ReadFile(source + "/dist/bash-completion/vorla");
  ASSERT_FALSE(script.empty());
  // The completion leaves out the short spellings of --help.
  const Names kNotCompleted = {"-h", "/?"};
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const Names help = HelpNames(Output(p.binary + " --help"), p.commands);
    ASSERT_GE(help.size(), 3u) << "no switches found in " << p.name << " --help";
    const std::string page_path = source + "/man/" + p.name + ".1.in";
    const Names page = PageNames(ReadFile(page_path), p.commands);
    EXPECT_EQ(Names{}, Minus(help, page))
        << p.name << " --help lists" << Show(Minus(help, page)) << " that the OPTIONS or "
        << "COMMANDS of " << page_path << " do not";
    EXPECT_EQ(Names{}, Minus(page, help)) << page_path << " lists" << Show(Minus(page, help))
                                          << " that " << p.name << " --help does not";
    const Names completion = CompletionNames(script, p.function);
    EXPECT_EQ(Names{}, Minus(Minus(help, completion), kNotCompleted))
        << "dist/bash-completion/vorla (" << p.function << ") does not offer"
        << Show(Minus(Minus(help, completion), kNotCompleted));
    EXPECT_EQ(Names{}, Minus(completion, help))
        << "dist/bash-completion/vorla (" << p.function << ") offers"
        << Show(Minus(completion, help)) << " that " << p.name << " --help does not list";
  }
}

// The rules above on texts of each kind, so that a reader that finds nothing cannot pass.
TEST(HelpPagesTest, EachReaderFindsTheSwitchesOfItsKindOfText) {
  EXPECT_EQ((Names{"/CONF", "/ALLF", "--help", "-h", "/?"}),
            HelpNames("Usage: x [/X]\n"
                      "  /CONF:nn  use nn, for example C: /srv/bbs/c\n"
                      "            continued with --not-a-term\n"
                      "  /ALLF     build\n"
                      "  --help, -h, /?  print this text\n"
                      "Run it: vorla /MONO\n",
                      false));
  EXPECT_EQ((Names{"make", "-o", "--output"}),
            HelpNames("  make TEXTFILE [-o VORLA.CNF]  write\n"
                      "  -o, --output FILE             the file (also --output=FILE)\n",
                      true));
  EXPECT_EQ((Names{"/CONF", "--help", "-h", "make", "-o"}),
            PageNames(".SH DESCRIPTION\n.TP\n.B /IGNORED\n.SH OPTIONS\n.TP\n.BI /CONF: nn\n"
                      "Use \\-\\-other.\n.TP\n.BR \\-\\-help \", \" \\-h\n"
                      ".SH COMMANDS\n.TP\n.B make \\fItextfile\\fP \\fR[\\fP\\-o \\fIfile\\fP\n"
                      ".SH FILES\n.TP\n.B /ALSO\n",
                      true));
  EXPECT_EQ((Names{"/CONF", "/ALLF", "make", "show"}),
            CompletionNames("_x() {\n  '--other'\n}\n_vorla() {\n"
                            "  _init_completion -n : || return\n"
                            "  f '/CONF: /ALLF'\n  compgen -W 'make show' -- \"$cur\"\n}\n",
                            "_vorla"));
}

}  // namespace
