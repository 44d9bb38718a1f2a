#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The built program (ZONOSCRIBE_PROGRAM_PATH) run out of process, with the arguments given and
// this process's environment as it is at the start (so a test sets HOME, the XDG folders and
// ZONOSCRIBE_* first), its log on a pipe (ZONOSCRIBE_LOG=stderr). Killed and reaped at the end if
// still running.
class ProgramProcess {
public:
    explicit ProgramProcess(const std::vector<std::string>& arguments);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Started() const { return fPid > 0; }
    // Reads the log until it holds the text or the time runs out.
    bool WaitForLog(const std::string& text, int seconds);
    void Signal(int signal);
    // Reads the log to its end and waits for the exit, at most that long; the exit status, or −1
    // when the program was killed by a signal or still runs.
    int WaitForExit(int seconds);
    // The log read so far.
    const std::string& Text() const { return fText; }

private:
    // False at the end of the log or when nothing came within the time.
    bool ReadSome(int milliseconds);

    pid_t fPid = -1;
    int fLog = -1;
    std::string fText;
};

// The program run with "--screenshot PICTURE" and the other arguments (documents to open): it
// starts, writes the picture and quits on its own, as a quit command does. Its exit status (−1
// when it did not start, or did not end within 180 s), its log into *log.
int RunProgramToScreenshot(const std::string& picture, const std::vector<std::string>& arguments,
                           std::string* log);
