#include "kernel/linux/ZKMapGuardLinux.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// The handler reads the table while any thread may be changing it: every field is an atomic that
// needs no lock.
static_assert(std::atomic<uintptr_t>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// A slot is free, claimed by a thread that fills or empties it, or live. The handler reads the
// bounds of live slots only; they are written before the slot turns live (release) and left in
// place when it is freed.
enum GuardSlotState : uint32_t { kGuardSlotFree = 0, kGuardSlotClaimed = 1, kGuardSlotLive = 2 };

struct GuardSlot {
    std::atomic<uint32_t> state;
    std::atomic<uintptr_t> begin;
    std::atomic<uintptr_t> end;
    std::atomic<bool> cut;
};

// Zero-initialised before any code runs: free slots, no cut.
GuardSlot sGuardSlots[ZKMapGuardLinux::kMaxRanges];
// One past the highest slot ever claimed, so that scans stop early.
std::atomic<uint32_t> sGuardUsed{0};
// How many cuts the handler has caught: while none has, WasCut answers without a scan.
std::atomic<uint32_t> sGuardCuts{0};
std::atomic<uintptr_t> sGuardPageSize{0};
// The handler that was installed before the guard's; set before the guard's is installed.
struct sigaction sGuardPrevious;

uintptr_t GuardRoundToPages(uintptr_t n, uintptr_t page) {
    return (n + page - 1) & ~(page - 1);
}

// Puts zero pages from the faulting page to the end of the live range that holds the address,
// and marks the range cut. The pages after the fault are past the file's end too (or unreadable
// alike), so one fault covers the whole tail. False when no range holds it.
bool GuardCoverFault(uintptr_t address) {
    const uintptr_t page = sGuardPageSize.load(std::memory_order_relaxed);
    const uint32_t used = sGuardUsed.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < used; ++i) {
        GuardSlot& slot = sGuardSlots[i];
        if (slot.state.load(std::memory_order_acquire) != kGuardSlotLive) continue;
        const uintptr_t begin = slot.begin.load(std::memory_order_relaxed);
        const uintptr_t end = slot.end.load(std::memory_order_relaxed);
        if (address < begin || address >= end) continue;
        const uintptr_t from = address & ~(page - 1);
        // The system call itself, not the library's wrapper, which sanitizers may intercept with
        // code that is not safe in a signal handler. Read-only like the mapping it replaces.
        const long replaced = ::syscall(SYS_mmap, from, end - from, PROT_READ,
                                        MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (replaced == -1) return false;
        slot.cut.store(true, std::memory_order_release);
        sGuardCuts.fetch_add(1, std::memory_order_release);
        return true;
    }
    return false;
}

// Hands a SIGBUS that is not ours to the handler installed before, or to the system's default.
void GuardChain(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = sGuardPrevious;
    const bool sent = info == nullptr || info->si_code <= 0;
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler == SIG_IGN && sent) return;
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action ends the process as if no handler had been there: a fault faults again
    // once the handler returns, a signal sent is sent again and delivered then (it is blocked
    // while the handler runs).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    if (sent) raise(SIGBUS);
}

void GuardOnBusError(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    // Only a fault names an address; a SIGBUS that another process sent is never ours.
    const bool covered = info != nullptr && info->si_code > 0 &&
                         GuardCoverFault(reinterpret_cast<uintptr_t>(info->si_addr));
    errno = saved;
    if (!covered) GuardChain(signal, info, context);
}

bool GuardInstall() {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return false;
    sGuardPageSize.store(static_cast<uintptr_t>(page), std::memory_order_relaxed);
    if (sigaction(SIGBUS, nullptr, &sGuardPrevious) != 0) return false;
    struct sigaction action {};
    action.sa_sigaction = &GuardOnBusError;
    sigemptyset(&action.sa_mask);
    // On the thread's alternate stack when it has one: the handler needs little of it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    return sigaction(SIGBUS, &action, nullptr) == 0;
}

}  // namespace

bool ZKMapGuardLinux::Guard(const void* address, uint64_t length) {
    static const bool sInstalled = GuardInstall();
    if (!sInstalled || address == nullptr || length == 0) {
        errno = ENOMEM;
        return false;
    }
    const uintptr_t page = sGuardPageSize.load(std::memory_order_relaxed);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    for (uint32_t i = 0; i < kMaxRanges; ++i) {
        GuardSlot& slot = sGuardSlots[i];
        uint32_t expected = kGuardSlotFree;
        if (!slot.state.compare_exchange_strong(expected, kGuardSlotClaimed,
                                                std::memory_order_acquire,
                                                std::memory_order_relaxed)) {
            continue;
        }
        slot.begin.store(begin, std::memory_order_relaxed);
        slot.end.store(begin + GuardRoundToPages(static_cast<uintptr_t>(length), page),
                       std::memory_order_relaxed);
        slot.cut.store(false, std::memory_order_relaxed);
        uint32_t used = sGuardUsed.load(std::memory_order_relaxed);
        while (used < i + 1 &&
               !sGuardUsed.compare_exchange_weak(used, i + 1, std::memory_order_release,
                                                 std::memory_order_relaxed)) {
        }
        slot.state.store(kGuardSlotLive, std::memory_order_release);
        return true;
    }
    errno = ENOMEM;
    return false;
}

void ZKMapGuardLinux::Unguard(const void* address) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    const uint32_t used = sGuardUsed.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < used; ++i) {
        GuardSlot& slot = sGuardSlots[i];
        if (slot.state.load(std::memory_order_acquire) != kGuardSlotLive ||
            slot.begin.load(std::memory_order_relaxed) != begin) {
            continue;
        }
        uint32_t expected = kGuardSlotLive;
        if (slot.state.compare_exchange_strong(expected, kGuardSlotClaimed,
                                               std::memory_order_acq_rel,
                                               std::memory_order_relaxed)) {
            slot.state.store(kGuardSlotFree, std::memory_order_release);
            return;
        }
    }
}

bool ZKMapGuardLinux::WasCut(const void* address) {
    // The handler runs on the thread that read the mapping, in the middle of that read: nothing
    // of this check may be done before the reads that come before it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (sGuardCuts.load(std::memory_order_acquire) == 0) return false;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    const uint32_t used = sGuardUsed.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < used; ++i) {
        const GuardSlot& slot = sGuardSlots[i];
        if (slot.state.load(std::memory_order_acquire) == kGuardSlotLive &&
            slot.begin.load(std::memory_order_relaxed) == begin) {
            return slot.cut.load(std::memory_order_acquire);
        }
    }
    return false;
}
