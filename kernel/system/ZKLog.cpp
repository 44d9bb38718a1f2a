#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKLogReason.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/system/ZKStatus.h"
#include "kernel/system/ZKSys.h"

namespace {

std::atomic<ZKLogMessageProc> sLogUserProc{nullptr};
std::atomic<bool> sLogUserProcTS{false};
std::atomic<int> sLogErrorMute{0};

// Each thread formats into its own buffer, so that threads logging at once never share one.
thread_local char sLogBuffer[kZKLogBufferSize];
// The system's reason of the thread's last failure that carried one, for the alert above it.
thread_local int sLastErrno = 0;
// The text of an errno value that the table below has no row for, as the system gives it; each
// thread has its own, so that a worker's failure never overwrites the main thread's text.
thread_local char sErrnoText[256];

struct ErrnoRow {
    int number;
    const char* text;
};

// Keyed by the symbolic name: Linux numbers differ from the BSD ones the texts were written for.
constexpr ErrnoRow kErrnoRows[] = {
    {EPERM, "EPERM: Operation not permitted"},
    {ENOENT, "ENOENT: No such file or directory"},
    {ESRCH, "ESRCH: No such process"},
    {EINTR, "EINTR: Interrupted system call"},
    {EIO, "EIO: Input/output error"},
    {ENXIO, "ENXIO: Device not configured"},
    {E2BIG, "E2BIG: Argument list too long"},
    {ENOEXEC, "ENOEXEC: Exec format error"},
    {EBADF, "EBADF: Bad file descriptor"},
    {ECHILD, "ECHILD: No child processes"},
    {EDEADLK, "EDEADLK: Resource deadlock avoided"},
    {ENOMEM, "ENOMEM: Cannot allocate memory"},
    {EACCES, "EACCES: Permission denied"},
    {EFAULT, "EFAULT: Bad address"},
    {ENOTBLK, "ENOTBLK: Block device required"},
    {EBUSY, "EBUSY: Device / Resource busy"},
    {EEXIST, "EEXIST: File exists"},
    {EXDEV, "EXDEV: Cross-device link"},
    {ENODEV, "ENODEV: Operation not supported by device"},
    {ENOTDIR, "ENOTDIR: Not a directory"},
    {EISDIR, "EISDIR: Is a directory"},
    {EINVAL, "EINVAL: Invalid argument"},
    {ENFILE, "ENFILE: Too many open files in system"},
    {EMFILE, "EMFILE: Too many open files"},
    {ENOTTY, "ENOTTY: Inappropriate ioctl for device"},
    {ETXTBSY, "ETXTBSY: Text file busy"},
    {EFBIG, "EFBIG: File too large"},
    {ENOSPC, "ENOSPC: No space left on device"},
    {ESPIPE, "ESPIPE: Illegal seek"},
    {EROFS, "EROFS: Read-only file system"},
    {EMLINK, "EMLINK: Too many links"},
    {EPIPE, "EPIPE: Broken pipe"},
    {ENAMETOOLONG, "ENAMETOOLONG: File name too long"},
    {EDQUOT, "EDQUOT: Disc quota exceeded"},
};

bool LowMayDeliver() {
    if (sLogUserProc.load(std::memory_order_acquire) == nullptr) return false;
    return sLogUserProcTS.load(std::memory_order_acquire) || ZKSys::IsMainThread();
}

void LowDeliver(const char* line) {
    ZKLogMessageProc proc = sLogUserProc.load(std::memory_order_acquire);
    if (proc != nullptr && line[0] != '\0') proc(line);
}

// Appends to the line buffer from *pos. Returns false when the piece was cut at the buffer's
// end, after which nothing more is appended.
bool LowAppendv(unsigned int* pos, const char* fmt, va_list args) ZK_PRINTF_FORMAT(2, 0);
bool LowAppendv(unsigned int* pos, const char* fmt, va_list args) {
    const unsigned int room = kZKLogBufferSize - *pos;
    const int n = std::vsnprintf(sLogBuffer + *pos, room, fmt, args);
    if (n < 0) {
        sLogBuffer[*pos] = '\0';
        return true;
    }
    if (static_cast<unsigned int>(n) >= room) {
        *pos = kZKLogBufferSize - 1;
        return false;
    }
    *pos += static_cast<unsigned int>(n);
    return true;
}

bool LowAppend(unsigned int* pos, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
bool LowAppend(unsigned int* pos, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const bool whole = LowAppendv(pos, fmt, args);
    va_end(args);
    return whole;
}

void LowStatusLine(int code, int err, bool withErrno, const char* fmt, va_list args)
    ZK_PRINTF_FORMAT(4, 0);
void LowStatusLine(int code, int err, bool withErrno, const char* fmt, va_list args) {
    if (!LowMayDeliver() || sLogErrorMute.load(std::memory_order_relaxed) != 0) return;
    unsigned int pos = 0;
    sLogBuffer[0] = '\0';
    bool whole = LowAppend(&pos, "# %s %s %d", "ZKLib", code < 0 ? "Error" : "Warning", code);
    if (whole && fmt != nullptr && fmt[0] != '\0') {
        whole = LowAppend(&pos, ": ") && LowAppendv(&pos, fmt, args);
    }
    if (whole) whole = LowAppend(&pos, ".");
    if (whole && withErrno && err != 0) {
        whole = LowAppend(&pos, " (errno %d: %s).", err, ZKGetErrnoText(err));
    }
    if (whole) LowAppend(&pos, "\n");
    LowDeliver(sLogBuffer);
}

}  // namespace

void ZKSetCustomLogMessageProc(ZKLogMessageProc proc, bool anyThread) {
    // The flag goes first when a procedure leaves, last when one arrives, so that a worker never
    // sees the thread-safe flag paired with a procedure that was not declared thread-safe.
    sLogUserProcTS.store(false, std::memory_order_release);
    sLogUserProc.store(proc, std::memory_order_release);
    if (proc != nullptr) sLogUserProcTS.store(anyThread, std::memory_order_release);
}

void ZKLog(const char* fmt, ...) {
    if (fmt == nullptr || fmt[0] == '\0' || !LowMayDeliver()) return;
    unsigned int pos = 0;
    sLogBuffer[0] = '\0';
    va_list args;
    va_start(args, fmt);
    LowAppendv(&pos, fmt, args);
    va_end(args);
    LowDeliver(sLogBuffer);
}

void ZKLogWarning(int code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LowStatusLine(code, 0, false, fmt, args);
    va_end(args);
}

int ZKLogError(int code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LowStatusLine(code, 0, false, fmt, args);
    va_end(args);
    return code < 0 ? code : 0;
}

int ZKLogErrorWithErrno(int code, const char* fmt, ...) {
    const int err = errno;  // before anything here can change it
    if (err != 0) sLastErrno = err;
    va_list args;
    va_start(args, fmt);
    LowStatusLine(code, err, true, fmt, args);
    va_end(args);
    errno = err;
    return code < 0 ? code : 0;
}

void ZKLogErrorMute() {
    sLogErrorMute.fetch_add(1, std::memory_order_relaxed);
}

void ZKLogErrorUnmute() {
    int count = sLogErrorMute.load(std::memory_order_relaxed);
    while (count > 0 &&
           !sLogErrorMute.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
}

int ZKLogLastErrno() {
    return sLastErrno;
}

void ZKLogSetLastErrno(int err) {
    sLastErrno = err;
}

const char* ZKGetStatusRawName(int) {
    return "";
}

const char* ZKGetErrnoText(int err) {
    for (const ErrnoRow& row : kErrnoRows) {
        if (row.number == err) return row.text;
    }
    // A disk through a driver of its own (FUSE), a network disk or a kernel newer than the table
    // gives reasons the table never listed: the system's own name and words say them, as the
    // rows do. The GNU strerror_r answers a text of its own or one written into the buffer.
    char words[192];
    const char* text = strerror_r(err, words, sizeof words);
    const char* name = strerrorname_np(err);
    if (name != nullptr) {
        std::snprintf(sErrnoText, sizeof sErrnoText, "%s: %s", name, text);
    } else {
        std::snprintf(sErrnoText, sizeof sErrnoText, "%s", text);
    }
    return sErrnoText;
}

#ifdef ZK_PLUGIN_COPY

void ZKLogDebug(const char*, const char*, const char*, ...) {}
void ZKAssert(const char*, const char*, int, bool, const char*) {}
void ZKAssertWarning(const char*, const char*, int, bool, const char*) {}

#else

void ZKLogDebug(const char* where, const char* what, const char* fmt, ...) {
    if (fmt == nullptr || fmt[0] == '\0' || !LowMayDeliver()) return;
    unsigned int pos = 0;
    sLogBuffer[0] = '\0';
    bool whole = LowAppend(&pos, "# Debug [%s] [%s]: ", where != nullptr ? where : "",
                           what != nullptr ? what : "");
    if (whole) {
        va_list args;
        va_start(args, fmt);
        whole = LowAppendv(&pos, fmt, args);
        va_end(args);
    }
    if (whole) LowAppend(&pos, "\n");
    LowDeliver(sLogBuffer);
}

void ZKAssert(const char* file, const char* function, int line, bool condition, const char* text) {
    if (condition) return;
    ZKLogError(kZKErrGeneric, "Assertion failed in %s (%s:%d): %s",
               function != nullptr ? function : "", file != nullptr ? file : "", line,
               text != nullptr ? text : "");
}

void ZKAssertWarning(const char* file, const char* function, int line, bool condition,
                     const char* text) {
    if (condition) return;
    ZKLogWarning(1, "Assertion failed in %s (%s:%d): %s", function != nullptr ? function : "",
                 file != nullptr ? file : "", line, text != nullptr ? text : "");
}

#endif
