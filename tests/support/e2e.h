// End-to-end runs of the real vorla binary: a fixture tree (a folder under tests/fixtures/)
// is copied to a fresh temporary folder, the binary runs there with its output captured,
// and the folder is removed afterwards, unless the test failed: then it is kept and its
// path is printed, so the run can be looked at and repeated.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct E2eResult {
  int exit_status = -1;  // the exit status, or 128 + the signal that ended the run
  std::string out;       // standard output
  std::string err;       // standard error
};

class E2eTree {
 public:
  // Copies tests/fixtures/<fixture> (empty: start from an empty folder).
  explicit E2eTree(const std::string& fixture = "");
  ~E2eTree();
  E2eTree(const E2eTree&) = delete;
  E2eTree& operator=(const E2eTree&) = delete;

  const std::string& dir() const { return dir_; }
  // Runs the binary in the folder with these arguments and no standard input.
  E2eResult Run(const std::vector<std::string>& args = {}) const;
  // How else a program can be run: another binary (vorlacfg, vorla-demo), and standard
  // error taken for the systemd journal's stream (JOURNAL_STREAM names its file).
  struct RunOptions {
    std::string binary = VORLA_BINARY;
    bool stderr_is_journal = false;
  };
  E2eResult Run(const std::vector<std::string>& args, const RunOptions& options) const;

  // Files of the tree, by path relative to its folder.
  void Write(const std::string& relative_path, const std::string& bytes) const;
  std::string Read(const std::string& relative_path) const;  // "<missing>" when absent
  bool Exists(const std::string& relative_path) const;

  // Every file and folder of the tree with its bytes and modification time, to show that
  // a run changed nothing.
  struct Entry {
    std::string bytes;
    int64_t mtime_ns = 0;
    bool operator==(const Entry&) const = default;
  };
  std::map<std::string, Entry> Snapshot() const;

 private:
  std::string root_;  // holds the tree and, beside it, the captured output
  std::string dir_;
};
