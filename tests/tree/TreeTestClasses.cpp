#include "tests/tree/TreeTestClasses.h"

#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "tree/nodes/ZKTreeRenum.h"

namespace {

ZKClass* sFolderClass = nullptr;
ZKClass* sItemClass = nullptr;
ZKClass* sItemSubClass = nullptr;
ZKClass* sVectSymbolClass = nullptr;

// Whether a record may go through while failures are asked for: counts the turn down.
bool TakeRecordTurn(int* before) {
    if (*before < 0) return true;
    if (*before == 0) return false;
    --*before;
    return true;
}

void DeclareFolderSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &CTestFolder::zkmGetAuthoChildClasses);
}

void DeclareItemSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CTestItem::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CTestItem::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CTestItem::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CTestItem::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &CTestItem::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &CTestItem::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotRenumberExtraNodeIDs>(cls, &CTestItem::zkmRenumberExtraNodeIDs);
    ZKDeclareSlot<kZKSlotGetNStateChanums>(cls, &CTestItem::zkmGetNStateChanums);
}
}  // namespace

const ZKClass* const* CTestFolder::zkmGetAuthoChildClasses() const {
    static const ZKClass* const sChildren[] = {CTestFolder::_Class(), CTestItem::_Class(), nullptr};
    return sChildren;
}

int CTestFolder::pluginMain(void* record) {
    return ZKClassEntry<CTestFolder>(record, &sFolderClass,
                                     {ZKObject::_ClassID(), "CTestFolder", "Tests", "Test Folder"},
                                     &DeclareFolderSlots);
}

int CTestItem::zkmInitWithArgs(const ZKArgs& args) {
    unsigned int options = 0;
    strGetasUInt32(args.GetParam("-options:").c_str(), &options, 0);
    LowSetupObjectOptions(options);
    strGetasSInt32(args.GetParam("-linked:").c_str(), &fLinked, 0);
    return 0;
}

int CTestItem::zkmInitFromFile(const ZKFile& file, unsigned int) {
    if (!TakeRecordTurn(&sReadsBeforeFailure)) return kRecordFailure;
    uint32_t options = 0;
    if (int err = ZKFileReadUInt32(file, &options)) return err;
    LowSetupObjectOptions(options);
    return ZKFileReadSInt32(file, &fLinked);
}

int CTestItem::zkmWriteToFile(ZKFile& file) const {
    if (!TakeRecordTurn(&sWritesBeforeFailure)) return kRecordFailure;
    if (int err = ZKFileWriteUInt32(file, Options())) return err;
    return ZKFileWriteSInt32(file, fLinked);
}

void CTestItem::zkmDelete() {
    ++sDeleted;
}

int CTestItem::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    unsigned int options = Options();
    ZKValueGetasUInt(dictionary.GetValue("Options"), &options, false);
    LowSetupObjectOptions(options);
    ZKValueGetasSInt(dictionary.GetValue("Linked"), &fLinked, false);
    return 0;
}

int CTestItem::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    dictionary->SetValue("Options", ZKValueSetasUInt(Options()));
    return dictionary->SetValue("Linked", ZKValueSetasSInt(fLinked));
}

int CTestItem::zkmRenumberExtraNodeIDs(const ZKTreeRenum& renum) {
    return renum.MatchID(&fLinked, false) ? 0 : kRenumberFailure;
}

const unsigned char* CTestItem::zkmGetNStateChanums() const {
    return fChanums;
}

int CTestItem::pluginMain(void* record) {
    return ZKClassEntry<CTestItem>(record, &sItemClass,
                                   {ZKObject::_ClassID(), "CTestItem", "Tests", "Test Item"},
                                   &DeclareItemSlots);
}

int CTestItemSub::pluginMain(void* record) {
    return ZKClassEntry<CTestItemSub>(
        record, &sItemSubClass, {CTestItem::_ClassID(), "CTestItemSub", "Tests", "Test Sub Item"},
        nullptr);
}

int CTestVectSymbol::pluginMain(void* record) {
    return ZKClassEntry<CTestVectSymbol>(
        record, &sVectSymbolClass,
        {ZKObjectSymbolVect::_ClassID(), "CTestVectSymbol", "Tests", "Test Vector Symbol"},
        nullptr);
}

const ZKContextObject* TestContext(int n) {
    static const char sContexts[4] = {};
    return reinterpret_cast<const ZKContextObject*>(&sContexts[n]);
}
