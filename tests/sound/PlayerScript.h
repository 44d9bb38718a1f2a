#pragma once

class WKSoundBandPass;
class WKSoundPlayer;

// The user's side of a 500-block round of playback, repeated: start, a 1 ms loop, speed 4, a
// muted output 1, a backward loop over [0.5, 2.5] with every output muted for a while, scrubbing
// on and off, a band-pass at quarter speed, fast forward, a mute with the band off, speed 1 again
// and a stop. Applies the changes due before block `block` (main thread); the filter may be null.
void SteerPlayerBeforeBlock(int block, WKSoundPlayer* player, WKSoundBandPass* filter);
