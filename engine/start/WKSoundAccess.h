#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/SRAudioInfo.h"

struct ZKKernelHostTable;

// The application's eight sound entries of the kernel host table, through which analysis code
// (objects/plugin/SRSoundProvider.h) reaches the sound providers and the repository's
// fingerprint. A provider is named by its identifier (0: none).
//
// Any thread but the audio thread may call them. Each entry looks its provider up by identifier
// through the provider manager's exclusion and holds it for that call only: a provider released
// between two calls answers as none. The entries log nothing of their own and answer
// kSRErrNoProvider (the copies 0) for an identifier that names no provider; every output is
// optional and is cleared (or zeroed) then.

// The file's description through the sound-file readers, without registering a provider; the
// cleared record for an unreadable file.
void SRSoundProvider_ReadSoundInfo(const ZKFilePath& path, SRAudioInfo* info);
// The provider of the path, registered when new; 0 when none could be.
unsigned int SRSoundProvider_OpenProvider(const ZKFilePath& path);
// The provider's synchronous load on the calling thread: its status.
int SRSoundProvider_LoadSoundSync(unsigned int id);
// The state (SRSoundProvider::kStateError when the provider's file is missing or unreadable,
// else its load state), the frames loaded and the progress (0 to 1).
int SRSoundProvider_GetState(unsigned int id, unsigned int* state, unsigned long long* frames,
                             double* progress);
// The description, the path and the three status texts (format, name and duration, name and
// format).
int SRSoundProvider_GetStatusInfos(unsigned int id, SRAudioInfo* info, ZKFilePath* path,
                                   ZKString* format, ZKString* nameDuration, ZKString* nameFormat);
// The fingerprint of the provider's sound file (WKRepositoryMgr), 16 hexadecimal digits or empty.
int SRSoundProvider_GetSoundFileChecksumUUID(unsigned int id, ZKString* uuid);
// Copies *count interleaved frames from frame start (WKProvider::CopyRawInterleavedSampleBuffer):
// non-zero when frames were copied; *count becomes the frames copied.
int SRSoundProvider_CopySampleBufferFloat32(unsigned int id, float* buffer, unsigned int* count,
                                            unsigned long long start);
int SRSoundProvider_CopySampleBufferFloat64(unsigned int id, double* buffer, unsigned int* count,
                                            unsigned long long start);

// Points the table's eight sound entries at the functions above.
void WKInstallSoundAccess(ZKKernelHostTable& table);
