/*
 * Turns the targets of a scrub into a speed for each audio block, in one of two ways. One scrubber
 * draws a position towards the target and derives the speed from the step; the other estimates the
 * speed at which the targets move and eases towards that. Targets come in through
 * SetCurrentTargetTime, and ComputeCurrentRTScrub takes them up block by block, the two sharing
 * atomics. When a scrub stops, the time handed back is the last target, so the sound rests where
 * the user pointed.
 */
#include "sound/player/WKSoundScrubber.h"

#include <cmath>

#include "kernel/system/ZKSys.h"
#include "sound/realtime/WKEngineConstants.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

// These are compared with the scratchAlgoMode setting. Any other value gives an inactive
// WKSoundScrubber1, which goes straight to its targets.
constexpr uint32_t kFollowTargetMode = 1;
constexpr uint32_t kFollowSpeedMode = 2;

// The smoothing factor per 256-frame block at 44100 Hz, for a block of `elapsed` seconds.
double Smoothing(double perBlock, double elapsed) {
    // A factor of 0.9 becomes 0.81 for a block twice the reference length, so the easing follows
    // the same curve in time at any block size.
    return std::pow(perBlock, kWKEngineSmoothingBlocksPerSecond * elapsed);
}

// Both extremes stop the scrub: a speed too small to move the sound and one above the scratch
// limit.
bool SpeedStopsScrubbing(double speed) {
    const double magnitude = std::fabs(speed);
    return magnitude <= kWKEngineSpeedEpsilon || magnitude > kWKEngineScratchSpeedMax;
}

double ApplicationSeconds() {
    return ZKSys::GetCurrentApplicationTimeMicroSec() * 1e-6;
}

}  // namespace

std::unique_ptr<WKSoundScrubber> WKSoundScrubber::NewScrubber(bool enabled, double start) {
    const WKSoundSettings::Player settings = WKSoundSettings::sShared.GetPlayer();
    if (enabled && settings.scratchAlgoMode == kFollowSpeedMode)
        return std::make_unique<WKSoundScrubber2>(start, settings.scratchSmoothness,
                                                  settings.scratchAutoStopDelay);
    return std::make_unique<WKSoundScrubber1>(
        enabled && settings.scratchAlgoMode == kFollowTargetMode, start,
        settings.scratchSmoothness);
}

WKSoundScrubber1::WKSoundScrubber1(bool active, double start, double smoothness)
    : WKSoundScrubber(active), fSmoothness(smoothness), fPosition(start), fTarget(start) {}

bool WKSoundScrubber1::SetCurrentTargetTime(double target, double current, double* speed) {
    fTarget.store(target, std::memory_order_relaxed);
    // Each target also resets the position to the player's own time, so the easing starts from
    // where the sound is. The speed handed back is the last block's.
    fPosition.store(current, std::memory_order_relaxed);
    if (speed != nullptr) *speed = fSpeed.load(std::memory_order_relaxed);
    return target != current;
}

bool WKSoundScrubber1::ComputeCurrentRTScrub(double elapsed, double* time, double* speed,
                                             bool* stopped) {
    // Written this way, the test turns away NaN as well as 0, before the division by elapsed
    // below.
    if (!(elapsed > 0.0)) return false;
    const double target = fTarget.load(std::memory_order_relaxed);
    const double position = fPosition.load(std::memory_order_relaxed);
    double newSpeed = 0.0;
    bool changed = false;
    if (position != target) {
        changed = true;
        // The easing alone would approach the target without ever quite reaching it; within this
        // distance it is set exactly and the speed drops to 0.
        if (std::fabs(position - target) <= kWKEngineScratchStopDur) {
            fPosition.store(target, std::memory_order_relaxed);
        } else {
            // With smoothness 0 and one reference block, k is 0.85: from 1 towards 2 the next
            // position is 2 - 0.85 = 1.15, and the speed is 0.15 / elapsed. Smoothness 1 gives
            // 0.92, a slower approach.
            const double k = Smoothing(0.85 + 0.07 * fSmoothness, elapsed);
            const double next = target + (position - target) * k;
            newSpeed = (next - position) / elapsed;
            fPosition.store(next, std::memory_order_relaxed);
        }
    }
    fSpeed.store(newSpeed, std::memory_order_relaxed);
    if (speed != nullptr) *speed = newSpeed;
    const bool stops = !IsActive() || SpeedStopsScrubbing(newSpeed);
    if (stops && time != nullptr) *time = target;
    if (stopped != nullptr) *stopped = stops;
    return changed;
}

WKSoundScrubber2::WKSoundScrubber2(double start, double smoothness, double autoStopDelay,
                                   Clock clock)
    : WKSoundScrubber(true),
      fSmoothness(smoothness),
      fAutoStopDelay(autoStopDelay),
      fClock(clock ? std::move(clock) : Clock(ApplicationSeconds)),
      fLastTarget(start) {}

bool WKSoundScrubber2::SetCurrentTargetTime(double target, double, double* speed) {
    const double now = fClock();
    const double lastStamp = fLastStamp.load(std::memory_order_relaxed);
    double targetSpeed = fTargetSpeed.load(std::memory_order_relaxed);
    // A speed needs two targets at different times. The first target, or one with the same clock
    // reading, keeps the previous speed and avoids a division by 0; going from 1.0 to 1.2 in 0.1 s
    // gives 2.
    if (fStamped && now > lastStamp) {
        targetSpeed = (target - fLastTarget.load(std::memory_order_relaxed)) / (now - lastStamp);
        fTargetSpeed.store(targetSpeed, std::memory_order_relaxed);
    }
    double current = fSpeed.load(std::memory_order_relaxed);
    // A change of direction is followed at once.
    if (current == 0.0 || (current < 0.0) != (targetSpeed < 0.0)) {
        current = targetSpeed;
        fSpeed.store(current, std::memory_order_relaxed);
    }
    fLastTarget.store(target, std::memory_order_relaxed);
    // A fresh stamp also restarts the automatic stop delay, even if the target has not moved.
    fLastStamp.store(now, std::memory_order_relaxed);
    fStamped = true;
    if (speed != nullptr) *speed = current;
    return current != 0.0 || targetSpeed != 0.0;
}

void WKSoundScrubber2::Stop(double* time, bool* stopped) {
    fSpeed.store(0.0, std::memory_order_relaxed);
    fTargetSpeed.store(0.0, std::memory_order_relaxed);
    if (time != nullptr) *time = fLastTarget.load(std::memory_order_relaxed);
    if (stopped != nullptr) *stopped = true;
}

bool WKSoundScrubber2::ComputeCurrentRTScrub(double elapsed, double* time, double* speed,
                                             bool* stopped) {
    if (!(elapsed > 0.0)) return false;
    const double targetSpeed = fTargetSpeed.load(std::memory_order_relaxed);
    double current = fSpeed.load(std::memory_order_relaxed);
    bool changed = false;
    if (current != 0.0 || targetSpeed != 0.0) {
        // With smoothness 0 and one reference block the factor is 0.8: from speed 1 towards 2 the
        // result is 2 - 0.8 = 1.2.
        current =
            targetSpeed + (current - targetSpeed) * Smoothing(0.8 + 0.12 * fSmoothness, elapsed);
        fSpeed.store(current, std::memory_order_relaxed);
        changed = true;
    }
    if (stopped != nullptr) *stopped = false;
    const double sinceTarget = fClock() - fLastStamp.load(std::memory_order_relaxed);
    // No message says that the pointer is being held still, so a moving scrub stops once no target
    // has come for the delay. At speed 0 the second test stops it anyway, whatever the stamp
    // holds.
    if ((current != 0.0 && sinceTarget > fAutoStopDelay) || SpeedStopsScrubbing(current)) {
        changed = changed || current != 0.0 || targetSpeed != 0.0;
        Stop(time, stopped);
        current = 0.0;
    }
    if (speed != nullptr) *speed = current;
    return changed;
}
