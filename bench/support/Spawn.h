#pragma once
// Starting the desktop program from a benchmark: quietly (its standard output and error go to
// /dev/null) and without a shell, so that its own time is what the benchmark measures.
#include <sys/types.h>

#include <string>
#include <vector>

namespace benchsupport {

/// Starts `args` (args[0] is the program's path) in the background with this process's environment,
/// in which each `NAME=VALUE` of `env` replaces or adds its variable. The child's pid, or -1.
pid_t spawnQuiet(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

/// Waits for the child `pid` (-1 is a child that never started); true when it exited with status 0.
bool exitedCleanly(pid_t pid);

}  // namespace benchsupport
