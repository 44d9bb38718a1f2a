#pragma once

// Status codes of the sound engine's file readers and writers. Each failure is logged once, where
// it happens, with the file's path.

// A write that did not store every frame, or a file that could not be completed.
inline constexpr int kWKErrSoundFileWrite = -582;
// A read that failed, or a destination that does not fit the file.
inline constexpr int kWKErrSoundFileRead = -583;
inline constexpr int kWKErrSoundFileSkip = -584;
// The file cannot be opened, or no reader recognises it.
inline constexpr int kWKErrSoundFileOpen = -585;
// The library's description lacks channels, frames or a rate.
inline constexpr int kWKErrSoundFileInfo = -586;
// The decoder cannot be set up.
inline constexpr int kWKErrSoundFileDecoder = -587;
inline constexpr int kWKErrSoundFileAlreadyOpen = -588;
inline constexpr int kWKErrSoundFileNotOpen = -589;

// Warnings of the decoders (positive codes are logged as warnings).
inline constexpr int kWKWarnSoundDecoder = 1;

// The FFT tables of an order cannot be built: the order is out of range or the planner failed.
inline constexpr int kWKErrFFTSetup = -1;
