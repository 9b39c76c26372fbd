// The file-changing system calls of a run, read from the log of `strace -f -y`: which call
// of its kind each one was in its thread (strace counts calls per system call name and
// thread, so "the 7th openat" names one call of a deterministic run: the first thread to
// make its 7th), and the file it changes.
#pragma once

#include <string>
#include <vector>

struct SyscallRecord {
  std::string name;           // "openat", "write", "rename", ...
  int nth = 0;                // 1-based among its thread's calls of this name
  size_t seq = 0;             // 0-based position among all traced calls
  std::string args;           // as strace printed them
  std::string result;         // what follows "= "
  std::string target;         // absolute path of the file the call changes (empty: none known)
  bool creates = false;       // an open that may create the file (O_CREAT)
  bool changes_file = false;  // the call changes a file or folder
};

// The system calls to trace: every call that changes a file or a folder, and the opens.
std::string TracedSyscalls();

// Parses a log of `strace -f -y -qq -o LOG -e trace=<TracedSyscalls()>`; relative paths are
// taken relative to `cwd`.
std::vector<SyscallRecord> ParseStraceLog(const std::string& log, const std::string& cwd);

// The calls that change a file below `root`, in trace order, targets made relative to it.
std::vector<SyscallRecord> FileChangingCalls(const std::vector<SyscallRecord>& calls,
                                             const std::string& root);

// Texts that the run wrote to file descriptor 1 or 2, also writes that failed (the log must
// have been made with a long enough -s).
std::string ConsoleWrites(const std::string& log);
