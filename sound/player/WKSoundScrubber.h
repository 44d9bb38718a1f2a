#pragma once

#include <atomic>
#include <functional>
#include <memory>

// Turns the positions that the user drags the play cursor to into a smooth real-time speed. The
// main thread reports targets (SetCurrentTargetTime); the audio thread asks once per block for
// the speed to play at (ComputeCurrentRTScrub). The fields both threads touch are atomics; the
// kind and the active flag are fixed at creation.
class WKSoundScrubber {
public:
    virtual ~WKSoundScrubber() = default;
    WKSoundScrubber(const WKSoundScrubber&) = delete;
    WKSoundScrubber& operator=(const WKSoundScrubber&) = delete;

    // With "Player.ScratchAlgoMode" 2 and enabled, a WKSoundScrubber2 (active); otherwise a
    // WKSoundScrubber1, active only when enabled and the mode is 1. The smoothness and the
    // auto-stop delay are read from the sound settings now. Both start at position `start`.
    static std::unique_ptr<WKSoundScrubber> NewScrubber(bool enabled, double start);

    // Main thread: records a new target position (seconds) beside the current play position;
    // writes the current speed into *speed and returns whether there is something to do.
    virtual bool SetCurrentTargetTime(double target, double current, double* speed) = 0;
    // Audio thread, once per block of `elapsed` seconds (nothing changes when it is not above 0):
    // writes the speed to play at, sets *stopped when scrubbing stops and then writes into *time
    // the position to stop at (otherwise *time is left alone). Returns whether its state changed.
    virtual bool ComputeCurrentRTScrub(double elapsed, double* time, double* speed,
                                       bool* stopped) = 0;

    bool IsActive() const { return fActive; }

protected:
    explicit WKSoundScrubber(bool active) : fActive(active) {}

private:
    const bool fActive;
};

// Follows the target position: each block covers a share of the remaining distance, set by the
// smoothness s (0 … 1): the remaining distance is multiplied by (0.85 + 0.07·s) per 256-frame
// block at 44100 Hz (9.4 % covered per block at s = 0.8). Within 0.001 s of the target it snaps
// onto it. Scrubbing stops (at the target) when the scrubber is not active or the speed is at most
// 0.001 or above 32 in magnitude.
class WKSoundScrubber1 : public WKSoundScrubber {
public:
    WKSoundScrubber1(bool active, double start, double smoothness);

    // Stores the target and the current position; true when they differ.
    bool SetCurrentTargetTime(double target, double current, double* speed) override;
    bool ComputeCurrentRTScrub(double elapsed, double* time, double* speed, bool* stopped) override;

    double GetPosition() const { return fPosition.load(std::memory_order_relaxed); }

private:
    const double fSmoothness;
    std::atomic<double> fSpeed{0.0};
    std::atomic<double> fPosition;
    std::atomic<double> fTarget;
};

// Follows the speed of the mouse: each target gives a target speed, the distance from the last
// target over the time since it on the application clock; the speed approaches the target speed
// by a factor (0.8 + 0.12·s) per 256-frame block at 44100 Hz and takes it at once from rest or on
// a change of direction. Scrubbing stops (at the last target, both speeds 0) at the first block
// more than the auto-stop delay after the last target, or when the speed is at most 0.001 or
// above 32 in magnitude. Always active.
class WKSoundScrubber2 : public WKSoundScrubber {
public:
    // The application clock in seconds; the tests give their own.
    using Clock = std::function<double()>;

    // With no clock, the application clock.
    WKSoundScrubber2(double start, double smoothness, double autoStopDelay, Clock clock = nullptr);

    // The current position is not used. True when the speed is not 0, else whether the target
    // speed is not 0.
    bool SetCurrentTargetTime(double target, double current, double* speed) override;
    bool ComputeCurrentRTScrub(double elapsed, double* time, double* speed, bool* stopped) override;

    double GetTargetSpeed() const { return fTargetSpeed.load(std::memory_order_relaxed); }

private:
    // Both speeds 0, *time the last target.
    void Stop(double* time, bool* stopped);

    const double fSmoothness;
    const double fAutoStopDelay;
    const Clock fClock;
    std::atomic<double> fSpeed{0.0};
    std::atomic<double> fTargetSpeed{0.0};
    std::atomic<double> fLastTarget;
    std::atomic<double> fLastStamp{0.0};
    // Main thread: whether a target has been stamped.
    bool fStamped = false;
};
