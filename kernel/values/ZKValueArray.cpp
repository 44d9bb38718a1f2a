/*
 * Reads and writes an array of values as one counted chunk by passing a per-item reader or an
 * all-items writer to ZKValue's container helpers.
 */
#include "kernel/values/ZKValueArray.h"

#include <utility>

#include "kernel/system/ZKStatus.h"

const ZKValueArray kZKNullValueArray;

int ZKValueArray::ReadFromFile(const ZKFile& file) {
    // Depth 1 counts this array itself, as nothing holds it.
    return ReadFromFileAtDepth(file, 1);
}

int ZKValueArray::ReadFromFileAtDepth(const ZKFile& file, unsigned int depth) {
    clear();
    const int status = ZKValue::LowReadContainer(file, kZKValueTypeArray, depth, [&] {
        ZKValue value;
        // Items get this array's depth; a container inside one adds its own level.
        const int err = value.ReadFromFileAtDepth(file, depth);
        if (err == kZKNoErr) push_back(std::move(value));
        return err;
    });
    if (status != kZKNoErr) clear();
    return status;
}

int ZKValueArray::WriteToFile(ZKFile& file) const {
    return ZKValue::LowWriteContainer(file, kZKValueTypeArray, static_cast<uint32_t>(size()), [&] {
        int status = kZKNoErr;
        for (size_t i = 0; status == kZKNoErr && i < size(); ++i) {
            status = (*this)[i].WriteToFile(file);
        }
        return status;
    });
}
