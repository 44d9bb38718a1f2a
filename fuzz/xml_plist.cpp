// XML property lists: preference files, custom models and imported documents. Input: the file's
// bytes, read in both the property-list and the bare form. Whatever loads must save and load
// again.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"

namespace {

void LoadSaveLoad(const ZKString& text, bool plist) {
    ZKDictionary dictionary;
    int line = -1;
    const int status = dictionary.LoadFromXmlString(text, plist, &line);
    if (status != kZKNoErr) {
        Check(dictionary.IsEmpty() && line >= 0);
        return;
    }
    Check(line == 0);
    ZKString saved;
    Check(dictionary.SaveToXmlString(&saved, plist) == kZKNoErr);
    ZKDictionary again;
    Check(again.LoadFromXmlString(saved, plist, &line) == kZKNoErr);
    Check(again.Count() == dictionary.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    LoadSaveLoad(text, true);
    LoadSaveLoad(text, false);
    return 0;
}
