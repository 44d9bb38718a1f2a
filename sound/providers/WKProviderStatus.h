#pragma once

// Status codes of the sound providers and their manager. Errors are logged once, where they
// happen; the codes without a message are returned to callers that expect them.

// ReplaceSoundProvider: the new path designates a provider by identifier ("#…").
inline constexpr int kWKErrProviderNotValid = -571;
// ReplaceSoundProvider: no provider for the old path.
inline constexpr int kWKErrProviderNotFound = -572;
// A buffer of a load could not be allocated.
inline constexpr int kWKErrProviderMemory = -573;
// The sound is larger than the buffers or the preferences allow.
inline constexpr int kWKErrProviderTooBig = -574;
// The file exists but no reader describes it.
inline constexpr int kWKErrProviderUnknownFormat = -575;
// The file does not exist.
inline constexpr int kWKErrProviderFileNotFound = -576;
// The manager's worker thread could not start.
inline constexpr int kWKErrProviderThread = -577;
// A loading step called in the wrong state, or while another thread runs one (no message).
inline constexpr int kWKErrProviderState = -578;
// No reader opens the file, the mapping or its view cannot be set up (no message).
inline constexpr int kWKErrProviderOpen = -579;

// Warnings.
// A provider record lacks its identifier or its path.
inline constexpr int kWKWarnProviderRecordIncomplete = 503;
// Identifiers of provider records collide.
inline constexpr int kWKWarnProviderRecordCollision = 504;
// The file holds fewer frames than it announced: the tail stays silent.
inline constexpr int kWKWarnProviderShorter = 505;
// The file holds more frames than it announced: the excess is dropped.
inline constexpr int kWKWarnProviderLonger = 506;
