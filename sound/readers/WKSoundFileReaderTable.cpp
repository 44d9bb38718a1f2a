#include "sound/readers/WKSoundFileReaderTable.h"

#include "sound/readers/WKSoundFileReaderLibSnd.h"

std::span<const WKSoundFileReaderTableEntry> WKSoundFileReaderTable() {
    static const WKSoundFileReaderTableEntry kEntries[] = {
        {&WKSoundFileReaderLibSnd::New, &WKSoundFileReaderLibSnd::GetRecognizedFileExtensions,
         kWKReaderAlwaysTried},
    };
    return kEntries;
}
