/*
 * Starts a child process with its output discarded and later waits for it. The pid from spawnQuiet
 * goes to exitedCleanly, which also takes the -1 of a failed start.
 */
#include "Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace benchsupport {

pid_t spawnQuiet(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    if (args.empty()) return -1;
    // posix_spawn wants non-const pointers, so they point into copies that live until the call is
    // over.
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The `=` is part of the comparison, so `HOME=x` replaces `HOME` but leaves `HOMEPAGE`
        // alone.
        for (const std::string& wanted : env)
            if (wanted.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The pid check comes first because waitpid(-1) would wait for any child.
bool exitedCleanly(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace benchsupport
