#pragma once

#include <string>
#include <vector>

#include "objects/layers/ZKObjectLayerBack.h"

// CTestBackLayer ("tstBack", under "_lyBack"): a back layer as the plug-ins make them. It records
// every text call it receives, answers "Progress" and "OccupiedMBytes" with what the test set
// (nothing for a negative value), and hands out a table of per-view channel choices. In a file of
// its own, so that a program that registers its classes another way (the application's harness,
// through its plug-in loader) can register it without the documents' test environments.
class CTestBackLayer : public ZKObjectLayerBack {
    ZK_DECLARE_CONCRETE_CLASS(CTestBackLayer, "tstBack")

public:
    static int pluginMain(void* record);

    // Every call of every test back layer, as "<node ID> <first argument>", in order.
    static std::vector<std::string>& Calls();

    double progress = -1.0;
    double occupiedMBytes = -1.0;
    unsigned char chanums[kChanumCount] = {};
    // As an analysis layer does: "process_stop" ends the layer's idling.
    bool stopEndsIdling = false;

    int zkmExecute(ZKHandler& handler, const ZKArgs& args);
    int zkmGetInstantProperty(const ZKString& key, ZKValue* value) const;
    const unsigned char* zkmGetNStateChanums() const;
};
