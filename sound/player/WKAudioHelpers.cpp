/*
 * Works out, on plain numbers and without touching samples, which pieces of sound one block needs
 * and where each lies in it. One routine cuts a track interval by its zones, the other cuts the
 * block by the repeating passes of a loop; both clear the caller's list, then append clipped
 * sectors while reserved room remains. A sector's block positions and fade spans are fractions of
 * the block, so they hold for any frame count. A separate routine logs one sector.
 */
#include "sound/player/WKAudioHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/system/ZKLog.h"
#include "sound/realtime/WKEngineConstants.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

// A speed this close to 0 plays one stretch over the whole loop block.
constexpr double kLoopStillSpeed = 1e-6;

// The caller must reserve the list beforehand: with size below capacity push_back has no need to
// grow the storage, and a list with no capacity receives no sector.
bool HasRoom(const ZTArray<WKAudioSector>& desc) {
    return desc.size() < desc.capacity();
}

}  // namespace

void WKAudioHelpers::ComputeZoneDesc(WKAudioZoneDesc* desc, const WKTrackZoneArray& zones,
                                     const ZKTimeIntv& interval) {
    desc->clear();
    const bool reversed = interval.begin > interval.end;
    const double lo = std::min(interval.begin, interval.end);
    const double hi = std::max(interval.begin, interval.end);
    // An empty part would give 0/0 fractions.
    if (!(lo < hi) || zones.empty()) return;
    if (hi < zones.front().localBegin || lo > zones.back().localEnd) return;
    int32_t index = -1;
    // The preceding zone's fade tail can still reach past lo, so the walk back after the search
    // picks up zones that overlap the first one found. This relies on the zones being in track
    // order.
    if (!zones.BSearchZone(lo, &index, true) || index < 0) return;
    while (index > 0 && zones[index - 1].fadeEnd > lo) --index;
    const double fade = WKSoundSettings::sShared.ZoneFadeDuration();
    const double span = hi - lo;
    auto fraction = [&](double x) { return (x - lo) / span; };
    for (size_t z = static_cast<size_t>(index); z < zones.size() && HasRoom(*desc); ++z) {
        const WKTrackZone& zone = zones[z];
        const double begin = std::max(lo, zone.fadeBegin);
        const double end = std::min(hi, zone.fadeEnd);
        // Track order lets the first zone without overlap end the scan, whereas a zone without a
        // provider is merely passed over and leaves its stretch without a sector.
        if (!(begin < end)) break;
        if (zone.provider == nullptr) continue;
        WKAudioSector sector;
        sector.zoneIndex = static_cast<uint32_t>(z);
        sector.localIntv = {begin, end};
        sector.blockPart = {fraction(begin), fraction(end)};
        // The ramp holds how far the fade has progressed at the clipped edges, so a fade cut by a
        // block border resumes midway. With fadeBegin 1.0, fade 0.1 and a block [1.05, 1.25], the
        // part is {0, 0.25} and the ramp {0.5, 1}.
        const double fadeInEnd = std::min(hi, zone.fadeBegin + fade);
        if (fade > 0.0 && begin < fadeInEnd) {
            sector.hasFadeIn = true;
            sector.fadeInPart = {fraction(begin), fraction(fadeInEnd)};
            sector.fadeInRamp = {(begin - zone.fadeBegin) / fade,
                                 (fadeInEnd - zone.fadeBegin) / fade};
        }
        const double fadeOutBegin = std::max(lo, zone.fadeEnd - fade);
        if (fade > 0.0 && fadeOutBegin < end) {
            sector.hasFadeOut = true;
            sector.fadeOutPart = {fraction(fadeOutBegin), fraction(end)};
            sector.fadeOutRamp = {(fadeOutBegin - (zone.fadeEnd - fade)) / fade,
                                  (end - (zone.fadeEnd - fade)) / fade};
        }
        // Fractions were measured from lo, but a reversed block starts at hi, so a part {0.2, 0.5}
        // becomes {0.5, 0.8}. localIntv keeps its ascending order.
        if (reversed) {
            auto mirror = [](const ZKNormIntv& part) {
                return ZKNormIntv{1.0 - part.end, 1.0 - part.begin};
            };
            sector.blockPart = mirror(sector.blockPart);
            std::swap(sector.hasFadeIn, sector.hasFadeOut);
            const ZKNormIntv fadeIn = sector.fadeInPart;
            const ZKNormIntv fadeInRamp = sector.fadeInRamp;
            sector.fadeInPart = mirror(sector.fadeOutPart);
            sector.fadeInRamp = {sector.fadeOutRamp.end, sector.fadeOutRamp.begin};
            sector.fadeOutPart = mirror(fadeIn);
            sector.fadeOutRamp = {fadeInRamp.end, fadeInRamp.begin};
        }
        sector.wholeBlock = sector.blockPart.begin == 0.0 && sector.blockPart.end == 1.0;
        desc->push_back(sector);
    }
}

bool WKAudioHelpers::ComputeLoopDesc(WKAudioLoopDesc* desc, const ZKTimeIntv& interval, double fade,
                                     double time, double blockDuration, double origin,
                                     double speed) {
    desc->clear();
    const double low = interval.begin;
    const double high = interval.end;
    const double length = high - low;
    // Written as a negation so that a NaN length is refused too. It comes before the block
    // duration test, so a loop that is too short returns false even for an empty block.
    if (!(length >= kWKEngineSpanDurMin)) return false;
    const double d = blockDuration;
    if (!(d > 0.0) || !HasRoom(*desc)) return true;
    // Handled before anything divides by speed, and before the window minimum, so a very short
    // loop still gets its sector when nearly still.
    if (std::fabs(speed) <= kLoopStillSpeed) {
        WKAudioSector sector;
        sector.sourceIntv = {time, time + d * speed};
        sector.blockPart = {0.0, 1.0};
        sector.wholeBlock = true;
        desc->push_back(sector);
        return true;
    }
    if (length < kWKEngineLoopWindowDurMin) return true;
    const bool forward = speed > 0.0;
    const double pass = length / std::fabs(speed);
    // Block time at which pass 0 starts, negative when it began before the block. With a loop [2,
    // 4], time 3.5, speed 1 and origin 0, a is -1.5 and the next pass starts at 0.5.
    const double a = (forward ? low - time : high - time) / speed - origin;
    const double f = std::min(length, std::max(0.0, fade));
    // Each pass is widened by half a fade on both sides, so neighbours overlap by f, centred on
    // the loop point.
    double s = a - 0.5 * f;
    double e = a + pass + 0.5 * f;
    // When a pass lasts no longer than the fade, the window becomes 2f wide around the pass's
    // middle: a full fade-in directly followed by a full fade-out, with more passes overlapping.
    if (!(pass > f)) {
        const double middle = a + 0.5 * pass;
        s = middle - f;
        e = middle + f;
    }
    // Maps block time b within pass k to source time. Inside the fades the result runs past the
    // loop's ends; backwards, it descends from high.
    auto source = [&](double b, double k) {
        return forward ? low + (b - a) * speed - k * length
                       : low + (b - a) * speed + (k + 1.0) * length;
    };
    // The ceiling gives the first pass whose end reaches the block's start; starting one lower
    // keeps rounding from losing a pass, and empty ones are skipped. Continuing the example with d
    // 1 and fade 0.2, pass 0 covers 0 to 0.6 from source 3.5 to 4.1, and pass 1 covers 0.4 to 1
    // from 1.9 to 2.5.
    for (double k = std::ceil(-e / pass) - 1.0; HasRoom(*desc); k += 1.0) {
        const double sk = s + k * pass;
        const double ek = e + k * pass;
        const double b0 = std::max(0.0, sk);
        const double b1 = std::min(d, ek);
        if (!(b0 < b1)) {
            if (k > 0.0) break;
            continue;
        }
        WKAudioSector sector;
        sector.sourceIntv = {source(b0, k), source(b1, k)};
        sector.blockPart = {b0 / d, b1 / d};
        // Exact comparison is sound here because the clamps return 0.0 and d themselves.
        sector.wholeBlock = b0 == 0.0 && b1 == d;
        if (f > 0.0) {
            const double in0 = std::max(0.0, sk);
            const double in1 = std::min(d, sk + f);
            if (in0 < in1) {
                sector.hasFadeIn = true;
                sector.fadeInPart = {in0 / d, in1 / d};
                sector.fadeInRamp = {(in0 - sk) / f, (in1 - sk) / f};
            }
            const double out0 = std::max(0.0, ek - f);
            const double out1 = std::min(d, ek);
            if (out0 < out1) {
                sector.hasFadeOut = true;
                sector.fadeOutPart = {out0 / d, out1 / d};
                sector.fadeOutRamp = {(out0 - (ek - f)) / f, (out1 - (ek - f)) / f};
            }
        }
        desc->push_back(sector);
    }
    return true;
}

void WKAudioSectorDebugPrint(const WKAudioSector& sector, const ZKTimeIntv& interval) {
    const bool mapped = !(interval.begin == 0.0 && interval.end == 0.0);
    // The fade-in and the fade-out print alike under their own names.
    auto fade = [&](const char* name, bool has, const ZKNormIntv& part, const ZKNormIntv& ramp) {
        ZKLog("  DesHas%s         %d\n", name, has ? 1 : 0);
        if (mapped) {
            const double width = interval.end - interval.begin;
            // An absent fade is logged as (0;0), not as the interval's begin, which its part could
            // otherwise map to.
            const ZKTimeIntv t = has ? ZKTimeIntv{interval.begin + width * part.begin,
                                                  interval.begin + width * part.end}
                                     : ZKTimeIntv{0.0, 0.0};
            ZKLog("  Des%sTimeIntv   (%.3lf;%.3lf)\n", name, t.begin, t.end);
        }
        ZKLog("  Des%sNormIntv   (%.3lf;%.3lf)\n", name, part.begin, part.end);
        ZKLog("  Des%sNormCoeff  (%.3lf;%.3lf)\n", name, ramp.begin, ramp.end);
    };
    ZKLog("  SrcZoneIndex      %d\n", static_cast<int>(sector.zoneIndex));
    ZKLog("  SrcLocalTimeIntv  (%.3lf;%.3lf)\n", sector.localIntv.begin, sector.localIntv.end);
    ZKLog("  SrcPlayTimeIntv   (%.3lf;%.3lf)\n", sector.sourceIntv.begin, sector.sourceIntv.end);
    ZKLog("  DesIsFull         %d\n", sector.wholeBlock ? 1 : 0);
    ZKLog("  DesBodyNormIntv   (%.3lf;%.3lf)\n", sector.blockPart.begin, sector.blockPart.end);
    fade("Fadi", sector.hasFadeIn, sector.fadeInPart, sector.fadeInRamp);
    fade("Fado", sector.hasFadeOut, sector.fadeOutPart, sector.fadeOutRamp);
}
