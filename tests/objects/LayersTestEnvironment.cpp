#include <gtest/gtest.h>

#include "engine/documents/WKDocumentTypeMgr.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/LayerTestSupport.h"
#include "tests/objects/TestClasses.h"

namespace {

// The layer tests' classes: a plain object, the concrete test symbol and the two sound layers.
[[maybe_unused]] ::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(
    NewClassSystemEnvironment({{&CTestPoint::pluginMain, "CTestPoint", true},
                               {&CTestSymbol::pluginMain, "CTestSymbol", true},
                               {&CTestLayerSignal::pluginMain, "CTestLayerSignal", true},
                               {&CTestLayerSpectro::pluginMain, "CTestLayerSpectro", true}},
                              {}));

// The engine's document types, so that a Score's root folder accepts the master layer; after the
// classes, which the types name.
class DocumentTypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { WKDocumentTypeMgr::RegisterEngineDocumentTypes(); }
};

[[maybe_unused]] ::testing::Environment* const sTypes =
    ::testing::AddGlobalTestEnvironment(new DocumentTypesEnvironment);

}  // namespace
