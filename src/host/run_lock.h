// The run lock: one run at a time works in a folder. The lock is a kernel lock on the run
// folder itself, so the kernel gives it up when its run dies however it ends, and a run
// leaves no file behind for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/host_fs.h"

// What is locked for host folder `run_dir`: the folder itself.
std::string RunLockPath(const std::string& run_dir);

// Takes the run lock of `run_dir` for as long as the result lives. When another run holds
// it, returns nothing with *holder set to that run's process id (0 when unknown). Where
// the host has no such locks the run goes ahead unlocked (an empty lock is returned).
// A folder that cannot be locked throws UnforeseenError.
std::optional<std::unique_ptr<HostLock>> TakeRunLock(HostFs& host, const std::string& run_dir,
                                                     int64_t* holder);

// The process id of the run that holds the run lock of `run_dir` (0 when its id cannot be
// read), or nothing when no run holds it. Takes no lock and changes nothing.
std::optional<int64_t> RunLockHolder(HostFs& host, const std::string& run_dir);
