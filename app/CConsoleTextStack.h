#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// The lines that threads other than the main one hand to the console, kept until the main thread
// shows them: a fixed buffer of texts laid end to end with one terminating zero, reserved once, so
// that a logging thread never allocates and never waits on the user interface. A line that does not
// fit is dropped. Each side holds the buffer alone while it changes it (a test-and-set flag; the
// other side polls it every 10 µs); the room is checked while it is held, so that two threads
// cannot both append past the end. Taking the text swaps it with a second buffer, so the main
// thread reads it after letting go.
class CConsoleTextStack {
public:
    // The buffer's size in bytes, its terminating zero included.
    static constexpr uint32_t kCapacity = 32720;

    CConsoleTextStack();
    CConsoleTextStack(const CConsoleTextStack&) = delete;
    CConsoleTextStack& operator=(const CConsoleTextStack&) = delete;

    // Any thread but the one that takes: appends the text (a null or empty one is ignored); false
    // when it was dropped because the bytes held, the text and its zero would reach kCapacity.
    bool Push(const char* text);
    // The taking thread: when texts are held, hands them out as one zero-terminated text and
    // empties the stack; null when it was empty. The text stays valid until the next Take.
    const char* Take(uint32_t* length = nullptr);

    bool IsEmpty() const { return fUsed.load(std::memory_order_relaxed) == 0; }
    // The bytes held, the terminating zero included (0 when empty).
    uint32_t GetUsedBytes() const { return fUsed.load(std::memory_order_relaxed); }

private:
    void Acquire();
    void Release() { fBusy.clear(std::memory_order_release); }

    std::atomic_flag fBusy;
    std::unique_ptr<char[]> fFilling;
    std::unique_ptr<char[]> fTaken;
    // Written only while the flag is held; read without it for the emptiness test.
    std::atomic<uint32_t> fUsed{0};
};
