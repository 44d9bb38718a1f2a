#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tree/nodes/ZKNodeID.h"

class ZKArgs;
class ZKContextObject;
class ZKDictionary;
class ZKFile;
class ZKMessage;
class ZKTreeRenum;

// One idle call (slot 18) or message (slot 19) that a test folder or item received: the node
// identifier of the object (0 outside a tree) and the message's value (0 for an idle call).
struct ObjectCall {
    enum Kind { kIdle, kMessage };
    Kind kind;
    ZKNodeID node;
    int32_t value;

    friend bool operator==(const ObjectCall&, const ObjectCall&) = default;
    friend void PrintTo(const ObjectCall& call, std::ostream* out) {
        *out << (call.kind == kIdle ? "idle " : "message ") << call.node << " (" << call.value
             << ")";
    }
};

// The idle calls and messages the test folders and items received since the last Take, in
// order. A test may set sOnCall to act from inside each call, after it was recorded (reset by
// Take).
class ObjectCalls {
public:
    static inline std::function<void(ZKObject* object, const ObjectCall& call)> sOnCall;

    static std::vector<ObjectCall> Take();
    static void Record(ZKObject* object, ObjectCall::Kind kind, int32_t value);
};

// The object classes the tree's tests put in nodes, registered as plug-in classes:
//
// CTestFolder ("tstFold", under "_object"): authorises folders and items as children; no data
// of its own. Its idle calls and messages are recorded (ObjectCalls).
class CTestFolder : public ZKObject {
    ZK_DECLARE_CONCRETE_CLASS(CTestFolder, "tstFold")

public:
    const ZKClass* const* zkmGetAuthoChildClasses() const;
    void zkmIdle();
    void zkmListenToMessage(const ZKMessage& message);
    static int pluginMain(void* record);
};

// CTestItem ("tstItem", under "_object"): no children. It keeps a node identifier of its own
// ("-linked:", "Linked") that its slot 20 renumbers (failing for an identifier the renumbering
// does not know), takes its object options from "-options:" / "Options" and its record, and
// keeps a table of per-client channel numbers (slot 21). Its record level: the options (u32),
// the linked identifier (s32). Deleting one counts in sDeleted. Its idle calls and messages are
// recorded (ObjectCalls). Its records fail on demand: while sWritesBeforeFailure
// (sReadsBeforeFailure) is not negative, each record written (read) counts it down, and the one
// that finds it at 0 fails with kRecordFailure (and, with sFailOnce, sets it back to −1, so that
// only that record fails).
class CTestItem : public ZKObject {
    ZK_DECLARE_CONCRETE_CLASS(CTestItem, "tstItem")

public:
    // The code slot 20 returns when the linked identifier does not map.
    static constexpr int kRenumberFailure = -7;
    static inline int sDeleted = 0;
    static constexpr int kRecordFailure = -8;
    static inline int sWritesBeforeFailure = -1;
    static inline int sReadsBeforeFailure = -1;
    static inline bool sFailOnce = false;

    ZKNodeID Linked() const { return fLinked; }
    const unsigned char* Chanums() const { return fChanums; }

    int zkmInitWithArgs(const ZKArgs& args);
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    int zkmRenumberExtraNodeIDs(const ZKTreeRenum& renum);
    const unsigned char* zkmGetNStateChanums() const;
    void zkmIdle();
    void zkmListenToMessage(const ZKMessage& message);
    static int pluginMain(void* record);

private:
    ZKNodeID fLinked = kZKNullNodeID;
    unsigned char fChanums[32] = {};
};

// CTestItemSub ("tstISub", under "tstItem"): a subclass without operations of its own.
class CTestItemSub : public CTestItem {
    ZK_DECLARE_CONCRETE_CLASS(CTestItemSub, "tstISub")

public:
    static int pluginMain(void* record);
};

// CTestVectSymbol ("tstVSym", under "_syVect"): a vector symbol without operations of its own.
class CTestVectSymbol : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CTestVectSymbol, "tstVSym")

public:
    static int pluginMain(void* record);
};

// A context handed to nodes; never dereferenced by the tree, only compared.
const ZKContextObject* TestContext(int n = 0);
