// Colour tables are stored with documents in two forms. Input: a byte whose low bit selects the
// byte order and whose next bit the form (0 the binary set, 1 a value read from its binary chunk
// and applied as the set's value form, with conversion when the third bit is set), then the
// bytes. Every table of the set must then expand into opaque colours.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKValue.h"
#include "sound/analysis/SREquatzTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ZKFile file(data + 1, static_cast<unsigned int>(size - 1));
    Check(file.OpenForRead() == 0);
    file.SetEndianness((data[0] & 1u) != 0 ? kZKFileBigEndian : kZKFileLittleEndian);
    SREquatzTables tables;
    if ((data[0] & 2u) == 0) {
        tables.ReadFromFile(file);
    } else {
        ZKValue value;
        if (value.ReadFromFile(file) == 0) tables.ReadFromValue(value, (data[0] & 4u) != 0);
    }
    for (uint32_t t = 0; t < tables.GetTableCount(); ++t) {
        const ZGColor* colors = tables.GetTable(t)->GetColtab();
        Check(colors != nullptr);
        for (uint32_t k = 0; k < SREquatzTable::kColtabSize; ++k) Check(colors[k].alpha == 255);
    }
    return 0;
}
