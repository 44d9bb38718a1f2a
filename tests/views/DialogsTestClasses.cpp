// The classes the dialogs' tests offer: plug-in back layers (one named as the spectrogram, whose
// new layers take the analysis window in their arguments, and one without comments), a back
// layer registered as built-in, which no chooser offers, and a plug-in algorithm. The program
// registers them, the engine's document types and the application preferences once.
#include <gtest/gtest.h>

#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/prefs/WKPrefs.h"
#include "objects/folders/ZKObjectAlgo.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/plugin/ZKClassEntry.h"
#include "tests/objects/ClassSystemEnvironment.h"

namespace {

ZKClass* sSpecClass = nullptr;
ZKClass* sBareClass = nullptr;
ZKClass* sInnerClass = nullptr;
ZKClass* sAlgoClass = nullptr;

// The spectrogram's identifier with a test class behind it.
class CTestSpecLayer : public ZKObjectLayerBack {
    ZK_DECLARE_CONCRETE_CLASS(CTestSpecLayer, "stdSpec")

public:
    static int pluginMain(void* record) {
        return ZKClassEntry<CTestSpecLayer, ZKObjectLayerBack>(
            record, &sSpecClass, {"CTestSpecLayer", "Tests", "Spectrogram"}, [](ZKClass* cls) {
                ZKClass::SetClassComments(cls, "Shows the sound's spectrum over time.");
            });
    }
};

class CTestBareLayer : public ZKObjectLayerBack {
    ZK_DECLARE_CONCRETE_CLASS(CTestBareLayer, "tstBare")

public:
    static int pluginMain(void* record) {
        return ZKClassEntry<CTestBareLayer, ZKObjectLayerBack>(
            record, &sBareClass, {"CTestBareLayer", "Tests", "Bare Layer"}, nullptr);
    }
};

class CTestInnerLayer : public ZKObjectLayerBack {
    ZK_DECLARE_CONCRETE_CLASS(CTestInnerLayer, "tstInnr")

public:
    static int pluginMain(void* record) {
        return ZKClassEntry<CTestInnerLayer, ZKObjectLayerBack>(
            record, &sInnerClass, {"CTestInnerLayer", "Tests", "Inner Layer"}, nullptr);
    }
};

class CTestCountAlgo : public ZKObjectAlgo {
    ZK_DECLARE_CONCRETE_CLASS(CTestCountAlgo, "tstCnt")

public:
    static int pluginMain(void* record) {
        return ZKClassEntry<CTestCountAlgo, ZKObjectAlgo>(
            record, &sAlgoClass, {"CTestCountAlgo", "Tests", "Counter"},
            [](ZKClass* cls) { ZKClass::SetClassComments(cls, "Counts the symbols."); });
    }
};

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKPrefs::sShared.SetupDefaults();
    }
};

[[maybe_unused]] ::testing::Environment* const sClasses =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(
        {
            {&CTestSpecLayer::pluginMain, "CTestSpecLayer", true},
            {&CTestBareLayer::pluginMain, "CTestBareLayer", true},
            {&CTestInnerLayer::pluginMain, "CTestInnerLayer", false},
            {&CTestCountAlgo::pluginMain, "CTestCountAlgo", true},
        },
        nullptr));
[[maybe_unused]] ::testing::Environment* const sEngine =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
