/*
 * Starts threads through a replaceable table of one function pointer, whose default entry builds a
 * std::thread and turns the exception of a refused creation into an error number.
 */
#include "kernel/linux/ZKThreadLinux.h"

#include <system_error>

namespace {

int LowSystemStart(std::thread* handle, void (*entry)(void*), void* data) {
    // The assignment runs only after construction succeeds, so a throw leaves *handle as it was.
    try {
        *handle = std::thread(entry, data);
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

// Set without running code, so that it is ready before any static constructor.
ZKThreadLinuxCalls sCalls = {&LowSystemStart};

}  // namespace

const ZKThreadLinuxCalls ZKThreadLinux::kSystemCalls = {&LowSystemStart};

ZKThreadLinuxCalls ZKThreadLinux::SetCalls(const ZKThreadLinuxCalls& calls) {
    const ZKThreadLinuxCalls previous = sCalls;
    sCalls = calls;
    return previous;
}

int ZKThreadLinux::Start(std::thread* handle, void (*entry)(void*), void* data) {
    return sCalls.start(handle, entry, data);
}
