/*
 * Runs a program with posix_spawnp, which searches PATH for a name without a slash, and blocks
 * until it ends to return its exit code.
 */
#include "kernel/linux/ZKProcessLinux.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

int ZKProcessLinux::RunAndWait(const std::string& program,
                               const std::vector<std::string>& arguments) {
    if (program.empty()) return kNotRun;
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    // posix_spawnp takes writable pointers but does not write through them.
    std::vector<char*> argv;
    // The pointers lead into the strings of owned, which must therefore stay unchanged until the
    // spawn.
    argv.reserve(owned.size() + 1);
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return kNotRun;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child ended by a signal has no exit code and also gives kNotRun.
    if (waited != child || !WIFEXITED(status)) return kNotRun;
    return WEXITSTATUS(status);
}
