#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kernel/system/ZKLog.h"

// Installs a log procedure that records every line, and removes it again.
class LogCapture {
public:
    explicit LogCapture(bool anyThread = false) { ZKSetCustomLogMessageProc(&Record, anyThread); }
    ~LogCapture() {
        ZKSetCustomLogMessageProc(nullptr, false);
        Lines().clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::string> lines;
        lines.swap(Lines());
        return lines;
    }

    // The procedure installed, which records the line; a second kernel copy (a plug-in's) may be
    // given it too.
    static void Record(const char* line) {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().emplace_back(line);
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
};
