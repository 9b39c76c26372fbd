// Runs a program in a folder, as the sweeps need it: no standard input, standard output and
// error captured, a time limit after which it is killed.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int exit_status = -1;  // the exit status, or 128 + the signal that ended it
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up in PATH) with `argv` in the folder `dir`. `capture` names a file
// prefix for the captured output (prefix.out, prefix.err); it is read back and left there.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& dir,
                         const std::string& capture, double time_limit_seconds = 60);

// Starts the process and returns its id at once; WaitProcess collects it.
int StartProcess(const std::vector<std::string>& argv, const std::string& dir,
                 const std::string& capture);
ProcessResult WaitProcess(int pid, const std::string& capture, double time_limit_seconds = 60);

// The program's path when it is on PATH, else empty.
std::string FindProgram(const std::string& name);
