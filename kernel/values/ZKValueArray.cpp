#include "kernel/values/ZKValueArray.h"

#include <utility>

#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKStatus.h"

const ZKValueArray kZKNullValueArray;

int ZKValueArray::ReadFromFile(const ZKFile& file) {
    return ReadFromFileAtDepth(file, 1);
}

int ZKValueArray::ReadFromFileAtDepth(const ZKFile& file, unsigned int depth) {
    clear();
    if (depth > kZKValueMaxDepth) return ZKValue::LowRefuseDepth(file);
    ZKFileChunk chunk;
    chunk.signature = kZKValueTypeArray;
    int status = ZKFileCheckChunkHeader(file, &chunk);
    uint32_t count = 0;
    if (status == kZKNoErr) status = ZKFileReadUInt32(file, &count);
    // The count is not trusted for reserving room: each element read must be in the file.
    for (uint32_t i = 0; status == kZKNoErr && i < count; ++i) {
        ZKValue value;
        status = value.ReadFromFileAtDepth(file, depth);
        if (status == kZKNoErr) push_back(std::move(value));
    }
    if (status != kZKNoErr) clear();
    return status;
}

int ZKValueArray::WriteToFile(ZKFile& file) const {
    ZKFileChunk chunk;
    chunk.signature = kZKValueTypeArray;
    int status = ZKFileWriteChunkHeader(file, chunk);
    if (status == kZKNoErr) status = ZKFileWriteUInt32(file, static_cast<uint32_t>(size()));
    for (size_t i = 0; status == kZKNoErr && i < size(); ++i) status = (*this)[i].WriteToFile(file);
    return status == kZKNoErr ? ZKFileWriteChunkComplete(file, chunk) : status;
}
