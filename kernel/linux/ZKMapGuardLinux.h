#pragma once

#include <cstdint>

// Keeps a read-only shared mapping of a file from killing the process when the file shrinks under
// it. Another program may cut or rewrite in place a file that is mapped here; the system then
// raises SIGBUS at the first read of a page past the new end. The guard's handler (installed once,
// process-wide, at the first guarded range) puts private zero pages over the range from the
// faulting page to its end and marks the range cut: the read goes on and sees zeros, and the owner
// of the mapping asks WasCut after reading to report the failure. A SIGBUS outside every guarded
// range, or one sent by another process, goes to the handler that was installed before.
//
// The ranges sit in a fixed table of atomics that the handler reads without locks or allocation;
// at most kMaxRanges are guarded at once. A range is unguarded before it is unmapped, and never
// while another thread still reads it.
class ZKMapGuardLinux {
public:
    static constexpr unsigned int kMaxRanges = 4096;

    // Guards [address, address + length), length rounded up to whole pages; false (errno ENOMEM)
    // when the table is full or the handler cannot be installed.
    static bool Guard(const void* address, uint64_t length);
    // Forgets the range that starts at the address; an address not guarded is ignored.
    static void Unguard(const void* address);
    // Whether the guarded range that starts at the address was cut (its tail reads as zeros since).
    // Lock-free and allocation-free: any thread, the audio thread included. False for an address
    // not guarded.
    static bool WasCut(const void* address);
};
