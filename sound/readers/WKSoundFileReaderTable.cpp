/*
 * Lists the file readers in order of trial. The FFmpeg reader stands at both ends with opposite
 * modes, so one pass from first to last serves either preference, and moving an entry changes
 * which reader gets a shared extension first.
 */
#include "sound/readers/WKSoundFileReaderTable.h"

#include "sound/readers/WKSoundFileReaderLibMad.h"
#include "sound/readers/WKSoundFileReaderLibSnd.h"
#include "sound/readers/WKSoundFileReaderSysLinux.h"

std::span<const WKSoundFileReaderTableEntry> WKSoundFileReaderTable() {
    // Static storage keeps the returned span valid after the call.
    static const WKSoundFileReaderTableEntry kEntries[] = {
        {&WKSoundFileReaderSysLinux::New, &WKSoundFileReaderSysLinux::GetRecognizedFileExtensions,
         kWKReaderTriedWhenSysPreferred},
        {&WKSoundFileReaderLibSnd::New, &WKSoundFileReaderLibSnd::GetRecognizedFileExtensions,
         kWKReaderAlwaysTried},
        {&WKSoundFileReaderLibMad::New, &WKSoundFileReaderLibMad::GetRecognizedFileExtensions,
         kWKReaderAlwaysTried},
        {&WKSoundFileReaderSysLinux::New, &WKSoundFileReaderSysLinux::GetRecognizedFileExtensions,
         kWKReaderTriedWhenSysNotPreferred},
    };
    return kEntries;
}
