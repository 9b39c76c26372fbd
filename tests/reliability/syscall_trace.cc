/*
 * Turns the text log of an strace run into records that say which call touched which file.
 * ParseStraceLog cuts each line into name, arguments and result, has SplitArgs gather the quoted
 * strings and descriptor paths, and picks the target from them by the kind of call.
 * FileChangingCalls then narrows those records to one folder, while ConsoleWrites reads the raw
 * log again on its own for the text sent to the console. Nothing is kept between calls, as the
 * counters live within one parse.
 */
#include "reliability/syscall_trace.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

// Decodes the quoted string that starts at s[i] == '"'; moves i past it.
std::string Unquote(const std::string& s, size_t* i) {
  std::string out;
  // Without a closing quote the loop runs to the end of s and i ends beyond it, so callers must
  // test i against the size before reading on.
  size_t j = *i + 1;
  while (j < s.size() && s[j] != '"') {
    if (s[j] == '\\' && j + 1 < s.size()) {
      const char c = s[j + 1];
      if (c == 'x' && j + 3 < s.size()) {
        out.push_back(static_cast<char>(std::stoi(s.substr(j + 2, 2), nullptr, 16)));
        j += 4;
        continue;
      }
      // Takes one to three octal digits: \12 gives 1 * 8 + 2 = 10, a newline.
      if (c >= '0' && c <= '7') {
        size_t k = j + 1;
        int v = 0;
        while (k < s.size() && k < j + 4 && s[k] >= '0' && s[k] <= '7') v = v * 8 + (s[k++] - '0');
        out.push_back(static_cast<char>(v));
        j = k;
        continue;
      }
      switch (c) {
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'v':
          out.push_back('\v');
          break;
        // Covers \" and \\, which stand for the character after the backslash.
        default:
          out.push_back(c);
      }
      j += 2;
      continue;
    }
    out.push_back(s[j++]);
  }
  *i = j + 1;
  return out;
}

// Both lists keep the order of the call, and ParseStraceLog picks by index, so that order must
// hold.
struct Args {
  std::vector<std::string> strings;   // quoted arguments, decoded
  std::vector<std::string> fd_paths;  // paths strace shows for descriptor arguments: 3</x>
};

// The path in "<...>" that follows a descriptor number at s[i] == '<'.
std::string Bracketed(const std::string& s, size_t* i) {
  // Depth lets a path hold balanced brackets of its own: <a<b>c> gives a<b>c, and only the outer
  // pair is dropped.
  size_t depth = 0, j = *i;
  std::string out;
  for (; j < s.size(); ++j) {
    if (s[j] == '<') {
      if (depth++ == 0) continue;
    } else if (s[j] == '>') {
      if (--depth == 0) break;
    }
    out.push_back(s[j]);
  }
  *i = j + 1;
  return out;
}

Args SplitArgs(const std::string& args) {
  Args out;
  for (size_t i = 0; i < args.size();) {
    // Quoted text is consumed whole, so a '<' inside a file name or written data is never taken
    // for a descriptor's path.
    if (args[i] == '"') {
      out.strings.push_back(Unquote(args, &i));
    } else if (args[i] == '<' && i > 0 &&
               (std::isdigit(static_cast<unsigned char>(args[i - 1])) || args[i - 1] == 'D')) {
      out.fd_paths.push_back(Bracketed(args, &i));  // "3<...>" or "AT_FDCWD<...>"
    } else {
      ++i;
    }
  }
  return out;
}

std::string Join(const std::string& dir, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return (std::filesystem::path(dir) / path).lexically_normal().string();
}

// Descriptors that are no files show texts such as pipe:[77], which fail this test.
bool IsPath(const std::string& p) { return !p.empty() && p[0] == '/'; }

}  // namespace

// A descriptor call added here needs a branch in ParseStraceLog as well: with no quoted argument
// it would otherwise get no target and not count as a change.
std::string TracedSyscalls() {
  return "open,openat,creat,write,pwrite64,writev,pwritev,rename,renameat,renameat2,unlink,"
         "unlinkat,rmdir,mkdir,mkdirat,fsync,fdatasync,ftruncate,truncate,fchmod,chmod,"
         "fchmodat,utimensat,utimes,copy_file_range,sendfile,link,linkat,symlink,symlinkat,"
         "fallocate";
}

std::vector<SyscallRecord> ParseStraceLog(const std::string& log, const std::string& cwd) {
  std::vector<SyscallRecord> calls;
  std::map<std::string, int> counts;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    size_t p = 0;
    while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) ++p;
    const std::string thread = line.substr(0, p);  // strace -f: the thread's id
    while (p < line.size() && line[p] == ' ') ++p;
    // Drops exit and signal lines (+++, ---) and also the "<... resumed>" half of a split call, so
    // such a call is counted once, at its unfinished half.
    if (p >= line.size() || !std::isalpha(static_cast<unsigned char>(line[p]))) continue;
    const size_t paren = line.find('(', p);
    if (paren == std::string::npos) continue;
    if (line.find(" resumed>", p) != std::string::npos && line.find("<...", p) == p) continue;
    SyscallRecord call;
    call.name = line.substr(p, paren - p);
    // The last match is taken because a quoted argument may itself contain ") = ".
    const size_t eq = line.rfind(") = ");
    if (eq != std::string::npos && eq > paren) {
      call.args = line.substr(paren + 1, eq - paren - 1);
      call.result = line.substr(eq + 4);
    } else {
      call.args = line.substr(paren + 1);  // unfinished, or killed on entry ("= ?")
      const size_t q = line.rfind(") ");
      if (q != std::string::npos && q > paren) call.result = line.substr(q + 2);
    }
    // Counted before any look at the file, so read-only opens and pipe writes use up numbers too;
    // the sweeps hand nth to strace's when=, which counts the same way.
    call.nth = ++counts[thread + " " + call.name];
    call.seq = calls.size();

    const Args args = SplitArgs(call.args);
    const std::string& n = call.name;
    const std::string dir =
        !args.fd_paths.empty() && IsPath(args.fd_paths[0]) ? args.fd_paths[0] : cwd;
    if (n == "open" || n == "openat" || n == "creat") {
      const bool writing = n == "creat" || call.args.find("O_WRONLY") != std::string::npos ||
                           call.args.find("O_RDWR") != std::string::npos ||
                           call.args.find("O_CREAT") != std::string::npos ||
                           call.args.find("O_TRUNC") != std::string::npos;
      call.creates = n == "creat" || call.args.find("O_CREAT") != std::string::npos;
      call.changes_file = writing;
      // A read-only open gets a target too, but changes_file stays false for it.
      if (!args.strings.empty()) call.target = Join(n == "openat" ? dir : cwd, args.strings[0]);
    } else if (n == "write" || n == "pwrite64" || n == "writev" || n == "pwritev" || n == "fsync" ||
               n == "fdatasync" || n == "ftruncate" || n == "fchmod" || n == "fallocate") {
      if (!args.fd_paths.empty() && IsPath(args.fd_paths[0])) {
        call.target = args.fd_paths[0];
        call.changes_file = true;
      }
    } else if (n == "copy_file_range" || n == "sendfile") {
      // sendfile names the destination descriptor first, copy_file_range the source first.
      const size_t out_index = n == "sendfile" ? 0 : 1;
      if (args.fd_paths.size() > out_index && IsPath(args.fd_paths[out_index])) {
        call.target = args.fd_paths[out_index];
        call.changes_file = true;
      }
    } else if (n == "utimensat" && args.strings.empty() && !args.fd_paths.empty() &&
               IsPath(args.fd_paths[0])) {
      call.target = args.fd_paths[0];  // futimens: the time of an open file
      call.changes_file = true;
    } else if (!args.strings.empty()) {
      // Path calls: rename and link name their target last, the others their only path.
      const bool two =
          n.rfind("rename", 0) == 0 || n.rfind("link", 0) == 0 || n.rfind("symlink", 0) == 0;
      const std::string& path = two ? args.strings.back() : args.strings[0];
      // "truncate" also contains "at", but has no descriptor argument, so its base stays cwd.
      const bool at = n.size() > 2 && (n.find("at") != std::string::npos);
      std::string base = cwd;
      // The last descriptor belongs to the last path: renameat gives the old folder first and the
      // new one second.
      if (at && !args.fd_paths.empty()) base = args.fd_paths.back();
      call.target = Join(IsPath(base) ? base : cwd, path);
      call.changes_file = true;
    }
    // Calls that change nothing are stored as well, since seq is the index in this list. The
    // result is not examined, so a failed call can still have changes_file set.
    calls.push_back(call);
  }
  return calls;
}

std::vector<SyscallRecord> FileChangingCalls(const std::vector<SyscallRecord>& calls,
                                             const std::string& root) {
  std::vector<SyscallRecord> out;
  // The closing slash keeps /t from matching /tmp/x. The root must not be empty, as back() reads
  // its last character.
  const std::string prefix = root.back() == '/' ? root : root + "/";
  for (SyscallRecord call : calls) {
    if (!call.changes_file || call.target.rfind(prefix, 0) != 0) continue;
    // Only the target is rewritten; nth and seq still refer to the whole trace.
    call.target = call.target.substr(prefix.size());
    out.push_back(call);
  }
  return out;
}

std::string ConsoleWrites(const std::string& log) {
  std::string text;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    // The comma form appears without -y, the '<' form with it. The character after the digit also
    // keeps descriptor 10 from passing for 1.
    for (const char* head : {"write(1,", "write(2,", "write(1<", "write(2<"}) {
      const size_t at = line.find(head);
      if (at == std::string::npos) continue;
      size_t q = line.find('"', at);
      if (q != std::string::npos) text += Unquote(line, &q);
    }
  }
  return text;
}
