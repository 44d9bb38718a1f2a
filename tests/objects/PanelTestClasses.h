#pragma once

#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKObject.h"

// The classes of the panel binding tests that more than one image compiles: the test program
// registers them, and a bundle derives a class of its own from the base. The base's builder is
// defined here, so that every image that compiles a subclass holds a copy of it.

// "tstPBas", abstract, under "_object": one inspector panel titled "Panel Base".
class CTestPanelBase : public ZKObject {
    ZK_DECLARE_CLASS(CTestPanelBase, "tstPBas")

public:
    static ZKGUIDesc* BuildInspectorGUIDesc() {
        return new ZKGUIDesc("-title:\"%s\"", "Panel Base");
    }

    static int pluginMain(void* record);
};

// "tstPEar", abstract, under "tstPBas", with no builder of its own: the base's panel serves it.
// The test program registers it before its base.
class CTestPanelEarly : public CTestPanelBase {
    ZK_DECLARE_CLASS(CTestPanelEarly, "tstPEar")

public:
    static int pluginMain(void* record);
};
