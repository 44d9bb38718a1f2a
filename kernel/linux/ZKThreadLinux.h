#pragma once

#include <thread>

// The system's creation of threads, in one replaceable table, so that tests can have a creation
// refused as the system refuses it when memory or threads run out.
struct ZKThreadLinuxCalls {
    // Starts entry(data) on a new thread that *handle (holding none) then holds: 0, or the
    // system's error number (EAGAIN when it lacks the resources) with *handle holding none.
    int (*start)(std::thread* handle, void (*entry)(void*), void* data);
};

// The kernel's layer over the system's threads, for the worker threads of kernel/threads/.
class ZKThreadLinux {
public:
    // The table of the real system calls.
    static const ZKThreadLinuxCalls kSystemCalls;
    // Installs a table (every entry set) and returns the one it replaces. For tests; not for use
    // while another thread starts threads.
    static ZKThreadLinuxCalls SetCalls(const ZKThreadLinuxCalls& calls);

    // Starts a thread through the installed table, as ZKThreadLinuxCalls::start describes.
    static int Start(std::thread* handle, void (*entry)(void*), void* data);
};
