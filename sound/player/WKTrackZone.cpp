/*
 * Maps between a track's local time and the source time of the sounds laid on it, and lays an
 * array of zones out end to end. Two mappings live side by side: one divides by the scale and
 * extends past the zone's ends, the other interpolates between the stored ends after clipping.
 * RelinkZonesProviders has to run before UpdateZonesLocalTime for the channel count to be found,
 * and the layout has to run before BSearchZone, whose binary search needs local begins in
 * ascending order.
 */
#include "sound/player/WKTrackZone.h"

#include <algorithm>
#include <cmath>

#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/settings/WKSoundSettings.h"

WKTrackZone WKTrackZone::Make(WKProviderID identifier, double begin, double duration) {
    WKTrackZone zone;
    zone.identifier = identifier;
    zone.sourceBegin = begin;
    // With 0.0 as the first argument, a negative or NaN duration gives an empty source interval,
    // not a reversed one.
    zone.sourceEnd = begin + std::max(0.0, duration);
    return zone;
}

double WKTrackZone::GetSourceTimeFromLocalTime(double t) const {
    return (t - localBegin) / scale + (scale > 0.0 ? sourceBegin : sourceEnd);
}

ZKTimeIntv WKTrackZone::GetSourceTimeIntvFromLocalTimeIntv(const ZKTimeIntv& local) const {
    return {GetSourceTimeFromLocalTime(local.begin), GetSourceTimeFromLocalTime(local.end)};
}

ZKTimeIntv WKTrackZone::GetClippedLocalTimeIntv(const ZKTimeIntv& local) const {
    const ZKTimeIntv clipped{std::max(local.begin, localBegin), std::min(local.end, localEnd)};
    // Intervals that only touch give an empty interval at the shared point, not the null one.
    return clipped.begin > clipped.end ? kZKNullTimeIntv : clipped;
}

namespace {

// The source stretch of the local sub-interval [a, b] of a zone, interpolated linearly (mirrored
// for a negative scale), ascending.
ZKTimeIntv InterpolateSource(const WKTrackZone& zone, double a, double b) {
    // For local [10, 14], source [2, 4] and the sub-interval [11, 12], fa is 0.25 and fb 0.5:
    // [2.5, 3] at scale 2, [3, 3.5] at scale −2. A zone without length gives 0 for both, which
    // avoids a division by zero.
    const double length = zone.localEnd - zone.localBegin;
    const double span = zone.sourceEnd - zone.sourceBegin;
    const double fa = length > 0.0 ? (a - zone.localBegin) / length : 0.0;
    const double fb = length > 0.0 ? (b - zone.localBegin) / length : 0.0;
    if (zone.scale > 0.0) return {zone.sourceBegin + fa * span, zone.sourceBegin + fb * span};
    return {zone.sourceEnd - fb * span, zone.sourceEnd - fa * span};
}

}  // namespace

ZKTimeIntv WKTrackZone::GetClippedSourceTimeIntvFromLocalTimeIntv(const ZKTimeIntv& local) const {
    const double a = std::max(local.begin, localBegin), b = std::min(local.end, localEnd);
    if (a > b) return kZKNullTimeIntv;
    // Returns the stored ends exactly, without rounding; a zone with an empty local interval also
    // yields its whole source here.
    if (a == localBegin && b == localEnd) return {sourceBegin, sourceEnd};
    return InterpolateSource(*this, a, b);
}

WKTrackZone WKTrackZone::GetShrunkRest(const ZKTimeIntv& local) const {
    // Written as a negated chain so that a NaN end is refused too.
    if (!(localBegin <= local.begin && local.begin <= local.end && local.end <= localEnd))
        return kWKNullTrackZone;
    const ZKTimeIntv source = InterpolateSource(*this, local.begin, local.end);
    // The scale and the fade interval are copied unchanged; the fade fits the new ends only after
    // the next UpdateZoneLocalTime.
    WKTrackZone rest = *this;
    rest.localBegin = local.begin;
    rest.localEnd = local.end;
    rest.sourceBegin = source.begin;
    rest.sourceEnd = source.end;
    return rest;
}

void WKTrackZone::UpdateZoneLocalTime(double* cursor, double fade) {
    localBegin = *cursor;
    *cursor += std::fabs((sourceEnd - sourceBegin) * scale);
    localEnd = *cursor;
    // A zone on [10, 14] with fade 1 gets [9.5, 14.5]; with fade 6 it gets 12 ± 6, [6, 18]. Both
    // branches give the same interval when the fade equals the length.
    if (fade <= localEnd - localBegin) {
        fadeBegin = localBegin - fade / 2.0;
        fadeEnd = localEnd + fade / 2.0;
    } else {
        const double middle = (localBegin + localEnd) / 2.0;
        fadeBegin = middle - fade;
        fadeEnd = middle + fade;
    }
}

bool WKTrackZoneArray::BSearchZone(double t, int32_t* index, bool clamp) const {
    int32_t found = -1;
    if (!empty()) {
        const int32_t last = static_cast<int32_t>(size()) - 1;
        if (t < front().localEnd) {
            if (clamp || t >= front().localBegin) found = 0;
        } else if (t >= back().localBegin) {
            if (clamp || t <= back().localEnd) found = last;
        } else {
            // The last zone whose local begin is at or before t, between the first and the last.
            const auto after = std::upper_bound(
                begin(), begin() + last, t,
                [](double time, const WKTrackZone& zone) { return time < zone.localBegin; });
            // At least 0, since t is not before the first zone's end. With zones [0, 2], [2, 5],
            // [5, 6], t = 2 gives index 1.
            found = static_cast<int32_t>(after - begin()) - 1;
        }
    }
    if (index != nullptr) *index = found;
    return found >= 0;
}

bool WKTrackZoneArray::RelinkZonesProviders() {
    bool all = true;
    for (WKTrackZone& zone : *this) {
        zone.provider = WKProviderMgr::sShared.GetProviderByID(zone.identifier);
        // The lookup stands outside the && so that the zones after a missing provider are still
        // linked.
        all = all && zone.provider != nullptr;
    }
    return all;
}

void WKTrackZoneArray::UpdateZonesLocalTime(double* total, uint32_t* maxChannels) {
    const double fade = WKSoundSettings::sShared.ZoneFadeDuration();
    double cursor = 0.0;
    uint32_t channels = 0;
    for (WKTrackZone& zone : *this) {
        zone.UpdateZoneLocalTime(&cursor, fade);
        // An unlinked zone still takes up its length on the track; it just adds no channels.
        if (zone.provider != nullptr)
            channels = std::max(channels, zone.provider->GetBestInfo().channelCount);
    }
    if (total != nullptr) *total = cursor;
    if (maxChannels != nullptr) *maxChannels = channels;
}
