#pragma once

#include "kernel/values/ZKTimeIntv.h"
#include "sound/player/WKTrackZone.h"
#include "sound/realtime/WKAudioSector.h"

// The sector descriptors of the block renderer: which stretches of a track, or of a loop's
// passes, one block covers and how each fades. They fill lists whose room the real-time memory
// reserved: they never append past that room (further sectors stay silent), so they never
// allocate on the audio thread.
namespace WKAudioHelpers {

// The sectors of the zones that meet the local interval [lo, hi], in track order, with the fade
// border "Engine.ZoneFadeDuration"; fractions are of [lo, hi]. A reversed request mirrors every
// fraction and swaps the fades. Nothing (an empty list) when the interval is empty (its begin not
// below its end), meets no zone, or there is no zone.
void ComputeZoneDesc(WKAudioZoneDesc* desc, const WKTrackZoneArray& zones,
                     const ZKTimeIntv& interval);

// The passes of a loop over [L, H] = interval that a block of `blockDuration` seconds starting at
// play time `time` covers at `speed`, cross-faded by min(H − L, fade) at each loop point. False
// (no sector: a silent block) for a loop shorter than kWKEngineSpanDurMin. At a speed within 1e-6
// of 0 one sector covers the whole block; a loop shorter than kWKEngineLoopWindowDurMin gives no
// sector (true). `origin` is where the block starts in block time (0).
bool ComputeLoopDesc(WKAudioLoopDesc* desc, const ZKTimeIntv& interval, double fade, double time,
                     double blockDuration, double origin, double speed);

}  // namespace WKAudioHelpers

// Logs the sector's fields, one indented line each; with an interval other than (0, 0), also the
// fades mapped onto it.
void WKAudioSectorDebugPrint(const WKAudioSector& sector, const ZKTimeIntv& interval);
