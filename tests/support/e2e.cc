/*
 * Gives each test a private temporary folder, starts a program inside its tree with fork and
 * execve, and returns the exit status and captured output as strings. The constructor sets root_
 * and dir_, from which the other methods build their paths. Run puts its capture files beside the
 * tree rather than in it, so Snapshot doesn't see them. A failed mkdtemp, copy or fork is recorded
 * as a gtest failure, not thrown.
 */
#include "support/e2e.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

E2eTree::E2eTree(const std::string& fixture) {
  std::string pattern = (fs::temp_directory_path() / "vorla-e2e-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern has to be a writable buffer and holds the real
  // folder name afterwards. On failure root_ stays empty, which tells the destructor there is
  // nothing to remove.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder";
    return;
  }
  root_ = pattern;
  dir_ = root_ + "/tree";
  if (fixture.empty()) {
    fs::create_directory(dir_);
  } else {
    const fs::path source = fs::path(VORLA_SOURCE_DIR) / "tests/fixtures" / fixture;
    std::error_code ec;
    fs::copy(source, dir_, fs::copy_options::recursive, ec);
    if (ec) ADD_FAILURE() << "cannot copy " << source << ": " << ec.message();
  }
}

E2eTree::~E2eTree() {
  if (root_.empty()) return;
  if (testing::Test::HasFailure()) {
    std::cerr << "end-to-end tree kept in " << dir_ << "\n";
    return;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

E2eResult E2eTree::Run(const std::vector<std::string>& args) const { return Run(args, {}); }

// Runs on one tree share the two capture files and truncate them each time, so they must not
// overlap.
E2eResult E2eTree::Run(const std::vector<std::string>& args, const RunOptions& options) const {
  E2eResult result;
  const std::string out_path = root_ + "/stdout";
  const std::string err_path = root_ + "/stderr";
  std::string journal;
  if (options.stderr_is_journal) {
    // The file exists before the child opens it, so that its identity is known here.
    std::ofstream(err_path, std::ios::trunc).flush();
    struct stat st;
    if (::stat(err_path.c_str(), &st) != 0) ADD_FAILURE() << "cannot look at " << err_path;
    journal = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  std::vector<std::string> argv_text = {options.binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  // These pointers reach into argv_text, which must not change or go away before execve.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The environment is built before the fork because the child must not allocate memory. An
  // inherited JOURNAL_STREAM is left out, so the child sees one only when this run asks for it.
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("JOURNAL_STREAM=")) continue;
    env_text.emplace_back(*e);
  }
  if (!journal.empty()) env_text.push_back("JOURNAL_STREAM=" + journal);
  std::vector<char*> envp;
  envp.reserve(env_text.size() + 1);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (pid == 0) {
    // In the child only async-signal-safe calls until exec.
    if (chdir(dir_.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // O_TRUNC keeps an existing file's inode, so the device and inode numbers taken above still
    // name this stream.
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    // A failed setup ends in 126 and a failed exec in 127; the parent reports either like the
    // program's own exit status.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A run ended by SIGKILL (9) gives 137.
    result.exit_status = 128 + WTERMSIG(status);
  }
  result.out = ReadWhole(out_path);
  result.err = ReadWhole(err_path);
  return result;
}

void E2eTree::Write(const std::string& relative_path, const std::string& bytes) const {
  const fs::path path = fs::path(dir_) / relative_path;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string E2eTree::Read(const std::string& relative_path) const {
  return ReadWhole(fs::path(dir_) / relative_path);
}

bool E2eTree::Exists(const std::string& relative_path) const {
  std::error_code ec;
  // symlink_status doesn't follow a link at the last name, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(fs::path(dir_) / relative_path, ec));
}

std::map<std::string, E2eTree::Entry> E2eTree::Snapshot() const {
  std::map<std::string, Entry> entries;
  std::error_code ec;
  for (const auto& item : fs::recursive_directory_iterator(dir_, ec)) {
    Entry entry;
    if (item.is_regular_file()) entry.bytes = ReadWhole(item.path());
    // The count is in the file clock's own ticks and epoch: good for comparing snapshots, not as a
    // Unix time. Folders keep empty bytes, so only their time can show a change.
    entry.mtime_ns =
        static_cast<int64_t>(fs::last_write_time(item.path(), ec).time_since_epoch().count());
    entries[fs::relative(item.path(), dir_).string()] = entry;
  }
  return entries;
}
