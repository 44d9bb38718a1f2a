// The sound-file reader "SndFile" over any bytes. Input: the file's bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/sound_file_support.h"
#include "sound/readers/WKSoundFileReaderLibSnd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundFileReader(&WKSoundFileReaderLibSnd::New, data, size);
    return 0;
}
