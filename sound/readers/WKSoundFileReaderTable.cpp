#include "sound/readers/WKSoundFileReaderTable.h"

#include "sound/readers/WKSoundFileReaderLibMad.h"
#include "sound/readers/WKSoundFileReaderLibSnd.h"

std::span<const WKSoundFileReaderTableEntry> WKSoundFileReaderTable() {
    static const WKSoundFileReaderTableEntry kEntries[] = {
        {&WKSoundFileReaderLibSnd::New, &WKSoundFileReaderLibSnd::GetRecognizedFileExtensions,
         kWKReaderAlwaysTried},
        {&WKSoundFileReaderLibMad::New, &WKSoundFileReaderLibMad::GetRecognizedFileExtensions,
         kWKReaderAlwaysTried},
    };
    return kEntries;
}
