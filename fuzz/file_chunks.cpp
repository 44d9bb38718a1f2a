// Binary files of every kind are read as chunks of typed values: a damaged or hostile file must
// give statuses, never a crash or an allocation sized by a stored count.
#include <cstdint>
#include <cstdlib>

#include "graphics/geometry/ZGRect.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/text/ZKString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ZKFile file(data + 1, static_cast<unsigned int>(size - 1));
    file.SetEndianness((data[0] & 1) != 0 ? 1 : 2);
    if (file.OpenForRead() != 0) std::abort();
    // Walks the chunks, reading each payload with the reader its first letter selects.
    for (int guard = 0; guard < 4096; ++guard) {
        ZKFileChunk chunk;
        if (ZKFileReadChunkHeader(file, &chunk) != 0) break;
        switch (chunk.signature >> 24) {
            case 's': {
                ZKString text;
                text.ReadFromFile(file);
                break;
            }
            case 'p': {
                ZKFilePath path;
                path.ReadFromFile(file);
                break;
            }
            case 'b': {
                ZKFileGotoChunkBegin(file, chunk);
                ZKMemoryBlock block;
                block.ReadFromFile(file);
                break;
            }
            case 'r': {
                ZGRectArray rects;
                ZKFileReadNumbersT(file, &rects);
                break;
            }
            case 'u': {
                ZKUniStringArray units;
                ZKFileReadZKUniChars(file, &units);
                break;
            }
            default:
                ZKFileReadPadding64(file);
        }
        if (ZKFileGotoChunkEnd(file, chunk) != 0) break;
    }
    return 0;
}
