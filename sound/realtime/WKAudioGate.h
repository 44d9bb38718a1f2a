#pragma once

#include <atomic>
#include <cstdint>

// The one way the main thread changes what the audio thread reaches: the player's provider and
// zones, its scrubber, the real-time memory and filter of a document, the samples of a provider.
// The audio thread takes no lock, so the two sides meet through two atomics in a sequentially
// consistent handshake: the audio thread raises "in block" and then reads "closed"; the main thread
// raises "closed" and then reads "in block". Whichever comes second sees the other, so the audio
// thread either leaves at once, giving no block, or the main thread waits until it has left.
//
// Entering is re-entrant (a count): the mix of every document and one document's source may both
// enter on the audio thread. Closing is counted too, so a change that closes the gate may call
// another that closes it again. A thread that is inside a block must
// never close the gate (it would wait for itself).
//
// Callers allocate before closing and free after reopening, so that the audio thread is kept out
// only for the swap of a few pointers.
class WKAudioGate {
public:
    // The main side looks again every 10 µs; once 50 ms have passed on its clock it logs a
    // warning once and keeps waiting, since what the block uses may not be changed before it
    // leaves. The sleeps are not counted: each lasts far longer than asked on a busy system.
    static constexpr double kWaitSleepMicroSec = 10.0;
    static constexpr double kWaitLimitMicroSec = 50000.0;

    // Microseconds on a monotonic clock.
    using Clock = double (*)();

    // The gate of the process.
    static WKAudioGate sShared;

    // A gate that measures the wait with ZKSys's monotonic clock, or with the clock given.
    constexpr WKAudioGate() = default;
    explicit constexpr WKAudioGate(Clock clock) : fClock(clock) {}
    WKAudioGate(const WKAudioGate&) = delete;
    WKAudioGate& operator=(const WKAudioGate&) = delete;

    // Audio side. True when the block may run: the caller must then call Leave once it no longer
    // reads anything the main thread may change. False while the gate is closed: nothing is
    // entered, and the block is not rendered. No allocation, lock or system call.
    bool Enter();
    void Leave();

    // Main side (any thread that is not inside a block): closes the gate and waits until no block
    // is in progress (at once when the gate was closed already). Open undoes one Close.
    void Close();
    void Open();

    bool IsClosed() const { return fClosed.load(std::memory_order_seq_cst) > 0; }
    bool IsInBlock() const { return fInBlock.load(std::memory_order_seq_cst) > 0; }

private:
    void WaitForBlockToLeave();

    Clock fClock = nullptr;  // null: ZKSys::GetCurrentApplicationTimeMicroSec
    std::atomic<uint32_t> fClosed{0};
    std::atomic<uint32_t> fInBlock{0};
};

// The audio side over a scope: enters on construction, leaves on destruction when it entered.
class WKAudioGateBlock {
public:
    explicit WKAudioGateBlock(WKAudioGate& gate = WKAudioGate::sShared)
        : fGate(gate), fEntered(gate.Enter()) {}
    ~WKAudioGateBlock() {
        if (fEntered) fGate.Leave();
    }
    WKAudioGateBlock(const WKAudioGateBlock&) = delete;
    WKAudioGateBlock& operator=(const WKAudioGateBlock&) = delete;

    // Whether the block may run.
    bool IsEntered() const { return fEntered; }

private:
    WKAudioGate& fGate;
    const bool fEntered;
};

// The main side over a scope: closed (and waited for) on construction, reopened on destruction.
class WKAudioGateClosed {
public:
    explicit WKAudioGateClosed(WKAudioGate& gate = WKAudioGate::sShared) : fGate(gate) {
        fGate.Close();
    }
    ~WKAudioGateClosed() { fGate.Open(); }
    WKAudioGateClosed(const WKAudioGateClosed&) = delete;
    WKAudioGateClosed& operator=(const WKAudioGateClosed&) = delete;

private:
    WKAudioGate& fGate;
};
