#pragma once

#include <string>
#include <vector>

// Runs another program and waits for it, without a shell: the arguments reach the program as they
// are, whatever blanks, quotes or shell characters they hold.
class ZKProcessLinux {
public:
    // The status of a program that could not be started (missing, not executable) or that did
    // not end normally (killed by a signal).
    static constexpr int kNotRun = -1;

    // Starts the program (a path, or a name looked up in PATH) with the arguments after its own
    // name, in this process's environment, and waits until it ends. Its exit status (0 to 255),
    // or kNotRun.
    static int RunAndWait(const std::string& program, const std::vector<std::string>& arguments);
};
