/*
 * Gives the test classes their behaviour by binding member functions to class slots: each
 * pluginMain passes ZKClassEntry the class pointer to use, a description and, where there is one,
 * the function that declares the slots. Folders and items log idle calls and messages in one
 * shared list, which a test empties with Take. The failure counters and the deletion count are
 * static members shared by all items, so values set by one test last into the next.
 */
#include "tests/tree/TreeTestClasses.h"

#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/context/ZKMessage.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeRenum.h"

namespace {

ZKClass* sFolderClass = nullptr;
ZKClass* sItemClass = nullptr;
ZKClass* sItemSubClass = nullptr;
ZKClass* sVectSymbolClass = nullptr;

// Whether a record may go through while failures are asked for: counts the turn down.
bool TakeRecordTurn(int* before) {
    // With the counter at 2, two records pass (2 to 1, 1 to 0) and the third fails. Without
    // sFailOnce the counter then stays at 0 and later records fail too; with it the counter
    // becomes -1 and they pass.
    if (*before < 0) return true;
    if (*before == 0) {
        if (CTestItem::sFailOnce) *before = -1;
        return false;
    }
    --*before;
    return true;
}

std::vector<ObjectCall>& Calls() {
    // A local static is built at its first use, so the list exists however early the first call
    // comes.
    static std::vector<ObjectCall> sCalls;
    return sCalls;
}

void DeclareFolderSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &CTestFolder::zkmGetAuthoChildClasses);
    ZKDeclareSlot<kZKSlotIdle>(cls, &CTestFolder::zkmIdle);
    ZKDeclareSlot<kZKSlotListenToMessage>(cls, &CTestFolder::zkmListenToMessage);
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
    ZKDeclareSlot<kZKSlotIdle>(cls, &CTestItem::zkmIdle);
    ZKDeclareSlot<kZKSlotListenToMessage>(cls, &CTestItem::zkmListenToMessage);
}
}  // namespace

std::vector<ObjectCall> ObjectCalls::Take() {
    // The hook goes first, so calls made after Take are logged without running the test's code.
    // Swapping with an empty vector then clears the log.
    sOnCall = nullptr;
    std::vector<ObjectCall> calls;
    calls.swap(Calls());
    return calls;
}

void ObjectCalls::Record(ZKObject* object, ObjectCall::Kind kind, int32_t value) {
    const ZKNodeID node = object->Node() != nullptr ? object->Node()->ID() : kZKNullNodeID;
    // The hook receives this local copy, not the list's element: a hook that causes further calls
    // can grow the list and move its elements.
    const ObjectCall call{kind, node, value};
    Calls().push_back(call);
    if (sOnCall) sOnCall(object, call);
}

const ZKClass* const* CTestFolder::zkmGetAuthoChildClasses() const {
    // The list ends with null. It is built at the first call, not at start-up, and then kept.
    static const ZKClass* const sChildren[] = {CTestFolder::_Class(), CTestItem::_Class(), nullptr};
    return sChildren;
}

void CTestFolder::zkmIdle() {
    ObjectCalls::Record(this, ObjectCall::kIdle, 0);
}

void CTestFolder::zkmListenToMessage(const ZKMessage& message) {
    ObjectCalls::Record(this, ObjectCall::kMessage, message.value);
}

int CTestFolder::pluginMain(void* record) {
    return ZKClassEntry<CTestFolder, ZKObject>(
        record, &sFolderClass, {"CTestFolder", "Tests", "Test Folder"}, &DeclareFolderSlots);
}

int CTestItem::zkmInitWithArgs(const ZKArgs& args) {
    unsigned int options = 0;
    strGetasUInt32(args.GetParam("-options:").c_str(), &options, 0);
    LowSetupObjectOptions(options);
    strGetasSInt32(args.GetParam("-linked:").c_str(), &fLinked, 0);
    return 0;
}

int CTestItem::zkmInitFromFile(const ZKFile& file, unsigned int) {
    // The turn is taken before anything is read, so a failure asked for leaves the file position,
    // the options and the linked identifier as they were.
    if (!TakeRecordTurn(&sReadsBeforeFailure)) return kRecordFailure;
    uint32_t options = 0;
    if (int err = ZKFileReadUInt32(file, &options)) return err;
    LowSetupObjectOptions(options);
    // The order, options and then linked identifier, must stay that of zkmWriteToFile.
    return ZKFileReadSInt32(file, &fLinked);
}

int CTestItem::zkmWriteToFile(ZKFile& file) const {
    // Writes have a counter of their own, so a test can make them fail without touching reads. A
    // refused record has written nothing at this level.
    if (!TakeRecordTurn(&sWritesBeforeFailure)) return kRecordFailure;
    if (int err = ZKFileWriteUInt32(file, Options())) return err;
    return ZKFileWriteSInt32(file, fLinked);
}

void CTestItem::zkmDelete() {
    ++sDeleted;
}

int CTestItem::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    // Starts from the present options, which are set again if the dictionary's value does not
    // replace them.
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
    // The identifier is passed by address and renumbered in place.
    return renum.MatchID(&fLinked, false) ? 0 : kRenumberFailure;
}

const unsigned char* CTestItem::zkmGetNStateChanums() const {
    return fChanums;
}

void CTestItem::zkmIdle() {
    ObjectCalls::Record(this, ObjectCall::kIdle, 0);
}

void CTestItem::zkmListenToMessage(const ZKMessage& message) {
    ObjectCalls::Record(this, ObjectCall::kMessage, message.value);
}

int CTestItem::pluginMain(void* record) {
    return ZKClassEntry<CTestItem, ZKObject>(
        record, &sItemClass, {"CTestItem", "Tests", "Test Item"}, &DeclareItemSlots);
}

int CTestItemSub::pluginMain(void* record) {
    // The null in place of a slot function means that the subclass declares no slots of its own.
    return ZKClassEntry<CTestItemSub, CTestItem>(
        record, &sItemSubClass, {"CTestItemSub", "Tests", "Test Sub Item"}, nullptr);
}

int CTestVectSymbol::pluginMain(void* record) {
    return ZKClassEntry<CTestVectSymbol, ZKObjectSymbolVect>(
        record, &sVectSymbolClass, {"CTestVectSymbol", "Tests", "Test Vector Symbol"}, nullptr);
}

const ZKContextObject* TestContext(int n) {
    // Four addresses serve as four distinct contexts, so n must lie between 0 and 3. There is no
    // context object behind them, only a byte each, so the result is good for comparing and
    // nothing else.
    static const char sContexts[4] = {};
    return reinterpret_cast<const ZKContextObject*>(&sContexts[n]);
}
