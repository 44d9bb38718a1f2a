#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"
#include "kernel/values/ZKTimeIntv.h"
#include "sound/providers/WKProviderID.h"

class WKProvider;

// A stretch of a sound (a provider's source interval, seconds) laid onto a track's local time
// line. The scale is local seconds per source second; a negative scale plays the stretch
// backwards, its local begin then mapping to the source end. The fade interval is the local
// interval widened by the zone's fade border. A plain value; the provider is linked from the
// identifier and not owned.
struct WKTrackZone {
    WKProvider* provider = nullptr;
    WKProviderID identifier = kWKNullProviderID;
    double sourceBegin = 0.0;
    double sourceEnd = 0.0;
    double scale = 1.0;
    double localBegin = 0.0;
    double localEnd = 0.0;
    double fadeBegin = 0.0;
    double fadeEnd = 0.0;

    // Source [begin, begin + max(0, duration)], scale 1, no provider, empty local and fade
    // intervals.
    static WKTrackZone Make(WKProviderID identifier, double begin, double duration);

    // (t − local begin) / scale + (source begin for a positive scale, else source end).
    double GetSourceTimeFromLocalTime(double t) const;
    // Both ends mapped so, in playing order (descending for a negative scale).
    ZKTimeIntv GetSourceTimeIntvFromLocalTimeIntv(const ZKTimeIntv& local) const;
    // [max(a, local begin), min(b, local end)], or kZKNullTimeIntv when that is reversed.
    ZKTimeIntv GetClippedLocalTimeIntv(const ZKTimeIntv& local) const;
    // The source stretch under the clipped local interval, ascending: interpolated linearly
    // across the zone (mirrored for a negative scale); the whole source interval for the whole
    // zone; kZKNullTimeIntv when nothing is left (the clip is reversed).
    ZKTimeIntv GetClippedSourceTimeIntvFromLocalTimeIntv(const ZKTimeIntv& local) const;
    // A copy restricted to the local sub-interval [a, b] (its source ends interpolated the same
    // way) when local begin ≤ a ≤ b ≤ local end; otherwise kWKNullTrackZone.
    WKTrackZone GetShrunkRest(const ZKTimeIntv& local) const;
    // Lays the zone at *cursor, which advances by its local length |source length · scale|. The
    // fade interval widens it by half the fade on each side, or, for a fade longer than the
    // zone, spans the fade on each side of the zone's middle.
    void UpdateZoneLocalTime(double* cursor, double fade);

    friend bool operator==(const WKTrackZone&, const WKTrackZone&) = default;
};

inline constexpr WKTrackZone kWKNullTrackZone{};

// Zones in track order.
class WKTrackZoneArray : public ZTArray<WKTrackZone> {
public:
    // The zone that holds local time t: the first zone when t is before its local end (only with
    // clamp, or when t is not before its local begin); else the last zone when t is at or after
    // its local begin (only with clamp, or when t is not after its local end); else the last zone
    // whose local begin is at or before t. Writes its index, −1 when there is none; false then.
    bool BSearchZone(double t, int32_t* index, bool clamp) const;
    // Links every zone to the provider manager's provider of its identifier (none for an unknown
    // identifier); true when every zone found one (an empty array too). Main thread.
    bool RelinkZonesProviders();
    // Lays the zones end to end from 0 with the fade border "Engine.ZoneFadeDuration"; writes the
    // total local length and the largest channel count among the linked providers (0 for none).
    void UpdateZonesLocalTime(double* total, uint32_t* maxChannels);
};
