// The measure of the metadata before an MPEG audio file's first frame. Input: the file's first
// bytes, exactly as many as given, so that a read beyond them shows.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "sound/readers/WKSoundFileReaderLibMadLow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t skip = mad_skip_metadata(data, size);
    // A tag (its declared size, or the 128 bytes of "TAG") may reach past the bytes; anything
    // else stays within them.
    Check(skip <= size || (size >= 3 && (data[0] == 'I' || data[0] == 'T')));
    Check(mad_skip_metadata(data, size) == skip);
    return 0;
}
