/*
 * Implements a back layer whose answers a test sets and whose calls it can read back. The plug-in
 * entry passes on the function that declares the slots for the three methods. Calls go into one
 * list shared by all instances, and nothing here empties it, so earlier calls stay in it until a
 * test clears them.
 */
#include "tests/engine/TestBackLayer.h"

#include "kernel/containers/ZKArgs.h"
#include "kernel/values/ZKValue.h"
#include "objects/plugin/ZKClassEntry.h"
#include "tree/nodes/ZKNode.h"

namespace {

ZKClass* sBackLayerClass = nullptr;

void DeclareBackLayerSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotExecute>(cls, &CTestBackLayer::zkmExecute);
    ZKDeclareSlot<kZKSlotGetInstantProperty>(cls, &CTestBackLayer::zkmGetInstantProperty);
    ZKDeclareSlot<kZKSlotGetNStateChanums>(cls, &CTestBackLayer::zkmGetNStateChanums);
}

}  // namespace

std::vector<std::string>& CTestBackLayer::Calls() {
    static std::vector<std::string> sCalls;
    return sCalls;
}

int CTestBackLayer::zkmExecute(ZKHandler&, const ZKArgs& args) {
    const int id = Node() != nullptr ? Node()->ID() : 0;
    Calls().push_back(std::to_string(id) + " " + args.GetArg(0).c_str());
    // For node 7 the call is already logged as "7 process_stop" here, so it is on record whatever
    // kallSetIdling returns.
    if (stopEndsIdling && args.GetArg(0).view() == "process_stop") return kallSetIdling(false);
    return 0;
}

int CTestBackLayer::zkmGetInstantProperty(const ZKString& key, ZKValue* value) const {
    // An unknown key ends at -1, like an unset field: the value is left untouched and the status
    // is still 0. A field set to 0.0 does count as an answer.
    const double answer = key.view() == "Progress"         ? progress
                          : key.view() == "OccupiedMBytes" ? occupiedMBytes
                                                           : -1.0;
    if (answer >= 0.0) value->SetasFloat(answer);
    return 0;
}

const unsigned char* CTestBackLayer::zkmGetNStateChanums() const {
    return chanums;
}

int CTestBackLayer::pluginMain(void* record) {
    return ZKClassEntry<CTestBackLayer, ZKObjectLayerBack>(
        record, &sBackLayerClass, {"CTestBackLayer", "Tests", "Test Back Layer"},
        &DeclareBackLayerSlots);
}
