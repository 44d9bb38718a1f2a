#pragma once

#include "objects/plugin/ZKObject.h"

class ZKArgs;

// The abstract base of algorithm objects ("_algo"), which plug-ins derive from: an algorithm is
// created for one command, runs through its Execute slot with an action handler and is deleted
// again. It has no level in the object record.
class ZKObjectAlgo : public ZKObject {
    ZK_DECLARE_CLASS(ZKObjectAlgo, "_algo")

public:
    // Names an algorithm created without a name "Untitled Algorithm" (translated). 0.
    int zkmInitWithArgs(const ZKArgs& args);
    void zkmDelete();

    // The entry procedure of the built-in class.
    static int pluginMain(void* record);
};
