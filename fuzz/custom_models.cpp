// Custom models files. Input: the file's bytes, read as a property list into a list of models.
// Whatever the input, the models written and read again write the same dictionary.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "fuzz/tree_classes.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/models/ZKTreeSelModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterTreeTestClasses(), true);
    (void)registered;
    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    ZKDictionary file;
    if (file.LoadFromXmlString(text, true, nullptr) != kZKNoErr) return 0;
    ZKTreeSelModelMgr models;
    Check(models.ReadFromDictionary(file) == kZKNoErr);
    ZKDictionary written;
    Check(models.WriteToDictionary(&written) == kZKNoErr);

    ZKTreeSelModelMgr again;
    Check(again.ReadFromDictionary(written) == kZKNoErr);
    ZKDictionary rewritten;
    Check(again.WriteToDictionary(&rewritten) == kZKNoErr);
    Check(rewritten.IsEqual(written));
    return 0;
}
