// Object records come from documents, histories and the pasteboard: reading one of any
// registered class from arbitrary bytes must give an object or a status, never a crash, a leak
// or an allocation sized by a stored count. Every object read must write back a record that
// reads again into the same record.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKObject.h"
#include "tests/objects/TestClasses.h"

namespace {

// The built-in classes and the concrete test classes (a symbol among them), registered once.
void RegisterClasses() {
    ZKHostTables::Install();
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CTestPoint::pluginMain, "CTestPoint", true) !=
            0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CTestSymbol::pluginMain, "CTestSymbol", true) !=
            0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
        std::abort();
    }
}

std::vector<uint8_t> RecordOf(const ZKObject* object) {
    ZKFile file(kZKFileMemory);
    const void* data = nullptr;
    unsigned long long size = 0;
    if (file.CreateForReadWrite() != 0 || ZKClass::WriteObjectToFile(object, file) != 0 ||
        file.GetMemoryStreamDataPtr(&data, &size) != 0) {
        std::abort();
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void CheckRoundTrip(const ZKObject* object) {
    const std::vector<uint8_t> record = RecordOf(object);
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    if (file.OpenForRead() != 0) std::abort();
    ZKObject* copy = ZKClass::NewObjectFromFile(nullptr, file, 1);
    if (copy == nullptr || RecordOf(copy) != record) std::abort();
    ZKClass::DeleteObject(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sRegistered = (RegisterClasses(), true);
    (void)sRegistered;
    ZKFile file(data, static_cast<unsigned int>(size));
    if (file.OpenForRead() != 0) std::abort();
    // Records one after the other, as a node array holds them, until one cannot be read.
    for (int guard = 0; guard < 64; ++guard) {
        ZKObject* object = ZKClass::NewObjectFromFile(nullptr, file, 1);
        if (object == nullptr) break;
        CheckRoundTrip(object);
        ZKClass::DeleteObject(object);
    }
    // The same bytes re-read into an existing object.
    ZKObject* target = ZKNew<CTestPoint>("-name:target -note:kept");
    if (target == nullptr) std::abort();
    ZKFile again(data, static_cast<unsigned int>(size));
    if (again.OpenForRead() != 0) std::abort();
    ZKClass::ReinitObjectFromFile(target, again);
    ZKClass::DeleteObject(target);
    return 0;
}
